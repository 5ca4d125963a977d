// A new room's save, every statement cut once answered; a new bar's, and a room's deletion that
// deletes the sales a till opened on it meanwhile, cut at every moment (the sweep:
// BarridoConfiguracion.h).

#include "BarridoConfiguracion.h"

namespace {

void barridos()
{
    using namespace PaginasConfiguracion;
    using M = ProxyCorte::Momento;
    filasBarrido("salón nuevo", barridoSalonNuevo(), {M::Respondida});
    for (const auto &[nombre, barrido] :
         {std::pair{"barra nueva", barridoBarraNueva()},
          std::pair{"salón eliminado con ventas", barridoEliminadoConVentas()}})
        filasBarrido(nombre, barrido, {M::Antes, M::Enviada, M::Respondida});
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
