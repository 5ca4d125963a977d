// Every statement of Clientes' saving touches cut in turn, in each moment: a new customer, a
// change and a deletion (the driver: Desenlace.h).

#include "DesenlaceClientes.h"

using namespace Desenlace;
using namespace DesenlaceClientes;

namespace {

// Builds nine data rows: each of the three touches below crossed with each of the three cut
// moments.
void barridos()
{
    using M = ProxyCorte::Momento;
    const ToqueBarrido toques[] = {
        {"cliente nuevo", altaTecleada, conAlta, cifrasAltaSinMarca, altaOtraVez},
        barridoDeCambio("cambio", kCambioApellidos),
        {"borrado", borradoPreguntado, sinCliente, cifras, borradoOtraVez},
    };
    // Every row runs on Clientes, opens the customer's card through fichaAbierta with that touch's
    // preparation, and presses "aceptar"; the row name joins the touch and the moment, e.g.
    // "borrado, cada sentencia enviada".
    for (const auto &t : toques)
        for (const auto &[momento, nombre] : {std::pair{M::Antes, "antes"},
                                              std::pair{M::Enviada, "enviada"},
                                              std::pair{M::Respondida, "respondida"}})
            QTest::newRow(qPrintable(QStringLiteral("%1, cada sentencia %2").arg(t.nombre, nombre)))
                << Barrido{.programa = Programa::Clientes,
                           .abrir = fichaAbierta(t.preparar),
                           .tocar = aceptar,
                           .momento = momento,
                           .leer = t.leer,
                           .cambio = t.cambio,
                           .cifras = t.cifras,
                           .deNuevo = t.deNuevo};
}

} // namespace

int main(int argc, char **argv)
{
    // barridos is handed over as the function that declares the rows.
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
