#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The test command's own CUPS server (TEZ_TEST_CUPS: the address of scripts/cups-test-server),
// with queues a test adds for itself. Each queue hands every job to the server's file
// backend, which writes it, as the printer would get it, into a folder of the queue's own in
// the test's temporary folder. Nothing here reaches the machine's own print system.
class TestPrintServer
{
public:
    static QString address();
    // True when a print test must be skipped: no server given, and none required
    // (TEZ_REQUIRE_CUPS).
    static bool skip();

    // Points this process's print system at the test server.
    TestPrintServer();
    // Removes the queues it added.
    ~TestPrintServer();
    TestPrintServer(const TestPrintServer &) = delete;
    TestPrintServer &operator=(const TestPrintServer &) = delete;

    // Adds an accepting queue named after `label`, unique to this run; returns its name.
    // `ppd`, a printer driver's description (a PPD file's text), gives the queue the options
    // it describes; without one the queue takes the bytes as they come.
    QString addQueue(const QString &label, const QByteArray &ppd = {});
    // The queue stays listed but refuses every job.
    void refuseJobs(const QString &queue);
    void removeQueue(const QString &queue);

    // The files of the jobs that reached `queue`, oldest first, once there are at least
    // `count` of them (or after a while, fewer).
    QStringList jobFiles(const QString &queue, int count = 1) const;
    // What the jobs held.
    QList<QByteArray> jobs(const QString &queue, int count = 1) const;

private:
    QString folder(const QString &queue) const;

    QTemporaryDir m_dir;
    QStringList m_queues;
};

// Points this process's print system at a socket no server listens on, for as long as it
// lives: the print system is not running.
class NoPrintSystem
{
public:
    NoPrintSystem();
    ~NoPrintSystem();
    NoPrintSystem(const NoPrintSystem &) = delete;
    NoPrintSystem &operator=(const NoPrintSystem &) = delete;

private:
    QTemporaryDir m_dir;
};

// Where TestInstallation points the print system: the test server when there is one, else a
// socket no server listens on, so that no test reaches the machine's own print system.
void pointPrintSystemAtTests();

// The number of pages of a PDF that reached a queue, as poppler reads it; -1 when it is no
// PDF. (Its text: pdfText of TestSupport.)
int pdfPageCount(const QString &file);

#define TEZ_REQUIRE_PRINT_SERVER()                                                                 \
    if (TestPrintServer::skip())                                                                   \
        QSKIP("CUPS test server not available (TEZ_TEST_CUPS)");
