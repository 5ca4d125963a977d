// The database server restarted around Clientes' record screen and its customer search.

#include "ReinicioMenus.h"

int main(int argc, char **argv)
{
    return ejecutarReiniciosDeMenus(argc, argv, {Programa::Clientes});
}
