#pragma once

#include "Form.h"

// The terminal's consent to automatic update searches.
class frmAceptarActualizaciones : public Form
{
    Q_OBJECT
public:
    explicit frmAceptarActualizaciones(QWidget *parent = nullptr);

protected:
    void Form_Load() override;

private:
    // The box and the program's consent as the database holds them.
    void MostrarConsentimiento();
    void chkActualizaciones_Click();
    void Command4_Click();
    void Command1_Click();
};
