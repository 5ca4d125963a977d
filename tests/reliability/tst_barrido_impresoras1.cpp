// A new printer's save and a printer's deletion on the configuration screen, every statement cut
// at every moment (the sweep: BarridoConfiguracion.h).

#include "BarridoConfiguracion.h"

namespace {

void barridos()
{
    using namespace PaginasConfiguracion;
    using M = ProxyCorte::Momento;
    for (const auto &[nombre, barrido] :
         {std::pair{"impresora nueva", barridoImpresoraNueva()},
          std::pair{"impresora eliminada", barridoImpresoraEliminada()}})
        filasBarrido(nombre, barrido, {M::Antes, M::Enviada, M::Respondida});
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
