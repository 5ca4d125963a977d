#pragma once

// Stock's posting screens for the rows of a touch meeting the loss of its connection (the
// driver: Desenlace.h): each screen opened ready for its touch, the touches, and the screen
// held against what the database holds.

#include "Desenlace.h"

#include "Form.h"
#include "Formats.h"
#include "GridView.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "ProgramasDePrueba.h"
#include "ScreenFixtures.h"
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

namespace DesenlaceStock {

using Desenlace::Estado;
using Desenlace::estado;
using Desenlace::kPedido;
using Desenlace::kProducto;
using Desenlace::Prueba;

// ---- The screens, ready for the touch

// A screen of the search panel with the product found (its only line, chosen) and `cantidad`
// typed.
template<class F>
Form *conProducto(F &f, const QString &cantidad)
{
    f.showModeless();
    waitUntilActive(&f);
    buscarProducto(f, Desenlace::kNombre);
    if (!panelDe(f) || panelDe(f)->codigoElegido() != kProducto)
        return nullptr;
    QLineEdit *unidades = f.template ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    unidades->setFocus();
    QTest::keyClicks(unidades, cantidad);
    return &f;
}

inline std::function<Form *(Prueba &)> regularizacion(int modo, const QString &cantidad)
{
    return [modo, cantidad](Prueba &p) -> Form * {
        auto &f = p.pantalla<frmRegularizacionStock>();
        f.modo = modo;
        f.Busqueda = false;
        return conProducto(f, cantidad);
    };
}

inline Form *devolucion(Prueba &p)
{
    return conProducto(p.pantalla<frmDevProveedor>(), QStringLiteral("1"));
}

inline Form *inventario(Prueba &p)
{
    return conProducto(p.pantalla<frmInventario08>(), QStringLiteral("25"));
}

inline Form *bajaCocina(Prueba &p)
{
    return conProducto(p.pantalla<frmTraspasosConsumoInterno>(), QStringLiteral("1"));
}

// Goods received: the order open on its lines, "Cerrar Pedido" shown.
inline Form *pedidoAbierto(Prueba &p)
{
    auto &f = p.pantalla<frmEntradaStock>();
    f.showModeless();
    waitUntilActive(&f);
    clickControl(f, QStringLiteral("lblPPrev"));
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    clickGridRow(pedidos, gridRowOf(pedidos, QStringLiteral("cod"), kPedido));
    return f.control(QStringLiteral("cmd_cerrarPedido"))->isVisible() ? &f : nullptr;
}

// Goods received: the order open, its line chosen and `cantidad` typed in the entry panel.
inline Form *lineaDelPedido(Prueba &p, const QString &cantidad)
{
    Form *f = pedidoAbierto(p);
    if (!f)
        return nullptr;
    GridView *lineas = f->ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
    const int fila = gridRowOf(lineas, QStringLiteral("producto"), kProducto);
    if (fila < 0)
        return nullptr;
    clickGridRow(lineas, fila);
    if (!f->control(QStringLiteral("fraCantidad"))->isVisible())
        return nullptr;
    auto *entrada = f->ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    entrada->setFocus();
    entrada->setText(cantidad);
    return f;
}

// ---- The touches

inline std::function<void(Prueba &, Form &)> pulsar(const QString &boton)
{
    return [boton](Prueba &, Form &f) { clickControl(f, boton); };
}

// The supplier return's button is the second of an array.
inline void devolver(Prueba &, Form &f)
{
    f.ctl<QAbstractButton>(QStringLiteral("cmdAceptar"), 1)->click();
}

inline void cerrarPedido(Prueba &p, Form &f)
{
    p.inst->dialogs().answers << true;
    clickControl(f, QStringLiteral("cmd_cerrarPedido"));
}

// ---- The screen against the database

inline QString cifra(double v)
{
    return Platform::current().formats().text(v);
}

// A label that shows a figure shows the database's; one without a figure shows none.
inline void
etiqueta(Form &f, const QString &nombre, const QString &prefijo, const QString &esperado)
{
    const QString texto = f.ctl<QLabel>(nombre)->text();
    if (!texto.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return;
    QCOMPARE(texto, prefijo + esperado);
}

// What the screen shows as chosen is what it posts: the product's name beside a line chosen
// in the list, or neither. After a posting made the name stays beside its new stock with no
// line chosen and the quantity cleared: that is the posting's result, not a product to post.
inline void eleccion(Form &f)
{
    const QString nombre = f.ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text();
    const QString elegido = panelDe(f)->codigoElegido();
    const QString unidades = f.ctl<QLineEdit>(QStringLiteral("Text_Unidades"))->text();
    const bool resultado = elegido.isEmpty() && unidades.isEmpty();
    QVERIFY2(nombre.isEmpty() == elegido.isEmpty() || resultado,
             qPrintable(QStringLiteral("the screen shows \"%1\" and %2, the line chosen is \"%3\"")
                            .arg(nombre, unidades, elegido)));
    if (!elegido.isEmpty())
        QCOMPARE(elegido, kProducto);
}

// The search panel's screens: the list is not left empty, the product shown is the one chosen,
// and the stock shown is the database's.
inline std::function<void(Prueba &, Form &)> panel(const QString &prefijo,
                                                   std::function<QString(double)> formato)
{
    return [prefijo, formato](Prueba &p, Form &f) {
        QVERIFY2(panelDe(f)->resultados()->rowCount() > 0, "the product list is empty");
        eleccion(f);
        if (QTest::currentTestFailed())
            return;
        etiqueta(f, QStringLiteral("lblStockActual"), prefijo, formato(estado(p.leer(), {}).stock));
    };
}

inline const auto kPanel = panel(QStringLiteral("Stock Actual: "), [](double v) {
    return Platform::current().formats().fixed(v, 3);
});
inline const auto kPanelInventario = panel(QStringLiteral("Stock Almacen: "), cifra);

inline void cifrasCocina(Prueba &p, Form &f)
{
    QVERIFY2(panelDe(f)->resultados()->rowCount() > 0, "the product list is empty");
    eleccion(f);
    if (QTest::currentTestFailed())
        return;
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
inline void cifrasPedido(Prueba &p, Form &f)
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
inline void cifrasPedidos(Prueba &p, Form &f)
{
    QVERIFY(f.control(QStringLiteral("frPedidos"))->isVisible());
    GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    QCOMPARE(gridRowOf(pedidos, QStringLiteral("cod"), kPedido) >= 0,
             estado(p.leer(), {}).pedido != QLatin1String("2"));
}

// ---- What the database holds after each

inline std::function<Estado(Estado)> stockMas(double q)
{
    return [q](Estado e) {
        e.stock += q;
        ++e.historia;
        return e;
    };
}

} // namespace DesenlaceStock
