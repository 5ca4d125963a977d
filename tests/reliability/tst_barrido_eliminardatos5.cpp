// The demo data's wipe, the first half of its statements each cut once the server has answered it
// (the rows: BarridoEliminarDatos.h).

#include "BarridoEliminarDatos.h"

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, [] {
        BarridoEliminarDatos::barridos(ProxyCorte::Momento::Respondida, "respondida", 0);
    });
}
