#include "Platform.h"

#include "ComputerSettings.h"
#include "Connection.h"
#include "FileAccess.h"
#include "Formats.h"
#include "Identity.h"
#include "PortWriter.h"
#include "Printers.h"
#include "ProgramControl.h"
#include "ProgramStarter.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace {
Platform *g_current = nullptr;
}

Platform::Platform()
    : m_dialogs(std::make_shared<QtDialogs>())
    , m_clock(std::make_shared<Clock>())
    // The computer's own settings, not the language the interface is shown in (Appearance).
    , m_locale(QLocale::system())
{}

Platform::~Platform()
{
    if (g_current == this)
        g_current = nullptr;
}

Platform &Platform::current()
{
    if (g_current)
        return *g_current;
    static Platform defaultPlatform;
    return defaultPlatform;
}

void Platform::setCurrent(Platform *p)
{
    g_current = p;
}

QString Platform::programFolder() const
{
    if (!m_programFolder.isEmpty())
        return m_programFolder;
    return QCoreApplication::applicationDirPath();
}

QSize Platform::screenSize() const
{
    if (m_screenSize.isValid())
        return m_screenSize;
    if (auto *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {1024, 768};
}

QRect Platform::availableGeometry() const
{
    if (m_availableGeometry.isValid())
        return m_availableGeometry;
    if (m_screenSize.isValid())
        return QRect(QPoint(0, 0), m_screenSize);
    if (auto *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(QPoint(0, 0), screenSize());
}

std::unique_ptr<Connection> Platform::newConnection() const
{
    if (m_connectionFactory)
        return m_connectionFactory();
    return std::make_unique<Connection>();
}

void Platform::endProgram(int code)
{
    if (m_endProgram) {
        m_endProgram(code);
        return;
    }
    m_ending = true;
    m_endCode = code;
    // Not std::exit: its static destructors would run after Qt's own registries are gone.
    // QCoreApplication::exit leaves every event loop of the thread, nested ones included.
    QCoreApplication::exit(code);
}

Identity &Platform::identity()
{
    if (!m_identity)
        m_identity = std::make_shared<Identity>();
    return *m_identity;
}

ProgramControl &Platform::programControl()
{
    // The suite only ever starts programs from its own folder; a process of the same name
    // elsewhere (another installation, another program of the user) is not ours to close.
    if (!m_programControl)
        m_programControl = std::make_shared<ProcessProgramControl>(programFolder());
    return *m_programControl;
}

Printers &Platform::printers()
{
    if (!m_printers)
        m_printers = std::make_shared<Printers>();
    return *m_printers;
}

ProgramStarter &Platform::programStarter()
{
    if (!m_programStarter)
        m_programStarter = std::make_shared<ProgramStarter>();
    return *m_programStarter;
}

PortWriter &Platform::portWriter()
{
    if (!m_portWriter)
        m_portWriter = std::make_shared<PortWriter>();
    return *m_portWriter;
}

QString Platform::runtimeFolder() const
{
    if (!m_runtimeFolder.isEmpty())
        return m_runtimeFolder;
    // The session's own folder; Qt checks that it is this user's alone, or gives one that is.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!folder.isEmpty())
            return folder;
    }
    // Without a session folder: a folder of this user alone, named by the user's number (the
    // environment's user name may be missing or anyone's). Where another user got that name
    // first, one in the user's own cache folder.
    const QString temporal
        = QDir(QDir::tempPath()).filePath(QStringLiteral("tezmarin-%1").arg(::geteuid()));
    if (ensurePrivateFolder(temporal))
        return temporal;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    const QString propia = QDir(cache).filePath(QStringLiteral("tezmarin-runtime"));
    ensurePrivateFolder(propia);
    return propia;
}

WindowRegistry &Platform::windowRegistry()
{
    if (!m_windowRegistry)
        m_windowRegistry
            = std::make_shared<WindowRegistry>(WindowRegistry::folderIn(runtimeFolder()));
    return *m_windowRegistry;
}

QString Platform::settingsFolder() const
{
    if (!m_settingsFolder.isEmpty())
        return m_settingsFolder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tezmarin"));
}

ComputerSettings Platform::computerSettings() const
{
    return ComputerSettings(settingsFolder());
}

Formats Platform::formats() const
{
    return Formats(m_locale);
}

bool Platform::openDocument(const QString &target)
{
    if (m_documentOpener)
        return m_documentOpener(target);
    return QDesktopServices::openUrl(QUrl::fromUserInput(target, programFolder()));
}
