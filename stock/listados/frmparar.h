#pragma once

#include "Form.h"

// "Generando Reporte": the small window shown, modal, before a report opens. Its bar fills in
// five ticks and the window closes itself.
class frmparar : public Form
{
    Q_OBJECT
public:
    explicit frmparar(QWidget *parent = nullptr, int intervaloMs = 1000);

protected:
    void Form_Load() override;

private:
    void Timer1_Timer();
};
