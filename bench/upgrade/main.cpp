// bench_upgrade: the schema upgrade that Principal runs at every start, timed on the large
// database as an older version left it (the first start after an update, the copy before the
// first change included), on an up-to-date large database and on the shipped database, beside
// the same statements sent through the engine's own library (LibreriaMotor: libpq, each in one
// round trip, or sqlite3; for the first start, after the same copy of the database, which is
// the engine's own copy: pg_dump, or SQLite's online backup).
//
//   bench_upgrade [--engine sqlite|postgresql] [--runs N] [--first-runs N] [--edition EDITION]
//                 [--database FILE] [--delay-ms MS]
//
// --database keeps the large SQLite database in FILE as an older version left it (built there
// when missing), so that a second run does not build it again. PostgreSQL takes its server
// from TEZ_TEST_PG ("host=...;port=...;user=...;password=..."), as the tests do; its databases
// are dropped at the end. --delay-ms puts the loopback proxy of bench_menu_startup between the
// upgrade (its copy and its floor too) and the server, adding MS milliseconds each way (a
// venue's network; the large database is filled before, straight); the statements and round
// trips it saw are printed beside the times.

#include "ActualizarBaseDatos.h"
#include "BancoComun.h"
#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "DataSource.h"
#include "DbError.h"
#include "DemoData.h"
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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_upgrade: %s\n", qPrintable(texto));
    std::exit(1);
}

std::unique_ptr<ConexionGrabadora> abrir()
{
    auto c = std::make_unique<ConexionGrabadora>();
    if (!c->open(QStringLiteral("hosteleria")))
        salir(c->lastError());
    return c;
}

// One start's upgrade, as Principal runs it.
void actualizar(Connection &c, const OpcionesActualizacion &o)
{
    ActualizarAlArrancar(c, o);
}

// The recorded statements sent through the engine's own library on a session of its own, rows
// read whole; with `copia`, after the engine's copy of the database into that file (the
// server's dump, SQLite's online backup), as the copy before the first change makes it.
// Returns the time in nanoseconds.
qint64 directo(Connection &c, const QList<Sentencia> &sentencias, const QString &copia = {})
{
    LibreriaMotor motor(c);
    if (!motor.abierta())
        salir(motor.error());
    QElapsedTimer t;
    t.start();
    if (!copia.isEmpty() && !CopiarBaseDatos(c, copia))
        salir(QStringLiteral("cannot copy the database"));
    // A probe that failed in the upgrade (a table or column an older version lacks) fails
    // here too.
    motor.enviar(sentencias);
    return t.nsecsElapsed();
}

void llenarGrande(Connection &c, const OpcionesActualizacion &opciones)
{
    QElapsedTimer t;
    t.start();
    withTransaction(c, [&] {
        createShippedDatabase(c);
        const QDate hoy = QDate::currentDate();
        DemoData::fillDemoData(c, opciones.TipoPrograma, hoy);
        DemoData::fillLargeData(c, opciones.TipoPrograma, DemoData::LargeSizes(), hoy);
    });
    // A server keeps its statistics up to date on its own; a fresh bulk load has none yet.
    if (c.dialect().engine() == Dialect::Engine::PostgreSQL)
        c.execute(QStringLiteral("analyze"));
    std::printf("large database built in %.1f s\n", t.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own odbc.ini files: unixODBC reads ODBCSYSINI once, so they are set before anything.
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the schema upgrade against the same statements run directly."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("timed runs of each case"),
                      QStringLiteral("n"),
                      QStringLiteral("15")});
    parser.addOption({QStringLiteral("first-runs"),
                      QStringLiteral("timed first starts (each on a fresh copy)"),
                      QStringLiteral("n"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD, RESTAURANTE or COPAS"),
                      QStringLiteral("edition"),
                      QStringLiteral("RESTAURANTE")});
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("SQLite file of the large database (kept)"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("delay-ms"),
                      QStringLiteral("PostgreSQL through a loopback proxy adding MS each way"),
                      QStringLiteral("ms")});
    parser.process(app);

    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    if (pg && ServidorPg().isEmpty())
        salir(QStringLiteral("TEZ_TEST_PG is not set"));
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int primeras = std::max(1, parser.value(QStringLiteral("first-runs")).toInt());
    const OpcionesActualizacion opciones{parser.value(QStringLiteral("edition")),
                                         QStringLiteral("1234567890")};
    const double retardo = parser.value(QStringLiteral("delay-ms")).toDouble();
    std::unique_ptr<ProxyRetardo> proxy;
    if (pg && retardo > 0) {
        const auto s = ServidorPg();
        proxy = std::make_unique<ProxyRetardo>(s.value(QStringLiteral("host")),
                                               s.value(QStringLiteral("port")).toInt(),
                                               std::chrono::microseconds(qRound64(retardo * 1000)));
    }

    Platform platform;
    platform.setProgramFolder(QDir(carpeta.path()).filePath(QStringLiteral("programa")));
    Platform::setCurrent(&platform);
    BasesBanco bases(pg, carpeta.path());
    bases.nueva(QStringLiteral("informes"));

    std::printf("Schema upgrade, %s, edition %s, median of %d runs\n",
                pg ? "PostgreSQL" : "SQLite",
                qPrintable(opciones.TipoPrograma),
                runs);
    if (proxy)
        std::printf("through a loopback proxy adding %.1f ms each way\n", retardo);
    std::printf("\n");

    // --- the first start after an update: the large database as an older version left it --
    const QString archivo = pg ? QString() : parser.value(QStringLiteral("database"));
    const bool reutilizada = !archivo.isEmpty() && QFile::exists(archivo);
    bases.nueva(QStringLiteral("hosteleria"), archivo);
    QString antigua;
    {
        auto c = abrir();
        if (!reutilizada)
            llenarGrande(*c, opciones);
        antigua = c->databaseName();
    }
    // Filled straight; the timed runs go through the proxy.
    if (proxy)
        bases.porProxy(proxy->puerto());
    {
        QList<Sentencia> sentencias;
        QList<qint64> primera, raw, soloCopia;
        long enRed = 0, idas = 0, enRedCopia = 0, idasCopia = 0;
        const QString copia = QDir(carpeta.path()).filePath(QStringLiteral("suelo"));
        for (int i = 0; i < primeras; ++i) {
            bases.copia(QStringLiteral("hosteleria"), antigua);
            {
                auto c = abrir();
                if (proxy)
                    proxy->reiniciar();
                QElapsedTimer u;
                u.start();
                actualizar(*c, opciones);
                primera << u.nsecsElapsed();
                if (proxy) {
                    enRed = proxy->sentencias();
                    idas = proxy->idasYVueltas();
                }
                if (i == 0)
                    sentencias = c->grabacion().sentencias;
            }
            bases.copia(QStringLiteral("hosteleria"), antigua);
            auto d = abrir();
            // The copy alone, as the upgrade makes it of the database an older version left
            // (the upgraded one has more tables to dump): what of the start the file's size
            // costs.
            QFile::remove(copia);
            if (proxy)
                proxy->reiniciar();
            QElapsedTimer k;
            k.start();
            if (!CopiarBaseDatos(*d, copia))
                salir(QStringLiteral("cannot copy the database"));
            soloCopia << k.nsecsElapsed();
            if (proxy) {
                enRedCopia = proxy->sentencias();
                idasCopia = proxy->idasYVueltas();
            }
            QFile::remove(copia);
            raw << directo(*d, sentencias, copia);
        }
        const double mu = MedianaMs(primera), mr = MedianaMs(raw), mc = MedianaMs(soloCopia);
        std::printf("first start after an update, large database (the copy before the first "
                    "change included)\n");
        std::printf("  statements: %lld\n", qlonglong(sentencias.size()));
        std::printf("  upgrade %.1f ms   direct %.1f ms   ratio %.2f   aim under %s\n",
                    mu,
                    mr,
                    mr > 0 ? mu / mr : 0.0,
                    pg ? "5 s" : "2 s");
        std::printf("  of which the copy alone: %.1f ms (%s)\n",
                    mc,
                    pg ? "the server's dump" : "the engine's online backup");
        if (proxy)
            std::printf("  on the network: %ld statements (the driver's own included), %ld round "
                        "trips (logins included); of which the copy's own %ld statements, %ld "
                        "round trips: the upgrade's statements %ld (aim under 150), round trips "
                        "%ld\n",
                        enRed,
                        idas,
                        enRedCopia,
                        idasCopia,
                        enRed - enRedCopia,
                        idas - idasCopia);
    }

    // --- an up-to-date large database -----------------------------------------------------
    bases.copia(QStringLiteral("hosteleria"), antigua);
    {
        auto c = abrir();
        actualizar(*c, opciones);
        c->grabacion().sentencias.clear();
        actualizar(*c, opciones);
        const QList<Sentencia> sentencias = c->grabacion().sentencias;
        const int escrituras = int(sentencias.size()) - c->grabacion().consultas();

        QList<qint64> upgrade, raw;
        long enRed = 0;
        for (int i = 0; i < runs; ++i) {
            Connection plain;
            if (!plain.open(QStringLiteral("hosteleria")))
                salir(plain.lastError());
            if (proxy)
                proxy->reiniciar();
            QElapsedTimer u;
            u.start();
            actualizar(plain, opciones);
            upgrade << u.nsecsElapsed();
            if (proxy)
                enRed = proxy->sentencias();
            raw << directo(plain, sentencias);
        }
        const double mu = MedianaMs(upgrade), mr = MedianaMs(raw);
        std::printf("\nup-to-date large database\n");
        std::printf("  statements: %lld (%d probes and look-ups, %d writes) + 1 probe on the "
                    "reports database\n",
                    qlonglong(sentencias.size()),
                    c->grabacion().consultas(),
                    escrituras);
        std::printf(
            "  upgrade %.2f ms   direct %.2f ms   ratio %.2f\n", mu, mr, mr > 0 ? mu / mr : 0.0);
        if (proxy)
            std::printf("  on the network: %ld statements\n", enRed);
    }

    // --- the shipped database -------------------------------------------------------------
    {
        QList<Sentencia> sentencias;
        int consultas = 0;
        QList<qint64> upgrade, raw;
        for (int i = 0; i < runs; ++i) {
            bases.nueva(QStringLiteral("hosteleria"));
            auto c = abrir();
            createShippedDatabase(*c);
            c->grabacion().sentencias.clear();
            QElapsedTimer u;
            u.start();
            actualizar(*c, opciones);
            upgrade << u.nsecsElapsed();
            if (i == 0) {
                sentencias = c->grabacion().sentencias;
                consultas = c->grabacion().consultas();
            }
            // The same statements on another fresh shipped database.
            bases.nueva(QStringLiteral("hosteleria"));
            auto d = abrir();
            createShippedDatabase(*d);
            raw << directo(*d, sentencias, QDir(carpeta.path()).filePath(QStringLiteral("suelo")));
        }
        const double mu = MedianaMs(upgrade), mr = MedianaMs(raw);
        std::printf("\nshipped database (the copy before the first change included)\n");
        std::printf(
            "  statements: %lld (%d probes and look-ups, %lld writes, transactions included)\n",
            qlonglong(sentencias.size()),
            consultas,
            qlonglong(sentencias.size() - consultas));
        std::printf(
            "  upgrade %.2f ms   direct %.2f ms   ratio %.2f\n", mu, mr, mr > 0 ? mu / mr : 0.0);
    }
    Platform::setCurrent(nullptr);
    // Every connection of the run has ended: the proxy's links go before the databases.
    proxy.reset();
    return 0;
}
