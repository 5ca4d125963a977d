// The listings that slide in from the left, on the installed Stock, on a busy computer with a
// window manager: every opening slides on to the right and ends with the listing at its place.
// Both processors are kept busy, and the window manager is held up while each listing slides
// (a busy computer may give it no turn for seconds): once it runs again, it takes the listing
// to its place at once, not through the places the slide asked for while it was held up.
#include "Appearance.h"
#include "ErrorLog.h"
#include "Form.h"
#include "PantallaVirtual.h"
#include "PantallasRegistradas.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <poll.h>
#include <sched.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char *const kGirarArg = "--girar";
constexpr int kAperturas = 10;
// How long the window manager is held up at each opening: longer than the listing's slide
// takes on a busy computer, so that the program asks for every step it will.
constexpr int kRetenidoMs = 2500;
// Places a held-up window manager may give the listing before its own: the one it gives a new
// window (as far left as it lets one be) and the step that was asked for when it was held up.
constexpr int kSitiosAntes = 2;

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

// The display as this test watches it, through a connection of its own: the windows created
// straight below the root, and the places a window manager reports for one of them (its
// reports to the window's program, which every client watching the window gets too).
class VigiaX
{
public:
    explicit VigiaX(const QString &display)
        : m_c(xcb_connect(qPrintable(display), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mascara);
        xcb_flush(m_c);
    }
    ~VigiaX() { xcb_disconnect(m_c); }
    VigiaX(const VigiaX &) = delete;
    VigiaX &operator=(const VigiaX &) = delete;

    bool conectada() const { return m_root != 0 && !xcb_connection_has_error(m_c); }

    // What came before is forgotten: windows created, places reported.
    void olvidar()
    {
        leer(0);
        m_creadas.clear();
        m_lugares.clear();
        m_seguida = 0;
    }
    // The next window created below the root, once there is one; 0 when none is in `ms`.
    quint32 creada(int ms)
    {
        const QDeadlineTimer fin(ms);
        while (m_creadas.isEmpty() && !fin.hasExpired() && conectada())
            leer(int(fin.remainingTime()));
        return m_creadas.isEmpty() ? 0 : m_creadas.takeFirst();
    }
    // The places the window manager reports for `ventana` from now on are kept.
    void seguir(quint32 ventana)
    {
        m_seguida = ventana;
        const uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, ventana, XCB_CW_EVENT_MASK, &mascara);
        xcb_flush(m_c);
    }
    // The places reported so far, in order.
    QList<QPoint> lugares()
    {
        leer(0);
        return m_lugares;
    }

private:
    // Takes in what the server has sent; with nothing there, waits up to `ms` for it.
    void leer(int ms)
    {
        if (!tomarTodo() && ms > 0) {
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            if (::poll(&fd, 1, ms) > 0)
                tomarTodo();
        }
    }
    bool tomarTodo()
    {
        bool algo = false;
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            tomar(*e);
            std::free(e);
            algo = true;
        }
        return algo;
    }
    void tomar(const xcb_generic_event_t &e)
    {
        switch (e.response_type & ~0x80) {
        case XCB_CREATE_NOTIFY: {
            const auto &c = reinterpret_cast<const xcb_create_notify_event_t &>(e);
            if (c.parent == m_root && !c.override_redirect)
                m_creadas << c.window;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // The window manager's reports are sent events, in the root's coordinates; the
            // server's own are relative to the manager's frame.
            const auto &c = reinterpret_cast<const xcb_configure_notify_event_t &>(e);
            if ((e.response_type & 0x80) && c.window == m_seguida && m_seguida != 0)
                m_lugares << QPoint(c.x, c.y);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    xcb_window_t m_seguida = 0;
    QList<quint32> m_creadas;
    QList<QPoint> m_lugares;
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

// Window `id` looked at without pause until it has held `lugar` for half a second; one that
// never gets there is looked at for the suite's longest wait (a listing still sliding, or not
// moved on by a window manager given no turn, is not taken for one at rest). Nothing when it
// has left the screen.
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
        if (*ahora == lugar && quieta.elapsed() >= 500)
            break;
    }
    if (!antes)
        return std::nullopt;
    return Recorrido{*antes, atras};
}

// The places the window manager gave the listing before its own `suyo`, each once, in order;
// and whether one was to the left of the one before.
std::pair<QList<QPoint>, bool> sitiosAntes(const QList<QPoint> &lugares, QPoint suyo)
{
    QList<QPoint> antes;
    bool atras = false;
    for (qsizetype i = 0; i < lugares.size() && lugares.at(i) != suyo; ++i) {
        atras = atras || (i > 0 && lugares.at(i).x() < lugares.at(i - 1).x());
        if (!antes.contains(lugares.at(i)))
            antes << lugares.at(i);
    }
    return {antes, atras};
}

QString enTexto(const QList<QPoint> &lugares)
{
    QStringList out;
    for (const QPoint &p : lugares)
        out << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    return out.join(QLatin1Char(' '));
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

// Opened ten times under the load, with the window manager held up as it slides: the listing
// never goes back on its way, and once the window manager runs again it goes to its place
// through no more than the places it gave the listing while it was held up, and stays there.
void tst_Deslizamiento::llegaASuSitio()
{
    QFETCH(QString, nombre);
    const Listado sitios = listado(nombre);
    QVERIFY(!sitios.entrada.isNull() && !sitios.salir.isNull() && sitios.lugar.isValid());

    Escena e(m_inst);
    const QString error = e.arrancar(true, QSize(1024, 768));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Raton &raton = e.raton();
    VigiaX vigia(e.display());
    QVERIFY(vigia.conectada());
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
        vigia.olvidar();
        QVERIFY(raton.pulsar(*desde, abrir));
        // The listing's window is made before it is shown and slides: from then on the window
        // manager answers nothing until the slide has asked for all it will.
        const quint32 creada = vigia.creada(Escena::kEsperaMs);
        QVERIFY2(creada, qPrintable(e.informe(QStringLiteral("apertura %1: no se abre").arg(vez))));
        QVERIFY(e.gestor().detener(true));
        vigia.seguir(creada);
        e.esperar(kRetenidoMs);
        QVERIFY(e.gestor().detener(false));

        const auto listado = otraVentana(e, stock, conocidas);
        QVERIFY2(listado,
                 qPrintable(e.informe(QStringLiteral("apertura %1: no se abre").arg(vez))));
        QVERIFY2(
            listado->id == creada,
            qPrintable(QStringLiteral("apertura %1: la ventana hecha (%2) no es el listado (%3)")
                           .arg(vez)
                           .arg(creada)
                           .arg(listado->id)));
        const auto r = recorrido(e, listado->id, sitios.lugar);
        QVERIFY2(r, qPrintable(e.informe(QStringLiteral("apertura %1: se cierra").arg(vez))));
        const auto [antes, haciaAtras] = sitiosAntes(vigia.lugares(), sitios.lugar.topLeft());
        if (r->atras || haciaAtras)
            fallos << QStringLiteral("la %1.ª vuelve atrás").arg(vez);
        if (r->fin != sitios.lugar)
            fallos << QStringLiteral("la %1.ª acaba en %2,%3")
                          .arg(vez)
                          .arg(r->fin.left())
                          .arg(r->fin.top());
        else if (antes.size() > kSitiosAntes)
            fallos << QStringLiteral("la %1.ª pasa después por %2 sitios antes del suyo (%3)")
                          .arg(vez)
                          .arg(antes.size())
                          .arg(enTexto(antes));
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
