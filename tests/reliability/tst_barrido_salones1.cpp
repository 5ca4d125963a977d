// A new room's save on the configuration screen, every statement cut before it goes and once sent
// (the sweep: BarridoConfiguracion.h).

#include "BarridoConfiguracion.h"

namespace {

void barridos()
{
    using namespace PaginasConfiguracion;
    using M = ProxyCorte::Momento;
    filasBarrido("salón nuevo", barridoSalonNuevo(), {M::Antes, M::Enviada});
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
