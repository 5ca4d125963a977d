/*
 * Tests the window registry, through which programs learn of each other's window titles, check
 * whether a title exists and ask the windows with a title to close. Each program is represented by
 * an entry in a shared folder under the runtime folder. Some tests start real test-double
 * processes with ProgramStarter: each double writes a note with its pid into the notes folder, and
 * cleanup kills every recorded pid and empties that folder so the next test starts from nothing.
 * Other tests run one or two registries inside this process, giving each its own windows.
 */
#include "Form.h"
#include "ProgramDouble.h"
#include "ProgramStarter.h"
#include "TestSupport.h"
#include "WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class tst_WindowRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void titleTestAndCloseRequestReachAnotherProgram();
    void deadProgramLeavesNothingBehind();
    void whichWindowsOfAProgramCount();
    void twoProgramsInOneProcess();

private:
    qint64 startDouble(TestInstallation &inst, const QString &name);

    // Temporary runtime and notes folders shared by all tests. Each is removed when the test
    // object is destroyed.
    QTemporaryDir m_runtime;
    QTemporaryDir m_notes;
    QList<qint64> m_started;
};

void tst_WindowRegistry::initTestCase()
{
    // Pointing the runtime folder at a temporary one keeps registry entries apart from a real
    // session. It is set here so every started double inherits it.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("TEZ_DOUBLE_NOTES", m_notes.path().toLocal8Bit());
}

void tst_WindowRegistry::cleanup()
{
    // Kills each double this test started, even after a failed check, so no program's entries
    // outlive the test.
    for (const qint64 pid : std::as_const(m_started))
        ProgramDouble::kill(pid);
    m_started.clear();
    for (const QString &f : QDir(m_notes.path()).entryList(QDir::Files))
        QFile::remove(QDir(m_notes.path()).filePath(f));
    // Unsets the title variables so a later double starts without the previous test's window
    // titles.
    qunsetenv("TEZ_DOUBLE_TITLE");
    qunsetenv("TEZ_DOUBLE_HIDDEN_FORM");
}

qint64 tst_WindowRegistry::startDouble(TestInstallation &inst, const QString &name)
{
    ProgramDouble::install(inst.programFolder(), name);
    QString error;
    if (!ProgramStarter().start(inst.programFolder(), name, &error))
        qFatal("cannot start %s: %s", qPrintable(name), qPrintable(error));
    // The double's note gives its pid, which is only known once the program is running.
    const auto note = ProgramDouble::waitForNote(m_notes.path(), name);
    if (!note)
        qFatal("%s did not start", qPrintable(name));
    m_started << note->pid;
    return note->pid;
}

void tst_WindowRegistry::titleTestAndCloseRequestReachAnotherProgram()
{
    TestInstallation inst;
    qputenv("TEZ_DOUBLE_TITLE", "Principal");
    qputenv("TEZ_DOUBLE_HIDDEN_FORM", "Oculto");
    const qint64 pid = startDouble(inst, QStringLiteral("Ayudante"));

    WindowRegistry registry(WindowRegistry::folderIn(inst.platform().runtimeFolder()));
    QVERIFY(registry.exists(QStringLiteral("Principal")));
    QVERIFY(registry.exists(QStringLiteral("Oculto")));   // loaded, never shown
    QVERIFY(registry.exists(QStringLiteral("Ayudante"))); // the program's own title
    QVERIFY(!registry.exists(QStringLiteral("Principal 2")));
    // Titles match exactly and with case: no other case, prefix or longer title counts.
    QVERIFY(!registry.exists(QStringLiteral("principal")));
    QVERIFY(!registry.exists(QStringLiteral("Princip")));
    QVERIFY(!registry.exists(QString()));

    // requestClose returns how many matched. A title with no match returns 0 and leaves the
    // program running.
    QCOMPARE(registry.requestClose(QStringLiteral("Principal 2")), 0);
    QVERIFY(ProgramDouble::isAlive(pid));
    QCOMPARE(registry.requestClose(QStringLiteral("Principal")), 1);
    // Its only shown window closed, so the program ends.
    QVERIFY(ProgramDouble::waitUntilGone(pid));
    QVERIFY(!registry.exists(QStringLiteral("Principal")));
    QVERIFY(!registry.exists(QStringLiteral("Ayudante")));
}

void tst_WindowRegistry::deadProgramLeavesNothingBehind()
{
    TestInstallation inst;
    const qint64 pid = startDouble(inst, QStringLiteral("quendral"));
    const QString folder = WindowRegistry::folderIn(inst.platform().runtimeFolder());
    // The System filter lists non-regular entries, so one entry here stands for the one running
    // program.
    QCOMPARE(QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot).size(), 1);

    WindowRegistry registry(folder);
    QVERIFY(registry.exists(QStringLiteral("quendral")));
    ProgramDouble::kill(pid);
    QVERIFY(ProgramDouble::waitUntilGone(pid));
    QVERIFY(!registry.exists(QStringLiteral("quendral")));
    // After the program died and was queried as missing, its entry is gone from the folder too.
    QCOMPARE(QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot).size(), 0);

    // A close request for a program's own title ends that program.
    qputenv("TEZ_DOUBLE_TITLE", "Menu de Stock");
    const qint64 second = startDouble(inst, QStringLiteral("Stock"));
    QVERIFY(registry.exists(QStringLiteral("Menu de Stock")));
    // Closing by the program's own title ends it even though its window is titled differently.
    QCOMPARE(registry.requestClose(QStringLiteral("Stock")), 1);
    QVERIFY(ProgramDouble::waitUntilGone(second));
}

void tst_WindowRegistry::whichWindowsOfAProgramCount()
{
    QTemporaryDir folder;
    WindowRegistry registry(folder.path());

    Form form;
    FormSpec diseno;
    diseno.name = QStringLiteral("frmPrueba");
    diseno.caption = QStringLiteral("Ventana");
    form.build(diseno, {});
    // A form counts only from load() until unload(), whether shown or hidden.
    QVERIFY(!registry.exists(QStringLiteral("Ventana"))); // built, not loaded
    form.load();
    QVERIFY(registry.exists(QStringLiteral("Ventana"))); // loaded and hidden
    form.showModeless();
    QVERIFY(registry.exists(QStringLiteral("Ventana")));
    form.unload();
    QVERIFY(!registry.exists(QStringLiteral("Ventana")));

    QWidget plain;
    plain.setWindowTitle(QStringLiteral("Suelta"));
    // A plain widget counts only while it is visible.
    QVERIFY(!registry.exists(QStringLiteral("Suelta")));
    plain.show();
    QVERIFY(registry.exists(QStringLiteral("Suelta")));
    registry.requestClose(QStringLiteral("Suelta"));
    QTRY_VERIFY(!plain.isVisible());
    QVERIFY(!registry.exists(QStringLiteral("Suelta")));
}

void tst_WindowRegistry::twoProgramsInOneProcess()
{
    // Each registry plays one program with windows of its own; they meet through the sockets.
    QTemporaryDir folder;
    QWidget principal;
    principal.setWindowTitle(QStringLiteral("Principal"));
    QWidget clientes;
    clientes.setWindowTitle(QStringLiteral("Clientes"));

    WindowRegistry a(folder.path());
    // The window source replaces the windows this registry reports, so each registry stands for a
    // different program.
    a.setWindowSource([&] { return QList<QWidget *>{&principal}; });
    WindowRegistry b(folder.path());
    b.setWindowSource([&] { return QList<QWidget *>{&clientes}; });
    // a announces with a program title, while b announces without one.
    QVERIFY(a.announce(QStringLiteral("Principal")));
    QVERIFY(b.announce());
    principal.show();
    clientes.show();

    QVERIFY(b.exists(QStringLiteral("Principal")));
    QVERIFY(a.exists(QStringLiteral("Clientes")));
    // "Principal" appears twice: once as a's visible window and once as the program title a
    // announced.
    QCOMPARE(b.allTitles(),
             (QStringList{QStringLiteral("Clientes"),
                          QStringLiteral("Principal"),
                          QStringLiteral("Principal")}));
    principal.hide();
    QVERIFY(b.exists(QStringLiteral("Principal"))); // the program's title stays while it runs
    QVERIFY(!b.allTitles().contains(QStringLiteral("Clientes 2")));

    // A request from one registry closes a window that another registry owns.
    QCOMPARE(a.requestClose(QStringLiteral("Clientes")), 1);
    QTRY_VERIFY(!clientes.isVisible());
    QVERIFY(!a.exists(QStringLiteral("Clientes")));
}

TEZ_TEST_MAIN_WITH_DOUBLES(tst_WindowRegistry)
#include "tst_windowregistry.moc"
