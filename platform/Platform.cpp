#include "Platform.h"

#include "Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace {
Platform *g_current = nullptr;
}

Platform::Platform()
    : m_dialogs(std::make_shared<QtDialogs>())
    , m_clock(std::make_shared<Clock>())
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
    std::exit(code);
}
