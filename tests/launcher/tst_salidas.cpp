// Every way out of Principal and of the launcher, taken for real: the built programs in a
// throw-away installation, on an X server of the test's own, driven through xdotool as a user
// at the screen would. Each must end with the code it means, never through a signal.
#include "Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// The longest wait for one window to show or for a program to end.
constexpr int kEsperaMs = 20000;
// Forms as wide as this are full-screen screens; anything narrower is a dialog or a status.
constexpr int kAnchoPantalla = 900;

QString ejecutable(const char *nombre)
{
    return QStandardPaths::findExecutable(QLatin1String(nombre));
}

// An X server on the first free display, gone with the object.
class ServidorX
{
public:
    ~ServidorX()
    {
        if (m_x.state() == QProcess::NotRunning)
            return;
        m_x.terminate();
        if (!m_x.waitForFinished(5000)) {
            m_x.kill();
            m_x.waitForFinished(2000);
        }
    }

    bool arrancar(QString *error)
    {
        // -displayfd picks a free display and writes its number on the descriptor given.
        m_x.start(ejecutable("Xvfb"),
                  {QStringLiteral("-displayfd"),
                   QStringLiteral("1"),
                   QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"),
                   QStringLiteral("-screen"),
                   QStringLiteral("0"),
                   QStringLiteral("1024x768x24")});
        QElapsedTimer reloj;
        reloj.start();
        QByteArray salida;
        while (!salida.contains('\n') && reloj.elapsed() < 10000) {
            if (m_x.state() == QProcess::NotRunning)
                break;
            m_x.waitForReadyRead(200);
            salida += m_x.readAllStandardOutput();
        }
        bool ok = false;
        const int numero = salida.trimmed().toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("Xvfb no ha dado su pantalla: %1")
                         .arg(QString::fromLocal8Bit(m_x.readAllStandardError()));
            return false;
        }
        m_display = QStringLiteral(":%1").arg(numero);
        return true;
    }

    QString display() const { return m_display; }

private:
    QProcess m_x;
    QString m_display;
};

struct Ventana
{
    qulonglong id = 0;
    QRect marco;
};

// xdotool on the test's display; every call bounded.
class Raton
{
public:
    explicit Raton(const QString &display)
    {
        m_env.insert(QStringLiteral("DISPLAY"), display);
        m_env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    }

    std::optional<QByteArray> xdo(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(ejecutable("xdotool"), args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }

    // The visible windows of a process, oldest first (X hands a client its ids in order).
    QList<Ventana> ventanas(qint64 pid) const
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
            const auto geo = xdo({QStringLiteral("getwindowgeometry"),
                                  QStringLiteral("--shell"),
                                  QString::number(id)});
            if (!geo)
                continue;
            QMap<QByteArray, int> v;
            for (const QByteArray &par : geo->split('\n')) {
                const int igual = par.indexOf('=');
                if (igual > 0)
                    v.insert(par.left(igual), par.mid(igual + 1).toInt());
            }
            out << Ventana{id,
                           QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"))};
        }
        std::sort(
            out.begin(), out.end(), [](const Ventana &a, const Ventana &b) { return a.id < b.id; });
        return out;
    }

    bool pulsar(const Ventana &v, QPoint punto) const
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

    bool aceptar(const Ventana &v) const
    {
        return xdo({QStringLiteral("windowfocus"),
                    QStringLiteral("--sync"),
                    QString::number(v.id),
                    QStringLiteral("key"),
                    QStringLiteral("Return")})
            .has_value();
    }

private:
    QProcessEnvironment m_env;
};

// A new user of this computer with the suite installed by the run command, nothing started.
class Instalacion
{
public:
    Instalacion()
    {
        const QDir d(m_dir.path());
        for (const char *sub : {"casa", "sistema", "runtime", "instalacion"})
            d.mkpath(QLatin1String(sub));
        QFile::setPermissions(ruta("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                    QDir(ruta("sistema")).filePath(QStringLiteral("odbcinst.ini")));
    }

    QString ruta(const char *sub) const { return QDir(m_dir.path()).filePath(QLatin1String(sub)); }
    QString carpeta() const { return ruta("instalacion"); }
    QString odbcIni() const { return QDir(ruta("casa")).filePath(QStringLiteral(".odbc.ini")); }
    QString baseDatos() const
    {
        return QDir(carpeta()).filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
    }

    QProcessEnvironment entorno() const
    {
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

    QString preparar()
    {
        QProcessEnvironment env = entorno();
        env.insert(QStringLiteral("TEZ_RUN_BIN"), qEnvironmentVariable("TEZ_PROGRAM_BIN"));
        env.insert(QStringLiteral("TEZ_RUN_NO_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/bin/bash"), {QFINDTESTDATA("../../scripts/run")});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(2000);
            return QStringLiteral("scripts/run no ha terminado");
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString::fromLocal8Bit(p.readAll());
        return {};
    }

    // The user's odbc.ini with the reports source and, unless empty, this Hosteleria section.
    void origenHosteleria(const QString &seccion) const
    {
        QFile f(odbcIni());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("[Informes]\nDriver=SQLite3\nDatabase=%1\n\n%2")
                    .arg(QDir(carpeta()).filePath(QStringLiteral("informes.db")), seccion)
                    .toUtf8());
    }

    // The codes of the error log's entries, in order.
    QStringList codigosErrores() const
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

private:
    QTemporaryDir m_dir;
};

// How the database looks to the program before it starts.
enum class Base {
    Demo,          // as the run command leaves it
    SinOrigen,     // no Hosteleria data source
    SinArchivo,    // the source names a file that is not there
    NoEsBase,      // the file is no database
    CeroBytes,     // the file is empty (0 bytes)
    Vacia,         // an empty database, none of the suite's tables
    ServidorCaido, // a PostgreSQL source on a loopback port nobody listens on
};

// One thing the user does.
struct Paso
{
    enum Tipo {
        Mensaje,  // accepts the message box the program shows next
        Boton,    // presses a button of a full-screen screen
        Empleado, // touches an employee's button on the login's panel
    } tipo
        = Mensaje;
    // Boton: the screen's design size and the button's centre, in twips.
    QSize diseno;
    QPoint centro;
    // Boton: on the screen pressed last rather than on a new one.
    bool mismaPantalla = false;
    // Empleado: the button's place on the panel, from the left.
    int indice = 0;
    // The error log holds no line while this step's window is up, before the step acts.
    bool sinErrores = false;
};

Paso mensaje()
{
    return {};
}

Paso boton(QSize diseno, QRect twips, bool misma = false)
{
    return {Paso::Boton, diseno, twips.center(), misma};
}

Paso empleado(int indice)
{
    Paso p{Paso::Empleado};
    p.indice = indice;
    return p;
}

Paso sinErrores(Paso p)
{
    p.sinErrores = true;
    return p;
}

// The error window's design size (4185 x 360 twips), in pixels: it is never scaled.
const QSize kVentanaError(279, 24);

// The buttons, from the screens' layout tables (places summed through their containers).
const QSize kAviso(15360, 11460);
const QRect kAvisoSalir(4935 + 165, 1935 + 5490, 9495, 1275);
const QSize kClave(15060, 8790);
const QRect kClaveAceptar(3720, 4215, 3300, 900);
const QRect kClaveSalir(9480, 4215, 4380, 900);
// The employee panel: its place on the login, and its buttons' design (a fixed-width arrow at
// either end in pixels, then the strip of cells in twips, shrunk when the panel is too low).
const QRect kClavePanel(60 + 30, 630 + 30, 14865, 2070);
constexpr int kTwipsPorPixel = 15;
constexpr int kPanelFlecha = 56;
constexpr int kPanelInicio = 180;
constexpr int kPanelCelda = 1215;
constexpr int kPanelSeparacion = 300;
constexpr int kPanelAltoNecesario = 1100 + 400 + 60;
const QSize kMenu(15360, 11280);
const QRect kMenuSalir(45 + 1905, 7260 + 45, 2055, 945);

} // namespace

Q_DECLARE_METATYPE(Base)
Q_DECLARE_METATYPE(QList<Paso>)

class tst_Salidas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void salida_data();
    void salida();

private:
    std::unique_ptr<ServidorX> m_x;
};

void tst_Salidas::initTestCase()
{
    for (const char *herramienta : {"Xvfb", "xdotool"})
        if (ejecutable(herramienta).isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("%1 no está instalado (scripts/install-deps lo instala)")
                               .arg(QLatin1String(herramienta))));
    m_x = std::make_unique<ServidorX>();
    QString error;
    QVERIFY2(m_x->arrancar(&error), qPrintable(error));
}

void tst_Salidas::salida_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<Base>("base");
    QTest::addColumn<QList<Paso>>("pasos");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QStringList>("errores");

    const QString principal = QStringLiteral("Principal");
    const QString lanzador = QStringLiteral("Merlux_FASTFOOD");
    // The driver's text, then the connection notice, whose only button ends the program.
    const QList<Paso> aviso{mensaje(), boton(kAviso, kAvisoSalir)};

    // The start-up's own failure message ends it with the failure's code.
    QTest::newRow("principal: fallo al arrancar")
        << principal << Base::Vacia << QList<Paso>{mensaje()} << 1
        << QStringList{QStringLiteral("**Error Nro:  1")};
    QTest::newRow("principal: aviso, sin origen de datos")
        << principal << Base::SinOrigen << aviso << 0 << QStringList{};
    QTest::newRow("principal: aviso, sin archivo")
        << principal << Base::SinArchivo << aviso << 0 << QStringList{};
    QTest::newRow("principal: aviso, archivo que no es base")
        << principal << Base::NoEsBase << aviso << 0 << QStringList{};
    QTest::newRow("principal: aviso, archivo vacío")
        << principal << Base::CeroBytes << aviso << 0 << QStringList{};
    QTest::newRow("principal: aviso, servidor caído")
        << principal << Base::ServidorCaido << aviso << 0 << QStringList{};
    QTest::newRow("principal: salir del login")
        << principal << Base::Demo << QList<Paso>{boton(kClave, kClaveSalir)} << 0 << QStringList{};
    // As the first demo employee (JUAN): touching the button fills the demo password in, so
    // Aceptar alone logs in, and the menu comes up with nothing logged. The menu's exit starts
    // the closing program, which this installation lacks.
    QTest::newRow("principal: salir del menú")
        << principal << Base::Demo
        << QList<Paso>{empleado(0),
                       boton(kClave, kClaveAceptar, true),
                       sinErrores(boton(kMenu, kMenuSalir))}
        << 0 << QStringList{QStringLiteral("**Error Nro:  48")};
    QTest::newRow("lanzador: aviso, sin archivo")
        << lanzador << Base::SinArchivo << aviso << 0 << QStringList{};
    QTest::newRow("lanzador: aviso, archivo vacío")
        << lanzador << Base::CeroBytes << aviso << 0 << QStringList{};
    QTest::newRow("lanzador: fallo al preparar")
        << lanzador << Base::Vacia << QList<Paso>{mensaje()} << 1
        << QStringList{QStringLiteral("EsBaseDeLaEdicion")};
}

void tst_Salidas::salida()
{
    QFETCH(QString, programa);
    QFETCH(Base, base);
    QFETCH(QList<Paso>, pasos);
    QFETCH(int, codigo);
    QFETCH(QStringList, errores);

    Instalacion inst;
    const QString fallo = inst.preparar();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    switch (base) {
    case Base::Demo:
        break;
    case Base::SinOrigen:
        inst.origenHosteleria({});
        break;
    case Base::SinArchivo:
        QVERIFY(QFile::remove(inst.baseDatos()));
        break;
    case Base::NoEsBase:
    case Base::CeroBytes: {
        QFile f(inst.baseDatos());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (base == Base::NoEsBase)
            f.write(QByteArray(4096, 'x'));
        break;
    }
    case Base::Vacia: {
        QVERIFY(QFile::remove(inst.baseDatos()));
        Connection c;
        QVERIFY2(c.openSqliteFile(inst.baseDatos(), true), qPrintable(c.lastError()));
        break;
    }
    case Base::ServidorCaido: {
        quint16 puerto = 0;
        {
            QTcpServer libre;
            QVERIFY(libre.listen(QHostAddress::LocalHost));
            puerto = libre.serverPort();
        }
        inst.origenHosteleria(QStringLiteral("[Hosteleria]\nDriver=PostgreSQL Unicode\n"
                                             "Servername=127.0.0.1\nPort=%1\nDatabase=hosteleria\n"
                                             "Username=tezmarin\nTimeout=5\n")
                                  .arg(puerto));
        break;
    }
    }

    QProcessEnvironment env = inst.entorno();
    env.insert(QStringLiteral("DISPLAY"), m_x->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(inst.carpeta());
    p.start(QDir(inst.carpeta()).filePath(programa), {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
    const auto fin = qScopeGuard([&] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    });
    const auto informe = [&](const QString &que) {
        return QStringLiteral("%1\n--- salida:\n%2\n--- errores:\n%3\n--- Errores.log: %4")
            .arg(que,
                 QString::fromLocal8Bit(p.readAllStandardOutput()),
                 QString::fromLocal8Bit(p.readAllStandardError()),
                 inst.codigosErrores().join(QStringLiteral(" | ")));
    };

    const Raton raton(m_x->display());
    QSet<qulonglong> usadas;
    std::optional<Ventana> anterior;
    for (int i = 0; i < pasos.size(); ++i) {
        const Paso &paso = pasos.at(i);
        // The window the step acts on: the program's newest, other than the first it showed
        // (its status or splash window) and the error window, and not one an earlier step has
        // dealt with.
        std::optional<Ventana> ventana;
        QElapsedTimer reloj;
        reloj.start();
        while (!ventana && reloj.elapsed() < kEsperaMs && p.state() != QProcess::NotRunning) {
            QList<Ventana> vs = raton.ventanas(p.processId());
            // The red error window comes and goes on its own; no step is meant for it.
            vs.removeIf([](const Ventana &v) { return v.marco.size() == kVentanaError; });
            const bool enPantalla = paso.tipo != Paso::Mensaje;
            if (vs.size() >= 2 || (enPantalla && !vs.isEmpty())) {
                const Ventana &nueva = vs.last();
                const bool pantalla = nueva.marco.width() >= kAnchoPantalla;
                if (enPantalla && paso.mismaPantalla && anterior)
                    ventana = anterior;
                else if (enPantalla == pantalla && !usadas.contains(nueva.id))
                    ventana = nueva;
            }
            if (!ventana)
                p.waitForFinished(100);
        }
        QVERIFY2(ventana,
                 qPrintable(informe(QStringLiteral("paso %1: la ventana no ha aparecido").arg(i))));
        usadas.insert(ventana->id);
        anterior = ventana;
        if (paso.sinErrores)
            QVERIFY2(inst.codigosErrores().isEmpty(),
                     qPrintable(informe(QStringLiteral("paso %1: errores registrados").arg(i))));
        bool hecho = false;
        if (paso.tipo == Paso::Mensaje) {
            hecho = raton.aceptar(*ventana);
        } else if (paso.tipo == Paso::Empleado) {
            // The panel scales with the screen; its arrows and, on a tall enough panel, its
            // cells keep their size.
            const QRect &m = ventana->marco;
            const double ancho = double(m.width()) / kClave.width();
            const double alto = double(m.height()) / kClave.height();
            const double izquierda = kClavePanel.left() * ancho;
            const double altoPanel = kClavePanel.height() * alto;
            const double escala
                = std::clamp(altoPanel * kTwipsPorPixel / kPanelAltoNecesario, 0.3, 1.0)
                  / kTwipsPorPixel;
            const double x = izquierda + kPanelFlecha
                             + (kPanelInicio + paso.indice * (kPanelCelda + kPanelSeparacion)
                                + kPanelCelda / 2.0)
                                   * escala;
            const double y = kClavePanel.top() * alto + altoPanel / 2;
            hecho = raton.pulsar(*ventana, QPoint(int(x), int(y)));
        } else {
            const QRect &m = ventana->marco;
            const QPoint punto(paso.centro.x() * m.width() / paso.diseno.width(),
                               paso.centro.y() * m.height() / paso.diseno.height());
            hecho = raton.pulsar(*ventana, punto);
        }
        QVERIFY2(hecho, qPrintable(informe(QStringLiteral("paso %1: xdotool ha fallado").arg(i))));
    }

    QVERIFY2(p.waitForFinished(kEsperaMs), qPrintable(informe(QStringLiteral("no ha terminado"))));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit,
             qPrintable(informe(QStringLiteral("terminado por una señal"))));
    QVERIFY2(p.exitCode() == codigo,
             qPrintable(informe(QStringLiteral("código %1").arg(p.exitCode()))));
    QCOMPARE(inst.codigosErrores(), errores);
}

QTEST_MAIN(tst_Salidas)
#include "tst_salidas.moc"
