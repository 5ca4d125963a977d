#pragma once

#include "Form.h"

// The terms of use, shown modally over the about box where it asks.
class frmCondiciones : public Form
{
    Q_OBJECT
public:
    explicit frmCondiciones(QWidget *parent = nullptr);

protected:
    void Form_Load() override;

private:
    void Command1_Click();
};
