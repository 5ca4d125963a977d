#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// The real programs on an X server of the test's own: the server (Xvfb), an optional window
// manager (openbox), xdotool and xwininfo to act and look as a user at the screen would, and a
// new user of this computer with the suite installed by the run command.

// A program on PATH; empty when it is not installed.
QString ejecutable(const char *nombre);
// The process of ours running the program file `ejecutable` (one that another program
// started), 0 when none runs. Zombies are gone.
qint64 procesoDe(const QString &ejecutable);

// An X server on the first free display, gone with the object.
class ServidorX
{
public:
    ~ServidorX();
    bool arrancar(QString *error, QSize tamano = QSize(1024, 768));
    QString display() const { return m_display; }
    QSize tamano() const { return m_tamano; }

private:
    QProcess m_x;
    QString m_display;
    QSize m_tamano;
};

// openbox managing a display, gone with the object.
class GestorVentanas
{
public:
    ~GestorVentanas();
    // Starts it and waits until it has taken the display over.
    bool arrancar(const QString &display, QString *error);
    // Holds it up (it answers nothing, as a window manager a busy computer gives no turn) or
    // lets it go on.
    bool detener(bool si);

private:
    QProcess m_wm;
    QTemporaryDir m_config;
};

struct Ventana
{
    qulonglong id = 0;
    QRect marco;
};

// The error window's size in pixels (4185 x 360 twips): it is never scaled.
inline const QSize kVentanaError(279, 24);
// Whether a window is the red error window: at the top of the screen, one line high or a few,
// and at least its design width (it grows to the left for a longer code).
inline bool esVentanaError(const Ventana &v)
{
    return v.marco.top() == 0 && v.marco.width() >= kVentanaError.width()
           && v.marco.height() % kVentanaError.height() == 0
           && v.marco.height() <= 4 * kVentanaError.height();
}
// The login: its design size and its Aceptar button (places summed through its containers).
inline const QSize kClave(15060, 8790);
inline const QRect kClaveAceptar(3720, 4215, 3300, 900);
// The main menu's design size, and its Stock entry.
inline const QSize kMenu(15360, 11280);
inline const QPoint kMenuStock(10365 + 510, 2490 + 570);

// A place of a screen's design (in twips) on its window as shown, scaled to the window.
QPoint puntoDiseno(const QRect &ventana, QSize diseno, QPoint twips);
// The centre of the employee button `indice` (from the left) on the login's panel.
QPoint puntoEmpleado(const QRect &login, int indice);

// xdotool and xwininfo on the test's display; every call bounded.
class Raton
{
public:
    explicit Raton(const QString &display);

    // The output of a tool on the display; nothing when it failed or did not end.
    std::optional<QByteArray> herramienta(const char *nombre, const QStringList &args) const;
    std::optional<QByteArray> xdo(const QStringList &args) const
    {
        return herramienta("xdotool", args);
    }

    // The visible windows of a process, oldest first (X hands a client its ids in order).
    QList<Ventana> ventanas(qint64 pid) const;
    // Where window `id` is on the screen, in one look; nothing when it is not shown.
    std::optional<QRect> marco(qulonglong id) const;
    // The windows straight below the root that are on the screen, topmost first: a client's
    // own windows without a window manager, the manager's frames and the windows it leaves
    // alone with one.
    QList<Ventana> apiladas() const;

    bool pulsar(const Ventana &v, QPoint punto) const;
    bool aceptar(const Ventana &v) const;

private:
    QProcessEnvironment m_env;
};

// A new user of this computer with the suite installed by the run command, nothing started.
class Instalacion
{
public:
    Instalacion();

    QString ruta(const char *sub) const;
    QString carpeta() const { return ruta("instalacion"); }
    QString odbcIni() const;
    QString baseDatos() const;

    // The environment the user's programs start in.
    QProcessEnvironment entorno() const;
    // The run command with the programs of this build; the failure's output, or "".
    QString preparar();
    // The user's odbc.ini with the reports source and, unless empty, this Hosteleria section.
    void origenHosteleria(const QString &seccion) const;
    // The codes of the error log's entries, in order.
    QStringList codigosErrores() const;

private:
    QTemporaryDir m_dir;
};

// A program of the installation started on a display, killed with the object if still running.
class ProgramaEnPantalla
{
public:
    ProgramaEnPantalla(const Instalacion &inst, const QString &programa, const QString &display);
    ~ProgramaEnPantalla();
    // Whether it has started; else why not.
    bool arrancado(QString *error);
    QProcess &proceso() { return m_p; }
    // `que` followed by what the program wrote and the codes of the error log.
    QString informe(const QString &que);

private:
    const Instalacion &m_inst;
    QProcess m_p;
};

// The user's screen: an X server of the test's own, a window manager or none, and Principal
// started on it; what the user sees there and does. Every wait is bounded (20 s).
class Escena
{
public:
    static constexpr int kEsperaMs = 20000;

    explicit Escena(const Instalacion &inst);

    // Empty when all has started; else what has not.
    QString arrancar(bool gestor, QSize tamano);

    const Raton &raton() const { return *m_raton; }
    GestorVentanas &gestor() { return m_wm; }
    QString display() const { return m_x.display(); }
    QSize tamano() const { return m_x.tamano(); }
    qint64 principal() const;
    bool vivo() const;
    // Lets the programs run for up to `ms`.
    void esperar(int ms);
    QString informe(const QString &que);

    // A window of process `pid` that `vale` accepts, once it stays where it is (a listing
    // slides in from the left).
    std::optional<Ventana> ventana(qint64 pid, const std::function<bool(const Ventana &)> &vale);
    // A full-screen window of `pid` that has not come up before.
    std::optional<Ventana> nuevaPantalla(qint64 pid);
    // Waits until window `id` of `pid` has left the screen.
    bool esperarCerrada(qint64 pid, qulonglong id);

    // Logs in with the first demo employee; the main menu.
    std::optional<Ventana> entrar();
    // Stock started from the main menu: its process, 0 when it has not started.
    qint64 abrirStock(const Ventana &menu);

private:
    const Instalacion &m_inst;
    // In this order, so that the programs go before the display they show on.
    ServidorX m_x;
    GestorVentanas m_wm;
    std::unique_ptr<Raton> m_raton;
    std::unique_ptr<ProgramaEnPantalla> m_principal;
    QList<qulonglong> m_vistas;
};
