// One touch, one outcome on Stock's posting screens: the confirmation's search, the
// confirmation itself and the lock's wait meet the loss (the driver: Desenlace.h).

#include "Desenlace.h"

#include "Conexion.h"
#include "Formats.h"
#include "GridView.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "ProgramasDePrueba.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmDevProveedor.h"
#include "frmEntradaStock.h"
#include "frmInventario08.h"
#include "frmRegularizacionStock.h"
#include "frmTraspasosConsumoInterno.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace Desenlace;

namespace {

// ---- The screens, ready for the touch

// A screen of the search panel with the product found (its only line, chosen) and `cantidad`
// typed.
template<class F>
Form *conProducto(F &f, const QString &cantidad)
{
    f.showModeless();
    waitUntilActive(&f);
    buscarProducto(f, kNombre);
    if (!panelDe(f) || panelDe(f)->codigoElegido() != kProducto)
        return nullptr;
    QLineEdit *unidades = f.template ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    unidades->setFocus();
    QTest::keyClicks(unidades, cantidad);
    return &f;
}

std::function<Form *(Prueba &)> regularizacion(int modo, const QString &cantidad)
{
    return [modo, cantidad](Prueba &p) -> Form * {
        auto &f = p.pantalla<frmRegularizacionStock>();
        f.modo = modo;
        f.Busqueda = false;
        return conProducto(f, cantidad);
    };
}

Form *devolucion(Prueba &p)
{
    return conProducto(p.pantalla<frmDevProveedor>(), QStringLiteral("1"));
}

Form *inventario(Prueba &p)
{
    return conProducto(p.pantalla<frmInventario08>(), QStringLiteral("25"));
}

Form *bajaCocina(Prueba &p)
{
    return conProducto(p.pantalla<frmTraspasosConsumoInterno>(), QStringLiteral("1"));
}

// Goods received: the order open, its line chosen and `cantidad` typed in the entry panel.
Form *lineaDelPedido(Prueba &p, const QString &cantidad)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    clickGridRow(pedidos, gridRowOf(pedidos, QStringLiteral("cod"), kPedido));
    GridView *lineas = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
    const int fila = gridRowOf(lineas, QStringLiteral("producto"), kProducto);
    if (fila < 0)
        return nullptr;
    clickGridRow(lineas, fila);
    if (!f.control(QStringLiteral("fraCantidad"))->isVisible())
        return nullptr;
    auto *entrada = f.ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    entrada->setFocus();
    entrada->setText(cantidad);
    return &f;
}

Form *pedidoAbierto(Prueba &p)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    clickGridRow(pedidos, gridRowOf(pedidos, QStringLiteral("cod"), kPedido));
    return f.control(QStringLiteral("cmd_cerrarPedido"))->isVisible() ? &f : nullptr;
}

// ---- The touches

std::function<void(Prueba &, Form &)> pulsar(const QString &boton)
{
    return [boton](Prueba &, Form &f) { clickControl(f, boton); };
}

// The supplier return's button is the second of an array.
void devolver(Prueba &, Form &f)
{
    f.ctl<QAbstractButton>(QStringLiteral("cmdAceptar"), 1)->click();
}

void cerrarPedido(Prueba &p, Form &f)
{
    p.inst->dialogs().answers << true;
    clickControl(f, QStringLiteral("cmd_cerrarPedido"));
}

// ---- The screen against the database

QString cifra(double v)
{
    return Platform::current().formats().text(v);
}

// A label that shows a figure shows the database's; one without a figure shows none.
void etiqueta(Form &f, const QString &nombre, const QString &prefijo, const QString &esperado)
{
    const QString texto = f.ctl<QLabel>(nombre)->text();
    if (!texto.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return;
    QCOMPARE(texto, prefijo + esperado);
}

// The search panel's screens: the list is not left empty, and the stock shown is the
// database's.
std::function<void(Prueba &, Form &)> panel(const QString &prefijo,
                                            std::function<QString(double)> formato)
{
    return [prefijo, formato](Prueba &p, Form &f) {
        QVERIFY2(panelDe(f)->resultados()->rowCount() > 0, "the product list is empty");
        etiqueta(f, QStringLiteral("lblStockActual"), prefijo, formato(estado(p.leer(), {}).stock));
    };
}

const auto kPanel = panel(QStringLiteral("Stock Actual: "),
                          [](double v) { return Platform::current().formats().fixed(v, 3); });
const auto kPanelInventario = panel(QStringLiteral("Stock Almacen: "), cifra);

void cifrasCocina(Prueba &p, Form &f)
{
    QVERIFY2(panelDe(f)->resultados()->rowCount() > 0, "the product list is empty");
    const Estado e = estado(p.leer(), {});
    etiqueta(f,
             QStringLiteral("lblStockConsumoInterno"),
             QStringLiteral("Stock en cocina: "),
             cifra(e.cocina));
    etiqueta(f,
             QStringLiteral("lblStockActual"),
             QStringLiteral("Stock almacen general: "),
             cifra(e.stock));
}

// The order's line shows what was received of it, and the total cost follows.
void cifrasPedido(Prueba &p, Form &f)
{
    QVERIFY(f.control(QStringLiteral("frDetalles"))->isVisible());
    GridView *lineas = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
    const int fila = gridRowOf(lineas, QStringLiteral("producto"), kProducto);
    QVERIFY(fila >= 0);
    const double recibidas = estado(p.leer(), {}).recibidas;
    QCOMPARE(lineas->value(fila, QStringLiteral("entrada")).toDouble(), recibidas);
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblCosteTotal"))->text(),
             Platform::current().formats().fixed(recibidas * 1.5, 2));
}

// The orders' list shows the order while it is open, and not once it is closed.
void cifrasPedidos(Prueba &p, Form &f)
{
    QVERIFY(f.control(QStringLiteral("frPedidos"))->isVisible());
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    QCOMPARE(gridRowOf(pedidos, QStringLiteral("cod"), kPedido) >= 0,
             estado(p.leer(), {}).pedido != QLatin1String("2"));
}

std::function<Estado(Estado)> stockMas(double q)
{
    return [q](Estado e) {
        e.stock += q;
        ++e.historia;
        return e;
    };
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
