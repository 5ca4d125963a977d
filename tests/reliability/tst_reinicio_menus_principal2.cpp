// The database server restarted around the second quarter of the screens of Principal's menu.

#include "ReinicioMenus.h"

int main(int argc, char **argv)
{
    return ejecutarReiniciosDeMenus(argc, argv, {Programa::Principal, 2, 4});
}
