#include "ErrorLog.h"
#include "ProgramControl.h"
#include "ProgramDouble.h"
#include "ProgramStarter.h"
#include "Programas.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A program control that only records what it is asked, for the cases where the test must
// count requests or script failures.
class RecordingControl : public ProgramControl
{
public:
    bool ProgramaActivo(const QString &name) override
    {
        asked << name;
        return false;
    }
    void TerminarPrograma(const QString &name) override
    {
        closed << name;
        if (failures.contains(name))
            throw ProgramControlError(failures.value(name));
    }
    QStringList asked;
    QStringList closed;
    QHash<QString, QString> failures;
};

QStringList logLines(const TestInstallation &inst)
{
    QFile f(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

} // namespace

class tst_Programas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void startsTheProgramFromTheProgramFolder();
    void missingProgramLogsOneLine();
    void closeAllSendsNineteenRequestsAndLogsNothing();
    void closeAllClosesTheListedProgramsOnly();
    void closeAllLogsTheLastFailureOnce();
    void closeUntilGoneThenStartAnew();
    void programThatWillNotCloseIsNotStartedTwice();
    void waitUntilEndedIsBounded();

private:
    qint64 startDouble(TestInstallation &inst, const QString &name);
    void scopeControl(TestInstallation &inst)
    {
        inst.platform().setProgramControl(
            std::make_shared<ProcessProgramControl>(inst.programFolder()));
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_notes;
    QString m_startDir;
    QList<qint64> m_started;
};

void tst_Programas::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("TEZ_DOUBLE_NOTES", m_notes.path().toLocal8Bit());
    m_startDir = QDir::currentPath();
}

void tst_Programas::cleanup()
{
    CerrarVentanaError();
    for (const qint64 pid : std::as_const(m_started))
        ProgramDouble::kill(pid);
    m_started.clear();
    for (const QString &f : QDir(m_notes.path()).entryList(QDir::Files))
        QFile::remove(QDir(m_notes.path()).filePath(f));
    qunsetenv("TEZ_DOUBLE_IGNORE_TERM");
    QDir::setCurrent(m_startDir);
}

qint64 tst_Programas::startDouble(TestInstallation &inst, const QString &name)
{
    ProgramDouble::install(inst.programFolder(), name);
    QString error;
    if (!ProgramStarter().start(inst.programFolder(), name, &error))
        qFatal("cannot start %s: %s", qPrintable(name), qPrintable(error));
    const auto note = ProgramDouble::waitForNote(m_notes.path(), name);
    if (!note)
        qFatal("%s did not start", qPrintable(name));
    QFile::remove(QDir(m_notes.path()).filePath(name + QStringLiteral(".note")));
    m_started << note->pid;
    return note->pid;
}

void tst_Programas::startsTheProgramFromTheProgramFolder()
{
    TestInstallation inst;
    ProgramDouble::install(inst.programFolder(), QStringLiteral("Dunkarel"));
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());

    QVERIFY(EjecutarPrograma(QStringLiteral("Dunkarel.exe")));
    const auto note = ProgramDouble::waitForNote(m_notes.path(), QStringLiteral("Dunkarel"));
    QVERIFY(note);
    m_started << note->pid;
    const QString folder = QDir(inst.programFolder()).canonicalPath();
    QCOMPARE(QDir(note->workingDirectory).canonicalPath(), folder);
    QCOMPARE(QFileInfo(note->executable).canonicalPath(), folder);
    QCOMPARE(QDir::current().canonicalPath(), folder); // and it stays the current folder
    QVERIFY(logLines(inst).isEmpty());
}

void tst_Programas::missingProgramLogsOneLine()
{
    TestInstallation inst;
    QVERIFY(!EjecutarPrograma(QStringLiteral("Nadie.exe")));
    const QStringList lines = logLines(inst);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("**Error Nro:  48, Descripcion: ")),
             qPrintable(lines.first()));
    QVERIFY(lines.first().contains(QDir(inst.programFolder()).filePath(QStringLiteral("Nadie"))));
    QVERIFY(VentanaError() && VentanaError()->isVisible());
    QVERIFY(inst.dialogs().shown.isEmpty()); // the caller goes on as if it had started
}

void tst_Programas::closeAllSendsNineteenRequestsAndLogsNothing()
{
    TestInstallation inst;
    auto control = std::make_shared<RecordingControl>();
    inst.platform().setProgramControl(control);
    CerrarProgramas();
    QCOMPARE(control->closed.size(), 19);
    QCOMPARE(control->closed, ListaCerrarProgramas());
    QCOMPARE(control->closed.at(2), QStringLiteral("Stock"));
    QCOMPARE(control->closed.last(), QStringLiteral("Clientes"));
    QVERIFY(!control->closed.contains(QStringLiteral("Felunda")));
    QVERIFY(control->asked.isEmpty()); // no question first
    QVERIFY(logLines(inst).isEmpty());

    // The real control, with none of them running, has nothing to report either.
    scopeControl(inst);
    CerrarProgramas();
    QVERIFY(logLines(inst).isEmpty());
}

void tst_Programas::closeAllClosesTheListedProgramsOnly()
{
    TestInstallation inst;
    scopeControl(inst);
    const qint64 stock = startDouble(inst, QStringLiteral("Stock"));
    const qint64 clientes = startDouble(inst, QStringLiteral("Clientes"));
    const qint64 felunda = startDouble(inst, QStringLiteral("Felunda")); // the till of kind 2
    CerrarProgramas();
    QVERIFY(ProgramDouble::waitUntilGone(stock));
    QVERIFY(ProgramDouble::waitUntilGone(clientes));
    QTest::qWait(200);
    QVERIFY(ProgramDouble::isAlive(felunda));
    QVERIFY(logLines(inst).isEmpty());
}

void tst_Programas::closeAllLogsTheLastFailureOnce()
{
    TestInstallation inst;
    auto control = std::make_shared<RecordingControl>();
    control->failures.insert(QStringLiteral("wembrisa"), QStringLiteral("primer fallo"));
    control->failures.insert(QStringLiteral("Nambrel"), QStringLiteral("último fallo"));
    inst.platform().setProgramControl(control);
    CerrarProgramas();
    QCOMPARE(control->closed.size(), 19); // a failing request does not stop the others
    QCOMPARE(logLines(inst),
             QStringList{QStringLiteral("**Error Nro:  42, Descripcion: último fallo")});

    // A program control that cannot work at all: every request fails, one line.
    inst.platform().setProgramControl(
        std::make_shared<ProcessProgramControl>(QString(), QStringLiteral("/no/such/proc")));
    CerrarProgramas();
    const QStringList lines = logLines(inst);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("**Error Nro:  42, Descripcion: ")));
}

void tst_Programas::closeUntilGoneThenStartAnew()
{
    TestInstallation inst;
    scopeControl(inst);
    const qint64 old = startDouble(inst, QStringLiteral("Stock"));
    QVERIFY(CerrarYEjecutarPrograma(QStringLiteral("stock")));
    QVERIFY(!ProgramDouble::isAlive(old));
    const auto fresh = ProgramDouble::waitForNote(m_notes.path(), QStringLiteral("Stock"));
    QVERIFY(fresh);
    m_started << fresh->pid;
    QVERIFY(fresh->pid != old);
    QCOMPARE(QDir(fresh->workingDirectory).canonicalPath(),
             QDir(inst.programFolder()).canonicalPath());
    QVERIFY(inst.dialogs().shown.isEmpty());

    // Nothing running: it just starts.
    ProgramDouble::kill(fresh->pid);
    QVERIFY(ProgramDouble::waitUntilGone(fresh->pid));
    QFile::remove(QDir(m_notes.path()).filePath(QStringLiteral("Stock.note")));
    QVERIFY(CerrarYEjecutarPrograma(QStringLiteral("Stock")));
    const auto third = ProgramDouble::waitForNote(m_notes.path(), QStringLiteral("Stock"));
    QVERIFY(third);
    m_started << third->pid;
}

void tst_Programas::programThatWillNotCloseIsNotStartedTwice()
{
    TestInstallation inst;
    scopeControl(inst);
    inst.platform().setProgramWaitMs(1500);
    qputenv("TEZ_DOUBLE_IGNORE_TERM", "1");
    const qint64 stubborn = startDouble(inst, QStringLiteral("Yastrino"));
    qunsetenv("TEZ_DOUBLE_IGNORE_TERM");

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!CerrarYEjecutarPrograma(QStringLiteral("Yastrino")));
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 1400 && waited < 6000, qPrintable(QString::number(waited)));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks))); // the program kept running its timers

    QCOMPARE(inst.dialogs().texts(),
             QStringList{QStringLiteral(
                 "No se ha podido cerrar el programa Yastrino. Ciérrelo y vuelva a intentarlo.")});
    QVERIFY(ProgramDouble::isAlive(stubborn));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(
        QDir(m_notes.path()).filePath(QStringLiteral("Yastrino.note")))); // no second copy
    QCOMPARE(ProcessProgramControl(inst.programFolder()).processesOf(QStringLiteral("Yastrino")),
             QList<qint64>{stubborn});
}

void tst_Programas::waitUntilEndedIsBounded()
{
    TestInstallation inst;
    scopeControl(inst);
    const qint64 setup = startDouble(inst, QStringLiteral("Tulvena"));

    // It ends while we wait: the wait ends with it.
    QTimer::singleShot(300, [setup] { ProgramDouble::kill(setup); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(EsperarFinPrograma(QStringLiteral("Tulvena"), 10000));
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(inst.dialogs().shown.isEmpty());

    // It does not end: the user is told when the time is up.
    startDouble(inst, QStringLiteral("Tulvena"));
    QVERIFY(!EsperarFinPrograma(QStringLiteral("tulvena"), 500));
    QCOMPARE(inst.dialogs().texts(),
             QStringList{QStringLiteral(
                 "El programa tulvena sigue abierto. Ciérrelo y vuelva a intentarlo.")});
}

TEZ_TEST_MAIN_WITH_DOUBLES(tst_Programas)
#include "tst_programas.moc"
