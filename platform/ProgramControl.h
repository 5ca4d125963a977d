#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

// A request to the program control that could not be carried out (the process table could
// not be read, a signal could not be sent).
class ProgramControlError : public std::runtime_error
{
public:
    explicit ProgramControlError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
};

// Tells whether a suite program runs and asks it to close. A program's name is its file name
// without ".exe"; names compare without regard to case ("Stock" and "stock" are one program).
class ProgramControl
{
public:
    virtual ~ProgramControl() = default;

    // True while a program of that name runs. Throws ProgramControlError when it cannot tell.
    virtual bool ProgramaActivo(const QString &name) = 0;
    // Asks every running program of that name to close and returns at once; nothing happens
    // when none runs. Throws ProgramControlError when a request cannot be sent.
    virtual void TerminarPrograma(const QString &name) = 0;

    // `name` without a trailing ".exe" (any case).
    static QString programName(const QString &name);
};

// The real one: a program runs when a process of this user runs an executable of that name;
// closing sends those processes SIGTERM. Processes of other users are never looked at.
class ProcessProgramControl : public ProgramControl
{
public:
    // `onlyUnder`: when set, only processes whose executable file lies inside that folder
    // count, whatever their name (tests use it so that they never see or signal a program
    // outside their own installation). A folder that does not exist holds no program.
    explicit ProcessProgramControl(QString onlyUnder = {},
                                   QString procRoot = QStringLiteral("/proc"));

    bool ProgramaActivo(const QString &name) override;
    void TerminarPrograma(const QString &name) override;

    // Process ids of this user's live processes running the named program.
    QList<qint64> processesOf(const QString &name) const;

private:
    bool inside(const QString &executable) const;

    QString m_onlyUnder;
    QString m_procRoot;
};
