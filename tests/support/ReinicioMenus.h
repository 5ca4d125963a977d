#pragma once

// The venue's database server restarted around every screen of the menus of Principal, Stock
// and Clientes: one table of rows (ReinicioMenus.cpp), which several test programs share out,
// so that ctest runs them side by side and each stays well inside its time limit on a small,
// busy computer.

#include "Entorno.h"

// The rows of one test program: those of the screens of `programa`, or, split further, of the
// `parte`-th of `partes` runs of its screens in the table's order (a screen's rows together).
struct ParteDeReinicios
{
    Programa programa = Programa::Principal;
    int parte = 1;
    int partes = 1;
};

// Runs the rows of `parte` as a QtTest program, with its command line.
int ejecutarReiniciosDeMenus(int argc, char **argv, const ParteDeReinicios &parte);
