// One touch, one outcome on Principal's configuration: a new room and a new printer meet the
// loss at their save's confirmation (the driver: Desenlace.h). After the box the page shows what
// the database holds, and the user who follows it stores the room or the printer once.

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

using namespace Desenlace;
using ProcesoHijo::kTerminal;

namespace {

const QString kSalon = QStringLiteral("Patio");
const QString kImpresora = QStringLiteral("Barra");
const QString kDispositivo = QStringLiteral("Termica_Barra");

// The configuration screen as the main menu opens it.
frmopciones1024 &configuracion(Prueba &p)
{
    auto &menu = p.pantalla<Index21024>();
    p.pantallas.push_back(std::make_unique<frmopciones1024>(menu));
    auto &f = static_cast<frmopciones1024 &>(*p.pantallas.back());
    f.showModeless();
    waitUntilActive(&f);
    return f;
}

bool visible(Form &f, const char *nombre)
{
    return f.control(QString::fromUtf8(nombre))->isVisibleTo(&f);
}

QLineEdit *caja(Form &f, const char *nombre)
{
    return f.ctl<QLineEdit>(QString::fromUtf8(nombre));
}

// ---- Rooms

// "Salones", "Nuevo Salon": the room typed, ready for "Aceptar".
Form *salonNuevo(Prueba &p)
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
QStringList salones(Connection &c)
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
std::optional<qlonglong> salonGuardado(Connection &c)
{
    const QVariant v
        = c.scalar(QStringLiteral("select max(codigo) from salones where nombre = ?"), {kSalon});
    return v.isNull() ? std::nullopt : std::optional(v.toLongLong());
}

// The room typed, stored with its two tables under the code after the highest but the reserved
// 100.
std::function<Estado(Estado)> conSalon()
{
    return [](Estado e) {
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
        e.otros.insert(i, QStringLiteral("%1 %2 -1 2").arg(codigo).arg(kSalon));
        return e;
    };
}

// The room panel lists the database's active rooms.
void panelComoLaBase(Prueba &p, const PaginaSalones &s)
{
    QStringList enPanel;
    for (const DatosBotonPanel &b : s.botonesSalones())
        if (!b.Codigo.isEmpty())
            enPanel << b.Codigo;
    enPanel.sort();
    QStringList activos;
    const Recordset rs = p.leer().query(
        QStringLiteral("select codigo from salones where barra = 0 and activo = -1"));
    for (int i = 0; i < rs.RecordCount(); ++i)
        activos << rs.row(i).at(0).toString();
    activos.sort();
    QCOMPARE(enPanel, activos);
}

// The panel lists the database's active rooms; the record page shows the room stored, in browse
// mode, or the room as typed, ready to save again.
void cifrasSalon(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
    panelComoLaBase(p, s);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(caja(f, "txtNombreSalon")->text(), kSalon);
    QCOMPARE(caja(f, "txt_CapacidadMesas")->text(), QStringLiteral("2"));
    if (const std::optional<qlonglong> codigo = salonGuardado(p.leer())) {
        QCOMPARE(caja(f, "txtCodigo")->text(), QString::number(*codigo));
        QVERIFY2(!s.modoCambios(), "the room stored is still being typed");
        QVERIFY(visible(f, "cmd_modificar"));
        QCOMPARE(s.totalMesas(), 2);
    } else {
        QVERIFY2(s.modoCambios(), "the room not stored cannot be saved again");
        QCOMPARE(s.operacionSalon(), PaginaSalones::Nuevo);
        QVERIFY(visible(f, "cmd_aceptarSalones"));
    }
}

// The user saves again only a room the page does not show stored.
void salonDeNuevo(Prueba &, Form &f)
{
    if (static_cast<frmopciones1024 &>(f).paginaSalones().modoCambios())
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
}

// A room of the venue with three tables and no open sale, shown on the record page: "Modificar"
// with its name and tables changed, or "Eliminar".
constexpr qlonglong kTerraza = 90;

Form *salonExistente(Prueba &p, bool eliminar)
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
    if (eliminar) {
        clickControl(f, QStringLiteral("cmdEliminarSalon"));
    } else {
        clickControl(f, QStringLiteral("cmd_modificar"));
        caja(f, "txtNombreSalon")->setText(QStringLiteral("Terraza Norte"));
        caja(f, "txt_CapacidadMesas")->setText(QStringLiteral("4"));
    }
    return f.paginaSalones().modoCambios() ? &f : nullptr;
}

std::function<Estado(Estado)> terraza(const QString &fila)
{
    return [fila](Estado e) {
        for (QString &s : e.otros)
            if (s.startsWith(QString::number(kTerraza) + QLatin1Char(' ')))
                s = fila;
        return e;
    };
}

// The panel lists the database's rooms; the room changed shows as stored, in browse mode, or as
// typed; the room deleted is gone with the selection page up, or still marked for deletion.
void cifrasTerraza(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
    panelComoLaBase(p, s);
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
        return;
    }
    const bool cambiado = t.row(0).at(0).toString() == QLatin1String("Terraza Norte");
    QCOMPARE(caja(f, "txtNombreSalon")->text(), QStringLiteral("Terraza Norte"));
    QCOMPARE(caja(f, "txt_CapacidadMesas")->text(), cambiado ? t.row(0).at(2).toString() : "4");
    QVERIFY2(s.modoCambios() != cambiado, "the page does not say whether the change was stored");
}

void terrazaDeNuevo(Prueba &, Form &f)
{
    const PaginaSalones &s = static_cast<frmopciones1024 &>(f).paginaSalones();
    if (s.modoCambios() && !visible(f, "frSeleccioneSalon"))
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
}

// ---- Printers

// "Impresoras", a ticket printer: the wizard through to "Fin del Alta".
Form *impresoraNueva(Prueba &p)
{
    p.inst->platform().setPrinters(std::make_shared<FixedPrinters>(
        QStringList{kDispositivo, QStringLiteral("Laser_Oficina")}));
    frmopciones1024 &f = configuracion(p);
    clickControl(f, QStringLiteral("cmd_impresoras"));
    clickControl(f, QStringLiteral("cmdImTicket"));
    doubleClickItem(f.ctl<QListWidget>(QStringLiteral("lb_Impresoras")), 0);
    clickControl(f, QStringLiteral("Command1"));
    caja(f, "txt_nombreImp")->setText(kImpresora);
    clickControl(f, QStringLiteral("cmd_AceptarNombre"));
    clickControl(f, QStringLiteral("op_Serie"));
    return visible(f, "lblFinAlta") && visible(f, "cmd_AceptarImp") ? &f : nullptr;
}

// A printer of this terminal, changed through the wizard up to its uses, "Pedidos a Cocina"
// ticked besides its ticket use; or chosen for "Eliminar".
constexpr qlonglong kCocina = 90;

Form *impresoraExistente(Prueba &p, bool eliminar)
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
    if (eliminar)
        return visible(f, "cmd_eliminarImpresora") ? &f : nullptr;
    clickControl(f, QStringLiteral("Command1"));
    clickControl(f, QStringLiteral("cmd_AceptarNombre"));
    clickControl(f, QStringLiteral("cmd_AceptarImp"));
    if (!visible(f, "frUsosImpresora"))
        return nullptr;
    clickControl(f, QStringLiteral("chCocina"));
    return &f;
}

std::function<Estado(Estado)> usosCocina(const QStringList &usos)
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

std::function<Estado(Estado)> sinCocina()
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
void cifrasUsos(Prueba &p, Form &f)
{
    const int usos = p.leer()
                         .scalar(QStringLiteral("select count(*) from terminalimpresora where "
                                                "impresora = ?"),
                                 {kCocina})
                         .toInt();
    QCOMPARE(visible(f, "frUsosImpresora"), usos != 2);
    QCOMPARE(visible(f, "fr_datos"), usos == 2);
}

// A printer deleted leaves for the main page; one still there stays listed and chosen for
// "Eliminar".
void cifrasEliminada(Prueba &p, Form &f)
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

void cocinaDeNuevo(Prueba &p, Form &f)
{
    if (visible(f, "frUsosImpresora"))
        clickControl(f, QStringLiteral("cmd_AceptarImpresoras"));
    else if (visible(f, "cmd_eliminarImpresora") && visible(f, "fr_Impresoras")) {
        p.inst->dialogs().answers << true;
        clickControl(f, QStringLiteral("cmd_eliminarImpresora"));
    }
}

// Every printer ("code name device terminal") and use ("use code terminal letter").
QStringList impresoras(Connection &c)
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

std::optional<qlonglong> impresoraGuardada(Connection &c)
{
    const QVariant v = c.scalar(
        QStringLiteral("select max(codigo) from impresoras where nombre = ? and terminal = ?"),
        {kImpresora, kTerminal});
    return v.isNull() ? std::nullopt : std::optional(v.toLongLong());
}

// The printer added: its row, and (`usos`) the ticket use its uses step stores.
std::function<Estado(Estado)> conImpresora(bool usos)
{
    return [usos](Estado e) {
        qlonglong codigo = 0;
        for (const QString &s : std::as_const(e.otros))
            if (!s.startsWith(QLatin1String("uso ")))
                codigo = qMax(codigo, s.section(QLatin1Char(' '), 0, 0).toLongLong());
        QStringList filas;
        QStringList lineasUso;
        for (const QString &s : std::as_const(e.otros))
            (s.startsWith(QLatin1String("uso ")) ? lineasUso : filas) << s;
        filas << QStringLiteral("%1 %2 %3 %4")
                     .arg(codigo + 1)
                     .arg(kImpresora, kDispositivo, kTerminal);
        if (usos)
            lineasUso << QStringLiteral("uso %1 %2 T").arg(codigo + 1).arg(kTerminal);
        e.otros = filas + lineasUso;
        return e;
    };
}

// "Impresoras Utilizadas" lists this terminal's printers as the database holds them; a printer
// stored goes on to its uses, one not stored keeps its wizard at "Fin del Alta".
void cifrasImpresora(Prueba &p, Form &f)
{
    QList<qlonglong> enLista;
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
    for (int i = 0; i < lista->count(); ++i)
        enLista << lista->item(i)->data(Qt::UserRole).toLongLong();
    QList<qlonglong> delTerminal;
    const Recordset rs = p.leer().query(
        QStringLiteral("select codigo from impresoras where terminal = ? order by codigo"),
        {kTerminal});
    for (int i = 0; i < rs.RecordCount(); ++i)
        delTerminal << rs.row(i).at(0).toLongLong();
    QCOMPARE(enLista, delTerminal);

    if (const std::optional<qlonglong> codigo = impresoraGuardada(p.leer())) {
        QVERIFY2(visible(f, "frUsosImpresora"), "the printer stored is not offered its uses");
        QVERIFY(f.ctl<QCheckBox>(QStringLiteral("chTickets"))->isChecked());
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblcod"))->text(), QString::number(*codigo));
        QVERIFY(!visible(f, "lblFinAlta"));
    } else {
        QVERIFY(!visible(f, "frUsosImpresora"));
        QVERIFY2(visible(f, "lblFinAlta") && visible(f, "cmd_AceptarImp"),
                 "the printer not stored cannot be saved again");
        QCOMPARE(caja(f, "txt_nombreImp")->text(), kImpresora);
    }
}

// The user saves again a printer the page does not show stored, then gives it its use.
void impresoraDeNuevo(Prueba &, Form &f)
{
    if (!visible(f, "frUsosImpresora"))
        clickControl(f, QStringLiteral("cmd_AceptarImp"));
    if (visible(f, "frUsosImpresora"))
        clickControl(f, QStringLiteral("cmd_AceptarImpresoras"));
}

void filas()
{
    using M = ProxyCorte::Momento;
    using Q = QueSePerdio;
    const QString commit = QStringLiteral("commit");
    // The confirmation cut before it reaches the server, once it has, once it was answered: the
    // box cannot tell, the page shows which. A statement of the save cut: nothing was saved.
    const struct
    {
        QString marca;
        M momento;
        const char *nombre;
        Q dicho;
        bool hecho;
    } cortes[] = {
        {commit, M::Antes, "confirmación antes", Q::QuizaLaUltimaAccion, false},
        {commit, M::Enviada, "confirmación enviada", Q::QuizaLaUltimaAccion, true},
        {commit, M::Respondida, "confirmación respondida", Q::QuizaLaUltimaAccion, true},
        {QStringLiteral("insert into"), M::Enviada, "alta enviada", Q::UltimaAccion, false},
    };
    for (const auto &c : cortes)
        QTest::newRow(qPrintable(QStringLiteral("nuevo salón: %1").arg(c.nombre)))
            << Caso{.programa = Programa::Principal,
                    .abrir = salonNuevo,
                    .marca = c.marca,
                    .momento = c.momento,
                    .tocar = [](Prueba &,
                                Form &f) { clickControl(f, QStringLiteral("cmd_aceptarSalones")); },
                    .confirma = false,
                    .dicho = c.dicho,
                    .leer = salones,
                    .cambio = c.hecho ? conSalon() : std::function<Estado(Estado)>(),
                    .cifras = cifrasSalon,
                    .deNuevo = salonDeNuevo,
                    .cambioUnaVez = conSalon()};
    for (const auto &c : cortes)
        if (c.marca != commit || c.momento != M::Enviada)
            QTest::newRow(qPrintable(QStringLiteral("nueva impresora: %1").arg(c.nombre)))
                << Caso{.programa = Programa::Principal,
                        .abrir = impresoraNueva,
                        .marca = c.marca,
                        .momento = c.momento,
                        .tocar = [](Prueba &,
                                    Form &f) { clickControl(f, QStringLiteral("cmd_AceptarImp")); },
                        .confirma = false,
                        .dicho = c.dicho,
                        .leer = impresoras,
                        .cambio = c.hecho ? conImpresora(false) : std::function<Estado(Estado)>(),
                        .cifras = cifrasImpresora,
                        .deNuevo = impresoraDeNuevo,
                        .cambioUnaVez = conImpresora(true)};

    // The other changes of the two pages, their confirmation's answer cut.
    const struct
    {
        const char *nombre;
        std::function<Form *(Prueba &)> abrir;
        std::function<void(Prueba &, Form &)> tocar;
        std::function<QStringList(Connection &)> leer;
        std::function<Estado(Estado)> cambio;
        std::function<void(Prueba &, Form &)> cifras;
        std::function<void(Prueba &, Form &)> deNuevo;
    } otros[] = {
        {"modificar salón",
         [](Prueba &p) { return salonExistente(p, false); },
         [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_aceptarSalones")); },
         salones,
         terraza(QStringLiteral("%1 Terraza Norte -1 4").arg(kTerraza)),
         cifrasTerraza,
         terrazaDeNuevo},
        {"eliminar salón",
         [](Prueba &p) { return salonExistente(p, true); },
         [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_aceptarSalones")); },
         salones,
         terraza(QStringLiteral("%1 Terraza 0 3").arg(kTerraza)),
         cifrasTerraza,
         terrazaDeNuevo},
        {"usos de la impresora",
         [](Prueba &p) { return impresoraExistente(p, false); },
         [](Prueba &, Form &f) { clickControl(f, QStringLiteral("cmd_AceptarImpresoras")); },
         impresoras,
         usosCocina({QStringLiteral("C"), QStringLiteral("T")}),
         cifrasUsos,
         cocinaDeNuevo},
        {"eliminar impresora",
         [](Prueba &p) { return impresoraExistente(p, true); },
         [](Prueba &p, Form &f) {
             p.inst->dialogs().answers << true;
             clickControl(f, QStringLiteral("cmd_eliminarImpresora"));
         },
         impresoras,
         sinCocina(),
         cifrasEliminada,
         cocinaDeNuevo},
    };
    for (const auto &o : otros)
        QTest::newRow(qPrintable(QStringLiteral("%1: confirmación respondida").arg(o.nombre)))
            << Caso{.programa = Programa::Principal,
                    .abrir = o.abrir,
                    .marca = commit,
                    .momento = M::Respondida,
                    .tocar = o.tocar,
                    .confirma = false,
                    .dicho = Q::QuizaLaUltimaAccion,
                    .leer = o.leer,
                    .cambio = o.cambio,
                    .cifras = o.cifras,
                    .deNuevo = o.deNuevo,
                    .cambioUnaVez = o.cambio};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, filas);
}
