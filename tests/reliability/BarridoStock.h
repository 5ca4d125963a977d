#pragma once

// Stock's saving touches swept (the driver: Desenlace.h, Barrido): the posting of each kind,
// goods received against an order and the order's closing, and the two saves of the layout
// version editor. Each touch is cut at every statement it sends, in each moment; the programs
// tst_barrido_stock* share the touches out (barrer), so that each program stays short.

#include "DesenlaceStock.h"

#include "Connection.h"
#include "FRMALMACENINTERNO.h"
#include "MtoVersiones.h"

#include <QComboBox>
#include <QListWidget>

namespace DesenlaceStock {

// ---- What the database holds besides the product and the order

// How many rows of a table name the test's product or order (Estado::otros): a posting adds
// rows that its stock figures alone do not show.
inline std::function<QStringList(Connection &)>
filasDe(const QString &tabla, const QString &columna, const QVariant &valor)
{
    return [tabla, columna, valor](Connection &c) {
        return QStringList{QStringLiteral("%1 %2").arg(tabla).arg(
            c.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(tabla, columna),
                     {valor})
                .toLongLong())};
    };
}

// One more of the rows filasDe() counts.
inline Estado unaFilaMas(Estado e)
{
    const QString tabla = e.otros.value(0).section(QLatin1Char(' '), 0, 0);
    const qint64 n = e.otros.value(0).section(QLatin1Char(' '), 1).toLongLong();
    e.otros = {QStringLiteral("%1 %2").arg(tabla).arg(n + 1)};
    return e;
}

// ---- The user does what the box says

// Whether the screen shows the change made, as the user, told that it may have been saved,
// looks for it.
using MuestraHecho = std::function<bool(Form &)>;

inline MuestraHecho dice(const QString &etiqueta, std::function<QString()> texto)
{
    return [etiqueta, texto](Form &f) { return f.ctl<QLabel>(etiqueta)->text() == texto(); };
}

// The stock a posting of the regularisation screen or the supplier return leaves, as shown.
inline MuestraHecho stockActual(double stock)
{
    return dice(QStringLiteral("lblStockActual"), [stock] {
        return QStringLiteral("Stock Actual: ") + Platform::current().formats().fixed(stock, 3);
    });
}

inline std::function<void(Form &)> tocar(const QString &boton)
{
    return [boton](Form &f) { Desenlace::tocarVisible(f, boton); };
}

// The supplier return's button, the second of an array, touched as Desenlace::tocarVisible
// touches one.
inline void tocarDevolver(Form &f)
{
    auto *b = f.ctl<QAbstractButton>(QStringLiteral("cmdAceptar"), 1);
    QVERIFY2(b->isVisible() && b->isEnabled(), "cmdAceptar(1) is not there to be touched");
    b->click();
}

// A posting of the search panel's screens done again. Told that it was not saved, the user
// posts again what the screen holds, which must be as he typed it: the product chosen, the
// quantity `cantidad`, the button there. Told that it may have been, he looks at the screen
// and, where it does not show the posting made, posts it again: the product chosen again if
// the screen no longer holds it, the quantity typed again if it is not there or the button
// went with it. `ocultaElBoton`: the screen hides its button after a posting (the kitchen
// write-off), and one that may have been made is not offered again at one touch either.
inline std::function<void(Prueba &, Form &, QueSePerdio)>
panelOtraVez(std::function<void(Form &)> aceptar,
             QString cantidad,
             MuestraHecho hecho,
             bool ocultaElBoton = false)
{
    return [aceptar, cantidad, hecho, ocultaElBoton](Prueba &, Form &f, QueSePerdio dicho) {
        PanelBusquedaProducto *panel = panelDe(f);
        QLineEdit *unidades = f.ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
        if (dicho == QueSePerdio::UltimaAccion) {
            QVERIFY2(panel->codigoElegido() == kProducto,
                     "the product the posting was for is no longer chosen");
            QCOMPARE(unidades->text(), cantidad);
            aceptar(f);
            return;
        }
        QWidget *boton = f.findControl(QStringLiteral("btnAceptar"));
        if (ocultaElBoton)
            QVERIFY2(boton->isHidden(),
                     "told that it may have been saved, the screen offers it again at one touch");
        if (hecho(f))
            return;
        if (panel->codigoElegido() != kProducto)
            tocarLinea(f, panel->resultados()->filaDe(kProducto));
        if (unidades->text() != cantidad || (boton && boton->isHidden())) {
            unidades->clear();
            unidades->setFocus();
            QTest::keyClicks(unidades, cantidad);
        }
        aceptar(f);
    };
}

// ---- Goods received: an order line's posting and the order's closing

inline const QString kRecibidas = QStringLiteral("12");

inline GridView *lineasDe(Form &f)
{
    return f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
}

// Told that the entry was not saved, the user finds the entry panel still open with what he
// typed and saves it again. Told that it may have been, he looks at what the line shows
// received and, where it shows nothing, opens the line and types the units again.
inline void pedidoOtraVez(Prueba &, Form &f, QueSePerdio dicho)
{
    QWidget *panel = f.control(QStringLiteral("fraCantidad"));
    auto *entrada = f.ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    if (dicho == QueSePerdio::UltimaAccion) {
        QVERIFY2(panel->isVisible(), "the entry panel is no longer open with what was typed");
        QCOMPARE(entrada->text(), kRecibidas);
        Desenlace::tocarVisible(f, QStringLiteral("btnAceptar"));
        return;
    }
    // An entry that may have been saved is not offered again at one touch.
    QVERIFY2(!panel->isVisible(),
             "told that it may have been saved, the screen offers it again at one touch");
    GridView *lineas = lineasDe(f);
    const int fila = gridRowOf(lineas, QStringLiteral("producto"), kProducto);
    QVERIFY(fila >= 0);
    if (lineas->value(fila, QStringLiteral("entrada")).toDouble() > 0)
        return;
    clickGridRow(lineas, fila);
    entrada->setText(kRecibidas);
    Desenlace::tocarVisible(f, QStringLiteral("btnAceptar"));
}

// The order closed: the list of pending orders without it. Open: its lines, with "Cerrar
// Pedido" to close it, or the pending list with it.
inline void cifrasCierre(Prueba &p, Form &f)
{
    if (f.control(QStringLiteral("frPedidos"))->isVisible())
        return cifrasPedidos(p, f);
    QVERIFY2(estado(p.leer(), {}).pedido != QLatin1String("2"),
             "the order is closed, and the screen still shows its lines to close it");
    QVERIFY(f.control(QStringLiteral("frDetalles"))->isVisible());
    QVERIFY(f.control(QStringLiteral("cmd_cerrarPedido"))->isVisible());
    QVERIFY(gridRowOf(lineasDe(f), QStringLiteral("producto"), kProducto) >= 0);
}

// Told that the closing was not saved, the user closes the order again from where he is. Told
// that it may have been, he looks for the order among the pending ones and closes it again
// only when it is there.
inline void cierreOtraVez(Prueba &p, Form &f, QueSePerdio dicho)
{
    if (dicho == QueSePerdio::QuizaLaUltimaAccion
        && f.control(QStringLiteral("frPedidos"))->isVisible()) {
        GridView *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
        const int fila = gridRowOf(pedidos, QStringLiteral("cod"), kPedido);
        if (fila < 0)
            return;
        clickGridRow(pedidos, fila);
    }
    p.inst->dialogs().answers << true;
    Desenlace::tocarVisible(f, QStringLiteral("cmd_cerrarPedido"));
}

// ---- The layout version editor

// The screen's place typed, and the control whose place is saved (a label of the screen).
inline const QString kX = QStringLiteral("120");
inline const QString kY = QStringLiteral("240");
inline const QString kControl = QStringLiteral("Titulos");

inline QStringList versiones(Connection &c)
{
    QStringList filas;
    const auto leer = [&](const QString &que, const QString &sql) {
        const Recordset rs = c.query(sql);
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList campos;
            for (const QVariant &v : rs.row(r))
                campos << v.toString();
            filas << que + campos.join(QLatin1Char('|'));
        }
    };
    leer(QStringLiteral("cabecera "),
         QStringLiteral("select codigo, tipo_programa, nombre, x, y from cabecera_version order "
                        "by codigo, tipo_programa"));
    leer(QStringLiteral("detalle "),
         QStringLiteral("select codigocabecera, contenedor, Xcontenedor, Ycontenedor, boton, "
                        "XBoton, YBoton, label, XLabel, YLabel, activo, tipoprograma from "
                        "detalle_version order by codigocabecera, tipoprograma, label"));
    filas.sort();
    return filas;
}

// The editor with the first program type and the internal store's screen chosen.
inline MtoVersiones *versionesAbiertas(Prueba &p)
{
    auto &f = p.pantalla<MtoVersiones>();
    f.showModeless();
    waitUntilActive(&f);
    for (const auto &[combo, entrada] : {std::pair{"cb_Version", "1|Estandar"},
                                         std::pair{"cb_Formularios", "1|FRMALMACENINTERNO"}}) {
        auto *cb = f.ctl<QComboBox>(QString::fromLatin1(combo));
        const int i = cb->findText(QString::fromLatin1(entrada));
        if (i < 0)
            return nullptr;
        cb->setCurrentIndex(i);
        Q_EMIT cb->activated(i);
    }
    return &f;
}

inline Form *cabeceraTecleada(Prueba &p)
{
    MtoVersiones *f = versionesAbiertas(p);
    if (!f)
        return nullptr;
    f->ctl<QLineEdit>(QStringLiteral("Text4"))->setText(kX);
    f->ctl<QLineEdit>(QStringLiteral("Text3"))->setText(kY);
    return f;
}

inline int lineaDelControl(Form &f)
{
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_Objetos"));
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->text().section(QLatin1Char('|'), 1) == kControl)
            return i;
    return -1;
}

inline Form *controlElegido(Prueba &p)
{
    MtoVersiones *f = versionesAbiertas(p);
    if (!f)
        return nullptr;
    const int fila = lineaDelControl(*f);
    if (fila < 0)
        return nullptr;
    f->ctl<QListWidget>(QStringLiteral("lb_Objetos"))->setCurrentRow(fila);
    return f->ctl<QLineEdit>(QStringLiteral("Text1"))->text().isEmpty() ? nullptr : f;
}

// The control's row as versiones() reads it, at a place.
inline QString filaDelControl(int x, int y)
{
    return QStringLiteral("detalle 1||0|0||0|0|%1|%2|%3|0|1").arg(kControl).arg(x).arg(y);
}

// A new row takes the place the control has in its screen's design.
inline QString filaNueva()
{
    for (const ControlSpec &c : FRMALMACENINTERNO::DisenoControles())
        if (c.name == kControl)
            return filaDelControl(c.left, c.top);
    return {};
}

// A control whose place is stored already, chosen, and another place typed for it, which
// replaces the stored one.
inline const QPoint kLugarGuardado(1, 2);
inline const QPoint kLugarNuevo(300, 400);

inline Form *controlGuardadoMovido(Prueba &p)
{
    p.leer().execute(
        QStringLiteral("insert into detalle_version (codigocabecera, contenedor, Xcontenedor, "
                       "Ycontenedor, boton, XBoton, YBoton, label, XLabel, YLabel, activo, "
                       "tipoprograma) values (1, '', 0, 0, '', 0, 0, ?, ?, ?, 0, '1')"),
        {kControl, kLugarGuardado.x(), kLugarGuardado.y()});
    Form *f = controlElegido(p);
    if (!f)
        return nullptr;
    f->ctl<QLineEdit>(QStringLiteral("Text1"))->setText(QString::number(kLugarNuevo.x()));
    f->ctl<QLineEdit>(QStringLiteral("Text2"))->setText(QString::number(kLugarNuevo.y()));
    return f;
}

inline Estado conCabecera(Estado e)
{
    e.otros << QStringLiteral("cabecera 1|1|FRMALMACENINTERNO|%1|%2").arg(kX, kY);
    e.otros.sort();
    return e;
}

inline Estado conControl(Estado e)
{
    e.otros << filaNueva();
    e.otros.sort();
    return e;
}

inline Estado controlMovido(Estado e)
{
    e.otros.replaceInStrings(filaDelControl(kLugarGuardado.x(), kLugarGuardado.y()),
                             filaDelControl(kLugarNuevo.x(), kLugarNuevo.y()));
    e.otros.sort();
    return e;
}

// The header's place stays typed, whichever the database holds, so that it can be saved again.
inline void cifrasCabecera(Prueba &, Form &f)
{
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("Text4"))->text(), kX);
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("Text3"))->text(), kY);
}

// A control's line is offered until its place is saved (the database holds `guardada`): while
// it is, it stays chosen with its place shown, ready to be saved.
inline std::function<void(Prueba &, Form &)> cifrasControl(QString guardada)
{
    return [guardada](Prueba &p, Form &f) {
        const bool guardado = versiones(p.leer()).contains(guardada);
        const int linea = lineaDelControl(f);
        QVERIFY2(guardado == (linea < 0),
                 guardado ? "the control's place is saved, and its line is still offered"
                          : "the control's place is not saved, and its line is gone");
        if (linea < 0)
            return;
        QCOMPARE(f.ctl<QListWidget>(QStringLiteral("lb_Objetos"))->currentRow(), linea);
        QVERIFY(!f.ctl<QLineEdit>(QStringLiteral("Text1"))->text().isEmpty());
    };
}

// The header is looked up before it is saved: saved again, it is stored once, so the user
// saves again whatever he was told (the editor shows nothing of what is stored).
inline void cabeceraOtraVez(Prueba &, Form &f, QueSePerdio)
{
    Desenlace::tocarVisible(f, QStringLiteral("aceptar"));
}

// Told that it was not saved, the user saves the control again; told that it may have been, he
// saves it again only while its line is still offered.
inline void controlOtraVez(Prueba &, Form &f, QueSePerdio dicho)
{
    if (dicho == QueSePerdio::QuizaLaUltimaAccion && lineaDelControl(f) < 0)
        return;
    QCOMPARE(f.ctl<QListWidget>(QStringLiteral("lb_Objetos"))->currentRow(), lineaDelControl(f));
    Desenlace::tocarVisible(f, QStringLiteral("Command2"));
}

// ---- The touches, and their rows

struct ToqueStock
{
    QString nombre;
    Desenlace::Barrido barrido;
};

inline Estado inventariado(Estado e)
{
    // The count replaces the stock and empties the kitchen's.
    e.stock = 25;
    e.cocina = 0;
    ++e.historia;
    return e;
}

inline Estado dadoDeBaja(Estado e)
{
    e.cocina -= 1;
    ++e.historia;
    return unaFilaMas(e);
}

inline Estado recibido(Estado e)
{
    e.stock += kRecibidas.toDouble();
    e.recibidas += kRecibidas.toDouble();
    return unaFilaMas(e);
}

inline Estado cerrado(Estado e)
{
    e.pedido = QStringLiteral("2");
    return e;
}

// The test's product holds 10 in the warehouse and 3 in the kitchen.
inline QList<ToqueStock> toques()
{
    const auto aceptar = pulsar(QStringLiteral("cmdAceptar"));
    const auto regularizacionOtraVez = [](const char *cantidad, double queda) {
        return panelOtraVez(
            tocar(QStringLiteral("cmdAceptar")), QString::fromLatin1(cantidad), stockActual(queda));
    };
    return {
        {QStringLiteral("entrada directa"),
         {.abrir = regularizacion(1, QStringLiteral("4")),
          .tocar = aceptar,
          .cambio = stockMas(4),
          .cifras = kPanel,
          .deNuevo = regularizacionOtraVez("4", 14)}},
        {QStringLiteral("regularización"),
         {.abrir = regularizacion(0, QStringLiteral("3")),
          .tocar = aceptar,
          .cambio = stockMas(-3),
          .cifras = kPanel,
          .deNuevo = regularizacionOtraVez("3", 7)}},
        {QStringLiteral("merma"),
         {.abrir = regularizacion(2, QStringLiteral("2")),
          .tocar = aceptar,
          .cambio = stockMas(-2),
          .cifras = kPanel,
          .deNuevo = regularizacionOtraVez("2", 8)}},
        {QStringLiteral("devolución"),
         {.abrir = devolucion,
          .tocar = devolver,
          .cambio = stockMas(-1),
          .cifras = kPanel,
          .deNuevo = panelOtraVez(tocarDevolver, QStringLiteral("1"), stockActual(9))}},
        {QStringLiteral("inventario"),
         {.abrir = inventario,
          .tocar = pulsar(QStringLiteral("btnAceptar")),
          .cambio = inventariado,
          .cifras = kPanelInventario,
          .deNuevo = panelOtraVez(tocar(QStringLiteral("btnAceptar")),
                                  QStringLiteral("25"),
                                  dice(QStringLiteral("lblStockActual"),
                                       [] { return QStringLiteral("Stock Almacen: 25"); }))}},
        {QStringLiteral("baja de cocina"),
         {.abrir = bajaCocina,
          .tocar = pulsar(QStringLiteral("btnAceptar")),
          .leer = filasDe(QStringLiteral("stockconsumointerno"),
                          QStringLiteral("codigoproducto"),
                          kProducto.toLongLong()),
          .cambio = dadoDeBaja,
          .cifras = cifrasCocina,
          .deNuevo = panelOtraVez(tocar(QStringLiteral("btnAceptar")),
                                  QStringLiteral("1"),
                                  dice(QStringLiteral("lblStockConsumoInterno"),
                                       [] { return QStringLiteral("Stock en cocina: 2"); }),
                                  true)}},
        {QStringLiteral("entrada del pedido"),
         {.abrir = [](Prueba &p) { return lineaDelPedido(p, kRecibidas); },
          .tocar = pulsar(QStringLiteral("btnAceptar")),
          .leer = filasDe(QStringLiteral("cabecera_entrada"), QStringLiteral("cod"), kPedido),
          .cambio = recibido,
          .cifras = cifrasPedido,
          .deNuevo = pedidoOtraVez}},
        {QStringLiteral("cerrar el pedido"),
         {.abrir = pedidoAbierto,
          .tocar = cerrarPedido,
          .cambio = cerrado,
          .cifras = cifrasCierre,
          .deNuevo = cierreOtraVez}},
        {QStringLiteral("versiones: formulario"),
         {.abrir = cabeceraTecleada,
          .tocar = pulsar(QStringLiteral("aceptar")),
          .leer = versiones,
          .cambio = conCabecera,
          .cifras = cifrasCabecera,
          .deNuevo = cabeceraOtraVez}},
        {QStringLiteral("versiones: control nuevo"),
         {.abrir = controlElegido,
          .tocar = pulsar(QStringLiteral("Command2")),
          .leer = versiones,
          .cambio = conControl,
          .cifras = cifrasControl(filaNueva()),
          .deNuevo = controlOtraVez}},
        {QStringLiteral("versiones: control guardado"),
         {.abrir = controlGuardadoMovido,
          .tocar = pulsar(QStringLiteral("Command2")),
          .leer = versiones,
          .cambio = controlMovido,
          .cifras = cifrasControl(filaDelControl(kLugarNuevo.x(), kLugarNuevo.y())),
          .deNuevo = controlOtraVez}},
    };
}

// Adds the rows of the touches named: each one cut at every statement it sends, before the
// statement goes, once it has gone and once it was answered.
inline void barrer(const QStringList &nombres)
{
    using M = ProxyCorte::Momento;
    for (const ToqueStock &t : toques()) {
        if (!nombres.contains(t.nombre))
            continue;
        for (const auto &[momento, nombre] : {std::pair{M::Antes, "antes"},
                                              std::pair{M::Enviada, "enviada"},
                                              std::pair{M::Respondida, "respondida"}}) {
            Desenlace::Barrido b = t.barrido;
            b.momento = momento;
            QTest::newRow(qPrintable(QStringLiteral("%1, cada sentencia %2").arg(t.nombre, nombre)))
                << b;
        }
    }
}

} // namespace DesenlaceStock
