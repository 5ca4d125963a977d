/*
 * Sweeps a program's start against a lost connection on a PostgreSQL server of the test's own.
 * Each Arranque row is first run whole through ProxyCorte, which records every statement. The
 * program's own statements outside the login's touch are then cut one at a time, and each cut run
 * is compared with the whole run: boxes shown, globals read and a dump of the database. Every run
 * gets a fresh copy of the "venue" template, made ahead of time on a background thread. The order
 * is initTestCase, then preparar, arrancar and acabar for each run, and cleanupTestCase drops any
 * leftover copies.
 */
#include "BarridoArranque.h"

#include "ActualizarBaseDatos.h"
#include "Arranque.h"
#include "ArranqueClientes.h"
#include "ArranqueStock.h"
#include "Conexion.h"
#include "DataSource.h"
#include "DemoData.h"
#include "ErrorLog.h"
#include "EsquemaPruebas.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "Identity.h"
#include "Lanzador.h"
#include "ProgramFakes.h"
#include "ProgramasDePrueba.h"
#include "RegistroSentencias.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "ShippedDatabase.h"
#include "TestSupport.h"
#include "WindowRegistry.h"
#include "frmClave1024.h"
#include "frmClientes.h"
#include "frmMenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <future>
#include <memory>

using BarridoArranque::Arranque;
using BarridoArranque::parte1;
using BarridoArranque::parte2;

namespace {

// The installation's own edition, which a start on a server takes (EdicionInstalacion).
const QString kEdicion = QStringLiteral("FASTFOOD");
// The date the demo data is filled with; preparar starts the installation's clock on it at 10:30.
const QDate kHoy(2026, 4, 3);
// This computer: its volume's serial and its name, whose identity every program of it reads.
constexpr qint32 kSerie = 0x5A17;
const QString kMaquina = QStringLiteral("caja-arranque");
// A demo employee whose user name is also the password.
constexpr int kEmpleado = 2;

// The venue's database as the launcher and Principal have left it: the demo data and this
// computer's row, upgraded.
void llenar(Connection &c)
{
    // Runs once, to fill the template, so every per-run copy starts from the same upgraded demo
    // data and this computer's row.
    createShippedDatabase(c);
    DemoData::fillDemoData(c, kEdicion, kHoy);
    DemoData::addComputer(c, kEdicion, parte1());
    ActualizarBaseDatos(c, {kEdicion, parte1()});
}

QString si(bool b)
{
    // Flags are written as text only so that two runs' lists can be compared line by line.
    return b ? QStringLiteral("sí") : QStringLiteral("no");
}

// What the program runs with, as its start read it.
QStringList globales(Programa programa)
{
    // Each program's globals are listed in a fixed order, so diferencia can name the first line
    // that differs. The launcher gives an empty list, so for it this comparison always matches.
    switch (programa) {
    case Programa::Principal: {
        const GlobalesPrincipal &g = Globales();
        QStringList empleados;
        for (const DatosBotonPanel &e : g.EmpleadosActivos)
            empleados << e.Codigo + QLatin1Char(' ') + e.Caption;
        return {
            QStringLiteral("edición ") + g.TipoPrograma,
            QStringLiteral("terminal ") + g.Identificador1 + QLatin1Char('/') + g.Identificador2
                + QLatin1Char('/') + g.IdentificadorTerminal,
            QStringLiteral("empresa ") + g.NombreEmpresa,
            QStringLiteral("nombre del terminal ") + g.NombreTerminal,
            QStringLiteral("pide clave ") + si(g.PedirContraseña),
            QStringLiteral("clave de gerencia ") + si(!g.ClaveGerencia.isEmpty()) + QLatin1Char('/')
                + si(g.PedirClaveGerencia),
            QStringLiteral("colores %1").arg(g.IdColor),
            QStringLiteral("idioma ") + g.Idioma,
            QStringLiteral("animaciones ") + si(g.AnimacionesActivas),
            QStringLiteral("caja de comida rápida %1").arg(g.CajaFastFood),
            QStringLiteral("fotos ") + g.RutaFotos + QLatin1Char(' ') + g.RutaLogo,
            QStringLiteral("actualizado ") + g.FechaActualizacion,
            QStringLiteral("promociones ") + si(g.PromocionesActivas),
            QStringLiteral("empleados ") + empleados.join(QStringLiteral(", ")),
            QStringLiteral("colores del panel ") + si(g.ColorPanelEmpleados),
            QStringLiteral("busca actualizaciones ") + si(g.BuscarActualizaciones),
            QStringLiteral("empleado %1, usuario %2").arg(g.EmpleadoActual).arg(g.UsuarioActivo),
        };
    }
    case Programa::Stock: {
        const GlobalesStock &g = GlobalesDeStock();
        return {
            QStringLiteral("edición ") + g.TipoPrograma,
            QStringLiteral("terminal ") + g.Identificador1 + QLatin1Char('/') + g.Identificador2,
            QStringLiteral("tienda ") + g.CodigoTienda + QLatin1Char('/') + g.TipoTienda,
            QStringLiteral("decimales %1").arg(g.NumeroDecimales),
            QStringLiteral("idioma ") + g.Idioma,
            QStringLiteral("fotos ") + g.RutaFotos,
            QStringLiteral("colores %1").arg(g.IdColor),
            QStringLiteral("empleado %1").arg(g.EmpleadoActual),
        };
    }
    case Programa::Clientes: {
        const GlobalesClientes &g = VariablesClientes();
        return {
            QStringLiteral("terminal ") + g.Identificador1 + QLatin1Char('/') + g.Identificador2,
            QStringLiteral("colores %1").arg(g.IdColor),
            QStringLiteral("idioma ") + g.Idioma,
            QStringLiteral("empleado %1").arg(g.EmpleadoActual),
            QStringLiteral("llamada ") + si(g.LlamadaNuevoCliente) + QLatin1Char('/')
                + si(g.LlamadaModificarCliente) + QLatin1Char('/') + g.CodigoClienteLlamada,
        };
    }
    case Programa::Lanzador:
        break;
    }
    return {};
}

// What one start left.
struct Fin
{
    // Why it did not reach its first screen; empty when it did.
    QString sinPantalla;
    // The boxes shown, in the order they came up, each as "title: text" or the text alone.
    QStringList cajas;
    // The globals as listed by globales(), with the installation folder replaced.
    QStringList programa;
    // The database as volcado() dumps it through the test's direct connection, with the
    // installation folder replaced.
    QStringList base;
};

// Where two lists part, for a failure's message.
QString diferencia(const QStringList &esperada, const QStringList &vista)
{
    for (qsizetype i = 0; i < qMax(esperada.size(), vista.size()); ++i)
        if (esperada.value(i) != vista.value(i))
            return QStringLiteral("line %1: \"%2\" where the uncut start left \"%3\"")
                .arg(i + 1)
                .arg(vista.value(i, QStringLiteral("(nothing)")).left(200),
                     esperada.value(i, QStringLiteral("(nothing)")).left(200));
    return {};
}

} // namespace

class tst_BarridoArranque : public QObject
{
    Q_OBJECT
public:
    // The row-adding function, which arranque_data calls after declaring the column.
    explicit tst_BarridoArranque(std::function<void()> filas)
        : m_filas(std::move(filas))
    {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void arranque_data();
    void arranque();

private:
    // A fresh copy of the venue's database as `a` prepares it, reached through a new proxy, an
    // installation of this computer around it, and a connection of the test's own.
    void preparar(const Arranque &a);
    // Runs the start; `toque`, when given, gets the statements written down before and after
    // the login's touch.
    Fin arrancar(const Arranque &a, std::pair<qsizetype, qsizetype> *toque = nullptr);
    // Tears down everything one run left: screens, the error window, the program's connection, the
    // reader, the proxy, the installation and all three sets of globals. It also marks the run's
    // copy to be dropped.
    void acabar();
    // Has the server make the next run's copy of the venue's database (and drop the last run's)
    // on a thread of the test's own, while a start runs.
    void encargarCopia();

    std::function<void()> m_filas;
    // The shared test server; its template "venue" is the source of every per-run copy.
    ServidorPg m_servidor;
    // Set only when every step of initTestCase succeeded; arranque skips without it.
    bool m_listo = false;
    std::unique_ptr<TestInstallation> m_inst;
    std::unique_ptr<ProxyCorte> m_proxy;
    std::unique_ptr<Connection> m_lector;
    // Kept so arrancar can check that the launcher started Principal.exe.
    std::shared_ptr<FakeProgramStarter> m_programas;
    // This run's copy, the next one (being made), and the last one, to be dropped.
    QString m_copia;
    QString m_siguiente;
    QString m_soltar;
    // Holds the result of creating m_siguiente; preparar takes it once per run.
    std::future<bool> m_copiando;
    // Numbers the copies: arranque_1, arranque_2, and so on.
    int m_copias = 0;
};

void tst_BarridoArranque::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    // The template must exist before encargarCopia, because each copy is created from it.
    QVERIFY2(m_servidor.arrancar(&error), qPrintable(error));
    QVERIFY2(m_servidor.crearPlantilla(
                 QStringLiteral("venue"), QStringLiteral("hosteleria"), llenar, &error),
             qPrintable(error));
    // The sweep checks what it wrote down against what the server saw.
    QVERIFY2(m_servidor.registrarSentencias(&error), qPrintable(error));
    // The first copy is ordered here so the first preparar finds it ready or under way.
    encargarCopia();
    m_listo = true;
}

void tst_BarridoArranque::cleanup()
{
    // Runs after each test function even when a QVERIFY returned early, so a failed cut run is
    // still torn down.
    acabar();
}

void tst_BarridoArranque::cleanupTestCase()
{
    // The background thread may still be creating m_siguiente, so it must finish before that
    // database is dropped.
    if (m_copiando.valid())
        m_copiando.wait();
    for (const QString &base : {m_siguiente, m_soltar})
        if (!base.isEmpty())
            m_servidor.administrar(
                QStringLiteral("drop database if exists %1 with (force)").arg(base));
}

void tst_BarridoArranque::encargarCopia()
{
    // The first call turns m_copias from 0 to 1 and names the copy "arranque_1".
    m_siguiente = QStringLiteral("arranque_%1").arg(++m_copias);
    m_copiando = std::async(
        std::launch::async, [this, base = m_siguiente, soltar = std::exchange(m_soltar, {})] {
            if (!soltar.isEmpty())
                m_servidor.administrar(
                    QStringLiteral("drop database if exists %1 with (force)").arg(soltar));
            return m_servidor.administrar(
                QStringLiteral("create database %1 template venue").arg(base));
        });
}

void tst_BarridoArranque::acabar()
{
    // Called while the installation still exists, before it is reset below.
    if (m_inst)
        contarSiFalla(*m_inst);
    LiberarPantallasArranque();
    LiberarStock();
    LiberarPantallaClientes();
    CerrarVentanaError();
    ocultarPantallas();
    // The program's connection is released along with the test's own objects, so no session of
    // this run carries into the next.
    ConexionSlot().reset();
    m_lector.reset();
    m_proxy.reset();
    m_inst.reset();
    m_programas.reset();
    // The globals go back to their defaults, so the next start's globales() shows only what that
    // start read.
    Globales() = {};
    GlobalesDeStock() = {};
    VariablesClientes() = {};
    // The finished copy waits in m_soltar until the next encargarCopia drops it, or
    // cleanupTestCase does if no run follows.
    m_soltar = std::exchange(m_copia, {});
}

void tst_BarridoArranque::preparar(const Arranque &a)
{
    m_inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    Platform &platform = m_inst->platform();
    platform.setReconnectWaitMs(20000);
    platform.setScreenSize(QSize(1024, 768));
    platform.setIdentity(std::make_shared<FixedIdentity>(kSerie, kMaquina));
    m_programas = std::make_shared<FakeProgramStarter>();
    platform.setProgramStarter(m_programas);
    // Principal runs beside Stock and Clientes; the launcher is there for Principal to close.
    auto control = std::make_shared<FakeProgramControl>();
    control->run(QStringLiteral("Principal"));
    control->run(QStringLiteral("Merlux"));
    platform.setProgramControl(control);
    // Stock and Clientes run beside Principal, so its window is announced for them to find.
    if (a.programa == Programa::Stock || a.programa == Programa::Clientes)
        platform.windowRegistry().announce(QStringLiteral("Principal"));

    // get() blocks until the background create finishes and can be called only once per future;
    // valid() guards that. The next copy is ordered at once, so it is made while this run goes on.
    QVERIFY2(m_copiando.valid() && m_copiando.get(),
             "the server could not copy the venue's database");
    m_copia = m_siguiente;
    encargarCopia();
    // "directo" points straight at this run's copy and is used only by the test's reader, which
    // bypasses the proxy. The program's "hosteleria" source goes through the proxy on 127.0.0.1.
    m_servidor.registrarOrigen(QStringLiteral("directo"), m_copia);
    const auto directo = DataSource::find(QStringLiteral("directo"));
    QVERIFY(directo);
    QString error;
    m_proxy = std::make_unique<ProxyCorte>(directo->entry(QStringLiteral("Servername")),
                                           directo->entry(QStringLiteral("Port")).toInt());
    QVERIFY2(m_proxy->arrancar(&error), qPrintable(error));
    QMap<QString, QString> ajustes = m_servidor.ajustes();
    ajustes.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    ajustes.insert(QStringLiteral("port"), QString::number(m_proxy->puerto()));
    writePgSource(QStringLiteral("hosteleria"), ajustes, m_copia);

    // The launcher's cache of this computer's identity, which the others read.
    m_inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
    // The launcher gets the "informes" source with no reports tables and no identity rows.
    if (a.programa != Programa::Lanzador) {
        Connection informes;
        QVERIFY(informes.open(QStringLiteral("informes")));
        createReportsDatabase(informes);
        informes.execute(
            QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
            {parte2(), parte1()});
    }

    m_lector = std::make_unique<Connection>();
    QVERIFY2(m_lector->open(QStringLiteral("directo")), qPrintable(m_lector->lastError()));
    // The row's own setup runs last, on the direct reader, after the installation and sources
    // exist.
    if (a.preparar)
        a.preparar(*m_lector, platform);
}

Fin tst_BarridoArranque::arrancar(const Arranque &a, std::pair<qsizetype, qsizetype> *toque)
{
    Fin fin;
    switch (a.programa) {
    case Programa::Principal: {
        PantallasArranque pantallas = PantallasArranque::Principal();
        if (a.conClave)
            pantallas.login = [this, toque] {
                frmClave1024 login;
                QTimer::singleShot(0, &login, [&] {
                    if (toque)
                        toque->first = m_proxy->grabadas().size();
                    entrarComoEmpleado(login, kEmpleado);
                    if (toque)
                        toque->second = m_proxy->grabadas().size();
                });
                login.showModal();
            };
        QPointer<Form> menu;
        // The menu factory is wrapped so the shown menu can be checked afterwards; QPointer turns
        // null if the menu was destroyed.
        pantallas.menu = [&menu, mostrar = pantallas.menu] { return menu = mostrar(); };
        const FinArranque f = Main(pantallas);
        if (f != FinArranque::Menu)
            fin.sinPantalla = QStringLiteral("the start ended");
        else if (!menu || !menu->isVisible())
            fin.sinPantalla = QStringLiteral("no menu");
        break;
    }
    case Programa::Stock:
        if (MainStock() != FinArranqueStock::Menu)
            fin.sinPantalla = QStringLiteral("the start ended");
        else if (!MenuStock() || !MenuStock()->isVisible())
            fin.sinPantalla = QStringLiteral("no menu");
        break;
    case Programa::Clientes:
        if (MainClientes() != FinArranqueClientes::Pantalla)
            fin.sinPantalla = QStringLiteral("the start ended");
        else if (!PantallaClientes() || !PantallaClientes()->isVisible())
            fin.sinPantalla = QStringLiteral("no record screen");
        break;
    case Programa::Lanzador: {
        Lanzador lanzador(kEdicion);
        if (lanzador.Main() != 0)
            fin.sinPantalla = QStringLiteral("the launcher ended");
        else if (std::none_of(m_programas->started.cbegin(),
                              m_programas->started.cend(),
                              [](const QString &p) {
                                  return QFileInfo(p).fileName() == QLatin1String("Principal.exe");
                              }))
            fin.sinPantalla = QStringLiteral("Principal was not started");
        break;
    }
    }
    // The launcher lets its connection go as it hands over to Principal; the others keep it.
    if (fin.sinPantalla.isEmpty() && a.programa != Programa::Lanzador
        && !(ConexionSlot() && ConexionSlot()->isOpen()))
        fin.sinPantalla = QStringLiteral("the connection is not open");
    // A start that reached its screen still fails if the installation recorded the program as
    // ended.
    if (fin.sinPantalla.isEmpty() && !m_inst->ended.isEmpty())
        fin.sinPantalla = QStringLiteral("the program was ended");
    for (const auto &s : m_inst->dialogs().shown)
        fin.cajas << (s.title.isEmpty() ? s.text : s.title + QStringLiteral(": ") + s.text);
    // Each run has an installation folder of its own, which the start writes as the pictures'
    // folder.
    const auto sinCarpeta = [this](QStringList lineas) {
        // Each run has its own folder, so replacing its path lets two runs' lists compare equal.
        lineas.replaceInStrings(m_inst->path(), QStringLiteral("<instalación>"));
        return lineas;
    };
    fin.programa = sinCarpeta(globales(a.programa));
    fin.base = sinCarpeta(volcado(*m_lector));
    return fin;
}

void tst_BarridoArranque::arranque_data()
{
    QTest::addColumn<Arranque>("arranque");
    m_filas();
}

void tst_BarridoArranque::arranque()
{
    QFETCH(Arranque, arranque);
    const Arranque &a = arranque;
    // Rows run but are skipped when initTestCase did not finish.
    if (!m_listo)
        QSKIP("no server of the test's own");

    // The start whole: what it sends, and what it leaves.
    QList<ProxyCorte::Grabada> sentencias;
    // Of each, whether the sweep cuts it: a statement of the program's own sessions, which
    // carry the names their logins gave them (the daily copy's, pg_dump's, is not the
    // program's), outside the login's touch.
    QList<bool> delArranque;
    std::pair<qsizetype, qsizetype> toque{-1, -1};
    Fin entero;
    {
        preparar(a);
        if (QTest::currentTestFailed())
            return;
        // The log position is taken before recording, so only this run's log is compared with what
        // the proxy saw.
        const qint64 alGrabar = m_servidor.largoRegistro();
        m_proxy->grabar(true);
        entero = arrancar(a, &toque);
        m_proxy->grabar(false);
        sentencias = m_proxy->grabadasConProceso();
        const QHash<int, QString> aplicaciones = m_proxy->aplicaciones();
        QSet<int> propios;
        // Sessions whose application name starts with "tez-" are the program's own; any other
        // session is left out of the sweep.
        for (auto it = aplicaciones.cbegin(); it != aplicaciones.cend(); ++it)
            if (it.value().startsWith(QLatin1String("tez-")))
                propios.insert(it.key());
        QList<ProxyCorte::Grabada> suyas;
        for (qsizetype i = 0; i < sentencias.size(); ++i) {
            const bool propia = propios.contains(sentencias.at(i).proceso);
            if (propia)
                suyas << sentencias.at(i);
            // With no login, toque stays {-1,-1}, so no index lies in [-1,-1) and every own
            // statement can be cut.
            delArranque << (propia && !(i >= toque.first && i < toque.second));
        }
        // What was written down of the program's sessions is what the server saw of them: a
        // statement the proxy missed would never be cut.
        const QString distinto = RegistroSentencias::diferencias(
            suyas, RegistroSentencias::sentencias(m_servidor.registroDesde(alGrabar), 0, propios));
        // Both lists whole: a failure's own message is cut short.
        if (!distinto.isEmpty())
            qWarning("%s", qPrintable(distinto));
        QVERIFY2(distinto.isEmpty(), "what the proxy wrote down is not what the server logged");
        QVERIFY2(entero.sinPantalla.isEmpty(), qPrintable(entero.sinPantalla));
        QVERIFY2(entero.cajas.isEmpty(), qPrintable(entero.cajas.join(QStringLiteral(" / "))));
        if (a.conClave)
            QVERIFY2(toque.first >= 0 && toque.second > toque.first, "the login was not asked");
        // The whole run is torn down before any cut run prepares its own copy.
        acabar();
    }
    QList<qsizetype> cortables;
    for (qsizetype i = 0; i < sentencias.size(); ++i)
        if (delArranque.at(i))
            cortables << i;
    QVERIFY2(!cortables.isEmpty(), "the start sent nothing");
    // Integer division splits the cuttable statements into `partes` runs that follow one another.
    // With 10 statements and partes 3, n 0–3 give 0, n 4–6 give 1 and n 7–9 give 2, so each
    // statement falls in exactly one row.
    const auto cortada = [&](qsizetype n) { return n * a.partes / cortables.size() == a.parte; };
    qInfo("%lld statements, of which the start's own %lld, each cut %s%s:",
          qlonglong(sentencias.size()),
          qlonglong(cortables.size()),
          nombreMomento(a.momento),
          a.partes > 1 ? " where marked *" : "");
    // Every cuttable statement is listed; with more than one part, the ones this row cuts are
    // starred.
    for (qsizetype n = 0; n < cortables.size(); ++n)
        qInfo("  %3lld.%s %s",
              qlonglong(cortables.at(n) + 1),
              a.partes > 1 && cortada(n) ? "*" : "",
              qPrintable(sentencias.at(cortables.at(n)).texto.simplified().left(160)));

    for (qsizetype n = 0; n < cortables.size(); ++n) {
        if (!cortada(n))
            continue;
        const qsizetype i = cortables.at(n);
        const QString &texto = sentencias.at(i).texto;
        // Counts earlier statements with the same text among all recorded ones, so the cut lands
        // on the same occurrence. For example, the third identical query gives vez 2.
        int vez = 0;
        for (qsizetype j = 0; j < i; ++j)
            if (sentencias.at(j).texto == texto)
                ++vez;
        const QString donde = QStringLiteral("cut %1 at statement %2 (%3)")
                                  .arg(QLatin1String(nombreMomento(a.momento)))
                                  .arg(i + 1)
                                  .arg(texto.simplified().left(120));
        preparar(a);
        if (QTest::currentTestFailed())
            return;
        // The cut is armed before the start, on the fresh proxy that preparar made.
        m_proxy->cortarEnSentencia(texto, vez, a.momento);
        const Fin cortado = arrancar(a);
        // What must always hold, or why it does not.
        const QString fallo = [&]() -> QString {
            // The checks run in this order and only the first that fails is reported. A cut that
            // never fired means the start did not send that occurrence again.
            if (!m_proxy->cortado())
                return QStringLiteral("the start never sent it this time");
            if (!cortado.sinPantalla.isEmpty())
                return QStringLiteral("the first screen never came: %1; boxes: %2")
                    .arg(cortado.sinPantalla, cortado.cajas.join(QStringLiteral(" / ")));
            if (cortado.cajas != entero.cajas)
                return QStringLiteral("boxes the uncut start did not show: %1")
                    .arg(cortado.cajas.join(QStringLiteral(" / ")));
            if (cortado.programa != entero.programa)
                return QStringLiteral("the program runs with what it did not read: %1")
                    .arg(diferencia(entero.programa, cortado.programa));
            if (cortado.base != entero.base)
                return QStringLiteral("the database is not what the uncut start leaves: %1")
                    .arg(diferencia(entero.base, cortado.base));
            return {};
        }();
        QVERIFY2(fallo.isEmpty(), qPrintable(donde + QStringLiteral(": ") + fallo));
        // Each cut run is torn down before the next one prepares.
        acabar();
    }
}

namespace BarridoArranque {

QString parte1()
{
    // Part 1 is the fixed volume serial as text; llenar writes it into this computer's row.
    return Identity::serialText(kSerie);
}

QString parte2()
{
    // Part 2 is derived from the fixed machine name.
    return Identity::part2From(kMaquina);
}

int ejecutar(int argc, char **argv, const std::function<void()> &filas)
{
    // The QApplication must exist before the test object, whose runs show widgets.
    QApplication app(argc, argv);
    tst_BarridoArranque t(filas);
    return QTest::qExec(&t, argc, argv);
}

} // namespace BarridoArranque

#include "BarridoArranque.moc"
