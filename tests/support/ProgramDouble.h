#pragma once

#include <QString>
#include <QtTest/qtest.h>

#include <optional>

// Stand-ins for the suite's programs in tests that start, find and close real processes: the
// running test executable copied into a program folder under the program's name. A copy
// started without arguments plays that program: it notes where and how it runs, shows a
// window titled with its name (or TEZ_DOUBLE_TITLE), answers on the window registry and ends
// when its window closes, on SIGTERM, or after a minute at the latest.
//
// Environment read by a copy (inherited from the test when it starts the copy):
//   TEZ_DOUBLE_NOTES        folder for its note (a copy without it ends at once)
//   TEZ_DOUBLE_TITLE        title of its window, instead of its name
//   TEZ_DOUBLE_IGNORE_TERM  "1": SIGTERM does not end it
//   TEZ_DOUBLE_LOCK         "1": takes the one-copy lock of its name first
//   TEZ_DOUBLE_HIDDEN_FORM  title of a form it loads and never shows
namespace ProgramDouble {

// In main(), before anything else: plays the program when this executable is such a copy and
// returns its exit code; -1 for the test itself.
int runIfDouble(int argc, char **argv);

// Copies the running test executable to `folder/name`; returns its path.
QString install(const QString &folder, const QString &name);

struct Note
{
    qint64 pid = 0;
    QString workingDirectory;
    QString executable;
    bool locked = false;
};

// Waits (running events) until the copy named `name` has left its note in `notes`.
std::optional<Note> waitForNote(const QString &notes, const QString &name, int ms = 15000);

// Installs a copy as `folder/name`, starts it through the real starter and waits until it
// runs; takes its note away, so that the next copy of that name leaves a fresh one. A copy
// that does not start ends the test program.
Note start(const QString &folder, const QString &name, const QString &notes);

// Waits until process `pid` is gone (ended or only waiting to be reaped).
bool waitUntilGone(qint64 pid, int ms = 15000);
bool isAlive(qint64 pid);

// Ends a copy this test started, by its process id.
void kill(qint64 pid);

} // namespace ProgramDouble

// QTEST_MAIN for test programs that start copies of themselves.
#define TEZ_TEST_MAIN_WITH_DOUBLES(TestObject)                                                     \
    QTEST_MAIN_WRAPPER(TestObject,                                                                 \
                       if (const int tezDoubleExit = ProgramDouble::runIfDouble(argc, argv);       \
                           tezDoubleExit >= 0) return tezDoubleExit;                               \
                       QTEST_MAIN_SETUP())
