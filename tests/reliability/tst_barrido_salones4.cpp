// A room's deletion and the look its tables take after a save, every statement cut at every moment
// (the sweep: BarridoConfiguracion.h).

#include "BarridoConfiguracion.h"

namespace {

void barridos()
{
    using namespace PaginasConfiguracion;
    using M = ProxyCorte::Momento;
    for (const auto &[nombre, barrido] : {std::pair{"salón eliminado", barridoSalonEliminado()},
                                          std::pair{"aspecto de las mesas", barridoAspectoMesas()}})
        filasBarrido(nombre, barrido, {M::Antes, M::Enviada, M::Respondida});
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
