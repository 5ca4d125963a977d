#pragma once

#include "ProgramControl.h"
#include "ProgramStarter.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A program control that answers from what the test says runs, never from the process table,
// and records every question and close request in order ("activo <name>", "terminar <name>").
class FakeProgramControl : public ProgramControl
{
public:
    // `name` runs until it has been asked to close `requestsToEnd` times; 0: it never ends.
    void run(const QString &name, int requestsToEnd = 1);

    bool ProgramaActivo(const QString &name) override;
    void TerminarPrograma(const QString &name) override;

    QStringList calls;
    // Close requests for these names fail with that text (after being recorded).
    QHash<QString, QString> failures;

    // The names asked after, and the names asked to close, in order.
    QStringList asked() const;
    QStringList closed() const;

private:
    // Lower-case name -> close requests still needed (-1: never ends).
    QHash<QString, int> m_running;
};

// A program starter that records `<folder>/<file>` of every start and starts nothing.
class FakeProgramStarter : public ProgramStarter
{
public:
    bool start(const QString &folder, const QString &fileName, QString *error) override;

    QStringList started;
};
