#pragma once

// What tests that drive Principal, Stock and Clientes together share: each program's globals as
// its start leaves them, and what the stock postings must leave true.

#include "Entorno.h"

#include <QMap>
#include <QString>

class Connection;
class Form;
class frmClave1024;
class PanelBusquedaProducto;
class TestInstallation;

// The computer a test's programs run on, as Principal's globals name it.
struct PuestoDePrueba
{
    QString edicion;
    QString identificador1;
    QString identificador2;
    QString terminal;
};

// The globals of `programa` emptied, then set as its start sets them on `puesto`, in Spanish
// with the first colour scheme (Stock with two decimals), and registered as the run's: what its
// screens need; a test sets after it what its own screens need more. Clientes takes its
// identity from the computer's, here (4242, "caja") made the installation's. The launcher keeps
// none.
void prepararGlobales(Programa programa, const PuestoDePrueba &puesto, TestInstallation &inst);

// Each product's stock less what its movements add up to: the history's rows by their kind,
// and goods received against an order, which are noted with the order instead. A posting
// whole or absent, and made once, leaves this as it was (an inventory count sets the stock,
// and a kitchen write-off moves another column: neither counts here).
QMap<QString, double> descuadres(Connection &c);

// Stock's product search panel on a screen that carries it (nullptr on one that does not).
PanelBusquedaProducto *panelDe(Form &f);
// Searches by the beginning of a name, as typed; a line that is the only one is chosen.
void buscarProducto(Form &f, const QString &nombre);
// Touches a line of the result list.
void tocarLinea(Form &f, int fila);

// The login as a demo employee does it: the button of employee `codigo`, their password (their
// user name), "Aceptar".
void entrarComoEmpleado(frmClave1024 &login, int codigo);
