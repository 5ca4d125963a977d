#pragma once

#include "Form.h"

// Help on connecting a client computer to the shared database over the network: the steps
// for pointing its data source "Hosteleria" at the server, with what this computer's own data
// source holds now. The commands in its steps are laid out in lines for a shell at load, so that
// each is seen whole whatever the program's folder.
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
    // The command of step `indice`, in lines that its label holds.
    void ponerOrden(int indice, const QStringList &palabras);
    void colocarPasos();

    void cmdSalir_Click();
};
