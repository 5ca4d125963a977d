/*
 * Sends administrative IPP requests to a CUPS server for tests, and reads back what its queues
 * received. useServer points this process's CUPS client, and the environment its children inherit,
 * at one address. administer sends one add, reject or delete request and ends the test program on
 * an error status. TestPrintServer adds queues whose device writes into its temporary folder,
 * tracks them so that its destructor deletes those still listed, and polls their folders for
 * finished job files. NoPrintSystem and pointPrintSystemAtTests switch between a socket path
 * nothing listens on and the test server.
 */
#include "TestPrintServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>

namespace {

void useServer(const QString &address)
{
    // The environment variable reaches programs this process starts, and cupsSetServer sets the
    // server for this process's own CUPS calls, so both must be set.
    const QByteArray a = QFile::encodeName(address);
    qputenv("CUPS_SERVER", a);
    cupsSetServer(a.constData());
}

// One administrative request on a queue of the test server; fails the test program loudly,
// since every test after it would be wrong.
void administer(ipp_op_t op,
                const QString &queue,
                const QString &device = {},
                const QString &ppdFile = {})
{
    // The request goes to the queue's own URI on localhost, and the queue name is escaped by
    // HTTP_URI_CODING_ALL. Every request names the user, as the server's admin policy checks it.
    ipp_t *request = ippNewRequest(op);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL,
                     uri,
                     sizeof uri,
                     "ipp",
                     nullptr,
                     "localhost",
                     0,
                     "/printers/%s",
                     queue.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // Only add/modify carries a device and sets the queue accepting and idle; reject and delete
    // need nothing beyond the printer and user.
    if (op == IPP_OP_CUPS_ADD_MODIFY_PRINTER) {
        ippAddString(request,
                     IPP_TAG_PRINTER,
                     IPP_TAG_URI,
                     "device-uri",
                     nullptr,
                     device.toUtf8().constData());
        ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    }
    // The printer's driver description goes along as the request's file.
    if (ppdFile.isEmpty())
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    else
        ippDelete(cupsDoFileRequest(
            CUPS_HTTP_DEFAULT, request, "/admin/", QFile::encodeName(ppdFile).constData()));
    // Statuses up to IPP_STATUS_OK_EVENTS_COMPLETE are CUPS's successful ones, and anything above
    // is an error. Aborting here keeps later tests from running against a queue in an unknown
    // state.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        qFatal("test print server: %s on %s: %s",
               ippOpString(op),
               qPrintable(queue),
               cupsLastErrorString());
}

} // namespace

QString TestPrintServer::address()
{
    return qEnvironmentVariable("TEZ_TEST_CUPS");
}

bool TestPrintServer::skip()
{
    if (!address().isEmpty())
        return false;
    if (!qEnvironmentVariableIsEmpty("TEZ_REQUIRE_CUPS"))
        qFatal("TEZ_REQUIRE_CUPS is set but TEZ_TEST_CUPS is empty");
    return true;
}

void pointPrintSystemAtTests()
{
    // Static, so the folder lives as long as the process. The socket file in it is never created,
    // so any CUPS call fails to connect instead of reaching a real server.
    static QTemporaryDir nowhere;
    const QString server = TestPrintServer::address();
    useServer(server.isEmpty() ? nowhere.filePath(QStringLiteral("sin-cups.sock")) : server);
}

TestPrintServer::TestPrintServer()
{
    pointPrintSystemAtTests();
}

TestPrintServer::~TestPrintServer()
{
    // Only queues still in m_queues are deleted here. removeQueue drops its own queue from the
    // list, because deleting it twice would fail and end the program.
    for (const QString &queue : std::as_const(m_queues))
        administer(IPP_OP_CUPS_DELETE_PRINTER, queue);
}

QString TestPrintServer::folder(const QString &queue) const
{
    return m_dir.filePath(queue);
}

QString TestPrintServer::addQueue(const QString &label, const QByteArray &ppd)
{
    // The counter is shared by every server in the process, and the pid separates test programs
    // sharing one CUPS server. For example, pid 4242, third queue, label "a4" gives
    // "tez-4242-3-a4".
    static int next = 0;
    const QString queue = QStringLiteral("tez-%1-%2-%3")
                              .arg(QCoreApplication::applicationPid())
                              .arg(++next)
                              .arg(label);
    // The folder must exist before the queue does, so that the device has somewhere to write the
    // first job.
    QDir().mkpath(folder(queue));
    QString ppdFile;
    if (!ppd.isEmpty()) {
        // The PPD lies beside the queue's folder, not inside it, so jobFiles never sees it.
        ppdFile = folder(queue) + QStringLiteral(".ppd");
        QFile f(ppdFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(ppd) != ppd.size())
            qFatal("test print server: cannot write %s", qPrintable(ppdFile));
    }
    administer(IPP_OP_CUPS_ADD_MODIFY_PRINTER,
               queue,
               QStringLiteral("tezarchivo:") + folder(queue),
               ppdFile);
    // Recorded only after the server accepted the queue, because administer does not return on
    // failure.
    m_queues << queue;
    return queue;
}

void TestPrintServer::refuseJobs(const QString &queue)
{
    administer(IPP_OP_CUPS_REJECT_JOBS, queue);
}

void TestPrintServer::removeQueue(const QString &queue)
{
    administer(IPP_OP_CUPS_DELETE_PRINTER, queue);
    m_queues.removeAll(queue);
}

QStringList TestPrintServer::jobFiles(const QString &queue, int count) const
{
    const QDir dir(folder(queue));
    QStringList files;
    const auto look = [&] {
        // A job's file appears whole, under its job number.
        QStringList names = dir.entryList({QStringLiteral("[0-9]*")}, QDir::Files);
        // Files still ending in ".part" are being written and are not yet jobs.
        names.removeIf([](const QString &n) { return n.endsWith(QLatin1String(".part")); });
        // Numeric order keeps jobs oldest first where text order would not: "9" comes before "10".
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.toInt() < b.toInt();
        });
        // Each poll rebuilds the list, so the result is the folder as last seen.
        files.clear();
        for (const QString &n : std::as_const(names))
            files << dir.filePath(n);
        return files.size() >= count;
    };
    // Fewer files than asked for after the wait are the caller's to judge.
    (void)QTest::qWaitFor(look, 20000);
    return files;
}

QList<QByteArray> TestPrintServer::jobs(const QString &queue, int count) const
{
    QList<QByteArray> out;
    for (const QString &file : jobFiles(queue, count)) {
        QFile f(file);
        // An unreadable file still gives an entry (empty), so that entry n stays job n.
        out << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return out;
}

NoPrintSystem::NoPrintSystem()
{
    // A fresh temporary folder per object, so the socket path never exists.
    useServer(m_dir.filePath(QStringLiteral("sin-cups.sock")));
}

NoPrintSystem::~NoPrintSystem()
{
    // Goes back to the test setting, not to whatever server was in use before construction.
    pointPrintSystemAtTests();
}

int pdfPageCount(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    // A timeout of 60 s, a crash or a non-zero exit all count as "not a PDF".
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    // Matches pdfinfo's line "Pages:   12" anywhere in its output and gives 12. With no such line
    // the result is -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
