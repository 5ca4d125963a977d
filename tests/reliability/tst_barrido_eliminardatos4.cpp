// The demo data's wipe, the second half of its statements each cut once it has reached the server
// (the rows: BarridoEliminarDatos.h).

#include "BarridoEliminarDatos.h"

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, [] {
        BarridoEliminarDatos::barridos(ProxyCorte::Momento::Enviada, "enviada", 1);
    });
}
