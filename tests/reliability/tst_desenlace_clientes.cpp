// One touch, one outcome on Clientes' record screen: the confirmation of a new customer, of a
// change and of a deletion meets the loss at a chosen statement (the driver: Desenlace.h).

#include "DesenlaceClientes.h"

using namespace Desenlace;
using namespace DesenlaceClientes;

namespace {

void filas()
{
    using M = ProxyCorte::Momento;
    const struct
    {
        const char *nombre;
        std::function<bool(Form &)> preparar;
        std::function<Estado(Estado)> cambio;
        std::function<void(Prueba &, Form &)> cifras;
        bool alta;
    } toques[] = {
        {"cliente nuevo", altaTecleada, conAlta, cifrasAlta, true},
        {"cambio", apellidosTecleados, conApellidos, cifras, false},
        {"borrado", borradoPreguntado, sinCliente, cifras, false},
    };
    // The confirmation cut before it reaches the server (nothing is made), once it has reached
    // it and once it was answered (made): either way the user cannot be told which, and the
    // screen shows him what the database holds.
    const struct
    {
        M momento;
        const char *nombre;
        bool hecho;
    } momentos[] = {{M::Antes, "antes", false},
                    {M::Enviada, "enviada", true},
                    {M::Respondida, "respondida", true}};
    for (const auto &t : toques)
        for (const auto &m : momentos)
            QTest::newRow(qPrintable(QStringLiteral("%1: confirmación %2").arg(t.nombre, m.nombre)))
                << Caso{.programa = Programa::Clientes,
                        .abrir = fichaAbierta(t.preparar),
                        .marca = QStringLiteral("commit"),
                        .momento = m.momento,
                        .tocar = aceptar,
                        .confirma = false,
                        .dicho = QueSePerdio::QuizaLaUltimaAccion,
                        .leer = clientes,
                        .cambio = m.hecho ? t.cambio : std::function<Estado(Estado)>(),
                        .cifras = t.cifras,
                        .deNuevo = t.alta ? altaDeNuevo : std::function<void(Prueba &, Form &)>(),
                        .cambioUnaVez = t.alta ? conAlta : std::function<Estado(Estado)>()};

    // The confirmation answered and the list's reload after it cut: the program knows the
    // change is stored, says nothing was lost, and shows it stored.
    for (const auto &t : toques)
        QTest::newRow(
            qPrintable(QStringLiteral("%1: la lista leída tras la confirmación").arg(t.nombre)))
            << Caso{.programa = Programa::Clientes,
                    .abrir = fichaAbierta(t.preparar),
                    .marca = QStringLiteral("from clientes where codigo >"),
                    .momento = M::Antes,
                    .tocar = aceptar,
                    .confirma = false,
                    .dicho = QueSePerdio::Nada,
                    .leer = clientes,
                    .cambio = t.cambio,
                    .cifras = t.cifras};

    // The write itself cut, inside its transaction: undone whole and said so; what was typed
    // stays, and saved again it is stored once.
    QTest::newRow("cliente nuevo: la inserción enviada")
        << Caso{.programa = Programa::Clientes,
                .abrir = fichaAbierta(altaTecleada),
                .marca = QStringLiteral("into clientes"),
                .momento = M::Enviada,
                .tocar = aceptar,
                .confirma = false,
                .dicho = QueSePerdio::UltimaAccion,
                .leer = clientes,
                .cifras = cifrasAlta,
                .deNuevo = altaDeNuevo,
                .cambioUnaVez = conAlta};
    QTest::newRow("cambio: la modificación enviada")
        << Caso{.programa = Programa::Clientes,
                .abrir = fichaAbierta(apellidosTecleados),
                .marca = QStringLiteral("update clientes"),
                .momento = M::Enviada,
                .tocar = aceptar,
                .confirma = false,
                .dicho = QueSePerdio::UltimaAccion,
                .leer = clientes,
                .cifras = cifrasCambioTecleado,
                .deNuevo = aceptar,
                .cambioUnaVez = conApellidos};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, filas);
}
