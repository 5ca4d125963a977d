#pragma once

#include "Form.h"

// Help on connecting a client computer to the shared database over the network: the steps
// for pointing its data source "Hosteleria" at the server, with what this computer's own data
// source holds now.
class frmConexionODBC : public Form
{
    Q_OBJECT
public:
    explicit frmConexionODBC(QWidget *parent = nullptr);

    // What this computer's data source "Hosteleria" holds now, as the help shows it: its
    // section and entries, never the password.
    static QStringList DatosEsteEquipo();

protected:
    void Form_Load() override;

private:
    void cmdSalir_Click();
};
