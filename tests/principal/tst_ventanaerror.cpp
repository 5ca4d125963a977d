// The red error window of the installed Principal on a screen of the test's own, with and
// without a window manager: it must be seen above the full-screen screens, the modal ones too.
#include "PantallaVirtual.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstring>
#include <functional>
#include <optional>

namespace {

constexpr int kEsperaMs = 20000;
// Full-screen screens are as wide as the screen; the status window is narrower.
constexpr int kAnchoPantalla = 900;
const char *const kCapturaArg = "--captura";

// The menu's Proveedores and Configuración buttons (a suite program this system lacks, and the
// configuration screen, modal), and the configuration screen's Importar Datos (another one).
const QPoint kMenuProveedores(4455 + 510, 1395 + 570);
const QPoint kMenuConfiguracion(10365 + 510, 3600 + 570);
const QSize kOpciones(15360, 11460);
const QPoint kOpcionesImportar(660 + 120 + 1650, 900 + 6000 + 390);

// This test run again as: --captura FILE, on the display of DISPLAY: the whole screen to FILE.
int capturar(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QGuiApplication app(argc, argv);
    QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla && pantalla->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

} // namespace

class tst_VentanaError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void encimaDeTodo_data();
    void encimaDeTodo();

private:
    Instalacion m_inst;
};

void tst_VentanaError::initTestCase()
{
    for (const char *herramienta : {"Xvfb", "xdotool", "xwininfo", "xprop", "openbox"})
        if (ejecutable(herramienta).isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("%1 no está instalado (scripts/install-deps lo instala)")
                               .arg(QLatin1String(herramienta))));
    const QString fallo = m_inst.preparar();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
}

void tst_VentanaError::encimaDeTodo_data()
{
    QTest::addColumn<bool>("gestor");
    QTest::newRow("sin gestor de ventanas") << false;
    QTest::newRow("openbox") << true;
}

void tst_VentanaError::encimaDeTodo()
{
    QFETCH(bool, gestor);
    ServidorX x;
    QString error;
    QVERIFY2(x.arrancar(&error), qPrintable(error));
    GestorVentanas wm;
    if (gestor)
        QVERIFY2(wm.arrancar(x.display(), &error), qPrintable(error));
    QFile::remove(QDir(m_inst.carpeta()).filePath(QStringLiteral("Errores.log")));

    ProgramaEnPantalla principal(m_inst, QStringLiteral("Principal"), x.display());
    QVERIFY2(principal.arrancado(&error), qPrintable(error));
    QProcess &p = principal.proceso();
    const auto informe = [&](const QString &que) { return principal.informe(que); };
    const Raton raton(x.display());

    // Waits for a window of the program that `vale` accepts.
    const auto esperar = [&](const std::function<bool(const Ventana &)> &vale) {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < kEsperaMs && p.state() != QProcess::NotRunning) {
            for (const Ventana &v : raton.ventanas(p.processId()))
                if (vale(v))
                    return std::optional<Ventana>(v);
            p.waitForFinished(100);
        }
        return std::optional<Ventana>();
    };
    QList<qulonglong> vistas;
    const auto nuevaPantalla = [&] {
        auto pantalla = esperar([&](const Ventana &v) {
            return v.marco.width() >= kAnchoPantalla && !vistas.contains(v.id);
        });
        if (pantalla)
            vistas << pantalla->id;
        return pantalla;
    };
    // The error window once the log holds `codigos`: above every window on the screen that
    // covers any of it, and seen there.
    const auto comprobarEncima = [&](const QStringList &codigos, const char *paso) {
        QElapsedTimer reloj;
        reloj.start();
        while (m_inst.codigosErrores() != codigos && reloj.elapsed() < kEsperaMs)
            p.waitForFinished(100);
        QVERIFY2(m_inst.codigosErrores() == codigos,
                 qPrintable(informe(QStringLiteral("%1: no se ha registrado").arg(paso))));
        const auto ventana
            = esperar([](const Ventana &v) { return v.marco.size() == kVentanaError; });
        QVERIFY2(ventana, qPrintable(informe(QStringLiteral("%1: no se ve").arg(paso))));
        QCOMPARE(ventana->marco.topLeft(), QPoint(1024 - kVentanaError.width(), 0));
        // The stacking: nothing on the screen lies over it.
        std::optional<Ventana> encima;
        reloj.restart();
        do {
            QTest::qWait(100);
            for (const Ventana &v : raton.apiladas())
                if (v.marco.intersects(ventana->marco)) {
                    encima = v;
                    break;
                }
        } while ((!encima || encima->id != ventana->id) && reloj.elapsed() < 5000);
        QVERIFY2(encima && encima->id == ventana->id,
                 qPrintable(informe(QStringLiteral("%1: la ventana 0x%2 está encima")
                                        .arg(QString::fromUtf8(paso))
                                        .arg(encima ? encima->id : 0, 0, 16))));
        // The screen as the user sees it: the window's dark red where it is.
        const QString archivo = QDir(m_inst.ruta("casa")).filePath(QStringLiteral("pantalla.png"));
        QProcess captura;
        QProcessEnvironment entorno = m_inst.entorno();
        entorno.insert(QStringLiteral("DISPLAY"), x.display());
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        captura.setProcessEnvironment(entorno);
        captura.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kCapturaArg), archivo});
        QVERIFY(captura.waitForFinished(kEsperaMs));
        QCOMPARE(captura.exitCode(), 0);
        const QImage pantalla(archivo);
        QCOMPARE(pantalla.size(), QSize(1024, 768));
        int rojos = 0;
        const QRect marco = ventana->marco;
        for (int y = marco.top(); y <= marco.bottom(); ++y)
            for (int px = marco.left(); px <= marco.right(); ++px) {
                const QColor c = pantalla.pixelColor(px, y);
                rojos += c.red() > 150 && c.green() < 60 && c.blue() < 60;
            }
        QVERIFY2(rojos > marco.width() * marco.height() / 2,
                 qPrintable(informe(QStringLiteral("%1: %2 de %3 puntos rojos")
                                        .arg(QString::fromUtf8(paso))
                                        .arg(rojos)
                                        .arg(marco.width() * marco.height()))));
    };

    // The login: the first demo employee's button fills the password in, Aceptar logs in.
    const auto login = nuevaPantalla();
    QVERIFY2(login, qPrintable(informe(QStringLiteral("sin login"))));
    QVERIFY(raton.pulsar(*login, puntoEmpleado(login->marco, 0)));
    QVERIFY(raton.pulsar(*login, puntoDiseno(login->marco, kClave, kClaveAceptar.center())));

    // The menu, full-screen: a program the installation lacks.
    const auto menu = nuevaPantalla();
    QVERIFY2(menu, qPrintable(informe(QStringLiteral("sin menú"))));
    QVERIFY(raton.pulsar(*menu, puntoDiseno(menu->marco, kMenu, kMenuProveedores)));
    const QString noHay = QStringLiteral("**Error Nro:  48");
    comprobarEncima({noHay}, "menú");
    if (QTest::currentTestFailed())
        return;

    // The configuration screen, modal and full-screen, comes up over the menu: the window
    // stays above it.
    QVERIFY(raton.pulsar(*menu, puntoDiseno(menu->marco, kMenu, kMenuConfiguracion)));
    const auto opciones = nuevaPantalla();
    QVERIFY2(opciones, qPrintable(informe(QStringLiteral("sin configuración"))));
    comprobarEncima({noHay}, "configuración");
    if (QTest::currentTestFailed())
        return;

    // A new failure on the modal screen shows there, with its own description.
    QVERIFY(raton.pulsar(*opciones, puntoDiseno(opciones->marco, kOpciones, kOpcionesImportar)));
    QElapsedTimer reloj;
    reloj.start();
    const QString registro = QDir(m_inst.carpeta()).filePath(QStringLiteral("Errores.log"));
    const auto linea = [&] {
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    while (!linea().contains(QLatin1String("Calbrenu")) && reloj.elapsed() < kEsperaMs)
        p.waitForFinished(100);
    QVERIFY2(linea().contains(QLatin1String("Calbrenu")), qPrintable(informe(linea())));
    comprobarEncima({noHay}, "configuración, otro fallo");
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kCapturaArg) == 0)
        return capturar(argc, argv);
    QApplication app(argc, argv);
    tst_VentanaError t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ventanaerror.moc"
