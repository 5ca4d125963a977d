#include "ErrorLog.h"
#include "ProgramControl.h"
#include "ProgramDouble.h"
#include "ProgramFakes.h"
#include "ProgramStarter.h"
#include "Programas.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    const qint64 pid = ProgramDouble::start(inst.programFolder(), name, m_notes.path()).pid;
    m_started << pid;
    return pid;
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
    QVERIFY(errorLogLines(inst).isEmpty());
}

void tst_Programas::missingProgramLogsOneLine()
{
    TestInstallation inst;
    QVERIFY(!EjecutarPrograma(QStringLiteral("Nadie.exe")));
    const QStringList lines = errorLogLines(inst);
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
    auto control = std::make_shared<FakeProgramControl>();
    inst.platform().setProgramControl(control);
    CerrarProgramas();
    const QStringList closed = control->closed();
    QCOMPARE(closed.size(), 19);
    QCOMPARE(closed, ListaCerrarProgramas());
    QCOMPARE(closed.at(2), QStringLiteral("Stock"));
    QCOMPARE(closed.last(), QStringLiteral("Clientes"));
    QVERIFY(!closed.contains(QStringLiteral("Felunda")));
    QVERIFY(control->asked().isEmpty()); // no question first
    QVERIFY(errorLogLines(inst).isEmpty());

    // The real control, with none of them running, has nothing to report either.
    inst.platform().setProgramControl(
        std::make_shared<ProcessProgramControl>(inst.programFolder()));
    CerrarProgramas();
    QVERIFY(errorLogLines(inst).isEmpty());
}

void tst_Programas::closeAllClosesTheListedProgramsOnly()
{
    TestInstallation inst;
    const qint64 stock = startDouble(inst, QStringLiteral("Stock"));
    const qint64 clientes = startDouble(inst, QStringLiteral("Clientes"));
    const qint64 felunda = startDouble(inst, QStringLiteral("Felunda")); // the till of kind 2
    CerrarProgramas();
    QVERIFY(ProgramDouble::waitUntilGone(stock));
    QVERIFY(ProgramDouble::waitUntilGone(clientes));
    // Sent together with the others' requests, a request to the till would have ended it too.
    QVERIFY(ProgramDouble::isAlive(felunda));
    QVERIFY(errorLogLines(inst).isEmpty());
}

void tst_Programas::closeAllLogsTheLastFailureOnce()
{
    TestInstallation inst;
    auto control = std::make_shared<FakeProgramControl>();
    control->failures.insert(QStringLiteral("wembrisa"), QStringLiteral("primer fallo"));
    control->failures.insert(QStringLiteral("Nambrel"), QStringLiteral("último fallo"));
    inst.platform().setProgramControl(control);
    CerrarProgramas();
    QCOMPARE(control->closed().size(), 19); // a failing request does not stop the others
    QCOMPARE(errorLogLines(inst),
             QStringList{QStringLiteral("**Error Nro:  42, Descripcion: último fallo")});

    // A program control that cannot work at all: every request fails, one line.
    inst.platform().setProgramControl(std::make_shared<ProcessProgramControl>(
        inst.programFolder(), QStringLiteral("/no/such/proc")));
    CerrarProgramas();
    const QStringList lines = errorLogLines(inst);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("**Error Nro:  42, Descripcion: ")));
}

void tst_Programas::closeUntilGoneThenStartAnew()
{
    TestInstallation inst;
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
    // It was given the whole wait.
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 1400, qPrintable(QString::number(waited)));
    // The program kept running its timers. How many ticks fit in the wait depends on how busy
    // the computer is (each poll reads the process table), so only their presence counts.
    QVERIFY2(ticks >= 1, qPrintable(QString::number(ticks)));

    QCOMPARE(inst.dialogs().texts(),
             QStringList{QStringLiteral(
                 "No se ha podido cerrar el programa Yastrino. Ciérrelo y vuelva a intentarlo.")});
    QVERIFY(ProgramDouble::isAlive(stubborn));
    // No second copy: a start is a process by the time the starter returns.
    QCOMPARE(ProcessProgramControl(inst.programFolder()).processesOf(QStringLiteral("Yastrino")),
             QList<qint64>{stubborn});
}

void tst_Programas::waitUntilEndedIsBounded()
{
    TestInstallation inst;
    const qint64 setup = startDouble(inst, QStringLiteral("Tulvena"));

    // It ends while we wait: the wait ends with it (a wait without a limit has nothing else
    // to end it).
    QTimer::singleShot(300, [setup] { ProgramDouble::kill(setup); });
    QVERIFY(EsperarFinPrograma(QStringLiteral("Tulvena"), EsperaSinLimite));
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
