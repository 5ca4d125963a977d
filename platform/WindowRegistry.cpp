/*
 * Lets each running instance list and close the titled windows of every instance of the same user.
 * announce() opens a local socket server in a shared folder, named from the pid and a serial
 * number. A peer connects, sends one JSON line with an "op" and gets one JSON line back.
 * allTitles(), exists() and requestClose() answer locally first, then ask every other socket in
 * the folder through ask(). ask() waits in a nested event loop with a timeout and removes sockets
 * whose owner has gone.
 */
#include "WindowRegistry.h"

#include "Form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

std::atomic<int> g_serial{0};

const QString kSuffix = QStringLiteral(".sock");

QList<QWidget *> applicationWindows()
{
    return QApplication::topLevelWidgets();
}

bool counts(const QWidget *w)
{
    // Untitled windows, popups, tooltips and the desktop are never reported; a Form counts while
    // loaded, even when hidden.
    if (!w || w->windowTitle().isEmpty())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    if (auto *form = qobject_cast<const Form *>(w))
        return form->isLoaded() || form->isVisible();
    return w->isVisible();
}

// The pid a socket's name starts with, or 0.
qint64 ownerOf(const QString &socketName)
{
    // Names are "<pid>-<serial>.sock", so the pid is the text before the first dash; a name that
    // does not start with a number gives 0.
    return socketName.section(QLatin1Char('-'), 0, 0).toLongLong();
}

// Whether a process still runs (one that has ended and waits to be reaped does not).
bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without /proc, signal 0 probes the process, and EPERM means it exists under another user.
    if (!f.open(QIODevice::ReadOnly))
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    const QByteArray stat = f.readAll();
    // The command name in /proc/<pid>/stat sits in parentheses and may itself hold ")", so the
    // state letter is read two characters after the last ")"; Z and X mark a zombie or dead
    // process.
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z'
           && stat.at(close + 2) != 'X';
}

} // namespace

WindowRegistry::WindowRegistry(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_source(applicationWindows)
{}

WindowRegistry::~WindowRegistry()
{
    // The socket file is removed after closing so that other instances do not find it left behind.
    if (m_server) {
        const QString path = m_server->fullServerName();
        m_server->close();
        QFile::remove(path);
    }
}

QString WindowRegistry::folderIn(const QString &runtimeFolder)
{
    return QDir(runtimeFolder).filePath(QStringLiteral("tezmarin/ventanas"));
}

bool WindowRegistry::announce(const QString &programTitle)
{
    m_programTitle = programTitle;
    // A second call only changes the program title reported; the server stays as it is.
    if (m_server)
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    QFile::setPermissions(m_folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The serial keeps several registries in one process apart; a leftover file of the same name
    // is removed before listening.
    const QString path = QDir(m_folder).filePath(QStringLiteral("%1-%2%3")
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(++g_serial)
                                                     .arg(kSuffix));
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &WindowRegistry::onNewConnection);
    m_server = server;
    return true;
}

bool WindowRegistry::isAnnouncing() const
{
    return m_server && m_server->isListening();
}

QString WindowRegistry::serverPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

QStringList WindowRegistry::localTitles() const
{
    QStringList titles;
    if (!m_programTitle.isEmpty())
        titles << m_programTitle;
    for (QWidget *w : m_source())
        if (counts(w))
            titles << w->windowTitle();
    return titles;
}

void WindowRegistry::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        // A client that never finishes its question is dropped.
        QTimer::singleShot(m_timeoutMs * 2, socket, [socket] { socket->abort(); });
        // Bytes may already be waiting before readyRead was hooked, so they are answered at once.
        if (socket->bytesAvailable() > 0)
            answer(socket);
    }
}

void WindowRegistry::answer(QLocalSocket *socket)
{
    // Only a complete line is a request; readyRead calls again as more arrives.
    if (!socket->canReadLine())
        return;
    const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
    const QJsonObject reply = handle(request);
    // One compact JSON line is sent back and the connection is then closed, so each connection
    // carries one request.
    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
    socket->disconnectFromServer();
}

QJsonObject WindowRegistry::handle(const QJsonObject &request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("titles"))
        return {{QStringLiteral("titles"), QJsonArray::fromStringList(localTitles())}};
    if (op == QLatin1String("close"))
        return {{QStringLiteral("closed"),
                 closeLocal(request.value(QStringLiteral("title")).toString())}};
    // A missing or unknown op gets an error object instead of a throw.
    return {{QStringLiteral("error"), QStringLiteral("unknown request")}};
}

int WindowRegistry::closeLocal(const QString &title)
{
    if (title.isEmpty())
        return 0;
    QList<QPointer<QWidget>> targets;
    for (QWidget *w : m_source())
        if (counts(w) && w->windowTitle() == title)
            targets << w;
    // Closing by the program's own title also quits the application, which counts as one more
    // close.
    const bool wholeProgram = !m_programTitle.isEmpty() && title == m_programTitle;
    // Closing may ask the user something; the asker has its answer first.
    QTimer::singleShot(0, this, [targets, wholeProgram] {
        for (const auto &w : targets)
            if (w)
                w->close();
        if (wholeProgram)
            QCoreApplication::quit();
    });
    // The count is of closes asked for, not of closes done: they run only after this returns, and
    // a window may refuse.
    return int(targets.size()) + (wholeProgram ? 1 : 0);
}

QStringList WindowRegistry::otherServers() const
{
    const QDir dir(m_folder);
    // QDir::System is needed for socket files to be listed.
    const QStringList names = dir.entryList(QStringList{QLatin1Char('*') + kSuffix},
                                            QDir::System | QDir::Files | QDir::Hidden,
                                            QDir::Name);
    const QString own = serverPath();
    QStringList out;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (path != own)
            out << path;
    }
    return out;
}

std::optional<QJsonObject> WindowRegistry::ask(const QString &server, const QJsonObject &request)
{
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QByteArray reply;
    bool finished = false;
    bool refused = false;

    // The request is written only once connected; the reply is complete at its first newline.
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply.contains('\n')) {
            finished = true;
            loop.quit();
        }
    });
    // A server that closes after writing also raises an error, so the remaining bytes are read
    // first and a full line still counts as the answer. Only a refused or missing server with no
    // line is marked for the liveness check.
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError e) {
        if (finished)
            return;
        if (socket.isOpen())
            reply += socket.readAll();
        if (reply.contains('\n')) {
            finished = true;
        } else {
            refused = e == QLocalSocket::ConnectionRefusedError
                      || e == QLocalSocket::ServerNotFoundError;
            finished = true;
        }
        loop.quit();
    });
    // A timeout just leaves the loop; any partial reply without a newline is then discarded.
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    socket.connectToServer(server);
    timer.start(m_timeoutMs);
    // Our own windows keep painting and our own socket keeps answering meanwhile; what the user
    // does waits until the answer is in.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.abort();

    // A refused socket is removed only when its pid no longer runs, so a live but busy instance
    // keeps its entry.
    if (refused && !processAlive(ownerOf(QFileInfo(server).fileName())))
        QFile::remove(server); // left behind by a program that is gone
    const int newline = reply.indexOf('\n');
    if (newline < 0)
        return {};
    // Only the first line is parsed, and anything that is not a JSON object counts as no answer.
    const QJsonDocument doc = QJsonDocument::fromJson(reply.left(newline));
    if (!doc.isObject())
        return {};
    return doc.object();
}

QStringList WindowRegistry::allTitles()
{
    QStringList titles = localTitles();
    // Peers are asked one after another, each for up to the timeout, so a silent peer delays the
    // whole list; peers that do not answer are skipped.
    for (const QString &server : otherServers()) {
        const auto reply = ask(server, {{QStringLiteral("op"), QStringLiteral("titles")}});
        if (!reply)
            continue;
        for (const QJsonValue &v : reply->value(QStringLiteral("titles")).toArray())
            titles << v.toString();
    }
    return titles;
}

bool WindowRegistry::exists(const QString &title)
{
    if (title.isEmpty())
        return false;
    // Local windows are checked first, so no peer is asked when the title is open here.
    if (localTitles().contains(title))
        return true;
    for (const QString &server : otherServers()) {
        const auto reply = ask(server, {{QStringLiteral("op"), QStringLiteral("titles")}});
        if (!reply)
            continue;
        for (const QJsonValue &v : reply->value(QStringLiteral("titles")).toArray())
            if (v.toString() == title)
                return true;
    }
    return false;
}

int WindowRegistry::requestClose(const QString &title)
{
    if (title.isEmpty())
        return 0;
    // Local closes are counted first, then each peer's "closed" figure is added; a missing reply
    // adds nothing.
    int asked = closeLocal(title);
    for (const QString &server : otherServers()) {
        const auto reply = ask(
            server,
            {{QStringLiteral("op"), QStringLiteral("close")}, {QStringLiteral("title"), title}});
        if (reply)
            asked += reply->value(QStringLiteral("closed")).toInt();
    }
    return asked;
}
