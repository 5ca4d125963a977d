// bench_menu_startup: the start of Principal with the login off, from the start procedure to
// the main menu shown and painted, on the demo database and on the large benchmark database,
// beside the floor: the same process opening a session as often as the start does and sending
// the same statements through the engine's own library (LibreriaMotor: libpq, each statement in
// one round trip, or sqlite3). The menu's own load and show are timed
// apart as well.
//
//   bench_menu_startup [--engine sqlite|postgresql] [--runs N] [--edition EDITION]
//                      [--database FILE] [--skip-large] [--delay-ms MS]
//
// --database keeps the large SQLite database in FILE (built there when missing; copied into
// the run's installation, so the file itself is never upgraded). PostgreSQL takes its server
// from TEZ_TEST_PG ("host=...;port=...;user=...;password=..."), as the tests do; its
// databases are dropped at the end. --delay-ms puts a proxy on the loopback between the
// program and the server that adds MS milliseconds each way (a slower network; the database is
// filled before, straight); the statements and round trips it saw from the start to the menu
// are printed beside the time.

#include "Arranque.h"
#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "Globales.h"
#include "Index21024.h"
#include "Instalacion.h"
#include "Platform.h"
#include "ProxyRetardo.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString kParte1 = QStringLiteral("424242");
const QString kParte2 = QStringLiteral("BENCH");

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_menu_startup: %s\n", qPrintable(texto));
    std::exit(1);
}

// A message box during the start means it went wrong: say it and stop.
class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override { salir(text); }
    bool question(const QString &text, const QString &, QWidget *) override { salir(text); }
};

void escribirFuente(const QString &fuente, const QMap<QString, QString> &entradas)
{
    QString error;
    if (!DataSource::write(fuente, entradas, DataSource::Scope::User, &error))
        salir(error);
}

// Databases made on the PostgreSQL server, dropped when the run ends.
QStringList &basesPg()
{
    static QStringList bases;
    return bases;
}

// The proxy every start of the run goes through, when one is asked for.
std::unique_ptr<ProxyRetardo> &proxy()
{
    static std::unique_ptr<ProxyRetardo> p;
    return p;
}

// Points `fuente` at the database `nombre`, through the proxy when there is one.
void fuenteBasePg(const QString &fuente, const QString &nombre, bool directa)
{
    const auto s = ServidorPg();
    const bool porProxy = !directa && proxy();
    escribirFuente(
        fuente,
        {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
         {QStringLiteral("Servername"),
          porProxy ? QStringLiteral("127.0.0.1") : s.value(QStringLiteral("host"))},
         {QStringLiteral("Port"),
          porProxy ? QString::number(proxy()->puerto()) : s.value(QStringLiteral("port"))},
         {QStringLiteral("Database"), nombre},
         {QStringLiteral("Username"), s.value(QStringLiteral("user"))},
         {QStringLiteral("Password"), s.value(QStringLiteral("password"))}});
}

void fuentePg(const QString &fuente)
{
    // Named as a venue's ("hosteleria", README), with what tells the run's apart after a dot:
    // a database of another name is taken for an archive and the start repairs the data
    // source and connects once more, which a venue's start does not.
    const QString nombre
        = QStringLiteral("hosteleria.menu_%1_%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    {
        QSqlDatabase db = administracionPg();
        if (!db.open())
            salir(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("create database \"%1\" template template1").arg(nombre)))
            salir(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    basesPg() << nombre;
    fuenteBasePg(fuente, nombre, true);
}

void borrarBasesPg()
{
    if (basesPg().isEmpty())
        return;
    {
        QSqlDatabase db = administracionPg();
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString &n : std::as_const(basesPg()))
                q.exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
}

void llenar(Connection &c, const QString &edicion, bool grande)
{
    withTransaction(c, [&] {
        const QDate hoy = QDate::currentDate();
        createShippedTables(c);
        DemoData::fillDemoData(c, edicion, hoy);
        if (grande)
            DemoData::fillLargeData(c, edicion, DemoData::LargeSizes(), hoy);
        createShippedIndexes(c);
    });
}

// The shared database's statements sent through the engine's own library, rows read whole,
// after opening a session to it as often as the start did (the session set-up included).
// Nanoseconds.
qint64 suelo(const Connection &c, const Grabacion &g)
{
    const auto compartida = [&](const QString &fuente) {
        return fuente.compare(c.dataSourceName(), Qt::CaseInsensitive) == 0;
    };
    const QStringList preparacion = c.dialect().sessionSetup();
    QList<Sentencia> sentencias;
    for (const Sentencia &s : g.sentencias)
        if (compartida(s.fuente) && !preparacion.contains(s.sql))
            sentencias << s;
    const int aperturas = int(std::count_if(g.abiertas.cbegin(), g.abiertas.cend(), compartida));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < qMax(1, aperturas); ++i) {
        LibreriaMotor motor(c);
        if (!motor.abierta())
            salir(motor.error());
        if (i == qMax(1, aperturas) - 1 && !motor.enviar(sentencias))
            salir(motor.error());
    }
    return t.nsecsElapsed();
}

struct Resultado
{
    double primera = 0; // the first start: the schema upgrade does its work then
    double arranque = 0;
    double menu = 0;
    double suelo = 0;
    int sentencias = 0;   // sent by the start on the shared database
    int aperturas = 0;    // of the shared database
    long conexiones = -1; // the proxy's, from the start to the menu
    long enRed = -1;      // statements the proxy saw from the start to the menu
    long idas = -1;       // and the round trips of the logins and statements
    double tardanza = 0;  // how late the proxy delivered beyond its delay, on average (us)
};

Resultado medir(Platform &platform,
                const QString &carpeta,
                const QString &edicion,
                bool pg,
                bool grande,
                const QString &guardada,
                int runs)
{
    // The installation: program folder, the edition's database below it, the reports
    // database with this computer's identity, and this computer's settings row (login off).
    const QString programa
        = QDir(carpeta).filePath(grande ? QStringLiteral("grande") : QStringLiteral("demo"));
    QDir().mkpath(QDir(programa).filePath(CarpetaEdicion(edicion)));
    platform.setProgramFolder(programa);
    const QString informes = QDir(programa).filePath(QStringLiteral("informes.db"));
    {
        Connection c;
        if (!c.openSqliteFile(informes, true))
            salir(c.lastError());
        createReportsDatabase(c);
        c.execute(QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
                  {kParte2, kParte1});
    }
    escribirFuente(QStringLiteral("informes"),
                   {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                    {QStringLiteral("Database"), informes}});

    const bool reutilizada = grande && !pg && !guardada.isEmpty() && QFile::exists(guardada);
    if (pg) {
        fuentePg(QStringLiteral("hosteleria"));
    } else {
        const QString archivo
            = QDir(programa).filePath(CarpetaEdicion(edicion) + QStringLiteral("/hosteleria.db"));
        if (reutilizada) {
            if (!QFile::copy(guardada, archivo))
                salir(QStringLiteral("cannot copy %1").arg(guardada));
        } else {
            Connection c;
            if (!c.openSqliteFile(archivo, true))
                salir(c.lastError());
        }
        escribirFuente(QStringLiteral("hosteleria"),
                       {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                        {QStringLiteral("Database"), archivo}});
    }
    {
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            salir(c.lastError());
        if (!reutilizada) {
            QElapsedTimer t;
            t.start();
            llenar(c, edicion, grande);
            std::printf(
                "%s database built in %.1f s\n", grande ? "large" : "demo", t.elapsed() / 1000.0);
            // Kept as built, before any start has touched it.
            if (grande && !pg && !guardada.isEmpty()) {
                c.close();
                if (!QFile::copy(c.databaseName(), guardada))
                    salir(QStringLiteral("cannot keep the database in %1").arg(guardada));
                if (!c.open(QStringLiteral("hosteleria")))
                    salir(c.lastError());
            }
        }
        c.execute(
            QStringLiteral("insert into opciones (identificador, nombre, tipo_programa, idioma, "
                           "pedircontraseña, animacioncaja) values (?, ?, ?, 'CASTELLANO', 0, -1)"),
            {kParte1, QStringLiteral("Bar Restaurante La Plaza"), edicion});
    }
    // Filled straight; the starts go through the proxy.
    if (pg && proxy())
        fuenteBasePg(QStringLiteral("hosteleria"), basesPg().constLast(), false);

    auto grabacion = std::make_shared<Grabacion>();
    platform.setConnectionFactory(
        [grabacion] { return std::make_unique<ConexionGrabadora>(grabacion); });
    const auto arrancar = [&] {
        QElapsedTimer t;
        t.start();
        if (Main() != FinArranque::Menu)
            salir(QStringLiteral("the start did not reach the menu"));
        // Shown and painted.
        QCoreApplication::processEvents();
        return t.nsecsElapsed();
    };

    Resultado r;
    ConexionSlot().reset();
    r.primera = arrancar() / 1e6;
    QList<qint64> arranques, menus, suelos;
    Grabacion delArranque; // what the start alone sent, without the menu shown again below
    for (int i = 0; i < runs; ++i) {
        // A program starts without a connection: the last start's goes first (its statements
        // let go as the session closes, as when a program ends).
        ConexionSlot().reset();
        *grabacion = {};
        if (proxy())
            proxy()->reiniciar();
        arranques << arrancar();
        delArranque = *grabacion;
        if (proxy()) {
            r.conexiones = proxy()->conexiones();
            r.enRed = proxy()->sentencias();
            r.idas = proxy()->idasYVueltas();
            r.tardanza = proxy()->tardanzaMediaUs();
        }
        // The menu alone, on the start's connection and globals.
        QElapsedTimer t;
        t.start();
        {
            Index21024 menu;
            menu.showModeless();
            QCoreApplication::processEvents();
            menus << t.nsecsElapsed();
        }
        suelos << suelo(Conexion(), delArranque);
    }
    r.arranque = MedianaMs(arranques);
    r.menu = MedianaMs(menus);
    r.suelo = MedianaMs(suelos);
    const QString compartida = Conexion().dataSourceName();
    r.sentencias = int(std::count_if(
        delArranque.sentencias.cbegin(), delArranque.sentencias.cend(), [&](const Sentencia &s) {
            return s.fuente.compare(compartida, Qt::CaseInsensitive) == 0;
        }));
    r.aperturas = int(std::count_if(
        delArranque.abiertas.cbegin(), delArranque.abiertas.cend(), [&](const QString &f) {
            return f.compare(compartida, Qt::CaseInsensitive) == 0;
        }));
    platform.setConnectionFactory({});
    ConexionSlot().reset();
    return r;
}

void imprimir(const char *titulo, const Resultado &r)
{
    std::printf("\n%s\n", titulo);
    std::printf("  first start (schema upgrade at work): %.1f ms\n", r.primera);
    std::printf("  start to menu shown %.1f ms   floor %.1f ms   ratio %.2f\n",
                r.arranque,
                r.suelo,
                r.suelo > 0 ? r.arranque / r.suelo : 0.0);
    std::printf("  of which the menu's load and show: %.1f ms\n", r.menu);
    std::printf("  the start sent %d statements to the shared database and opened it %d times; "
                "the floor sends them through the engine's library after as many opens\n",
                r.sentencias,
                r.aperturas);
    if (r.enRed >= 0)
        std::printf("  on the network from the start to the menu: %ld connections, %ld statements "
                    "(the driver's own included), %ld round trips; deliveries %.0f us late on "
                    "average beyond the delay\n",
                    r.conexiones,
                    r.enRed,
                    r.idas,
                    r.tardanza);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own odbc.ini files and runtime folder: unixODBC reads ODBCSYSINI once, so they are
    // set before anything.
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());
    QDir(carpeta.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(QDir(carpeta.path()).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR",
            QDir(carpeta.path()).filePath(QStringLiteral("runtime")).toLocal8Bit());

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the start of Principal to the main menu."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("timed starts of each database"),
                      QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD, RESTAURANTE or COPAS"),
                      QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD")});
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("SQLite file of the large database (kept)"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("skip-large"), QStringLiteral("only the demo database")});
    parser.addOption({QStringLiteral("delay-ms"),
                      QStringLiteral("PostgreSQL through a loopback proxy adding MS each way"),
                      QStringLiteral("ms")});
    parser.process(app);

    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    if (pg && ServidorPg().isEmpty())
        salir(QStringLiteral("TEZ_TEST_PG is not set"));
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QString edicion = parser.value(QStringLiteral("edition")).toUpper();
    const double retardo = parser.value(QStringLiteral("delay-ms")).toDouble();
    if (pg && retardo > 0) {
        const auto s = ServidorPg();
        proxy()
            = std::make_unique<ProxyRetardo>(s.value(QStringLiteral("host")),
                                             s.value(QStringLiteral("port")).toInt(),
                                             std::chrono::microseconds(qRound64(retardo * 1000)));
    }

    Platform platform;
    platform.setDialogs(std::make_shared<DialogosBanco>());
    platform.setEndProgram(
        [](int code) { salir(QStringLiteral("the program ended (%1)").arg(code)); });
    platform.setSettingsFolder(QDir(carpeta.path()).filePath(QStringLiteral("ajustes")));
    platform.setScreenSize(QSize(1024, 768));
    Platform::setCurrent(&platform);

    std::printf(
        "Start of Principal to the main menu (login off), %s, edition %s, median of %d runs\n",
        pg ? "PostgreSQL" : "SQLite",
        qPrintable(edicion),
        runs);
    if (proxy())
        std::printf("through a loopback proxy adding %.1f ms each way\n", retardo);
    std::printf("\n");
    const Resultado demo = medir(platform, carpeta.path(), edicion, pg, false, {}, runs);
    imprimir("demo database", demo);
    if (!parser.isSet(QStringLiteral("skip-large"))) {
        const Resultado grande = medir(platform,
                                       carpeta.path(),
                                       edicion,
                                       pg,
                                       true,
                                       pg ? QString() : parser.value(QStringLiteral("database")),
                                       runs);
        imprimir("large database", grande);
    }
    // Every connection of the run has ended: the proxy's links go before the databases.
    proxy().reset();
    borrarBasesPg();
    return 0;
}
