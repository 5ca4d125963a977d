#pragma once

#include "Clock.h"
#include "Dialogs.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class Connection;

// The services through which the programs see the computer. One object per program; tests
// build their own and make it current.
class Platform
{
public:
    Platform();
    virtual ~Platform();

    static Platform &current();
    // Makes `p` the current platform (nullptr goes back to the default one).
    static void setCurrent(Platform *p);

    Dialogs &dialogs() { return *m_dialogs; }
    void setDialogs(std::shared_ptr<Dialogs> d) { m_dialogs = std::move(d); }

    Clock &clock() { return *m_clock; }
    void setClock(std::shared_ptr<Clock> c) { m_clock = std::move(c); }

    // Folder of the running executable (Errores.log, fotos/, report definitions).
    QString programFolder() const;
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // The screen the programs lay themselves out for, in pixels.
    QSize screenSize() const;
    void setScreenSize(const QSize &s) { m_screenSize = s; }
    // 15 twips to a pixel.
    static constexpr int TwipsPerPixel = 15;

    // Creates the connection objects that AbrirConexion opens.
    std::unique_ptr<Connection> newConnection() const;
    void setConnectionFactory(std::function<std::unique_ptr<Connection>()> f)
    {
        m_connectionFactory = std::move(f);
    }

    // Ends the program at once (VB's End). Only a test's hook returns; callers return
    // straight after calling it.
    void endProgram(int code = 0);
    void setEndProgram(std::function<void(int)> f) { m_endProgram = std::move(f); }

private:
    std::shared_ptr<Dialogs> m_dialogs;
    std::shared_ptr<Clock> m_clock;
    QString m_programFolder;
    QSize m_screenSize;
    std::function<std::unique_ptr<Connection>()> m_connectionFactory;
    std::function<void(int)> m_endProgram;
};
