#pragma once

// A program's start meeting the loss of its connection, swept as a saving touch is (Desenlace.h):
// the real start of Principal (before and after the login, the login's and the menu's loads and
// their first writes), of Stock, of Clientes and of the launcher, on a server of the test's own,
// reached through a wire-level proxy. The start is run once whole, every statement it sends
// written down (checked against what the server logged of its sessions); then once for each of
// them, the connection cut at that statement at one moment (before it goes, once it has gone,
// once it was answered). Whichever the loss meets, the start holds to what must always hold: it
// reaches its first screen, the server being back; the database then holds what the uncut start
// leaves (each of its own writes made once: none missing, none twice); the program runs with
// what the uncut start read; no box comes up that the uncut start did not show (none speaks of a
// last action the user never took); the log never says the program could not start. The
// statements of a touch the start waits for (the login's "Aceptar") are a touch's, swept with
// the touches, and are not cut here.

#include "Entorno.h"
#include "ProxyCorte.h"

#include <QMetaType>

#include <functional>

class Connection;
class Platform;

namespace BarridoArranque {

struct Arranque
{
    Programa programa = Programa::Principal;
    // What the venue's database holds for this start besides the template's (the demo data, this
    // computer's row, upgraded), and what the installation holds: run on a connection of the
    // test's own before the start.
    std::function<void(Connection &, Platform &)> preparar;
    // Principal: the login is asked for, and an employee of the demo data logs in.
    bool conClave = false;
    ProxyCorte::Momento momento = ProxyCorte::Momento::Antes;
    // A start that sends too many statements for one program's time is swept in `partes` rows
    // (programs): this one cuts the `parte`-th (from 0) of as many equal runs of them.
    int parte = 0;
    int partes = 1;
};

// This computer's identity, parts 1 and 2, as its programs read it.
QString parte1();
QString parte2();

// Runs the rows that `filas` adds (QTest::newRow(...) << Arranque{...}) as a QtTest program,
// with its command line.
int ejecutar(int argc, char **argv, const std::function<void()> &filas);

} // namespace BarridoArranque

Q_DECLARE_METATYPE(BarridoArranque::Arranque)
