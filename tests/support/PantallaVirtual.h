#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
// The main menu's design size.
inline const QSize kMenu(15360, 11280);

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
