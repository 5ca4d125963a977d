#pragma once

// The rooms and printers pages of the configuration screen as the connection-loss tests drive
// them (the driver: Desenlace.h): the screen opened ready for a touch, what the database holds
// of rooms, tables, printers and uses, and the pages held against it.

#include "Desenlace.h"

#include "Connection.h"
#include "Index21024.h"
#include "PaginaSalones.h"
#include "Printers.h"
#include "ProcesoHijo.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmopciones1024.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace PaginasConfiguracion {

using namespace Desenlace;
using ProcesoHijo::kTerminal;

inline const QString kSalon = QStringLiteral("Patio");
inline const QString kImpresora = QStringLiteral("Barra");
inline const QString kDispositivo = QStringLiteral("Termica_Barra");

// The configuration screen as the main menu opens it.
inline frmopciones1024 &configuracion(Prueba &p)
{
    auto &menu = p.pantalla<Index21024>();
    p.pantallas.push_back(std::make_unique<frmopciones1024>(menu));
    auto &f = static_cast<frmopciones1024 &>(*p.pantallas.back());
    f.showModeless();
    waitUntilActive(&f);
    return f;
}

inline bool visible(Form &f, const char *nombre)
{
    return f.control(QString::fromUtf8(nombre))->isVisibleTo(&f);
}

inline QLineEdit *caja(Form &f, const char *nombre)
{
    return f.ctl<QLineEdit>(QString::fromUtf8(nombre));
}

// ---- Rooms

// "Salones", "Nuevo Salon": the room typed, ready for "Aceptar".
inline Form *salonNuevo(Prueba &p)
{
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_Salones"));
    clickControl(f, QStringLiteral("Command5"));
    caja(f, "txtNombreSalon")->setText(kSalon);
    caja(f, "txtCapacidad")->setText(QStringLiteral("20"));
    caja(f, "txt_CapacidadMesas")->setText(QStringLiteral("2"));
    return f.paginaSalones().modoCambios() ? &f : nullptr;
}

// Every room and bar: "code name active tables".
inline QStringList salones(Connection &c)
{
    QStringList out;
    const Recordset rs = c.query(
        QStringLiteral("select s.codigo, s.nombre, s.activo, (select count(*) from mesas m "
                       "where m.salon = s.codigo) from salones s order by s.codigo"));
    for (int i = 0; i < rs.RecordCount(); ++i) {
        QStringList campos;
        for (const QVariant &v : rs.row(i))
            campos << v.toString();
        out << campos.join(QLatin1Char(' '));
    }
    return out;
}

// The code of the room typed, when the database holds it.
inline std::optional<qlonglong> salonGuardado(Connection &c)
{
    const QVariant v
        = c.scalar(QStringLiteral("select max(codigo) from salones where nombre = ?"), {kSalon});
    return v.isNull() ? std::nullopt : std::optional(v.toLongLong());
}

// A room or bar typed (`nombre`, `mesas` tables), stored under the code after the highest but the
// reserved 100.
inline std::function<Estado(Estado)> conSalon(const QString &nombre = kSalon, int mesas = 2)
{
    return [nombre, mesas](Estado e) {
        const auto codigoDe
            = [](const QString &fila) { return fila.section(QLatin1Char(' '), 0, 0).toLongLong(); };
        qlonglong codigo = 0;
        for (const QString &s : std::as_const(e.otros))
            if (codigoDe(s) != 100)
                codigo = qMax(codigo, codigoDe(s));
        ++codigo;
        qsizetype i = 0;
        while (i < e.otros.size() && codigoDe(e.otros.at(i)) < codigo)
            ++i;
        e.otros.insert(i, QStringLiteral("%1 %2 -1 %3").arg(codigo).arg(nombre).arg(mesas));
        return e;
    };
}

// The selection panel lists the database's active rooms (or bars, when the page works on bars),
// each under its name.
inline void panelComoLaBase(Prueba &p, const PaginaSalones &s)
{
    QStringList enPanel;
    for (const DatosBotonPanel &b : s.botonesSalones())
        if (!b.Codigo.isEmpty())
            enPanel << b.Codigo + QLatin1Char(' ') + b.Caption;
    enPanel.sort();
    QStringList activos;
    const Recordset rs = p.leer().query(
        QStringLiteral("select codigo, nombre from salones where barra = ? and activo = -1"),
        {s.esSalon() ? 0 : -1});
    for (int i = 0; i < rs.RecordCount(); ++i)
        activos << rs.row(i).at(0).toString() + QLatin1Char(' ') + rs.row(i).at(1).toString();
    activos.sort();
    QCOMPARE(enPanel, activos);
}

// The selection panel as the user reaches it: shown, or behind a record being typed ("Cancelar"
// shows it as it is), it lists what the database holds; from browse mode "Salir" reads it again
// first.
inline void listaComoLaBase(Prueba &p, Form &f)
{
    const PaginaSalones &s = static_cast<frmopciones1024 &>(f).paginaSalones();
    if (visible(f, "frSeleccioneSalon") || s.modoCambios())
        panelComoLaBase(p, s);
}

// The list as the database holds it; the record page shows the room stored, in browse mode with
// the look chooser over its fields (the step after a save), or the room as typed, ready to be
// saved again.
inline void cifrasSalon(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
    listaComoLaBase(p, f);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(caja(f, "txtNombreSalon")->text(), kSalon);
    QCOMPARE(caja(f, "txt_CapacidadMesas")->text(), QStringLiteral("2"));
    if (const std::optional<qlonglong> codigo = salonGuardado(p.leer())) {
        QCOMPARE(caja(f, "txtCodigo")->text(), QString::number(*codigo));
        QVERIFY2(!s.modoCambios(), "the room stored is still being typed");
        QVERIFY(visible(f, "cmd_modificar"));
        QCOMPARE(s.totalMesas(), 2);
        QVERIFY2(visible(f, "fr_ImgColor") && !visible(f, "lblSeleccion"),
                 "the room stored is not offered the look of its tables");
    } else {
        QVERIFY2(s.modoCambios(), "the room not stored cannot be saved again");
        QCOMPARE(s.operacionSalon(), PaginaSalones::Nuevo);
        QVERIFY(visible(f, "cmd_aceptarSalones"));
        QVERIFY2(!visible(f, "fr_ImgColor"), "a look is offered for a room not stored");
    }
}

// A room of the venue with three tables, shown on the record page in browse mode.
constexpr qlonglong kTerraza = 90;

inline frmopciones1024 &terrazaMostrada(Prueba &p)
{
    Connection &c = p.leer();
    c.execute(QStringLiteral("insert into salones (codigo, NumSalon, nombre, imagen, capacidad, "
                             "Recargo, activo, barra, posicion) values (?, ?, ?, '', 20, 0, -1, "
                             "0, 9)"),
              {kTerraza, kTerraza, QStringLiteral("Terraza")});
    for (int i = 1; i <= 3; ++i)
        c.execute(QStringLiteral("insert into mesas (codigo, NumMesa, imagen, capacidad, salon, "
                                 "tipoMesa) values (?, ?, 'botonmesaC8.gif', 4, ?, 0)"),
                  {9000 + i, i, kTerraza});
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_Salones"));
    f.paginaSalones().MostrarRegistro(QString::number(kTerraza));
    return f;
}

// That room, with no open sale: "Modificar" with its name and tables changed, or "Eliminar".
inline Form *salonExistente(Prueba &p, bool eliminar)
{
    frmopciones1024 &f = terrazaMostrada(p);
    if (eliminar) {
        clickControl(f, QStringLiteral("cmdEliminarSalon"));
    } else {
        clickControl(f, QStringLiteral("cmd_modificar"));
        caja(f, "txtNombreSalon")->setText(QStringLiteral("Terraza Norte"));
        caja(f, "txt_CapacidadMesas")->setText(QStringLiteral("4"));
    }
    return f.paginaSalones().modoCambios() ? &f : nullptr;
}

inline std::function<Estado(Estado)> terraza(const QString &fila)
{
    return [fila](Estado e) {
        for (QString &s : e.otros)
            if (s.startsWith(QString::number(kTerraza) + QLatin1Char(' ')))
                s = fila;
        return e;
    };
}

// The list as the database holds it; the room changed shows as stored, in browse mode with the
// look chooser over its fields, or as typed, ready to be saved again; the room deleted is gone
// with the selection page up, or still marked for deletion, ready for "Aceptar" again.
inline void cifrasTerraza(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
    listaComoLaBase(p, f);
    if (QTest::currentTestFailed())
        return;

    const Recordset t = p.leer().query(
        QStringLiteral("select nombre, activo, (select count(*) from mesas where salon = ?) "
                       "from salones where codigo = ?"),
        {kTerraza, kTerraza});
    const bool borrado = t.row(0).at(1).toInt() == 0;
    if (s.marcaEliminar() || borrado) {
        QCOMPARE(visible(f, "frSeleccioneSalon"), borrado);
        QCOMPARE(s.modoCambios() && s.marcaEliminar(), !borrado);
        if (!borrado)
            QVERIFY(visible(f, "cmd_aceptarSalones"));
        return;
    }
    const bool cambiado = t.row(0).at(0).toString() == QLatin1String("Terraza Norte");
    QCOMPARE(caja(f, "txtCodigo")->text(), QString::number(kTerraza));
    QCOMPARE(caja(f, "txtNombreSalon")->text(), QStringLiteral("Terraza Norte"));
    QCOMPARE(caja(f, "txt_CapacidadMesas")->text(), cambiado ? t.row(0).at(2).toString() : "4");
    QVERIFY2(s.modoCambios() != cambiado, "the page does not say whether the change was stored");
    QCOMPARE(visible(f, "fr_ImgColor"), cambiado);
    if (cambiado)
        QCOMPARE(s.totalMesas(), t.row(0).at(2).toInt());
    else
        QVERIFY(visible(f, "cmd_aceptarSalones"));
}

// ---- Printers

// "Impresoras", a ticket printer: the wizard at its name step, the name typed.
inline frmopciones1024 &impresoraEnNombre(Prueba &p)
{
    p.inst->platform().setPrinters(std::make_shared<FixedPrinters>(
        QStringList{kDispositivo, QStringLiteral("Laser_Oficina")}));
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_impresoras"));
    clickControl(f, QStringLiteral("cmdImTicket"));
    doubleClickItem(f.ctl<QListWidget>(QStringLiteral("lb_Impresoras")), 0);
    clickControl(f, QStringLiteral("Command1"));
    caja(f, "txt_nombreImp")->setText(kImpresora);
    return f;
}

// The name step waits for its "Aceptar", the name as typed.
inline bool enPasoNombre(Form &f)
{
    return visible(f, "txt_nombreImp") && visible(f, "cmd_AceptarNombre")
           && caja(f, "txt_nombreImp")->text() == kImpresora;
}

// ... through to "Fin del Alta".
inline Form *impresoraNueva(Prueba &p)
{
    frmopciones1024 &f = impresoraEnNombre(p);
    clickControl(f, QStringLiteral("cmd_AceptarNombre"));
    clickControl(f, QStringLiteral("op_Serie"));
    return visible(f, "lblFinAlta") && visible(f, "cmd_AceptarImp") ? &f : nullptr;
}

// A printer of this terminal with its ticket use, chosen in "Impresoras Utilizadas".
constexpr qlonglong kCocina = 90;

inline frmopciones1024 *cocinaElegida(Prueba &p)
{
    p.inst->platform().setPrinters(std::make_shared<FixedPrinters>(QStringList{kDispositivo}));
    p.leer().execute(QStringLiteral("insert into impresoras (codigo, nombre, impresora, "
                                    "tipoimpresora, ubicacion, fuente, terminal, puerto, "
                                    "secuencia) values (?, 'Cocina', ?, 'serie', 'Barra', "
                                    "'Consolas', ?, 'COM1:', '27|1')"),
                     {kCocina, kDispositivo, kTerminal});
    p.leer().execute(QStringLiteral("insert into terminalimpresora (impresora, terminal, "
                                    "tipoimpresora) values (?, ?, 'T')"),
                     {kCocina, kTerminal});
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_impresoras"));
    clickControl(f, QStringLiteral("cmdImTicket"));
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
    if (lista->count() != 1)
        return nullptr;
    clickItem(lista, 0);
    return &f;
}

// That printer changed through the wizard up to its uses, "Pedidos a Cocina" ticked besides its
// ticket use; or chosen for "Eliminar".
inline Form *impresoraExistente(Prueba &p, bool eliminar)
{
    frmopciones1024 *f = cocinaElegida(p);
    if (!f)
        return nullptr;
    if (eliminar)
        return visible(*f, "cmd_eliminarImpresora") ? f : nullptr;
    clickControl(*f, QStringLiteral("Command1"));
    clickControl(*f, QStringLiteral("cmd_AceptarNombre"));
    clickControl(*f, QStringLiteral("cmd_AceptarImp"));
    if (!visible(*f, "frUsosImpresora"))
        return nullptr;
    clickControl(*f, QStringLiteral("chCocina"));
    return f;
}

inline std::function<Estado(Estado)> usosCocina(const QStringList &usos)
{
    return [usos](Estado e) {
        QStringList otros;
        for (const QString &s : std::as_const(e.otros))
            if (!s.startsWith(QStringLiteral("uso %1 ").arg(kCocina)))
                otros << s;
        for (const QString &u : usos)
            otros << QStringLiteral("uso %1 %2 %3").arg(kCocina).arg(kTerminal, u);
        e.otros = otros;
        return e;
    };
}

inline std::function<Estado(Estado)> sinCocina()
{
    return [](Estado e) {
        QStringList otros;
        for (const QString &s : std::as_const(e.otros))
            if (!s.startsWith(QStringLiteral("uso %1 ").arg(kCocina))
                && !s.startsWith(QStringLiteral("%1 ").arg(kCocina)))
                otros << s;
        e.otros = otros;
        return e;
    };
}

// The uses stored leave the printers frame for the main page, as after their save; not stored,
// the panel stays with its ticks.
inline void cifrasUsos(Prueba &p, Form &f)
{
    const int usos = p.leer()
                         .scalar(QStringLiteral("select count(*) from terminalimpresora where "
                                                "impresora = ?"),
                                 {kCocina})
                         .toInt();
    QCOMPARE(visible(f, "frUsosImpresora"), usos != 2);
    QCOMPARE(visible(f, "fr_datos"), usos == 2);
    if (usos != 2) {
        QVERIFY2(visible(f, "cmd_AceptarImpresoras"), "the uses not stored cannot be saved again");
        QVERIFY(f.ctl<QCheckBox>(QStringLiteral("chTickets"))->isChecked());
        QVERIFY(f.ctl<QCheckBox>(QStringLiteral("chCocina"))->isChecked());
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblcod"))->text(), QString::number(kCocina));
    }
}

// A printer deleted leaves for the main page; one still there stays listed and chosen for
// "Eliminar".
inline void cifrasEliminada(Prueba &p, Form &f)
{
    const bool esta
        = !p.leer()
               .query(QStringLiteral("select codigo from impresoras where codigo = ?"), {kCocina})
               .isEmpty();
    QCOMPARE(visible(f, "fr_datos"), !esta);
    if (esta) {
        auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
        QVERIFY(lista->currentItem() && lista->currentItem()->isSelected());
        QCOMPARE(lista->currentItem()->data(Qt::UserRole).toLongLong(), kCocina);
        QVERIFY(visible(f, "cmd_eliminarImpresora"));
    }
}

// Every printer ("code name device terminal") and use ("use code terminal letter").
inline QStringList impresoras(Connection &c)
{
    QStringList out;
    const Recordset rs = c.query(QStringLiteral(
        "select codigo, nombre, impresora, terminal from impresoras order by codigo"));
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVector<QVariant> &f = rs.row(i);
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(f.at(0).toString(),
                        f.at(1).toString(),
                        f.at(2).toString(),
                        f.at(3).toString());
    }
    const Recordset usos = c.query(QStringLiteral("select impresora, terminal, tipoimpresora "
                                                  "from terminalimpresora order by impresora, "
                                                  "terminal, tipoimpresora"));
    for (int i = 0; i < usos.RecordCount(); ++i) {
        const QVector<QVariant> &f = usos.row(i);
        out << QStringLiteral("uso %1 %2 %3")
                   .arg(f.at(0).toString(), f.at(1).toString(), f.at(2).toString());
    }
    return out;
}

inline std::optional<qlonglong> impresoraGuardada(Connection &c, const QString &nombre = kImpresora)
{
    const QVariant v = c.scalar(
        QStringLiteral("select max(codigo) from impresoras where nombre = ? and terminal = ?"),
        {nombre, kTerminal});
    return v.isNull() ? std::nullopt : std::optional(v.toLongLong());
}

// The printer added: its row, and (`usos`) the ticket use its uses step stores.
inline std::function<Estado(Estado)> conImpresora(bool usos,
                                                  const QString &nombre = kImpresora,
                                                  const QString &dispositivo = kDispositivo)
{
    return [usos, nombre, dispositivo](Estado e) {
        qlonglong codigo = 0;
        for (const QString &s : std::as_const(e.otros))
            if (!s.startsWith(QLatin1String("uso ")))
                codigo = qMax(codigo, s.section(QLatin1Char(' '), 0, 0).toLongLong());
        QStringList filas;
        QStringList lineasUso;
        for (const QString &s : std::as_const(e.otros))
            (s.startsWith(QLatin1String("uso ")) ? lineasUso : filas) << s;
        filas << QStringLiteral("%1 %2 %3 %4").arg(codigo + 1).arg(nombre, dispositivo, kTerminal);
        if (usos)
            lineasUso << QStringLiteral("uso %1 %2 T").arg(codigo + 1).arg(kTerminal);
        e.otros = filas + lineasUso;
        return e;
    };
}

// "Impresoras Utilizadas" lists this terminal's printers as the database holds them, each line
// beginning with its name.
inline bool listaImpresorasComoLaBase(Prueba &p, Form &f)
{
    QStringList enLista;
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
    for (int i = 0; i < lista->count(); ++i)
        enLista << QStringLiteral("%1 %2")
                       .arg(lista->item(i)->data(Qt::UserRole).toLongLong())
                       .arg(lista->item(i)->text().section(QStringLiteral(" = "), 0, 0));
    QStringList delTerminal;
    const Recordset rs = p.leer().query(
        QStringLiteral("select codigo, nombre from impresoras where terminal = ? order by codigo"),
        {kTerminal});
    for (int i = 0; i < rs.RecordCount(); ++i)
        delTerminal << QStringLiteral("%1 %2")
                           .arg(rs.row(i).at(0).toLongLong())
                           .arg(rs.row(i).at(1).toString());
    [&] { QCOMPARE(enLista, delTerminal); }();
    return !QTest::currentTestFailed();
}

// "Impresoras Utilizadas" lists this terminal's printers as the database holds them; the printer
// `nombre` stored goes on to its uses, its kind's use (`uso`) ticked; one not stored keeps its
// wizard at "Fin del Alta".
inline void cifrasImpresoraNueva(Prueba &p, Form &f, const QString &nombre, const char *uso)
{
    QVERIFY(listaImpresorasComoLaBase(p, f));

    if (const std::optional<qlonglong> codigo = impresoraGuardada(p.leer(), nombre)) {
        QVERIFY2(visible(f, "frUsosImpresora"), "the printer stored is not offered its uses");
        QVERIFY(f.ctl<QCheckBox>(QString::fromUtf8(uso))->isChecked());
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblcod"))->text(), QString::number(*codigo));
        QVERIFY(!visible(f, "lblFinAlta"));
    } else {
        QVERIFY(!visible(f, "frUsosImpresora"));
        // A report printer is saved by its name's "Aceptar" too, which may still be up.
        const bool enNombre = QLatin1String(uso) == QLatin1String("chListados")
                              && visible(f, "txt_nombreImp") && visible(f, "cmd_AceptarNombre");
        QVERIFY2(enNombre || (visible(f, "lblFinAlta") && visible(f, "cmd_AceptarImp")),
                 "the printer not stored cannot be saved again");
        QCOMPARE(caja(f, "txt_nombreImp")->text(), nombre);
    }
}

inline void cifrasImpresora(Prueba &p, Form &f)
{
    cifrasImpresoraNueva(p, f, kImpresora, "chTickets");
}

} // namespace PaginasConfiguracion
