// The database server restarted around the first quarter of the screens of Principal's menu.

#include "ReinicioMenus.h"

int main(int argc, char **argv)
{
    return ejecutarReiniciosDeMenus(argc, argv, {Programa::Principal, 1, 4});
}
