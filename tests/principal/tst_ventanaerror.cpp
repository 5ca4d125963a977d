// The red error window of the installed programs on a screen of the test's own, with and
// without a window manager: on top when a failure is logged, over the screen being opened at
// that moment too; covered by any program's window that comes up later, whose controls under
// it then take the user's touch.
#include "Appearance.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Form.h"
#include "PantallaVirtual.h"
#include "PantallasRegistradas.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kEsperaMs = Escena::kEsperaMs;
const char *const kCapturaArg = "--captura";

// Principal's menu: Proveedores (a suite program this system lacks), Caja (the till, missing
// too), Stock and Configuración (modal); the configuration screen's Importar Datos (another
// missing program).
const QPoint kMenuProveedores(4455 + 510, 1395 + 570);
const QPoint kMenuCaja(10365 + 510, 1395 + 570);
const QPoint kMenuConfiguracion(10365 + 510, 3600 + 570);
const QSize kOpciones(15360, 11460);
const QPoint kOpcionesImportar(660 + 120 + 1650, 900 + 6000 + 390);
const QString kNoHay = QStringLiteral("**Error Nro:  48");

// This test run again as: --captura FILE, on the display of DISPLAY: the whole screen to FILE.
int capturar(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QGuiApplication app(argc, argv);
    QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla && pantalla->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

// The points of `marco` in the dark red of the error window.
int rojos(const QImage &imagen, const QRect &marco)
{
    int n = 0;
    for (int y = marco.top(); y <= marco.bottom(); ++y)
        for (int x = marco.left(); x <= marco.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
    return n;
}

// The points of `marco` that differ between two images.
int distintos(const QImage &a, const QImage &b, const QRect &marco)
{
    int n = 0;
    for (int y = marco.top(); y <= marco.bottom(); ++y)
        for (int x = marco.left(); x <= marco.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QRect enVentana(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Where the user touches Stock's screens on a screen of a size, in each window's pixels, as
// the screens lay themselves out there (the menu spreads over the screen, the month views fit
// their letter).
struct SitiosStock
{
    QPoint verMovimientos; // the menu's entry
    QPoint salir;          // the listing's exit
    QRect hasta;           // the listing's "Hasta" month view
    QPoint siguienteMes;   // its next-month arrow
};

} // namespace

class tst_VentanaError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void encimaAlFallar_data();
    void encimaAlFallar();
    void pantallasDeStock_data();
    void pantallasDeStock();

private:
    SitiosStock sitiosStock(QSize tamano);

    Instalacion m_inst;
    std::unique_ptr<TestInstallation> m_enProceso;
};

namespace {

// The user's screen, and what the user sees of the error window there.
class EscenaError : public Escena
{
public:
    explicit EscenaError(const Instalacion &inst)
        : Escena(inst)
        , m_inst(inst)
    {}

    // The whole screen as the user sees it.
    QImage captura()
    {
        const QString archivo = QDir(m_inst.ruta("casa")).filePath(QStringLiteral("pantalla.png"));
        QFile::remove(archivo);
        QProcess p;
        QProcessEnvironment entorno = m_inst.entorno();
        entorno.insert(QStringLiteral("DISPLAY"), display());
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(entorno);
        p.start(QCoreApplication::applicationFilePath(), {QLatin1String(kCapturaArg), archivo});
        p.waitForFinished(kEsperaMs);
        return QImage(archivo);
    }

    // The window on top of the stacking at `marco`.
    std::optional<Ventana> encimaDe(const QRect &marco) const
    {
        for (const Ventana &v : raton().apiladas())
            if (v.marco.intersects(marco))
                return v;
        return std::nullopt;
    }

    // The error window of `pid` once the log holds `codigos`: at the top right, above every
    // window on the screen, and seen there. Empty when so; else what is not.
    QString encima(qint64 pid, const QStringList &codigos, std::optional<Ventana> *roja = nullptr)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (m_inst.codigosErrores() != codigos && reloj.elapsed() < kEsperaMs && vivo())
            esperar(100);
        if (m_inst.codigosErrores() != codigos)
            return informe(QStringLiteral("no se ha registrado"));
        const auto ventana = this->ventana(pid, esVentanaError);
        if (!ventana)
            return informe(QStringLiteral("no se ve"));
        if (roja)
            *roja = ventana;
        const QRect marco = ventana->marco;
        if (marco.topRight() != QPoint(tamano().width() - 1, 0))
            return informe(QStringLiteral("no está arriba a la derecha: %1,%2")
                               .arg(marco.left())
                               .arg(marco.top()));
        std::optional<Ventana> arriba;
        reloj.restart();
        do {
            esperar(100);
            arriba = encimaDe(marco);
        } while ((!arriba || arriba->id != ventana->id) && reloj.elapsed() < 5000);
        if (!arriba || arriba->id != ventana->id)
            return informe(
                QStringLiteral("la ventana 0x%1 está encima").arg(arriba ? arriba->id : 0, 0, 16));
        const int vistos = rojos(captura(), marco);
        if (vistos <= marco.width() * marco.height() / 2)
            return informe(QStringLiteral("%1 de %2 puntos rojos")
                               .arg(vistos)
                               .arg(marco.width() * marco.height()));
        return {};
    }

    // The error window `roja` under a window come up later, and not seen. Empty when so; else
    // what is not.
    QString cubierta(const Ventana &roja)
    {
        std::optional<Ventana> arriba;
        QElapsedTimer reloj;
        reloj.start();
        do {
            esperar(100);
            arriba = encimaDe(roja.marco);
        } while ((!arriba || arriba->id == roja.id) && reloj.elapsed() < 5000);
        if (!arriba || arriba->id == roja.id)
            return informe(QStringLiteral("sigue encima"));
        const int vistos = rojos(captura(), roja.marco);
        if (vistos > roja.marco.width() * roja.marco.height() / 10)
            return informe(QStringLiteral("se ven %1 puntos rojos").arg(vistos));
        return {};
    }

private:
    const Instalacion &m_inst;
};

// Renames a table of the installation's database, as a broken database would lack it.
QString renombrar(const Instalacion &inst, const QString &de, const QString &a)
{
    try {
        Connection c;
        if (!c.openSqliteFile(inst.baseDatos()))
            return QStringLiteral("no se abre %1").arg(inst.baseDatos());
        c.execute(QStringLiteral("alter table %1 rename to %2").arg(de, a));
    } catch (const DbError &e) {
        return QString::fromLocal8Bit(e.what());
    }
    return {};
}

} // namespace

void tst_VentanaError::initTestCase()
{
    for (const char *herramienta : {"Xvfb", "xdotool", "xwininfo", "xprop", "openbox"})
        if (ejecutable(herramienta).isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("%1 no está instalado (scripts/install-deps lo instala)")
                               .arg(QLatin1String(herramienta))));
    const QString fallo = m_inst.preparar();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    // Stock's screens laid out here as the installed Stock lays them out.
    Appearance::install(qEnvironmentVariable("TEZ_PROGRAM_BIN"));
    m_enProceso = std::make_unique<TestInstallation>();
}

SitiosStock tst_VentanaError::sitiosStock(QSize tamano)
{
    m_enProceso->platform().setScreenSize(tamano);
    SitiosStock s;
    std::unique_ptr<QWidget> menu(PantallasRegistradas::crear(QStringLiteral("frmMenu")));
    if (auto *f = qobject_cast<Form *>(menu.get()))
        s.verMovimientos = enVentana(f->control(QStringLiteral("btnCompras"))).center();
    menu.reset();
    auto *f = qobject_cast<Form *>(
        PantallasRegistradas::crear(QStringLiteral("frmlistadoMovimientos")));
    if (f) {
        s.salir = enVentana(f->control(QStringLiteral("command2"))).center();
        QWidget *hasta = f->control(QStringLiteral("calendar2"));
        s.hasta = enVentana(hasta);
        if (auto *flecha = hasta->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
            s.siguienteMes = enVentana(flecha).center();
    }
    CerrarVentanaError();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return s;
}

void tst_VentanaError::encimaAlFallar_data()
{
    QTest::addColumn<bool>("gestor");
    QTest::newRow("sin gestor de ventanas") << false;
    QTest::newRow("openbox") << true;
}

// At each failure the window comes up over the full-screen screens, the modal ones too; a
// screen opened afterwards covers it until the next failure.
void tst_VentanaError::encimaAlFallar()
{
    QFETCH(bool, gestor);
    QFile::remove(QDir(m_inst.carpeta()).filePath(QStringLiteral("Errores.log")));
    EscenaError e(m_inst);
    const QString error = e.arrancar(gestor, QSize(1024, 768));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Raton &raton = e.raton();

    const auto menu = e.entrar();
    QVERIFY2(menu, qPrintable(e.informe(QStringLiteral("sin menú"))));
    QVERIFY(raton.pulsar(*menu, puntoDiseno(menu->marco, kMenu, kMenuProveedores)));
    std::optional<Ventana> roja;
    QString fallo = e.encima(e.principal(), {kNoHay}, &roja);
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("menú: ") + fallo));

    // The configuration screen, modal and full-screen, comes up over the menu, and over it.
    QVERIFY(raton.pulsar(*menu, puntoDiseno(menu->marco, kMenu, kMenuConfiguracion)));
    const auto opciones = e.nuevaPantalla(e.principal());
    QVERIFY2(opciones, qPrintable(e.informe(QStringLiteral("sin configuración"))));
    fallo = e.cubierta(*roja);
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("configuración: ") + fallo));

    // A new failure on the modal screen shows over it, with its own description.
    QVERIFY(raton.pulsar(*opciones, puntoDiseno(opciones->marco, kOpciones, kOpcionesImportar)));
    const QString registro = QDir(m_inst.carpeta()).filePath(QStringLiteral("Errores.log"));
    const auto linea = [&] {
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    QElapsedTimer reloj;
    reloj.start();
    while (!linea().contains(QLatin1String("Calbrenu")) && reloj.elapsed() < kEsperaMs)
        e.esperar(100);
    QVERIFY2(linea().contains(QLatin1String("Calbrenu")), qPrintable(e.informe(linea())));
    fallo = e.encima(e.principal(), {kNoHay});
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("configuración, otro fallo: ") + fallo));
}

void tst_VentanaError::pantallasDeStock_data()
{
    QTest::addColumn<bool>("gestor");
    QTest::addColumn<QSize>("tamano");
    for (const QSize tamano : {QSize(1024, 768), QSize(800, 600)}) {
        QTest::addRow("sin gestor de ventanas, %dx%d", tamano.width(), tamano.height())
            << false << tamano;
        QTest::addRow("openbox, %dx%d", tamano.width(), tamano.height()) << true << tamano;
    }
}

// After the till failed to start, Stock's screens (another program) come up over Principal's
// window, and the controls at their top right take the touch; a failure while Stock opens a
// screen shows Stock's window over that screen.
void tst_VentanaError::pantallasDeStock()
{
    QFETCH(bool, gestor);
    QFETCH(QSize, tamano);
    const SitiosStock sitios = sitiosStock(tamano);
    QVERIFY(!sitios.siguienteMes.isNull() && !sitios.verMovimientos.isNull());
    QFile::remove(QDir(m_inst.carpeta()).filePath(QStringLiteral("Errores.log")));
    EscenaError e(m_inst);
    const QString error = e.arrancar(gestor, tamano);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Raton &raton = e.raton();

    const auto menu = e.entrar();
    QVERIFY2(menu, qPrintable(e.informe(QStringLiteral("sin menú"))));
    QVERIFY(raton.pulsar(*menu, puntoDiseno(menu->marco, kMenu, kMenuCaja)));
    std::optional<Ventana> rojaPrincipal;
    QString fallo = e.encima(e.principal(), {kNoHay}, &rojaPrincipal);
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("caja: ") + fallo));

    // Stock's menu covers it.
    const qint64 stock = e.abrirStock(*menu);
    QVERIFY2(stock, qPrintable(e.informe(QStringLiteral("Stock no ha arrancado"))));
    const auto menuStock = e.nuevaPantalla(stock);
    QVERIFY2(menuStock, qPrintable(e.informe(QStringLiteral("sin menú de Stock"))));
    fallo = e.cubierta(*rojaPrincipal);
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("menú de Stock: ") + fallo));

    // The listing's first opening fails on a database without its colours: Stock's window
    // comes up over the listing being opened.
    QVERIFY2(
        renombrar(m_inst, QStringLiteral("colores"), QStringLiteral("colores_aparte")).isEmpty(),
        "no se ha podido renombrar la tabla");
    auto devolver = qScopeGuard(
        [this] { renombrar(m_inst, QStringLiteral("colores_aparte"), QStringLiteral("colores")); });
    QVERIFY(raton.pulsar(*menuStock, sitios.verMovimientos));
    const auto listado = e.nuevaPantalla(stock);
    QVERIFY2(listado, qPrintable(e.informe(QStringLiteral("sin Ver Movimientos"))));
    std::optional<Ventana> rojaStock;
    fallo = e.encima(stock, {QStringLiteral("frmlistadoMovimientos_Load")}, &rojaStock);
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("Ver Movimientos: ") + fallo));
    devolver.dismiss();
    QVERIFY(
        renombrar(m_inst, QStringLiteral("colores_aparte"), QStringLiteral("colores")).isEmpty());

    // Opened again, the listing covers it, and its "Hasta" month view turns to the next month
    // at the touch of its arrow, which lay under the window.
    QVERIFY(raton.pulsar(*listado, sitios.salir));
    QVERIFY2(e.esperarCerrada(stock, listado->id),
             qPrintable(e.informe(QStringLiteral("Ver Movimientos no se cierra"))));
    QVERIFY(raton.pulsar(*menuStock, sitios.verMovimientos));
    const auto deNuevo = e.nuevaPantalla(stock);
    QVERIFY2(deNuevo, qPrintable(e.informe(QStringLiteral("Ver Movimientos no vuelve"))));
    fallo = e.cubierta(*rojaStock);
    QVERIFY2(fallo.isEmpty(), qPrintable(QStringLiteral("Ver Movimientos otra vez: ") + fallo));
    QVERIFY(rojaStock->marco.contains(deNuevo->marco.topLeft() + sitios.siguienteMes));
    const QRect hasta = sitios.hasta.translated(deNuevo->marco.topLeft());
    const QImage antes = e.captura();
    QVERIFY(raton.pulsar(*deNuevo, sitios.siguienteMes));
    int cambiados = 0;
    QElapsedTimer reloj;
    reloj.start();
    do {
        e.esperar(100);
        cambiados = distintos(antes, e.captura(), hasta);
    } while (cambiados < hasta.width() * hasta.height() / 20 && reloj.elapsed() < 5000);
    QVERIFY2(cambiados >= hasta.width() * hasta.height() / 20,
             qPrintable(e.informe(QStringLiteral("el mes no cambia: %1 puntos").arg(cambiados))));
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
