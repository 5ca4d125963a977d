/*
 * Runs GUI tests on a virtual X display. ServidorX starts Xvfb on a free display, GestorVentanas
 * can start openbox on it, and Raton runs X command-line tools against that display to list
 * windows, read their frames and click or press keys. Instalacion builds a private folder tree and
 * an environment from scratch for the programs. Escena ties these together: it must be started
 * first (server, optional manager, Raton, then the program "Principal"), after which its methods
 * poll for settled windows, log in and open Stock, each bounded by kEsperaMs and by Principal
 * staying alive.
 */
#include "PantallaVirtual.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include <csignal>

namespace {

// A display server or window manager that has not taken its display in a minute is not
// starting: on a busy computer it takes many times its idle time. A tool not done in 20 s has
// hung. (A failed start ends its process, which ends the wait at once.)
constexpr int kArranqueMs = 60000;
// Bounds every call made through Raton::herramienta.
constexpr int kHerramientaMs = 20000;
// A window manager that ends before it has taken the display is started again, this often.
constexpr int kArranquesGestor = 3;

} // namespace

// Empty when the tool is not on PATH, so a later start fails instead of running something else.
QString ejecutable(const char *nombre)
{
    return QStandardPaths::findExecutable(QLatin1String(nombre));
}

// Returns the first live process, in /proc listing order, whose exe link is the given file, or 0
// when there is none.
qint64 procesoDe(const QString &ejecutable)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        bool numero = false;
        const qint64 n = pid.toLongLong(&numero);
        if (!numero)
            continue;
        // Non-numeric entries such as "self" were skipped above; here any process running another
        // file is skipped.
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) != ejecutable)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray campos = stat.readAll();
            // The state letter follows ") " after the command name, and the name may itself hold
            // ')', so the last one is used: "123 (Stock) Z ..." is a zombie and is skipped.
            const int cierre = campos.lastIndexOf(')');
            if (cierre > 0 && campos.mid(cierre + 2, 1) == "Z")
                continue;
        }
        return n;
    }
    return 0;
}

// --- ServidorX ---------------------------------------------------------------------------------

ServidorX::~ServidorX()
{
    // A polite SIGTERM first, with 5 s to exit, before killing.
    if (m_x.state() == QProcess::NotRunning)
        return;
    m_x.terminate();
    if (!m_x.waitForFinished(5000)) {
        m_x.kill();
        m_x.waitForFinished(2000);
    }
}

bool ServidorX::arrancar(QString *error, QSize tamano)
{
    m_tamano = tamano;
    // -displayfd picks a free display and writes its number on the descriptor given. The
    // server stays as it is when its last client leaves: the test's tools come and go before
    // the window manager and the programs have connected, and none meets a server resetting.
    m_x.start(ejecutable("Xvfb"),
              {QStringLiteral("-displayfd"),
               QStringLiteral("1"),
               QStringLiteral("-noreset"),
               QStringLiteral("-nolisten"),
               QStringLiteral("tcp"),
               QStringLiteral("-screen"),
               QStringLiteral("0"),
               QStringLiteral("%1x%2x24").arg(tamano.width()).arg(tamano.height())});
    QElapsedTimer reloj;
    reloj.start();
    QByteArray salida;
    // Stops at the first newline (the display number), at the start deadline, or as soon as Xvfb
    // has ended.
    while (!salida.contains('\n') && reloj.elapsed() < kArranqueMs) {
        if (m_x.state() == QProcess::NotRunning)
            break;
        m_x.waitForReadyRead(200);
        salida += m_x.readAllStandardOutput();
    }
    bool ok = false;
    // Empty or non-numeric output fails here, and Xvfb's stderr goes into the error; output "99\n"
    // gives display ":99".
    const int numero = salida.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb no ha dado su pantalla: %1")
                     .arg(QString::fromLocal8Bit(m_x.readAllStandardError()));
        return false;
    }
    m_display = QStringLiteral(":%1").arg(numero);
    return true;
}

// --- GestorVentanas ----------------------------------------------------------------------------

GestorVentanas::~GestorVentanas()
{
    if (m_wm.state() == QProcess::NotRunning)
        return;
    // A process left stopped by detener(true) does not act on SIGTERM until continued, so it is
    // resumed first.
    detener(false);
    m_wm.terminate();
    if (!m_wm.waitForFinished(5000)) {
        m_wm.kill();
        m_wm.waitForFinished(2000);
    }
}

bool GestorVentanas::arrancar(const QString &display, QString *error)
{
    // Its settings and state stay in the test's folder.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), m_config.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_config.path());
    m_wm.setProcessEnvironment(env);
    // Used only to run xprop against this display while waiting.
    const Raton raton(display);
    // It has taken the display over once it names its check window on the root. On a busy
    // computer a start may end before that (what it wrote is kept for the report): it is
    // started again, within the same minute.
    QStringList salidas;
    QElapsedTimer reloj;
    reloj.start();
    // Up to kArranquesGestor starts, all sharing one kArranqueMs budget measured from the first.
    for (int vez = 1; vez <= kArranquesGestor && reloj.elapsed() < kArranqueMs; ++vez) {
        m_wm.start(ejecutable("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_wm.waitForStarted(kArranqueMs)) {
            *error = QStringLiteral("openbox no arranca: %1").arg(m_wm.errorString());
            return false;
        }
        while (reloj.elapsed() < kArranqueMs && m_wm.state() != QProcess::NotRunning) {
            const auto propiedad = raton.herramienta(
                "xprop", {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            // Running is checked again so that a process that has just ended is not taken as
            // having started.
            if (propiedad && propiedad->contains("window id") && m_wm.state() == QProcess::Running)
                return true;
            // Serves as a 100 ms pause that returns early when openbox exits.
            m_wm.waitForFinished(100);
        }
        // Each attempt's state, exit code and stderr are collected for the final error.
        salidas << QStringLiteral("%1.º arranque (%2, código %3): %4")
                       .arg(vez)
                       .arg(m_wm.state() == QProcess::NotRunning ? QStringLiteral("terminado")
                                                                 : QStringLiteral("sigue"))
                       .arg(m_wm.exitCode())
                       .arg(QString::fromLocal8Bit(m_wm.readAllStandardError()).trimmed());
        // A manager still running when the time ran out is not restarted; only one that ended gets
        // another try.
        if (m_wm.state() != QProcess::NotRunning)
            break;
    }
    *error = QStringLiteral("openbox no ha tomado la pantalla en %1 ms: %2")
                 .arg(reloj.elapsed())
                 .arg(salidas.join(QStringLiteral("; ")));
    return false;
}

// si true stops the manager with SIGSTOP, false resumes it; false when there is no process or kill
// fails.
bool GestorVentanas::detener(bool si)
{
    const qint64 pid = m_wm.processId();
    return pid > 0 && ::kill(pid_t(pid), si ? SIGSTOP : SIGCONT) == 0;
}

// --- Places on the screens -----------------------------------------------------------------------

QPoint puntoDiseno(const QRect &ventana, QSize diseno, QPoint twips)
{
    // Scales a design point by window size over design size, with integer division; width 1024,
    // design width 15360 and x 7680 give 512.
    return QPoint(twips.x() * ventana.width() / diseno.width(),
                  twips.y() * ventana.height() / diseno.height());
}

QPoint puntoEmpleado(const QRect &login, int indice)
{
    // The employee panel: its place on the login, and its buttons' design (a fixed-width arrow
    // at either end in pixels, then the strip of cells in twips, shrunk when the panel is too
    // low). The panel scales with the screen; its arrows and, on a tall enough panel, its cells
    // keep their size.
    const QRect panel(60 + 30, 630 + 30, 14865, 2070);
    constexpr int twipsPorPixel = 15;
    constexpr int flecha = 56;
    constexpr int inicio = 180;
    constexpr int celda = 1215;
    constexpr int separacion = 300;
    constexpr int altoNecesario = 1100 + 400 + 60;
    // Ratios of the login window to the kClave design size; the panel's place and height scale
    // with them.
    const double ancho = double(login.width()) / kClave.width();
    const double alto = double(login.height()) / kClave.height();
    const double izquierda = panel.left() * ancho;
    const double altoPanel = panel.height() * alto;
    // Pixels per twip: a panel shorter than 1560 twips shrinks the cells, down to 0.3; a panel 80
    // px tall is 1200 twips, ratio 0.769, so 0.0513 px per twip.
    const double escala
        = std::clamp(altoPanel * twipsPorPixel / altoNecesario, 0.3, 1.0) / twipsPorPixel;
    // Cell indice's centre, after the fixed 56 px arrow; cell 0 sits 180 + 607.5 = 787.5 twips in,
    // about 40 px at that scale.
    const double x
        = izquierda + flecha + (inicio + indice * (celda + separacion) + celda / 2.0) * escala;
    // Vertically the point is the middle of the panel.
    const double y = panel.top() * alto + altoPanel / 2;
    return QPoint(int(x), int(y));
}

// --- Raton -------------------------------------------------------------------------------------

Raton::Raton(const QString &display)
{
    // Tools see only DISPLAY and PATH.
    m_env.insert(QStringLiteral("DISPLAY"), display);
    m_env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
}

std::optional<QByteArray> Raton::herramienta(const char *nombre, const QStringList &args) const
{
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(ejecutable(nombre), args);
    // A hung tool is killed, and timeout, crash and non-zero exit all give nullopt, so callers
    // treat them alike.
    if (!p.waitForFinished(kHerramientaMs)) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// Looks up the ids of the process's visible windows, one per line, then each one's geometry as
// KEY=value lines; keys that are missing give 0. Sorting by id keeps the order the same between
// polls.
QList<Ventana> Raton::ventanas(qint64 pid) const
{
    QList<Ventana> out;
    const auto ids = xdo({QStringLiteral("search"),
                          QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"),
                          QString::number(pid)});
    if (!ids)
        return out;
    for (const QByteArray &linea : ids->split('\n')) {
        bool ok = false;
        const qulonglong id = linea.trimmed().toULongLong(&ok);
        if (!ok)
            continue;
        const auto geo = xdo(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(id)});
        if (!geo)
            continue;
        QMap<QByteArray, int> v;
        for (const QByteArray &par : geo->split('\n')) {
            const int igual = par.indexOf('=');
            if (igual > 0)
                v.insert(par.left(igual), par.mid(igual + 1).toInt());
        }
        out << Ventana{id, QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"))};
    }
    std::sort(
        out.begin(), out.end(), [](const Ventana &a, const Ventana &b) { return a.id < b.id; });
    return out;
}

// Only a viewable window has a frame; the "Key: value" lines of xwininfo are parsed with trimmed
// keys.
std::optional<QRect> Raton::marco(qulonglong id) const
{
    const auto info = herramienta("xwininfo", {QStringLiteral("-id"), QString::number(id)});
    if (!info || !info->contains("Map State: IsViewable"))
        return std::nullopt;
    QMap<QByteArray, int> v;
    for (const QByteArray &linea : info->split('\n')) {
        const int dos = linea.indexOf(':');
        if (dos > 0)
            v.insert(linea.left(dos).trimmed(), linea.mid(dos + 1).trimmed().toInt());
    }
    return QRect(v.value("Absolute upper-left X"),
                 v.value("Absolute upper-left Y"),
                 v.value("Width"),
                 v.value("Height"));
}

// Keeps xwininfo's topmost-first order. The regex takes the id, the WxH size and the last +X+Y
// pair, so the sample line gives id 0x40001e and QRect(745, 0, 279, 24); each child costs a
// further xwininfo to drop unmapped ones.
QList<Ventana> Raton::apiladas() const
{
    QList<Ventana> out;
    // xwininfo lists the root's children topmost first, as
    //      0x40001e "Principal": ("Principal" "Principal")  279x24+745+0  +745+0
    const auto arbol
        = herramienta("xwininfo", {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!arbol)
        return out;
    static const QRegularExpression hija(QStringLiteral(
        R"(^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+[+-](-?\d+)[+-](-?\d+)\s*$)"));
    for (const QByteArray &linea : arbol->split('\n')) {
        const auto m = hija.match(QString::fromLocal8Bit(linea));
        if (!m.hasMatch())
            continue;
        const auto estado = herramienta("xwininfo", {QStringLiteral("-id"), m.captured(1)});
        if (!estado || !estado->contains("Map State: IsViewable"))
            continue;
        out << Ventana{m.captured(1).toULongLong(nullptr, 16),
                       QRect(m.captured(4).toInt(),
                             m.captured(5).toInt(),
                             m.captured(2).toInt(),
                             m.captured(3).toInt())};
    }
    return out;
}

// Moves the pointer to a point relative to the window, waits for the move to finish, then clicks
// button 1; true when the tool exited with 0.
bool Raton::pulsar(const Ventana &v, QPoint punto) const
{
    return xdo({QStringLiteral("mousemove"),
                QStringLiteral("--window"),
                QString::number(v.id),
                QStringLiteral("--sync"),
                QString::number(punto.x()),
                QString::number(punto.y()),
                QStringLiteral("click"),
                QStringLiteral("1")})
        .has_value();
}

// Focuses the window and waits for the focus before sending Return.
bool Raton::aceptar(const Ventana &v) const
{
    return xdo({QStringLiteral("windowfocus"),
                QStringLiteral("--sync"),
                QString::number(v.id),
                QStringLiteral("key"),
                QStringLiteral("Return")})
        .has_value();
}

// --- Instalacion -------------------------------------------------------------------------------

Instalacion::Instalacion()
{
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR is expected to be.
    const QDir d(m_dir.path());
    for (const char *sub : {"casa", "sistema", "runtime", "instalacion"})
        d.mkpath(QLatin1String(sub));
    QFile::setPermissions(ruta("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With ODBCSYSINI pointing here, the copy keeps the system's registered drivers visible; a
    // missing file just leaves none.
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                QDir(ruta("sistema")).filePath(QStringLiteral("odbcinst.ini")));
}

QString Instalacion::ruta(const char *sub) const
{
    return QDir(m_dir.path()).filePath(QLatin1String(sub));
}

QString Instalacion::odbcIni() const
{
    return QDir(ruta("casa")).filePath(QStringLiteral(".odbc.ini"));
}

QString Instalacion::baseDatos() const
{
    return QDir(carpeta()).filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
}

QProcessEnvironment Instalacion::entorno() const
{
    // Starts empty, so nothing but what is inserted below reaches the programs.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), ruta("casa"));
    env.insert(QStringLiteral("ODBCINI"), odbcIni());
    env.insert(QStringLiteral("ODBCSYSINI"), ruta("sistema"));
    env.insert(QStringLiteral("TEZMARIN_HOME"), carpeta());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), ruta("runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ruta("casa") + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), ruta("casa") + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), ruta("casa") + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Under the sanitizers the programs keep the run's options (leak suppressions).
    for (const char *v : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(v))
            env.insert(QLatin1String(v), qEnvironmentVariable(v));
    return env;
}

QString Instalacion::preparar()
{
    return correrRun(entorno());
}

// Rewrites the whole user ODBC file on each call: the Informes SQLite source followed by the
// caller's section, so earlier sections are lost.
void Instalacion::origenHosteleria(const QString &seccion) const
{
    QFile f(odbcIni());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral("[Informes]\nDriver=SQLite3\nDatabase=%1\n\n%2")
                .arg(QDir(carpeta()).filePath(QStringLiteral("informes.db")), seccion)
                .toUtf8());
}

// Keeps each non-empty line of Errores.log up to ", Descripcion:"; an empty list when the log does
// not exist.
QStringList Instalacion::codigosErrores() const
{
    QFile f(QDir(carpeta()).filePath(QStringLiteral("Errores.log")));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &linea : f.readAll().split('\n')) {
        const QString l = QString::fromLocal8Bit(linea).trimmed();
        if (!l.isEmpty())
            out << l.section(QStringLiteral(", Descripcion:"), 0, 0);
    }
    return out;
}

// --- ProgramaEnPantalla ------------------------------------------------------------------------

ProgramaEnPantalla::ProgramaEnPantalla(const Instalacion &inst,
                                       const QString &programa,
                                       const QString &display)
    : m_inst(inst)
{
    // The installation's environment plus the display, with Qt forced onto X11 so the program
    // lands on the virtual screen.
    QProcessEnvironment env = inst.entorno();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_p.setProcessEnvironment(env);
    m_p.setWorkingDirectory(inst.carpeta());
    m_p.start(QDir(inst.carpeta()).filePath(programa), {});
}

// Killed outright, with no chance to exit cleanly.
ProgramaEnPantalla::~ProgramaEnPantalla()
{
    if (m_p.state() != QProcess::NotRunning) {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
}

bool ProgramaEnPantalla::arrancado(QString *error)
{
    if (m_p.waitForStarted(10000))
        return true;
    *error = m_p.errorString();
    return false;
}

// Reading stdout and stderr takes what has come so far, so a later report shows only newer output.
QString ProgramaEnPantalla::informe(const QString &que)
{
    return QStringLiteral("%1\n--- salida:\n%2\n--- errores:\n%3\n--- Errores.log: %4")
        .arg(que,
             QString::fromLocal8Bit(m_p.readAllStandardOutput()),
             QString::fromLocal8Bit(m_p.readAllStandardError()),
             m_inst.codigosErrores().join(QStringLiteral(" | ")));
}

// --- Escena ------------------------------------------------------------------------------------

Escena::Escena(const Instalacion &inst)
    : m_inst(inst)
{}

// Order matters: Raton and the program need the display number Xvfb picked. Returns an empty
// string on success, or the first failing step's error.
QString Escena::arrancar(bool gestor, QSize tamano)
{
    QString error;
    if (!m_x.arrancar(&error, tamano))
        return error;
    if (gestor && !m_wm.arrancar(m_x.display(), &error))
        return error;
    m_raton = std::make_unique<Raton>(m_x.display());
    m_principal
        = std::make_unique<ProgramaEnPantalla>(m_inst, QStringLiteral("Principal"), m_x.display());
    return m_principal->arrancado(&error) ? QString() : error;
}

// Like vivo, esperar and informe, valid only once arrancar has created the program.
qint64 Escena::principal() const
{
    return m_principal->proceso().processId();
}

bool Escena::vivo() const
{
    return m_principal->proceso().state() != QProcess::NotRunning;
}

// Used as a pause that ends early when Principal exits.
void Escena::esperar(int ms)
{
    m_principal->proceso().waitForFinished(ms);
}

QString Escena::informe(const QString &que)
{
    return m_principal->informe(que);
}

// Polls about every 100 ms; the last accepted window in id order wins, and it is returned only
// once two consecutive polls show the same id and frame with a non-negative left edge, meaning it
// has settled on screen.
std::optional<Ventana> Escena::ventana(qint64 pid, const std::function<bool(const Ventana &)> &vale)
{
    QElapsedTimer reloj;
    reloj.start();
    std::optional<Ventana> antes;
    while (reloj.elapsed() < kEsperaMs && vivo()) {
        std::optional<Ventana> ahora;
        for (const Ventana &v : m_raton->ventanas(pid))
            if (vale(v))
                ahora = v;
        if (ahora && antes && ahora->id == antes->id && ahora->marco == antes->marco
            && ahora->marco.left() >= 0)
            return ahora;
        antes = ahora;
        esperar(100);
    }
    return std::nullopt;
}

std::optional<Ventana> Escena::nuevaPantalla(qint64 pid)
{
    // A new screen spans at least 85 % of the display's width: on a 1024 px display, 870 px.
    const int ancho = m_x.tamano().width() * 85 / 100;
    auto v = ventana(pid, [&](const Ventana &w) {
        return w.marco.width() >= ancho && !m_vistas.contains(w.id);
    });
    // Remembering the id makes the next call wait for a different window.
    if (v)
        m_vistas << v->id;
    return v;
}

// True once the window is no longer listed; false on timeout or if Principal ends.
bool Escena::esperarCerrada(qint64 pid, qulonglong id)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < kEsperaMs && vivo()) {
        const QList<Ventana> vs = m_raton->ventanas(pid);
        if (std::none_of(vs.begin(), vs.end(), [&](const Ventana &v) { return v.id == id; }))
            return true;
        esperar(100);
    }
    return false;
}

// On the login screen, clicks employee cell 0 and then the accept button, then waits for the next
// new screen.
std::optional<Ventana> Escena::entrar()
{
    const auto login = nuevaPantalla(principal());
    if (!login || !m_raton->pulsar(*login, puntoEmpleado(login->marco, 0))
        || !m_raton->pulsar(*login, puntoDiseno(login->marco, kClave, kClaveAceptar.center())))
        return std::nullopt;
    return nuevaPantalla(principal());
}

// Clicks the menu's stock button, then polls for a live process running the installed Stock;
// returns its pid, or 0 if the click or the wait fails.
qint64 Escena::abrirStock(const Ventana &menu)
{
    if (!m_raton->pulsar(menu, puntoDiseno(menu.marco, kMenu, kMenuStock)))
        return 0;
    const QString archivo = QDir(m_inst.carpeta()).filePath(QStringLiteral("Stock"));
    qint64 stock = 0;
    QElapsedTimer reloj;
    reloj.start();
    while (!(stock = procesoDe(archivo)) && reloj.elapsed() < kEsperaMs)
        esperar(100);
    return stock;
}
