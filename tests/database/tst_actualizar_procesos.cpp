// The schema upgrade run by real separate processes, as computers run it: two at the same
// moment on one database, and one killed in the middle of its first upgrade. This executable
// plays the computer when started with "--equipo" (see equipo() below).

#include "ActualizarBaseDatos.h"
#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "Dialogs.h"
#include "EsquemaPruebas.h"
#include "PasosEsquema.h"
#include "Platform.h"
#include "ShippedDatabase.h"
#include "TablasAndroid.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char *const kEquipo = "--equipo";

// Counts the statements it sends and, when told, kills its own process right after the given
// one, in the middle of whatever transaction is open: as a power cut or a kill would.
class ConexionContada : public Connection
{
public:
    int matarTras = 0;
    int enviadas = 0;

    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        Recordset rs = Connection::query(sql, params);
        contar();
        return rs;
    }
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        const int n = Connection::execute(sql, params);
        contar();
        return n;
    }

private:
    void contar()
    {
        if (++enviadas == matarTras)
            std::raise(SIGKILL);
    }
};

// Every message the computer would show goes to its standard error, where the test reads it.
class DialogosAlError : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override
    {
        std::fprintf(stderr, "DIALOGO: %s\n", qPrintable(text));
    }
    bool question(const QString &text, const QString &title, QWidget *parent) override
    {
        message(text, title, Icon::Question, parent);
        return false;
    }
};

// A computer's start, up to its upgrades:
//   --equipo <edition> <identity part 1> <program folder> [<kill after statement n> [espera]]
// It opens "hosteleria", says "listo", with "espera" waits for a line on its standard input
// (the test's go, given to every computer at once), removes what a killed
// copy left, runs both upgrades as the start-up does and prints how many statements it sent.
// Exit 0 when nothing was left for the next start.
int equipo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 64;
    const QString edicion = args.at(2);
    const QString identificador = args.at(3);
    const QString programa = args.at(4);
    const int matarTras = args.size() > 5 ? args.at(5).toInt() : 0;
    const bool espera = args.size() > 6 && args.at(6) == QLatin1String("espera");

    Platform platform;
    platform.setProgramFolder(programa);
    platform.setDialogs(std::make_shared<DialogosAlError>());
    Platform::setCurrent(&platform);
    QDir().mkpath(programa);

    ConexionContada c;
    if (!c.open(QStringLiteral("hosteleria"))) {
        std::fprintf(stderr, "DIALOGO: %s\n", qPrintable(c.lastError()));
        return 2;
    }
    std::printf("listo\n");
    std::fflush(stdout);
    if (espera) {
        char linea[16];
        if (!std::fgets(linea, sizeof linea, stdin))
            return 65;
    }
    // Counted from here, so the count does not depend on how the session was set up.
    c.enviadas = 0;
    c.matarTras = matarTras;
    BorrarCopiasInterrumpidas(QDir(programa).filePath(QStringLiteral("fotos")));
    ResultadoActualizacion r;
    {
        CopiaPrevia copia;
        const CerrojoActualizacion cerrojo(c);
        r = ActualizarBaseDatos(c, {edicion, identificador}, &copia);
        if (edicion == QLatin1String("RESTAURANTE")) {
            const ResultadoActualizacion movil = ActualizarTablasAndroid(c, &copia);
            r.aplazados << movil.aplazados;
            r.enUso = r.enUso || movil.enUso;
        }
    }
    std::printf("sentencias %d\n", c.enviadas);
    if (!r.aplazados.isEmpty())
        std::printf("aplazados %s\n", qPrintable(r.aplazados.join(QLatin1Char(' '))));
    Platform::setCurrent(nullptr);
    return r.aplazados.isEmpty() && !r.enUso ? 0 : 3;
}

// A computer started by the test.
struct Equipo
{
    QProcess proceso;
    QString programa;

    Equipo(const QString &carpeta,
           const QString &edicion,
           const QString &identificador,
           int matarTras = 0,
           bool espera = false)
        : programa(QDir(carpeta).filePath(QStringLiteral("equipo-") + identificador))
    {
        QStringList args{QString::fromLatin1(kEquipo), edicion, identificador, programa};
        if (matarTras > 0 || espera)
            args << QString::number(matarTras);
        if (espera)
            args << QStringLiteral("espera");
        proceso.start(QCoreApplication::applicationFilePath(), args);
    }

    bool listo()
    {
        const QDeadlineTimer limite(30000);
        while (!proceso.canReadLine() && !limite.hasExpired())
            if (!proceso.waitForReadyRead(int(limite.remainingTime())))
                return false;
        return proceso.readLine().trimmed() == "listo";
    }
    // The go of a computer started with `espera`.
    bool adelante() { return proceso.write("ya\n") == 3 && proceso.waitForBytesWritten(30000); }
    bool termina() { return proceso.waitForFinished(60000); }
    QString salidaEstandar() { return QString::fromLocal8Bit(proceso.readAllStandardOutput()); }
    QString errores() { return QString::fromLocal8Bit(proceso.readAllStandardError()); }
    int sentencias(const QString &salida) const
    {
        for (const QString &linea : salida.split(QLatin1Char('\n')))
            if (linea.startsWith(QLatin1String("sentencias ")))
                return linea.mid(11).toInt();
        return -1;
    }
    QString registro() const
    {
        QFile f(QDir(programa).filePath(QStringLiteral("Errores.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
};

// An installation with the shipped database on "hosteleria" and an empty reports database.
struct Base
{
    TestInstallation inst;

    explicit Base(TestEngine engine)
    {
        inst.addSource(QStringLiteral("hosteleria"), engine);
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            qFatal("%s", qPrintable(c.lastError()));
        createShippedDatabase(c);
        inst.addSource(QStringLiteral("informes"), engine);
    }

    QStringList volcar()
    {
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            return {c.lastError()};
        return volcado(c);
    }
};

} // namespace

class tst_ActualizarProcesos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoComputersAtTheSameMoment_data();
    void twoComputersAtTheSameMoment();
    void killedFirstUpgradeIsDoneByTheNextStart_data() { addEngineRows(); }
    void killedFirstUpgradeIsDoneByTheNextStart();
};

void tst_ActualizarProcesos::twoComputersAtTheSameMoment_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("vueltas");
    // SQLite has no lock for the whole upgrade, only each step's own: a few rounds give two
    // processes more chances to meet between two steps.
    QTest::newRow("sqlite") << TestEngine::SQLite << 3;
    QTest::newRow("postgresql") << TestEngine::PostgreSQL << 1;
}

// Two computers start Principal on a fresh database at the same moment. Each upgrade runs
// whole, neither shows or logs a failure, and the database ends as after two starts one after
// the other: every settings and seed row once, each computer's own TipoCaja row.
void tst_ActualizarProcesos::twoComputersAtTheSameMoment()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, vueltas);
    const QString ids[2] = {QStringLiteral("1111111111"), QStringLiteral("2222222222")};
    const QString edicion = QStringLiteral("RESTAURANTE");

    QStringList seguidos;
    {
        Base b(engine);
        for (const QString &id : ids) {
            Equipo e(b.inst.path(), edicion, id);
            QVERIFY(e.termina());
            QCOMPARE(e.proceso.exitCode(), 0);
        }
        seguidos = b.volcar();
    }
    for (int vuelta = 0; vuelta < vueltas; ++vuelta) {
        Base b(engine);
        Equipo uno(b.inst.path(), edicion, ids[0], 0, true);
        Equipo otro(b.inst.path(), edicion, ids[1], 0, true);
        QVERIFY(uno.listo());
        QVERIFY(otro.listo());
        QVERIFY(uno.adelante());
        QVERIFY(otro.adelante());
        QVERIFY(uno.termina());
        QVERIFY(otro.termina());
        for (int i = 0; i < 2; ++i) {
            Equipo *e = i == 0 ? &uno : &otro;
            const QString salidaEquipo = e->salidaEstandar();
            QCOMPARE(e->proceso.exitStatus(), QProcess::NormalExit);
            const QString errores = e->errores();
            QVERIFY2(!errores.contains(QLatin1String("DIALOGO")), qPrintable(errores));
            QVERIFY2(e->registro().isEmpty(), qPrintable(e->registro()));
            if (e->proceso.exitCode() == 0)
                continue;
            // A computer that waited on the other's upgrade longer than a lock is waited for
            // (a slow machine) left its steps, without a word, for its next start.
            QVERIFY2(e->proceso.exitCode() == 3, qPrintable(salidaEquipo));
            Equipo siguiente(b.inst.path(), edicion, ids[i]);
            QVERIFY(siguiente.termina());
            QVERIFY2(siguiente.proceso.exitCode() == 0, qPrintable(siguiente.salidaEstandar()));
        }
        QCOMPARE(b.volcar(), seguidos);
    }
}

// The first upgrade of a fresh database killed at 20 points chosen by a fixed seed (a statement
// count, the kill right after that statement, inside its step's transaction): each next start
// completes it, and the database ends exactly as after an upgrade that was never interrupted.
// On PostgreSQL, 5 of the points unless TEZ_PRUEBAS_LARGAS is set.
void tst_ActualizarProcesos::killedFirstUpgradeIsDoneByTheNextStart()
{
    TEZ_FETCH_ENGINE(engine);
    const QString edicion = QStringLiteral("RESTAURANTE");
    const QString id = QStringLiteral("1234567890");

    QStringList entero;
    int total = 0;
    {
        Base b(engine);
        Equipo e(b.inst.path(), edicion, id);
        QVERIFY(e.termina());
        const QString salida = e.salidaEstandar();
        QVERIFY2(e.proceso.exitCode() == 0, qPrintable(salida + e.errores()));
        total = e.sentencias(salida);
        entero = b.volcar();
    }
    QVERIFY(total > 100);

    const int puntos
        = engine == TestEngine::SQLite || qEnvironmentVariableIsSet("TEZ_PRUEBAS_LARGAS") ? 20 : 5;
    QRandomGenerator azar(20261214);
    for (int i = 0; i < puntos; ++i) {
        const int matarTras = 1 + int(azar.bounded(quint32(total)));
        const QString caso
            = QStringLiteral("killed after statement %1 of %2").arg(matarTras).arg(total);
        Base b(engine);
        {
            Equipo e(b.inst.path(), edicion, id, matarTras);
            QVERIFY2(e.termina(), qPrintable(caso));
            QVERIFY2(e.proceso.exitStatus() == QProcess::CrashExit, qPrintable(caso));
        }
        Equipo siguiente(b.inst.path(), edicion, id);
        QVERIFY2(siguiente.termina(), qPrintable(caso));
        const QString salida = siguiente.salidaEstandar();
        QVERIFY2(siguiente.proceso.exitCode() == 0,
                 qPrintable(caso + QLatin1Char('\n') + salida + siguiente.errores()));
        const QStringList despues = b.volcar();
        if (despues != entero)
            QCOMPARE(despues, entero); // shows the first difference
        QVERIFY2(QDir(QDir(siguiente.programa).filePath(QStringLiteral("fotos")))
                     .entryList({QStringLiteral("*.tmp")}, QDir::Files)
                     .isEmpty(),
                 qPrintable(caso));
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kEquipo) == 0)
        return equipo(argc, argv);
    QApplication app(argc, argv);
    tst_ActualizarProcesos t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_actualizar_procesos.moc"
