// The listings that slide in from the left, on the installed Stock, on a busy computer with a
// window manager: every opening slides on to the right and ends with the listing at its place,
// whatever places the window manager reports on the way (it reports them late, an earlier one
// after a later one).
#include "Appearance.h"
#include "ErrorLog.h"
#include "Form.h"
#include "PantallaVirtual.h"
#include "PantallasRegistradas.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <sched.h>

#include <cstring>
#include <memory>

namespace {

const char *const kGirarArg = "--girar";
constexpr int kAperturas = 10;

// This test run again as: --girar: a busy loop until it is killed.
[[noreturn]] void girar()
{
    volatile unsigned long n = 0;
    for (;;)
        n = n + 1;
}

// The first two processors this test may run on (one on a computer of one): the processors of
// the display, its programs and its load.
QList<int> procesadores()
{
    cpu_set_t permitidos;
    CPU_ZERO(&permitidos);
    QList<int> out;
    if (sched_getaffinity(0, sizeof permitidos, &permitidos) != 0)
        return out;
    for (int n = 0; n < CPU_SETSIZE && out.size() < 2; ++n)
        if (CPU_ISSET(n, &permitidos))
            out << n;
    return out;
}

bool fijarEn(qint64 pid, const QList<int> &cpus)
{
    cpu_set_t juego;
    CPU_ZERO(&juego);
    for (const int n : cpus)
        CPU_SET(n, &juego);
    return sched_setaffinity(pid_t(pid), sizeof juego, &juego) == 0;
}

// A busy loop on each processor, stopped with the object.
class Carga
{
public:
    explicit Carga(const QList<int> &cpus)
    {
        for (const int n : cpus) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(), {QLatin1String(kGirarArg)});
            if (p->waitForStarted(5000) && fijarEn(p->processId(), {n}))
                m_bucles.push_back(std::move(p));
        }
        m_completa = int(m_bucles.size()) == cpus.size();
    }
    ~Carga()
    {
        for (const auto &p : m_bucles) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    bool completa() const { return m_completa; }

private:
    std::vector<std::unique_ptr<QProcess>> m_bucles;
    bool m_completa = false;
};

QPoint centro(Form &f, const char *control)
{
    const QWidget *w = f.control(QLatin1String(control));
    return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()).center();
}

// One listing as the user reaches it: the Stock menu's entry, the screen between (if any) and
// its button, and the listing's exit; the listing's place on the display.
struct Listado
{
    QPoint entrada;
    std::optional<QPoint> boton;
    QPoint salir;
    QRect lugar;
};

// The window of `pid` that is none of `conocidas`, once it has come up.
std::optional<Ventana> otraVentana(Escena &e, qint64 pid, const QList<qulonglong> &conocidas)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < Escena::kEsperaMs && e.vivo()) {
        for (const Ventana &v : e.raton().ventanas(pid))
            if (!conocidas.contains(v.id))
                return v;
        e.esperar(50);
    }
    return std::nullopt;
}

// How a listing slid in: where it came to rest, and whether it went back to the left on the way.
struct Recorrido
{
    QRect fin;
    bool atras = false;
};

// Window `id` looked at without pause as it slides in, until it has held `lugar` for half a
// second, or any other place for two seconds (a listing still sliding under the load moves on
// well before); nothing when it has left the screen.
std::optional<Recorrido> recorrido(Escena &e, qulonglong id, const QRect &lugar)
{
    QElapsedTimer reloj;
    reloj.start();
    QElapsedTimer quieta;
    std::optional<QRect> antes;
    bool atras = false;
    while (reloj.elapsed() < Escena::kEsperaMs && e.vivo()) {
        const std::optional<QRect> ahora = e.raton().marco(id);
        if (!ahora)
            return std::nullopt;
        if (ahora != antes) {
            atras = atras || (antes && ahora->left() < antes->left());
            quieta.start();
        }
        antes = ahora;
        if (quieta.elapsed() >= (*ahora == lugar ? 500 : 2000))
            break;
    }
    if (!antes)
        return std::nullopt;
    return Recorrido{*antes, atras};
}

} // namespace

class tst_Deslizamiento : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void llegaASuSitio_data();
    void llegaASuSitio();

private:
    // The places of the listing `nombre` and of what leads to it, on a display of 1024 x 768,
    // as the installed Stock lays its screens out.
    Listado listado(const QString &nombre);

    Instalacion m_inst;
    QList<int> m_cpus;
};

void tst_Deslizamiento::initTestCase()
{
    for (const char *herramienta : {"Xvfb", "xdotool", "xwininfo", "xprop", "openbox"})
        if (ejecutable(herramienta).isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("%1 no está instalado (scripts/install-deps lo instala)")
                               .arg(QLatin1String(herramienta))));
    // The display, its programs and their load share two processors, as on a small till.
    m_cpus = procesadores();
    QVERIFY(!m_cpus.isEmpty());
    QVERIFY(fijarEn(0, m_cpus));
    const QString fallo = m_inst.preparar();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    Appearance::install(qEnvironmentVariable("TEZ_PROGRAM_BIN"));
}

Listado tst_Deslizamiento::listado(const QString &nombre)
{
    TestInstallation enProceso;
    enProceso.platform().setScreenSize(QSize(1024, 768));
    Listado l;
    const bool interno = nombre == QLatin1String("frmListadoInterno");
    {
        std::unique_ptr<QWidget> menu(PantallasRegistradas::crear(QStringLiteral("frmMenu")));
        if (auto *f = qobject_cast<Form *>(menu.get()))
            l.entrada = centro(*f, interno ? "BtCitas" : "btnCompras");
    }
    if (interno) {
        std::unique_ptr<QWidget> almacen(
            PantallasRegistradas::crear(QStringLiteral("FRMALMACENINTERNO")));
        if (auto *f = qobject_cast<Form *>(almacen.get()))
            l.boton = centro(*f, "bt_mov");
    }
    // Registered, the listing has slid to its place.
    if (auto *f = qobject_cast<Form *>(PantallasRegistradas::crear(nombre))) {
        l.salir = centro(*f, "command2");
        l.lugar = f->geometry();
    }
    CerrarVentanaError();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return l;
}

void tst_Deslizamiento::llegaASuSitio_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::newRow("Ver Movimientos") << QStringLiteral("frmlistadoMovimientos");
    QTest::newRow("Listado de Consumo Interno") << QStringLiteral("frmListadoInterno");
}

// Opened ten times under the load, the listing never goes back on its way and ends each time at
// its place.
void tst_Deslizamiento::llegaASuSitio()
{
    QFETCH(QString, nombre);
    const Listado sitios = listado(nombre);
    QVERIFY(!sitios.entrada.isNull() && !sitios.salir.isNull() && sitios.lugar.isValid());

    Escena e(m_inst);
    const QString error = e.arrancar(true, QSize(1024, 768));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Raton &raton = e.raton();
    const auto menu = e.entrar();
    QVERIFY2(menu, qPrintable(e.informe(QStringLiteral("sin menú"))));
    const qint64 stock = e.abrirStock(*menu);
    QVERIFY2(stock, qPrintable(e.informe(QStringLiteral("Stock no ha arrancado"))));
    const auto menuStock = e.nuevaPantalla(stock);
    QVERIFY2(menuStock, qPrintable(e.informe(QStringLiteral("sin menú de Stock"))));
    QList<qulonglong> conocidas{menuStock->id};
    std::optional<Ventana> desde = menuStock;
    if (sitios.boton) {
        QVERIFY(raton.pulsar(*menuStock, sitios.entrada));
        desde = e.nuevaPantalla(stock);
        QVERIFY2(desde, qPrintable(e.informe(QStringLiteral("sin el almacén interno"))));
        conocidas << desde->id;
    }
    const QPoint abrir = sitios.boton.value_or(sitios.entrada);

    const Carga carga(m_cpus);
    QVERIFY(carga.completa());
    QStringList fallos;
    for (int vez = 1; vez <= kAperturas; ++vez) {
        QVERIFY(raton.pulsar(*desde, abrir));
        const auto listado = otraVentana(e, stock, conocidas);
        QVERIFY2(listado,
                 qPrintable(e.informe(QStringLiteral("apertura %1: no se abre").arg(vez))));
        const auto r = recorrido(e, listado->id, sitios.lugar);
        QVERIFY2(r, qPrintable(e.informe(QStringLiteral("apertura %1: se cierra").arg(vez))));
        if (r->atras)
            fallos << QStringLiteral("la %1.ª vuelve atrás").arg(vez);
        if (r->fin != sitios.lugar)
            fallos << QStringLiteral("la %1.ª acaba en %2,%3")
                          .arg(vez)
                          .arg(r->fin.left())
                          .arg(r->fin.top());
        QVERIFY(raton.pulsar(*listado, sitios.salir));
        QVERIFY2(e.esperarCerrada(stock, listado->id),
                 qPrintable(e.informe(QStringLiteral("apertura %1: no se cierra").arg(vez))));
    }
    QVERIFY2(fallos.isEmpty(),
             qPrintable(QStringLiteral("su sitio es %1,%2; %3")
                            .arg(sitios.lugar.left())
                            .arg(sitios.lugar.top())
                            .arg(fallos.join(QStringLiteral(", ")))));
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kGirarArg) == 0)
        girar();
    QApplication app(argc, argv);
    tst_Deslizamiento t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_deslizamiento.moc"
