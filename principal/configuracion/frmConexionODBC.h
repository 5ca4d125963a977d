#pragma once

#include "Form.h"

// Help on connecting a client computer to the shared database over the network: the steps
// for pointing its data source "Hosteleria" at the server, with what this computer's own data
// source holds now. The commands in its steps write each "-" of an option as a non-breaking
// hyphen (U+2011) and each space of the program's path as a no-break space, which read the same
// and never end a line.
class frmConexionODBC : public Form
{
    Q_OBJECT
public:
    explicit frmConexionODBC(QWidget *parent = nullptr);

    // The data source of a client computer, as the help's picture shows it: the lines of its
    // section in odbc.ini, the way the README's steps for a server write it.
    static QStringList EjemploCliente();

    // What this computer's data source "Hosteleria" holds now, as the help shows it: its
    // section and entries, never the password.
    static QStringList DatosEsteEquipo();

protected:
    void Form_Load() override;

private:
    void apilarColumnaDerecha();
    void cmdSalir_Click();
};
