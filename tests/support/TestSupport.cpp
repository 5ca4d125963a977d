/*
 * Provides the fixtures that run the program against a throw-away installation instead of the
 * user's machine. TestInstallation saves the environment and working folder, then points ODBC
 * files, the runtime folder, settings and printing at its temporary folder. It fills a Platform
 * with scripted dialogs, a fixed clock and recorders for program ends and opened documents, and
 * makes that Platform current. Its destructor undoes this and drops the PostgreSQL databases it
 * created through one shared admin connection. Other helpers read the error log, inspect and copy
 * from real message boxes, run the install script and PDF tools, and swap the time zone or
 * durable-write hook for a scope.
 */
#include "TestSupport.h"

#include "Connection.h"
#include "DataSource.h"
#include "Form.h"
#include "Printers.h"
#include "ProgramControl.h"
#include "TestPrintServer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTextLayout>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <cerrno>
#include <ctime>

void FakeDialogs::message(const QString &text, const QString &title, Icon icon, QWidget *parent)
{
    // Recorded before the callback runs, so the callback sees this box as shown.last().
    shown.append({text, title, icon, false, parent});
    // While the box would be up.
    if (alMostrar)
        alMostrar(shown.last());
}

bool FakeDialogs::question(const QString &text, const QString &title, QWidget *parent)
{
    shown.append({text, title, Icon::Question, true, parent});
    if (alMostrar)
        alMostrar(shown.last());
    // Answers are used in order, one per question. With answers {true, false}, the first question
    // gets yes and the second and third get no.
    return answers.isEmpty() ? false : answers.takeFirst();
}

QStringList FakeDialogs::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

QString unseenOfBox(const QMessageBox &box, const QString &text)
{
    // The label is found by the object name QMessageBox gives it. Without the label nothing else
    // can be checked.
    const auto *l = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!l)
        return QStringLiteral("no label");
    QStringList unseen;
    // The label's area for its lines, in its own pixels.
    QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    // The indent shifts only the left edge, which narrows the width available for lines.
    if (l->indent() > 0)
        area.setLeft(area.left() + l->indent());
    const QFontMetrics fm(l->font());
    const QString shown = l->text();

    // The text shown is the text given, line ends put for some of its spaces and inside words
    // no line of the label holds.
    qsizetype i = 0;
    qsizetype j = 0;
    // Walks the label's text (i) and the given text (j) together. For "ab cd" shown as "ab\ncd",
    // the newline is matched against the space.
    while (i < shown.size() && j < text.size()) {
        if (shown.at(i) == text.at(j)
            || (shown.at(i) == QLatin1Char('\n') && text.at(j) == QLatin1Char(' '))) {
            ++i;
            ++j;
        } else if (shown.at(i) == QLatin1Char('\n') && j > 0 && !text.at(j - 1).isSpace()
                   && !text.at(j).isSpace()) {
            // A newline between two non-space characters was inserted inside a word. The whole
            // word is found around j; if it would fit on one line of the label, the break is
            // reported. Only i advances, skipping the inserted newline.
            qsizetype from = j;
            while (from > 0 && !text.at(from - 1).isSpace())
                --from;
            qsizetype to = j;
            while (to < text.size() && !text.at(to).isSpace())
                ++to;
            const QString word = text.mid(from, to - from);
            if (fm.horizontalAdvance(word) <= area.width())
                unseen << QStringLiteral("broken inside a word the label holds: ") + word;
            ++i;
        } else {
            break;
        }
    }
    // Any mismatch, or text left on either side, is reported from j, the point in the given text
    // where they part.
    if (i < shown.size() || j < text.size())
        unseen << QStringLiteral("shown otherwise from character %1: %2").arg(j).arg(shown.mid(i));

    // The label's lines as it draws them: its text laid out in its own width.
    QTextOption option;
    option.setWrapMode(l->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    qreal height = 0;
    // Each explicit line is laid out on its own at the label's width, reproducing how the label
    // breaks it.
    for (const QString &paragraph : shown.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, l->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            const QString piece = paragraph.mid(line.textStart(), line.textLength());
            if (line.naturalTextWidth() > area.width())
                unseen << QStringLiteral("cut: ") + piece;
            // A line starting anywhere but after a space was broken inside a word.
            if (line.textStart() > 0 && paragraph.at(line.textStart() - 1) != QLatin1Char(' '))
                unseen << QStringLiteral("broken before: ") + piece;
            height += fm.lineSpacing();
        }
        layout.endLayout();
    }
    // One leading of slack is allowed, as the last line needs no spacing below it.
    if (height > area.height() + fm.leading())
        unseen << QStringLiteral("%1 pixels of lines in a label %2 high")
                      .arg(height)
                      .arg(area.height());

    const auto place = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The label's line area is mapped into the box's coordinates so that the two rectangles can be
    // compared.
    const QRect inBox(l->mapTo(&box, area.topLeft()), area.size());
    if (!box.rect().contains(inBox))
        unseen << QStringLiteral("label's lines at %1 in a box of %2")
                      .arg(place(inBox), place(box.rect()));
    const QRect screen = box.screen()->availableGeometry();
    if (!screen.contains(box.frameGeometry()))
        unseen << QStringLiteral("box at %1 on a screen of %2")
                      .arg(place(box.frameGeometry()), place(screen));
    return unseen.join(QLatin1Char('\n'));
}

QString copiedFromBox(QMessageBox &box, int from, int count)
{
    auto *l = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!l)
        return {};
    // Cleared first, so a copy that fails returns "" rather than earlier clipboard text.
    QGuiApplication::clipboard()->clear();
    l->setSelection(from, count);
    QTest::keyClick(l, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

QByteArray errorLogBytes(const TestInstallation &inst)
{
    QFile f(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log")));
    // A missing or unreadable log gives empty bytes, not an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString errorLogText(const TestInstallation &inst)
{
    return QString::fromLocal8Bit(errorLogBytes(inst));
}

void contarSiFalla(TestInstallation &inst)
{
    // Output only for a failed test, so passing runs stay quiet. It prints each box's text and
    // then the whole log.
    if (!QTest::currentTestFailed())
        return;
    for (const auto &d : inst.dialogs().shown)
        qWarning("shown: %s", qPrintable(d.text));
    qWarning("log: %s", qPrintable(errorLogText(inst)));
}

void ocultarPantallas()
{
    // Hides only visible Form windows; other top-level widgets stay as they are.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && f->isVisible())
            f->hide();
}

QStringList errorLogLines(const TestInstallation &inst)
{
    // The log's lines end in CRLF. Removing empty strings drops the one after the final line end,
    // and blank lines too: "a\r\nb\r\n" gives ["a", "b"].
    QStringList lines = errorLogText(inst).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

QString correrRun(QProcessEnvironment env)
{
    const QString build = qEnvironmentVariable("TEZ_PROGRAM_BUILD");
    if (build.isEmpty())
        return QStringLiteral("TEZ_PROGRAM_BUILD is not set");
    // The script installs the build named by TEZ_PROGRAM_BUILD, starts nothing, and runs on the
    // offscreen platform so that no window opens.
    env.insert(QStringLiteral("TEZ_RUN_BUILT"), build);
    env.insert(QStringLiteral("TEZ_RUN_NO_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess run;
    run.setProcessEnvironment(env);
    // Merged channels, so a failure's text holds both the script's errors and its ordinary output.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/bin/bash"), {QStringLiteral(TEZ_SOURCE_DIR "/scripts/run")});
    // After 120 s the script is killed and given 2 s to go before the timeout is reported.
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished(2000);
        return QStringLiteral("scripts/run did not finish");
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QString::fromLocal8Bit(run.readAll());
    return {};
}

bool instalarMakeDatabase(const QString &carpeta)
{
    QString bin = qEnvironmentVariable("TEZ_PROGRAM_BIN");
    if (bin.isEmpty())
        bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    const QString destino = QDir(carpeta).filePath(QStringLiteral("make_database"));
    // Each step runs only if the one before it succeeded. QFile::copy does not overwrite, so a
    // make_database already at the destination makes this false. The copy ends up owner-only:
    // read, write and execute.
    return QDir().mkpath(carpeta)
           && QFile::copy(QDir(bin).filePath(QStringLiteral("make_database")), destino)
           && QFile::setPermissions(destino,
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString instalarConRun(const TestInstallation &inst)
{
    const QString casa = QDir(inst.path()).filePath(QStringLiteral("casa"));
    QDir().mkpath(casa);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and every XDG folder point inside the installation, so the script writes nothing into
    // the user's own home.
    env.insert(QStringLiteral("HOME"), casa);
    env.insert(QStringLiteral("XDG_DATA_HOME"), casa + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), casa + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), casa + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("TEZMARIN_HOME"), inst.programFolder());
    return correrRun(env);
}

QMap<QString, QString> pgSettingsFrom(const QString &settings)
{
    QMap<QString, QString> out;
    // Empty parts from ";;" are skipped. A part needs a key before its first '=', and the value
    // keeps any later '='. "port=5432;=x;password=a=b" gives port 5432 and password "a=b"; a
    // repeated key keeps its last value.
    for (const QString &part : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
    return out;
}

void writePgSource(const QString &name,
                   const QMap<QString, QString> &server,
                   const QString &database)
{
    // A setting missing from `server` is written as an empty value.
    DataSource::write(name,
                      {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                       {QStringLiteral("Servername"), server.value(QStringLiteral("host"))},
                       {QStringLiteral("Port"), server.value(QStringLiteral("port"))},
                       {QStringLiteral("Database"), database},
                       {QStringLiteral("Username"), server.value(QStringLiteral("user"))},
                       {QStringLiteral("Password"), server.value(QStringLiteral("password"))}},
                      DataSource::Scope::User);
}

namespace {

QMap<QString, QString> pgSettings()
{
    return pgSettingsFrom(qEnvironmentVariable("TEZ_TEST_PG"));
}

// One connection to the server's administration database for the whole test program, made
// again when the server has dropped it: every connection costs the server a process start,
// which makes up much of a PostgreSQL test's time.
bool pgAdminRun(const QString &statement, QString *error = nullptr)
{
    const QString cn = QStringLiteral("tez_admin");
    // The first attempt reuses the shared connection. After any failure, whether in opening or in
    // the statement, the second attempt closes it and opens it again before the last try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlDatabase db;
        if (QSqlDatabase::contains(cn)) {
            // Passing false fetches the connection without opening it; opening happens below only
            // when needed.
            db = QSqlDatabase::database(cn, false);
        } else {
            const auto s = pgSettings();
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), cn);
            db.setHostName(s.value(QStringLiteral("host")));
            db.setPort(s.value(QStringLiteral("port")).toInt());
            db.setUserName(s.value(QStringLiteral("user")));
            db.setPassword(s.value(QStringLiteral("password")));
            db.setDatabaseName(QStringLiteral("postgres"));
        }
        if (attempt > 0)
            db.close();
        if (!db.isOpen() && !db.open()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        if (q.exec(statement))
            return true;
        if (error)
            *error = q.lastError().text();
    }
    return false;
}

} // namespace

std::function<void()> &TestInstallation::preparacion()
{
    // A single function for the whole process, set once by upper layers and read by each
    // installation's constructor.
    static std::function<void()> preparar;
    return preparar;
}

TestInstallation::TestInstallation()
    : m_platform(std::make_unique<Platform>())
    , m_dialogs(std::make_shared<FakeDialogs>())
    , m_clock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 4, 3), QTime(10, 30))))
{
    // Every value is saved before it is changed, so the destructor can restore each one.
    m_oldWorkingFolder = QDir::currentPath();
    m_oldOdbcIni = qgetenv("ODBCINI");
    m_oldOdbcSysIni = qgetenv("ODBCSYSINI");
    QDir(path()).mkpath(QStringLiteral("programa"));
    // unixODBC reads ODBCSYSINI once per process, so the system folder is one per test
    // program; each installation starts it empty.
    static QTemporaryDir systemDir;
    // The system odbc.ini folder is shared by the whole process, and the machine's odbcinst.ini is
    // copied in only once, so installed drivers stay registered. Each installation then removes
    // odbc.ini, which clears system data sources left by an earlier one.
    static bool prepared = false;
    const QString sys = systemDir.path();
    if (!prepared) {
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                    QDir(sys).filePath(QStringLiteral("odbcinst.ini")));
        prepared = true;
    }
    QFile::remove(QDir(sys).filePath(QStringLiteral("odbc.ini")));
    // Owner-only read, write and search on the shared system folder.
    QFile::setPermissions(sys,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_systemDir = sys;
    qputenv("ODBCINI", QDir(path()).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", sys.toLocal8Bit());

    m_platform->setDialogs(m_dialogs);
    m_platform->setClock(m_clock);
    m_platform->setProgramFolder(programFolder());
    m_platform->setScreenSize(QSize(1024, 768));
    // Ending the program records the exit code instead of leaving the test process.
    m_platform->setEndProgram([this](int code) { ended << code; });
    // No test sees the computer's own printers; a test that needs some sets its list, or
    // uses the test print server's queues. Nothing reaches the computer's print system.
    m_platform->setPrinters(std::make_shared<FixedPrinters>());
    pointPrintSystemAtTests();
    // What the layers above the platform set up in a program (the failure notice, say).
    if (const auto &preparar = preparacion())
        preparar();
    // Nothing a test does reaches the user's own programs, locks, windows or settings.
    QDir(path()).mkpath(QStringLiteral("runtime"));
    QDir(path()).mkpath(QStringLiteral("ajustes"));
    // Locks and window sockets live in the runtime folder; the programs a test starts
    // inherit it through the environment.
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Owner-only permissions on the runtime folder, as the XDG base directory specification
    // requires of XDG_RUNTIME_DIR.
    QFile::setPermissions(QDir(path()).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QDir(path()).filePath(QStringLiteral("runtime")).toLocal8Bit());
    m_platform->setSettingsFolder(QDir(path()).filePath(QStringLiteral("ajustes")));
    m_platform->setProgramControl(std::make_shared<ProcessProgramControl>(programFolder()));
    m_platform->setDocumentOpener([this](const QString &target) {
        openedDocuments << target;
        return true;
    });
    // Made current last, so code reaching Platform::current() sees it fully set up.
    Platform::setCurrent(m_platform.get());
}

TestInstallation::~TestInstallation()
{
    // Cleared first, so nothing uses a Platform whose members are about to go.
    Platform::setCurrent(nullptr);
    QDir::setCurrent(m_oldWorkingFolder);
    for (const QString &name : std::as_const(m_pgDatabases))
        pgAdminRun(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    // A null saved value is taken as "was unset", and the variable is removed rather than set
    // empty.
    if (m_oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    if (m_oldOdbcIni.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", m_oldOdbcIni);
    if (m_oldOdbcSysIni.isNull())
        qunsetenv("ODBCSYSINI");
    else
        qputenv("ODBCSYSINI", m_oldOdbcSysIni);
}

QString TestInstallation::programFolder() const
{
    return QDir(path()).filePath(QStringLiteral("programa"));
}

QString TestInstallation::addSqliteSource(const QString &name, const QString &file, bool system)
{
    // Without a file, the database lies in the installation's folder under the lower-cased name:
    // "Ventas" gives "<path>/ventas.db".
    const QString db
        = file.isEmpty() ? QDir(path()).filePath(name.toLower() + QStringLiteral(".db")) : file;
    if (!QFile::exists(db)) {
        Connection c;
        // Only a missing file is created, and failure ends the test program because every later
        // step needs the database.
        if (!c.openSqliteFile(db, true))
            qFatal("cannot create %s", qPrintable(db));
    }
    QString error;
    if (!DataSource::write(name,
                           {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                            {QStringLiteral("Description"), name},
                            {QStringLiteral("Database"), db}},
                           system ? DataSource::Scope::System : DataSource::Scope::User,
                           &error))
        qFatal("cannot write data source: %s", qPrintable(error));
    return name;
}

// unixODBC's SQLite3 driver under another file name, so the data layer takes it for "any
// other driver" and goes through the driver manager.
static QString odbcDriverLink()
{
    // One folder per process; the link is made once and reused by every installation.
    static QTemporaryDir dir;
    const QString link = QDir(dir.path()).filePath(QStringLiteral("libotrodriver.so"));
    if (!QFile::exists(link))
        QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"), link);
    return link;
}

QString TestInstallation::addOdbcSqliteSource(const QString &name, const QString &file)
{
    if (!QFile::exists(file)) {
        Connection c;
        // The database file is created if missing, then registered under the user scope with the
        // renamed driver.
        c.openSqliteFile(file, true);
    }
    DataSource::write(
        name,
        {{QStringLiteral("Driver"), odbcDriverLink()}, {QStringLiteral("Database"), file}},
        DataSource::Scope::User);
    return name;
}

bool TestInstallation::postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("TEZ_TEST_PG");
}

bool TestInstallation::skipPostgres()
{
    if (postgresAvailable())
        return false;
    if (!qEnvironmentVariableIsEmpty("TEZ_REQUIRE_PG"))
        qFatal("TEZ_REQUIRE_PG is set but TEZ_TEST_PG is empty");
    return true;
}

QString TestInstallation::createPgDatabase()
{
    // The name is the pid and six hex digits from the low 24 bits of a random number: random
    // 0x1A2B3C4D under pid 4242 gives "tez_4242_2b3c4d". Short values are zero-padded, so the name
    // stays a plain lower-case identifier that needs no quoting.
    const QString name
        = QStringLiteral("tez_%1_%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    QString error;
    if (!pgAdminRun(QStringLiteral("create database %1 template template1").arg(name), &error))
        qFatal("cannot create database on the test PostgreSQL server: %s", qPrintable(error));
    // Recorded only after creation succeeded, so the destructor drops only databases that exist.
    m_pgDatabases << name;
    return name;
}

QString TestInstallation::addSource(const QString &name, TestEngine engine)
{
    // SQLite sources use the default file in the installation's folder. Any other engine gets a
    // new PostgreSQL database on the server TEZ_TEST_PG describes.
    if (engine == TestEngine::SQLite)
        return addSqliteSource(name);
    writePgSource(name, pgSettings(), createPgDatabase());
    return name;
}

void addEngineRows()
{
    QTest::addColumn<TestEngine>("engine");
    // The row names "sqlite" and "postgresql" label each case in the test output.
    QTest::newRow("sqlite") << TestEngine::SQLite;
    QTest::newRow("postgresql") << TestEngine::PostgreSQL;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // With "-" as the output file, the text goes to standard output; it is read there after at
    // most 120 s.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

ZoneForTest::ZoneForTest(const std::optional<QByteArray> &zone)
    : m_had(qEnvironmentVariableIsSet("TZ"))
    , m_was(qgetenv("TZ"))
{
    // Whether TZ was set is saved separately, so a TZ set to empty is restored as set.
    if (zone)
        qputenv("TZ", *zone);
    else
        qunsetenv("TZ");
    // tzset makes the C library re-read TZ now; without it, local time conversions could keep the
    // old zone.
    tzset();
}

ZoneForTest::~ZoneForTest()
{
    if (m_had)
        qputenv("TZ", m_was);
    else
        qunsetenv("TZ");
    tzset();
}

DurableStepLog::DurableStepLog()
{
    setDurableStepHook([this](DurableStep step, const QString &path) {
        static const char *const names[] = {"flush file", "rename", "flush folder"};
        // Each step is logged as its name and the path. The callback runs before the step's
        // outcome is decided.
        steps << QLatin1String(names[int(step)]) + QLatin1Char(' ') + path;
        if (onStep)
            onStep(step, path);
        // An empty `fail` never equals a step, so every step succeeds. The step equal to `fail`
        // reports EIO, and 0 lets the others proceed.
        return fail == step ? EIO : 0;
    });
}

DurableStepLog::~DurableStepLog()
{
    // An empty hook removes the logging, so later durable writes run unobserved.
    setDurableStepHook({});
}
