// A printer's change and its uses on this terminal, every statement cut at every moment (the sweep:
// BarridoConfiguracion.h).

#include "BarridoConfiguracion.h"

namespace {

void barridos()
{
    using namespace PaginasConfiguracion;
    using M = ProxyCorte::Momento;
    for (const auto &[nombre, barrido] :
         {std::pair{"impresora cambiada", barridoImpresoraCambiada()},
          std::pair{"usos de la impresora", barridoUsosImpresora()}})
        filasBarrido(nombre, barrido, {M::Antes, M::Enviada, M::Respondida});
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
