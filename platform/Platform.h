#pragma once

#include "Clock.h"
#include "Dialogs.h"

#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class ComputerSettings;
class Connection;
class Formats;
class Identity;
class Printers;
class PortWriter;
class ProgramControl;
class ProgramStarter;
class WindowRegistry;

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
    // The part of the screen the window manager leaves free for the programs' windows (its
    // panels left out), in pixels; the whole screen without a window manager, and wherever the
    // screen size was set.
    QRect availableGeometry() const;
    void setAvailableGeometry(const QRect &r) { m_availableGeometry = r; }
    // 15 twips to a pixel.
    static constexpr int TwipsPerPixel = 15;

    // Creates the connection objects that AbrirConexion opens.
    std::unique_ptr<Connection> newConnection() const;
    void setConnectionFactory(std::function<std::unique_ptr<Connection>()> f)
    {
        m_connectionFactory = std::move(f);
    }

    // Ends the program (VB's End): every running event loop returns and none starts again,
    // so the program unwinds to its main, which returns endCode() and releases what it holds
    // before the application object goes. Callers return straight after calling it. A test's
    // hook replaces all of it: the program goes on as if nothing had ended.
    void endProgram(int code = 0);
    void setEndProgram(std::function<void(int)> f) { m_endProgram = std::move(f); }
    // Whether the program is ending (endProgram without a hook), and with which code.
    bool ending() const { return m_ending; }
    int endCode() const { return m_endCode; }

    // Who this computer is (the volume serial and the machine text behind the identity).
    Identity &identity();
    void setIdentity(std::shared_ptr<Identity> i) { m_identity = std::move(i); }

    // Whether the suite's programs run, and closing them.
    ProgramControl &programControl();
    void setProgramControl(std::shared_ptr<ProgramControl> c) { m_programControl = std::move(c); }

    // Starts the suite's programs from a folder.
    ProgramStarter &programStarter();
    void setProgramStarter(std::shared_ptr<ProgramStarter> s) { m_programStarter = std::move(s); }

    // The printers installed on this computer (the print system's, made on first use).
    Printers &printers();
    void setPrinters(std::shared_ptr<Printers> p) { m_printers = std::move(p); }
    // Raw bytes to the printers' ports and queues.
    PortWriter &portWriter();
    void setPortWriter(std::shared_ptr<PortWriter> w) { m_portWriter = std::move(w); }

    // How long a wait on another program may last (closing it, waiting for it to end).
    int programWaitMs() const { return m_programWaitMs; }
    void setProgramWaitMs(int ms) { m_programWaitMs = ms; }
    // How long the program tries to reopen a connection the server lost (a restart lasts a
    // few seconds).
    int reconnectWaitMs() const { return m_reconnectWaitMs; }
    void setReconnectWaitMs(int ms) { m_reconnectWaitMs = ms; }

    // The user's runtime folder, which no other user may enter: the program locks and the
    // window registry's sockets.
    QString runtimeFolder() const;
    void setRuntimeFolder(const QString &folder) { m_runtimeFolder = folder; }

    // This process's window registry (made on first use in the runtime folder).
    WindowRegistry &windowRegistry();
    void setWindowRegistry(std::shared_ptr<WindowRegistry> r) { m_windowRegistry = std::move(r); }

    // The suite's per-computer settings folder and the settings kept there.
    QString settingsFolder() const;
    void setSettingsFolder(const QString &folder) { m_settingsFolder = folder; }
    ComputerSettings computerSettings() const;

    // The regional settings the number and date texts follow: the computer's, whatever
    // language Qt's own texts are shown in.
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale &l) { m_locale = l; }
    Formats formats() const;

    // Opens a document or an address with the desktop's handler; the text is handed over as
    // the caller gave it (tests read it through the hook). False when nothing could open it
    // (no browser on the computer, for an address).
    bool openDocument(const QString &target);
    void setDocumentOpener(std::function<bool(const QString &)> f)
    {
        m_documentOpener = std::move(f);
    }

    // The address the help pages lie under, ending in "/".
    QString helpBaseUrl() const { return m_helpBaseUrl; }
    void setHelpBaseUrl(const QString &url) { m_helpBaseUrl = url; }

private:
    std::shared_ptr<Dialogs> m_dialogs;
    std::shared_ptr<Clock> m_clock;
    QString m_programFolder;
    QSize m_screenSize;
    QRect m_availableGeometry;
    std::function<std::unique_ptr<Connection>()> m_connectionFactory;
    std::function<void(int)> m_endProgram;
    bool m_ending = false;
    int m_endCode = 0;
    std::shared_ptr<Identity> m_identity;
    std::shared_ptr<ProgramControl> m_programControl;
    std::shared_ptr<ProgramStarter> m_programStarter;
    std::shared_ptr<Printers> m_printers;
    std::shared_ptr<PortWriter> m_portWriter;
    int m_programWaitMs = 10000;
    int m_reconnectWaitMs = 30000;
    QString m_runtimeFolder;
    std::shared_ptr<WindowRegistry> m_windowRegistry;
    QString m_settingsFolder;
    QLocale m_locale;
    std::function<bool(const QString &)> m_documentOpener;
    QString m_helpBaseUrl = QStringLiteral("https://ayuda.tezmarin.example/");
};
