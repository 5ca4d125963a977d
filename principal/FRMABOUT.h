#pragma once

#include "Form.h"

// The about box, shown modeless from the main menu: the program's version, its creation date,
// the last program update on this terminal, the maker's details, and the terms of use.
// Leaving it also closes the suite's program quendral.
class FRMABOUT : public Form
{
    Q_OBJECT
public:
    explicit FRMABOUT(QWidget *parent = nullptr);

protected:
    void Form_Load() override;

private:
    void bt_ayuda_Click();
    void bt_salir_Click();
};
