#pragma once

#include "Dialogs.h"
#include "FileAccess.h"
#include "Platform.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// Message boxes answered by the test. Every box shown is recorded; questions take the next
// scripted answer (no answer left = "no").
class FakeDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString text;
        QString title;
        Icon icon = Icon::None;
        bool question = false;
        // The window the box belongs to (null: none).
        QPointer<QWidget> parent;
    };
    void message(const QString &text, const QString &title, Icon icon, QWidget *parent) override;
    bool question(const QString &text, const QString &title, QWidget *parent) override;

    QList<Shown> shown;
    QList<bool> answers;
    // Run with each box as it is shown, before its answer: what happens while it is up.
    std::function<void(const Shown &)> alMostrar;
    QStringList texts() const;
};

class QMessageBox;
// What a real message box, shown, keeps of `text` from its reader, a line each ("" when
// nothing): every character of the text is in its label in order, some spaces made line ends
// and line ends added only inside a word wider than the label; the label's lines as it lays
// them out fit it, never broken inside a word otherwise; the label lies inside the box and the
// box inside the screen.
QString unseenOfBox(const QMessageBox &box, const QString &text);
// What a user copies of a shown message box: `count` characters of its label from `from` on, as
// the label shows them, selected and copied with Ctrl+C.
QString copiedFromBox(QMessageBox &box, int from, int count);

enum class TestEngine { SQLite, PostgreSQL };

// A throw-away installation: its own program folder, its own odbc.ini files (user and
// system, through ODBCINI/ODBCSYSINI), a platform with scripted dialogs made current, and
// databases on SQLite or on the test PostgreSQL server.
class TestInstallation
{
public:
    TestInstallation();
    ~TestInstallation();

    QString path() const { return m_dir.path(); }
    // The folder of the system odbc.ini (one per test program).
    QString systemDir() const { return m_systemDir; }
    QString programFolder() const;
    Platform &platform() { return *m_platform; }
    FakeDialogs &dialogs() { return *m_dialogs; }
    FixedClock &clock() { return *m_clock; }
    // Exit codes passed to Platform::endProgram, in order.
    QList<int> ended;
    // Documents and addresses handed to the desktop, in order.
    QStringList openedDocuments;

    // Registers a user data source on an SQLite file (created empty when missing).
    QString addSqliteSource(const QString &name, const QString &file = {}, bool system = false);
    // Registers a data source on a fresh database of the given engine; returns the data
    // source name. PostgreSQL databases are dropped when the installation goes.
    QString addSource(const QString &name, TestEngine engine);
    // Registers a data source that goes through unixODBC's own SQLite driver (QODBC path).
    QString addOdbcSqliteSource(const QString &name, const QString &file);

    // Run in every installation made after it is set: the test support of the layers above
    // the platform sets up there what their programs set up at start.
    static std::function<void()> &preparacion();

    static bool postgresAvailable();
    // QSKIP-style helper: true when the PostgreSQL case must be skipped (server not given
    // and not required).
    static bool skipPostgres();

private:
    QString createPgDatabase();

    QTemporaryDir m_dir;
    std::unique_ptr<Platform> m_platform;
    std::shared_ptr<FakeDialogs> m_dialogs;
    std::shared_ptr<FixedClock> m_clock;
    QByteArray m_oldOdbcIni;
    QByteArray m_oldOdbcSysIni;
    QByteArray m_oldRuntime;
    // Starting a program moves into the installation folder, which goes with the installation.
    QString m_oldWorkingFolder;
    QStringList m_pgDatabases;
    QString m_systemDir;
};

// The installation's Errores.log as written (empty when there is none), as text in the
// locale's encoding, and as its lines without the line ends.
QByteArray errorLogBytes(const TestInstallation &inst);
QString errorLogText(const TestInstallation &inst);
// When the running test has failed: every box the installation showed and its log's last line,
// in the test's output.
void contarSiFalla(TestInstallation &inst);
// Hides every screen still shown, so that the next case starts with none.
void ocultarPantallas();
QStringList errorLogLines(const TestInstallation &inst);

// The text of a PDF file as pdftotext gives it (poppler-utils), its pages' columns kept in
// place ("-layout") and its pages apart by form feeds; "" when it cannot be read.
QString pdfText(const QString &pdf);

// The README's run command in `env`, installing this build (TEZ_PROGRAM_BUILD) and starting
// nothing. What went wrong, or "".
QString correrRun(QProcessEnvironment env);

// The README's run command in a new home inside the installation's folder, installing this
// build (TEZ_PROGRAM_BUILD) into the installation's program folder and registering the data
// sources in its odbc.ini; nothing started. What went wrong, or "".
QString instalarConRun(const TestInstallation &inst);

// make_database as this build made it, put in `carpeta` as an installation has it; whether it
// went well.
bool instalarMakeDatabase(const QString &carpeta);

// PostgreSQL connection settings as TEZ_TEST_PG gives them ("host=...;port=...;user=...;
// password=...") by name.
QMap<QString, QString> pgSettingsFrom(const QString &settings);
// Registers the user data source `name` on `database` of the server `settings` describe.
void writePgSource(const QString &name,
                   const QMap<QString, QString> &server,
                   const QString &database);

// Adds an "engine" column with SQLite and PostgreSQL rows to a data-driven test.
void addEngineRows();
#define TEZ_FETCH_ENGINE(var)                                                                      \
    QFETCH(TestEngine, var);                                                                       \
    if (var == TestEngine::PostgreSQL && TestInstallation::skipPostgres())                         \
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");

Q_DECLARE_METATYPE(TestEngine)

// The C library's time zone set for a test (unset when `zone` is empty), and given back as it
// was when the object goes.
class ZoneForTest
{
public:
    explicit ZoneForTest(const std::optional<QByteArray> &zone);
    ~ZoneForTest();
    ZoneForTest(const ZoneForTest &) = delete;
    ZoneForTest &operator=(const ZoneForTest &) = delete;

private:
    bool m_had;
    QByteArray m_was;
};

// Every step of a file put in place durably (replaceFileDurably, commitDurably) while it lives,
// in order, as "flush file <path>", "rename <path>", "flush folder <path>". `onStep` sees the
// files just before each step; the step `fail` names fails with EIO instead of being made.
class DurableStepLog
{
public:
    DurableStepLog();
    ~DurableStepLog();
    DurableStepLog(const DurableStepLog &) = delete;
    DurableStepLog &operator=(const DurableStepLog &) = delete;

    QStringList steps;
    std::optional<DurableStep> fail;
    std::function<void(DurableStep step, const QString &path)> onStep;
};

Q_DECLARE_METATYPE(DurableStep)
