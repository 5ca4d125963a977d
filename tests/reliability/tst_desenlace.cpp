// One touch, one outcome on Stock's posting screens: the confirmation's search, the
// confirmation itself and the lock's wait meet the loss (the driver: Desenlace.h).

#include "Desenlace.h"
#include "DesenlaceStock.h"

#include "PanelBusquedaProducto.h"
#include "ProgramasDePrueba.h"
#include "ScreenFixtures.h"
#include "frmRegularizacionStock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Desenlace;
using namespace DesenlaceStock;

namespace {

// Direct entry with the product chosen among two lines, so that no search chooses it by itself.
Form *entradaEntreDos(Prueba &p)
{
    p.leer().execute(QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, "
                                    "salida, stockconsumointerno, Borrar, proveedor, tipoprod) "
                                    "values (?, ?, 1, 5, 5, 0, 0, 0, ?, 0)"),
                     {QStringLiteral("990002"), kNombre + QStringLiteral(" bis"), kProveedor});
    auto &f = p.pantalla<frmRegularizacionStock>();
    f.modo = 1;
    f.Busqueda = false;
    f.showModeless();
    waitUntilActive(&f);
    buscarProducto(f, kNombre);
    PanelBusquedaProducto *panel = panelDe(f);
    if (!panel || panel->resultados()->rowCount() != 2)
        return nullptr;
    tocarLinea(f, panel->resultados()->filaDe(kProducto));
    if (panel->codigoElegido() != kProducto)
        return nullptr;
    QLineEdit *unidades = f.ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    unidades->setFocus();
    QTest::keyClicks(unidades, QStringLiteral("4"));
    return &f;
}

// The user, told that the posting was not saved, posts it again on what the screen shows: the
// product it shows chosen, or, with none, the one he chooses, and the quantity typed.
void entrarDeNuevo(Prueba &, Form &f)
{
    PanelBusquedaProducto *panel = panelDe(f);
    if (panel->codigoElegido().isEmpty())
        tocarLinea(f, panel->resultados()->filaDe(kProducto));
    QLineEdit *unidades = f.ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    if (unidades->text().isEmpty()) {
        unidades->setFocus();
        QTest::keyClicks(unidades, QStringLiteral("4"));
    }
    // The confirmation accepted as it comes up.
    QTimer aceptar;
    aceptar.setInterval(10);
    QObject::connect(&aceptar, &QTimer::timeout, &aceptar, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<Form *>(w);
                a && a->isVisible() && a->formName() == QLatin1String("frmAviso"))
                clickControl(*a, QStringLiteral("command1"));
    });
    aceptar.start();
    clickControl(f, QStringLiteral("cmdAceptar"));
}

void filas()
{
    using M = ProxyCorte::Momento;
    const QString busqueda = QStringLiteral("order by Nombre, Codigo");

    // A read ahead of a confirmed posting meets the loss: the search the screen runs as the
    // confirmation closes. The posting goes on, the list is read again, and the box says that
    // nothing was lost, never that the posting was not saved.
    for (const auto &[momento, nombre] : {std::pair{M::Antes, "antes"},
                                          std::pair{M::Enviada, "enviada"},
                                          std::pair{M::Respondida, "respondida"}})
        QTest::newRow(
            qPrintable(QStringLiteral("entrada directa: la búsqueda al confirmar, %1").arg(nombre)))
            << Caso{.abrir = regularizacion(1, QStringLiteral("4")),
                    .marca = busqueda,
                    .momento = momento,
                    .tocar = pulsar(QStringLiteral("cmdAceptar")),
                    .dicho = QueSePerdio::Nada,
                    .cambio = stockMas(4),
                    .cifras = kPanel};
    QTest::newRow("regularización: la búsqueda al confirmar, respondida")
        << Caso{.abrir = regularizacion(0, QStringLiteral("3")),
                .marca = busqueda,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(-3),
                .cifras = kPanel};
    QTest::newRow("merma: la búsqueda al confirmar, antes")
        << Caso{.abrir = regularizacion(2, QStringLiteral("2")),
                .marca = busqueda,
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(-2),
                .cifras = kPanel};
    QTest::newRow("devolución: la búsqueda al confirmar, enviada")
        << Caso{.abrir = devolucion,
                .marca = busqueda,
                .momento = M::Enviada,
                .tocar = devolver,
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(-1),
                .cifras = kPanel};
    QTest::newRow("entrada directa: la red muda al confirmar")
        << Caso{.abrir = regularizacion(1, QStringLiteral("4")),
                .corte = Corte::MudaAlConfirmar,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio = stockMas(4),
                .cifras = kPanel};
    // The kitchen write-off searches after its posting, in the same touch: the posting stands,
    // and the screen shows the kitchen stock it left.
    QTest::newRow("baja de cocina: la búsqueda tras la baja, respondida")
        << Caso{.abrir = bajaCocina,
                .marca = busqueda,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("btnAceptar")),
                .dicho = QueSePerdio::Nada,
                .cambio =
                    [](Estado e) {
                        e.cocina -= 1;
                        ++e.historia;
                        return e;
                    },
                .cifras = cifrasCocina};

    // The confirmation's answer lost: the posting may have been made, and every posting screen
    // then shows what the database holds.
    const QString commit = QStringLiteral("commit");
    QTest::newRow("pedido: confirmación respondida")
        << Caso{.abrir = [](Prueba &p) { return lineaDelPedido(p, QStringLiteral("12")); },
                .marca = commit,
                .momento = M::Respondida,
                .tocar = pulsar(QStringLiteral("btnAceptar")),
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .cambio =
                    [](Estado e) {
                        e.stock += 12;
                        e.recibidas += 12;
                        return e;
                    },
                .cifras = cifrasPedido};
    QTest::newRow("pedido: la red muda con la confirmación")
        << Caso{.abrir = [](Prueba &p) { return lineaDelPedido(p, QStringLiteral("2")); },
                .corte = Corte::MudaEnLaConfirmacion,
                .tocar = pulsar(QStringLiteral("btnAceptar")),
                .dicho = QueSePerdio::QuizaLaUltimaAccion,
                .cifras = cifrasPedido};
    const struct
    {
        const char *nombre;
        std::function<Form *(Prueba &)> abrir;
        std::function<void(Prueba &, Form &)> tocar;
        std::function<Estado(Estado)> cambio;
        std::function<void(Prueba &, Form &)> cifras;
    } postings[] = {
        {"entrada directa",
         regularizacion(1, QStringLiteral("4")),
         pulsar(QStringLiteral("cmdAceptar")),
         stockMas(4),
         kPanel},
        {"regularización",
         regularizacion(0, QStringLiteral("3")),
         pulsar(QStringLiteral("cmdAceptar")),
         stockMas(-3),
         kPanel},
        {"merma",
         regularizacion(2, QStringLiteral("2")),
         pulsar(QStringLiteral("cmdAceptar")),
         stockMas(-2),
         kPanel},
        {"devolución", devolucion, devolver, stockMas(-1), kPanel},
        {"inventario",
         inventario,
         pulsar(QStringLiteral("btnAceptar")),
         [](Estado e) {
             // The count replaces the stock and empties the kitchen's.
             e.stock = 25;
             e.cocina = 0;
             ++e.historia;
             return e;
         },
         kPanelInventario},
        {"baja de cocina",
         bajaCocina,
         pulsar(QStringLiteral("btnAceptar")),
         [](Estado e) {
             e.cocina -= 1;
             ++e.historia;
             return e;
         },
         cifrasCocina},
    };
    for (const auto &r : postings)
        QTest::newRow(qPrintable(QStringLiteral("%1: confirmación respondida").arg(r.nombre)))
            << Caso{.abrir = r.abrir,
                    .marca = commit,
                    .momento = M::Respondida,
                    .tocar = r.tocar,
                    .dicho = QueSePerdio::QuizaLaUltimaAccion,
                    .cambio = r.cambio,
                    .cifras = r.cifras};

    // A change on its own, then the read that shows it meets the loss: the change's fate
    // decides the box, and the list is read again.
    for (const auto &[momento, nombre] :
         {std::pair{M::Antes, "antes"}, std::pair{M::Respondida, "respondida"}})
        QTest::newRow(
            qPrintable(QStringLiteral("cerrar el pedido: la lista tras el cierre, %1").arg(nombre)))
            << Caso{.abrir = pedidoAbierto,
                    .marca = QStringLiteral("from pedidos p"),
                    .momento = momento,
                    .tocar = cerrarPedido,
                    .confirma = false,
                    .dicho = QueSePerdio::Nada,
                    .cambio =
                        [](Estado e) {
                            e.pedido = QStringLiteral("2");
                            return e;
                        },
                    .cifras = cifrasPedidos};

    // The loss met between the confirmation's search, answered, and the posting: nothing is
    // posted, and the product shown stays the one chosen (or both go), so that doing it again
    // posts it, once.
    QTest::newRow("entrada directa: el comienzo del registro, antes")
        << Caso{.abrir = entradaEntreDos,
                .marca = QStringLiteral("begin"),
                .momento = M::Antes,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::UltimaAccion,
                .cifras = kPanel,
                .deNuevo = entrarDeNuevo,
                .cambioUnaVez = stockMas(4)};

    // The network goes silent while the posting waits for the lock another computer holds: the
    // wait ends within the bound, the posting is undone whole and said so.
    QTest::newRow("entrada directa: la red muda esperando el cerrojo")
        << Caso{.abrir = regularizacion(1, QStringLiteral("4")),
                .corte = Corte::MudaEsperandoCerrojo,
                .tocar = pulsar(QStringLiteral("cmdAceptar")),
                .dicho = QueSePerdio::UltimaAccion,
                .cifras = kPanel};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, filas);
}
