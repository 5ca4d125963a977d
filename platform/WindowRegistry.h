#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QWidget;

// Which top-level windows the suite's programs have open, by title. Every program process
// answers on its own local socket in one per-user folder; a question goes to each socket in
// turn, so no process has to be the meeting point and a crashed one only leaves a dead socket
// behind (removed by the next question).
//
// A program's windows are its titled top-level widgets that are shown, and its forms while
// they are loaded (shown or not). A program also carries its own title (its file name
// without ".exe"); a close request for that title ends the program.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    explicit WindowRegistry(QString folder, QObject *parent = nullptr);
    ~WindowRegistry() override;

    // The folder of the sockets below a runtime folder.
    static QString folderIn(const QString &runtimeFolder);
    QString folder() const { return m_folder; }

    // Starts answering the other programs. Returns false when the socket cannot be made.
    bool announce(const QString &programTitle = {});
    bool isAnnouncing() const;
    QString programTitle() const { return m_programTitle; }
    QString serverPath() const;

    // Where this process's windows come from (QApplication's top-level widgets by default).
    void setWindowSource(std::function<QList<QWidget *>()> source) { m_source = std::move(source); }
    // The titles this process shows now.
    QStringList localTitles() const;

    // Whether any program of this user (this one included) has a window titled exactly `title`.
    bool exists(const QString &title);
    // Every title the programs show now, this process's first.
    QStringList allTitles();
    // Asks every program to close its windows titled exactly `title`; returns how many windows
    // (or programs, for a program title) were asked.
    int requestClose(const QString &title);

    // How long one program may take to answer, in milliseconds.
    void setTimeout(int ms) { m_timeoutMs = ms; }

private:
    void onNewConnection();
    void answer(QLocalSocket *socket);
    QJsonObject handle(const QJsonObject &request);
    int closeLocal(const QString &title);
    QStringList otherServers() const;
    std::optional<QJsonObject> ask(const QString &server, const QJsonObject &request);

    QString m_folder;
    QString m_programTitle;
    QPointer<QLocalServer> m_server;
    std::function<QList<QWidget *>()> m_source;
    int m_timeoutMs = 2000;
};
