// The database server restarted around the first quarter of the screens of Stock's menu.

#include "ReinicioMenus.h"

int main(int argc, char **argv)
{
    return ejecutarReiniciosDeMenus(argc, argv, {Programa::Stock, 1, 4});
}
