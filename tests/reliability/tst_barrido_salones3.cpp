// A room's change on the configuration screen, every statement cut at every moment (the sweep:
// BarridoConfiguracion.h).

#include "BarridoConfiguracion.h"

namespace {

void barridos()
{
    using namespace PaginasConfiguracion;
    using M = ProxyCorte::Momento;
    filasBarrido("salón cambiado", barridoSalonCambiado(), {M::Antes, M::Enviada, M::Respondida});
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
