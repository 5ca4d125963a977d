/*
 * Tests how programs of one installation are found, closed, started and kept to one copy. The
 * tests use ProgramDouble copies, each of which leaves a note with its pid, working directory,
 * executable and whether it took its lock. ProcessProgramControl matches processes by program
 * name, in any case and with or without ".exe". It counts only this user's processes whose
 * executable lies inside its folder, and it throws ProgramControlError when the process table
 * cannot be read. ProgramStarter runs only an executable file directly inside the folder, with
 * that folder as the working directory. SingleInstanceLock keeps one lock per program name in the
 * platform's runtime folder. Every double started is recorded so cleanup kills it after each test.
 */
#include "Platform.h"
#include "ProgramControl.h"
#include "ProgramDouble.h"
#include "ProgramStarter.h"
#include "SingleInstanceLock.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class tst_Programs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void programIsFoundByNameWhateverItsCase();
    void sameNameOutsideTheInstallationIsNeitherSeenNorSignalled();
    void processesOfOtherUsersAreNeverSignalled();
    void aProgramClosesOnlyWhatRunsFromItsOwnFolder();
    void unreadableProcessTableIsAFailure();
    void starterRunsTheFileOfTheFolderNeverFromPath();
    void starterRefusesWhatIsNotAFileOfTheFolder_data();
    void starterRefusesWhatIsNotAFileOfTheFolder();
    void oneCopyPerComputer();
    void lockFolderOfThisUserWithoutSessionFolder_data();
    void lockFolderOfThisUserWithoutSessionFolder();

private:
    // Starts a double and records its pid before returning, so cleanup kills it even if the test
    // fails right after.
    ProgramDouble::Note startDouble(const QString &folder, const QString &name);

    // Serves as XDG_RUNTIME_DIR for this process and for every double it starts.
    QTemporaryDir m_runtime;
    // Folder where doubles write their notes; its path reaches them through TEZ_DOUBLE_NOTES.
    QTemporaryDir m_notes;
    // Pids of every process a test started, killed in cleanup.
    QList<qint64> m_started;
};

void tst_Programs::initTestCase()
{
    // Copies inherit these: their runtime folder and where they leave their notes.
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("TEZ_DOUBLE_NOTES", m_notes.path().toLocal8Bit());
}

// QTest runs this after every test function, failed ones included.
void tst_Programs::cleanup()
{
    for (const qint64 pid : std::as_const(m_started))
        ProgramDouble::kill(pid);
    m_started.clear();
    // Old notes are removed so a note from one test is not read by the next one's waitForNote.
    for (const QString &f : QDir(m_notes.path()).entryList(QDir::Files))
        QFile::remove(QDir(m_notes.path()).filePath(f));
    // Cleared here too in case oneCopyPerComputer failed between setting and unsetting it.
    qunsetenv("TEZ_DOUBLE_LOCK");
}

ProgramDouble::Note tst_Programs::startDouble(const QString &folder, const QString &name)
{
    const ProgramDouble::Note note = ProgramDouble::start(folder, name, m_notes.path());
    m_started << note.pid;
    return note;
}

void tst_Programs::programIsFoundByNameWhateverItsCase()
{
    TestInstallation inst;
    ProcessProgramControl control(inst.programFolder());
    const qint64 pid = startDouble(inst.programFolder(), QStringLiteral("Stock")).pid;

    // Matching ignores case and one ".exe" suffix of any case, but it is not a prefix or substring
    // match: "Stoc" and "Stock2" do not match.
    const struct
    {
        const char *name;
        bool runs;
    } cases[] = {
        {"Stock", true},
        {"stock", true},
        {"STOCK", true},
        {"Stock.exe", true},
        {"stock.EXE", true},
        {"Stoc", false},
        {"Stock2", false},
        {"Clientes", false},
    };
    for (const auto &c : cases)
        QVERIFY2(control.ProgramaActivo(QString::fromLatin1(c.name)) == c.runs, c.name);
    QCOMPARE(control.processesOf(QStringLiteral("sTOCK")), QList<qint64>{pid});

    // Closing a program that does not run does nothing and is no failure.
    control.TerminarPrograma(QStringLiteral("Clientes"));
    QVERIFY(ProgramDouble::isAlive(pid));

    // Closing does not wait for the process to end, so the exit is waited for before checking.
    control.TerminarPrograma(QStringLiteral("stock"));
    QVERIFY(ProgramDouble::waitUntilGone(pid));
    QVERIFY(!control.ProgramaActivo(QStringLiteral("Stock")));
}

void tst_Programs::sameNameOutsideTheInstallationIsNeitherSeenNorSignalled()
{
    TestInstallation inst;
    // Copies of the same name outside the program folder: one in a folder beside it whose
    // path begins alike, one elsewhere.
    const QString beside = inst.programFolder() + QStringLiteral("2");
    QVERIFY(QDir().mkpath(beside));
    QTemporaryDir elsewhere;
    const qint64 besidePid = startDouble(beside, QStringLiteral("Stock")).pid;
    const qint64 elsewherePid = startDouble(elsewhere.path(), QStringLiteral("Stock")).pid;

    // What a test gets without asking: the control of its own installation.
    auto *control = dynamic_cast<ProcessProgramControl *>(&inst.platform().programControl());
    QVERIFY(control);
    QVERIFY(!control->ProgramaActivo(QStringLiteral("Stock")));
    // This close must send nothing to either outside copy; the isAlive checks at the end confirm
    // that.
    control->TerminarPrograma(QStringLiteral("Stock"));

    const qint64 ours = startDouble(inst.programFolder(), QStringLiteral("Stock")).pid;
    QCOMPARE(control->processesOf(QStringLiteral("Stock")), QList<qint64>{ours});
    // A limit that names no existing folder holds no program at all.
    QVERIFY(ProcessProgramControl(QDir(inst.path()).filePath(QStringLiteral("no-such")))
                .processesOf(QStringLiteral("Stock"))
                .isEmpty());

    // Ours goes; the others were sent nothing, before or with it.
    control->TerminarPrograma(QStringLiteral("Stock"));
    QVERIFY(ProgramDouble::waitUntilGone(ours));
    QVERIFY(ProgramDouble::isAlive(besidePid));
    QVERIFY(ProgramDouble::isAlive(elsewherePid));
}

void tst_Programs::processesOfOtherUsersAreNeverSignalled()
{
    // Only root can change the child's user id.
    if (::getuid() != 0)
        QSKIP("starting a process of another user needs root");
    TestInstallation inst;
    // The other user must reach the copy.
    for (const QString &dir : {inst.path(), inst.programFolder()})
        QFile::setPermissions(dir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    const QString exe = ProgramDouble::install(inst.programFolder(), QStringLiteral("Stock"));

    QProcess other;
    other.setProgram(exe);
    other.setWorkingDirectory(QStringLiteral("/"));
    // The modifier runs in the child between fork and exec. The group is dropped before the user,
    // because after setuid the process can no longer change its group. If either call fails the
    // child exits with 99, so it never runs the copy as root.
    other.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
    });
    other.start();
    QVERIFY(other.waitForStarted());
    const qint64 pid = other.processId();
    // Recorded so cleanup kills it if a later check fails first.
    m_started << pid;
    // Running the copy, as the other user, inside the program folder.
    const QString procExe = QStringLiteral("/proc/%1/exe").arg(pid);
    // The check retries until /proc shows the child running the copy, which proves the exec
    // happened.
    QTRY_COMPARE(QFileInfo(procExe).canonicalFilePath(), QFileInfo(exe).canonicalFilePath());

    ProcessProgramControl control(inst.programFolder());
    // Same folder and same name, yet the other user's process is not reported as running.
    QVERIFY(!control.ProgramaActivo(QStringLiteral("Stock")));
    // A copy of our own beside it is closed; the other user's is sent nothing.
    const qint64 ours = startDouble(inst.programFolder(), QStringLiteral("Stock")).pid;
    QCOMPARE(control.processesOf(QStringLiteral("Stock")), QList<qint64>{ours});
    control.TerminarPrograma(QStringLiteral("Stock"));
    QVERIFY(ProgramDouble::waitUntilGone(ours));
    QVERIFY(ProgramDouble::isAlive(pid));

    other.kill();
    other.waitForFinished();
}

void tst_Programs::aProgramClosesOnlyWhatRunsFromItsOwnFolder()
{
    // Another installation's Stock (or a test's beside this one) runs under the same name.
    TestInstallation otra;
    // Started first so that both copies run when the close is made.
    const qint64 ajeno = startDouble(otra.programFolder(), QStringLiteral("Stock")).pid;
    TestInstallation inst;
    const qint64 propio = startDouble(inst.programFolder(), QStringLiteral("Stock")).pid;

    // A program's platform as its main() makes it: no control set, only its folder.
    Platform programa;
    programa.setProgramFolder(inst.programFolder());
    programa.programControl().TerminarPrograma(QStringLiteral("Stock"));
    QVERIFY(ProgramDouble::waitUntilGone(propio));
    QVERIFY(ProgramDouble::isAlive(ajeno));
}

void tst_Programs::unreadableProcessTableIsAFailure()
{
    // The second argument is the process table's location. When it cannot be read, both asking and
    // closing throw instead of reporting that nothing runs.
    ProcessProgramControl control({}, QStringLiteral("/no/such/proc"));
    QVERIFY_THROWS_EXCEPTION(ProgramControlError, control.ProgramaActivo(QStringLiteral("Stock")));
    QVERIFY_THROWS_EXCEPTION(ProgramControlError,
                             control.TerminarPrograma(QStringLiteral("Stock")));
}

void tst_Programs::starterRunsTheFileOfTheFolderNeverFromPath()
{
    TestInstallation inst;
    // A "Dunkarel" on PATH that would leave a mark if it ever ran.
    QTemporaryDir onPath;
    const QString mark = QDir(onPath.path()).filePath(QStringLiteral("ran"));
    const QString impostor = QDir(onPath.path()).filePath(QStringLiteral("Dunkarel"));
    {
        QFile f(impostor);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    }
    QFile::setPermissions(impostor,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The impostor folder is put first on PATH and also made current, so a search through PATH or
    // a relative lookup would find it.
    qputenv("PATH", onPath.path().toLocal8Bit() + ':' + oldPath);
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(onPath.path());

    QString error;
    // Before anything is installed, the start fails and the error names the expected file: the
    // folder's path plus the name with ".exe" dropped.
    const bool started
        = ProgramStarter().start(inst.programFolder(), QStringLiteral("Dunkarel.exe"), &error);
    QVERIFY(!started);
    QVERIFY2(error.contains(QDir(inst.programFolder()).filePath(QStringLiteral("Dunkarel"))),
             qPrintable(error));

    // With the program in its folder, that one runs, in its folder, whatever the current one.
    ProgramDouble::install(inst.programFolder(), QStringLiteral("Dunkarel"));
    QVERIFY2(ProgramStarter().start(inst.programFolder(), QStringLiteral("Dunkarel.exe"), &error),
             qPrintable(error));
    const auto note = ProgramDouble::waitForNote(m_notes.path(), QStringLiteral("Dunkarel"));
    QVERIFY(note);
    m_started << note->pid;
    // The double runs with the program folder as its working directory, not the caller's current
    // one.
    QCOMPARE(QDir(note->workingDirectory).canonicalPath(),
             QDir(inst.programFolder()).canonicalPath());
    QCOMPARE(QFileInfo(note->executable).canonicalFilePath(),
             QFileInfo(QDir(inst.programFolder()).filePath(QStringLiteral("Dunkarel")))
                 .canonicalFilePath());
    // The mark's absence shows the impostor never ran.
    QVERIFY(!QFile::exists(mark));
    QCOMPARE(QDir::currentPath(), onPath.path()); // the starter leaves ours alone

    // The menu asks for "stock.exe"; the program's file is "Stock".
    ProgramDouble::install(inst.programFolder(), QStringLiteral("Stock"));
    QVERIFY2(ProgramStarter().start(inst.programFolder(), QStringLiteral("stock.exe"), &error),
             qPrintable(error));
    const auto stock = ProgramDouble::waitForNote(m_notes.path(), QStringLiteral("Stock"));
    QVERIFY(stock);
    m_started << stock->pid;

    // The current folder and PATH are restored for the tests that follow.
    QDir::setCurrent(oldDir);
    qputenv("PATH", oldPath);
}

void tst_Programs::starterRefusesWhatIsNotAFileOfTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("parent") << "..";
    QTest::newRow("up and out") << "../Stock.exe";
    // A real executable exists at sub/Stock, so the refusal comes from the name's form and not
    // from a missing file.
    QTest::newRow("sub-folder") << "sub/Stock";
    // Back-slashes count as a path separator too.
    QTest::newRow("back-slash path") << "sub\\Stock.exe";
    QTest::newRow("a folder") << "fotos";
    QTest::newRow("not executable") << "Errores.log";
}

void tst_Programs::starterRefusesWhatIsNotAFileOfTheFolder()
{
    QFETCH(QString, name);
    TestInstallation inst;
    QDir(inst.programFolder()).mkpath(QStringLiteral("fotos"));
    QDir(inst.programFolder()).mkpath(QStringLiteral("sub"));
    ProgramDouble::install(QDir(inst.programFolder()).filePath(QStringLiteral("sub")),
                           QStringLiteral("Stock"));
    // An executable named Stock also sits one level above the program folder, so "../Stock.exe"
    // names a real file.
    ProgramDouble::install(inst.path(), QStringLiteral("Stock"));
    QFile log(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();

    QString error;
    QVERIFY(!ProgramStarter().start(inst.programFolder(), name, &error));
    QVERIFY(!error.isEmpty());
    // A start is a process by the time start() returns: none runs anywhere in the installation.
    QVERIFY(ProcessProgramControl(inst.path()).processesOf(QStringLiteral("Stock")).isEmpty());
}

void tst_Programs::oneCopyPerComputer()
{
    TestInstallation inst;
    // The variable makes the double take its single-instance lock. It is unset at once so later
    // starts do not inherit it.
    qputenv("TEZ_DOUBLE_LOCK", "1");
    const ProgramDouble::Note copy = startDouble(inst.programFolder(), QStringLiteral("Stock"));
    qunsetenv("TEZ_DOUBLE_LOCK");
    QVERIFY(copy.locked);
    const qint64 pid = copy.pid;

    // "stock.exe" contends with the running "Stock", so lock names ignore case and ".exe" as
    // program names do.
    SingleInstanceLock second(inst.platform().runtimeFolder(), QStringLiteral("stock.exe"));
    QVERIFY(!second.tryLock());
    SingleInstanceLock otherProgram(inst.platform().runtimeFolder(), QStringLiteral("Clientes"));
    QVERIFY(otherProgram.tryLock());

    // A copy that dies without letting go does not block the next start.
    ProgramDouble::kill(pid);
    QVERIFY(ProgramDouble::waitUntilGone(pid));
    QVERIFY(second.tryLock());
    // While this process holds the lock through second, another lock object in the same process
    // for the same program is refused too.
    SingleInstanceLock third(inst.platform().runtimeFolder(), QStringLiteral("Stock"));
    QVERIFY(!third.tryLock());
    second.unlock();
    QVERIFY(third.tryLock());
}

void tst_Programs::lockFolderOfThisUserWithoutSessionFolder_data()
{
    // What stands at the temporary folder's name before the first program starts.
    QTest::addColumn<QString>("antes");
    QTest::newRow("nothing") << "";
    QTest::newRow("our folder, open to all") << "folder 0777";
    QTest::newRow("a link to a folder open to all") << "link";
}

void tst_Programs::lockFolderOfThisUserWithoutSessionFolder()
{
    QFETCH(QString, antes);
    TestInstallation inst;
    const QDir dir(inst.path());
    for (const char *sub : {"tmp", "cache", "comun"})
        dir.mkpath(QLatin1String(sub));
    // Every permission flag Qt's enum defines, for owner, user, group and other; also used as a
    // mask below.
    const QFileDevice::Permissions todos = QFileDevice::Permissions(0x7777);
    // A folder anyone may write to, which is the target of the link case.
    QFile::setPermissions(dir.filePath(QStringLiteral("comun")), todos);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // The environment is restored on any exit, failed checks included. isNull tells an unset
    // variable from an empty one.
    const auto restaurar = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
        cache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", cache);
    });
    // With no session runtime folder set, the platform has to derive its folder from TMPDIR.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());

    // Per-user name ending in the effective uid, where the platform puts its runtime folder under
    // TMPDIR.
    const QString temporal = dir.filePath(QStringLiteral("tmp/tezmarin-%1").arg(::geteuid()));
    // An existing folder of ours that is open to all is still used, but its permissions must come
    // back narrowed to the owner.
    if (antes == QLatin1String("folder 0777")) {
        QVERIFY(QDir().mkpath(temporal));
        QFile::setPermissions(temporal, todos);
    } else if (antes == QLatin1String("link")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("comun")), temporal));
    }

    const Platform platform;
    const QString carpeta = platform.runtimeFolder();
    const QString esperada = antes == QLatin1String("link")
                                 ? dir.filePath(QStringLiteral("cache/tezmarin-runtime"))
                                 : temporal;
    QCOMPARE(carpeta, esperada);
    const QFileInfo fi(carpeta);
    // The resulting folder must be a real directory owned by the effective user, not a link.
    QVERIFY(fi.isDir() && !fi.isSymLink());
    QCOMPARE(fi.ownerId(), uint(::geteuid()));
    // Only the permission bits are compared. The User flags match the Owner ones because the test
    // runs as the owner.
    QCOMPARE(int(fi.permissions() & todos),
             int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));

    // The locks go there; the folder open to all gets nothing.
    SingleInstanceLock lock(carpeta, QStringLiteral("Stock"));
    QVERIFY(lock.tryLock());
    // The lock file goes in a subfolder, under the lower-cased program name.
    QVERIFY(QFile::exists(QDir(carpeta).filePath(QStringLiteral("tezmarin/stock.lock"))));
    // Nothing may appear in the shared folder, so the link was never written through.
    QVERIFY(QDir(dir.filePath(QStringLiteral("comun")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty());
}

TEZ_TEST_MAIN_WITH_DOUBLES(tst_Programs)
#include "tst_programs.moc"
