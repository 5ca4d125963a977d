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

// The panel lists the database's active rooms; the record page shows the room stored, in browse
// mode, or the room as typed, ready to save again.
void cifrasSalon(Prueba &p, Form &pantalla)
{
    auto &f = static_cast<frmopciones1024 &>(pantalla);
    const PaginaSalones &s = f.paginaSalones();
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
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, filas);
}
