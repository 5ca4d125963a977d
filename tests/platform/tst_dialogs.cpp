// The real message boxes: wide enough for the titles the suite gives them, measured offscreen
// and seen in openbox's title bars on a display of the test's own.
#include "Dialogs.h"
#include "Fonts.h"
#include "PantallaVirtual.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

class tst_Dialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boxHoldsItsTitle_data();
    void boxHoldsItsTitle();
    void textWholeInsideTheScreen_data();
    void textWholeInsideTheScreen();
    void titleWholeInOpenbox();
};

namespace {

struct Caso
{
    const char *nombre;
    bool pregunta;
    QString texto;
    QString titulo;
};

// Boxes of the suite whose text is shorter than their title needs.
QList<Caso> casos()
{
    return {
        {"wrong password",
         false,
         QStringLiteral("Contraseña errónea."),
         QStringLiteral("Clave de Gerencia")},
        {"code taken",
         false,
         QStringLiteral("Ese código ya existe"),
         QStringLiteral("Mantenimiento")},
        {"nobody chosen",
         false,
         QStringLiteral("Tiene que seleccionar un empleado o entrar en modo Direccion"),
         QStringLiteral("Claves")},
        {"program's name", false, QStringLiteral("Aviso"), QString()},
        {"question",
         true,
         QStringLiteral("¿Desea eliminar la impresora 3?"),
         QStringLiteral("Impresoras")},
    };
}

struct Vista
{
    QSize tamano;
    QSize necesario;  // what the box's contents ask for at its width
    QString oculto;   // what it keeps of its text from its reader (unseenOfBox)
    QString mostrado; // its label's text
    QString copiado;  // the whole text copied from it
};

// Shows a box as the programs do, and what it looked like once up.
Vista mostrar(bool pregunta, const QString &texto, const QString &titulo)
{
    Vista v;
    QTimer::singleShot(0, [&] {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(caja);
        QCoreApplication::processEvents();
        v.tamano = caja->size();
        v.necesario = QSize(caja->layout()->totalMinimumSize().width(),
                            caja->layout()->hasHeightForWidth()
                                ? caja->layout()->totalHeightForWidth(caja->width())
                                : caja->layout()->totalMinimumSize().height());
        v.oculto = unseenOfBox(*caja, texto);
        if (const auto *l = caja->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            v.mostrado = l->text();
        v.copiado = copiedFromBox(*caja, 0, int(v.mostrado.size()));
        caja->done(QMessageBox::Ok);
    });
    QtDialogs qt;
    Dialogs &cajas = qt;
    if (pregunta)
        cajas.question(texto, titulo);
    else
        cajas.message(texto, titulo, Dialogs::Icon::Information);
    return v;
}

} // namespace

void tst_Dialogs::initTestCase()
{
    // The programs' fonts and a program's name.
    Fonts::install();
    QCoreApplication::setApplicationName(QStringLiteral("Principal"));
}

void tst_Dialogs::boxHoldsItsTitle_data()
{
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("titulo");
    for (const Caso &c : casos())
        QTest::newRow(c.nombre) << c.pregunta << c.texto << c.titulo;
}

void tst_Dialogs::boxHoldsItsTitle()
{
    QFETCH(bool, pregunta);
    QFETCH(QString, texto);
    QFETCH(QString, titulo);
    const Vista v = mostrar(pregunta, texto, titulo);
    QVERIFY(v.tamano.isValid());
    const QString mostrado = titulo.isEmpty() ? QCoreApplication::applicationName() : titulo;

    // A title bar shows the title in bold beside the window's icon and its three buttons, each
    // about a square of a title bar's height.
    QFont negrita = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    negrita.setBold(true);
    const int barra = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int ancho = QFontMetrics(negrita).horizontalAdvance(mostrado) + 4 * barra;
    QVERIFY2(v.tamano.width() >= ancho,
             qPrintable(QStringLiteral("%1 < %2").arg(v.tamano.width()).arg(ancho)));
    // openbox's own theme as Debian ships it: the title in Sans Bold 8, and 124 pixels of its
    // title bar for the icon, the three buttons and the gaps.
    QFont openbox(QStringLiteral("Sans"));
    openbox.setPointSize(8);
    openbox.setBold(true);
    QVERIFY(v.tamano.width() >= QFontMetrics(openbox).horizontalAdvance(mostrado) + 124);
    // Its text is all there at that width.
    QVERIFY(v.tamano.height() >= v.necesario.height());
    QVERIFY(v.tamano.width() >= v.necesario.width());
    // No box is wider than its screen.
    QVERIFY(v.tamano.width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
}

void tst_Dialogs::textWholeInsideTheScreen_data()
{
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<QString>("texto");
    // Whether a word goes on to the next line, and after what when it is a path.
    QTest::addColumn<bool>("palabraPartida");
    QTest::addColumn<QString>("partidaTras");
    const QString clave = QStringLiteral("7F3A9C21").repeated(24);
    QString ruta = QStringLiteral("/srv");
    for (int i = 0; i < 8; ++i)
        ruta += QStringLiteral("/carpeta-de-copias-numero-%1").arg(i);
    QTest::newRow("sentences")
        << false
        << QStringLiteral("No se ha podido imprimir el ticket. Compruebe que la impresora está "
                          "encendida, que tiene papel y que el cable está bien conectado; "
                          "después vuelva a intentarlo o elija otra impresora en la configuración.")
        << false << QString();
    QTest::newRow("a word no line holds")
        << false << QStringLiteral("Código de activación:\n\n") + clave + QStringLiteral(" (copie)")
        << true << QString();
    QTest::newRow("a path no line holds, in a question")
        << true << QStringLiteral("¿Desea guardar la copia en ") + ruta + QStringLiteral("?")
        << true << QStringLiteral("/");
}

// A text as wide as the screen or wider shows whole inside it: no character of it is left off
// the box or the screen.
void tst_Dialogs::textWholeInsideTheScreen()
{
    QFETCH(bool, pregunta);
    QFETCH(QString, texto);
    QFETCH(bool, palabraPartida);
    QFETCH(QString, partidaTras);
    const Vista v = mostrar(pregunta, texto, QStringLiteral("Principal"));
    QVERIFY2(v.oculto.isEmpty(), qPrintable(v.oculto + QStringLiteral("\n\n") + v.mostrado));
    // A word goes on to the next line only where no line holds it.
    const auto enUnaLinea
        = [](QString t) { return t.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QCOMPARE(enUnaLinea(v.mostrado) != enUnaLinea(texto), palabraPartida);
    if (!partidaTras.isEmpty())
        QVERIFY2(v.mostrado.contains(partidaTras + QLatin1Char('\n')), qPrintable(v.mostrado));
    // The line ends are the box's own: copied, the text is as given.
    QCOMPARE(v.copiado, texto);
}

namespace {

// The test's display as the window manager keeps it, asked directly: what it has drawn around
// a window and which window it has given the focus (Qt learns both from events, which a busy
// window manager may send late or, for a box that has just gone, not at all).
class PantallaX
{
public:
    PantallaX()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_raiz = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_activa = atomo("_NET_ACTIVE_WINDOW");
        m_bordes = atomo("_NET_FRAME_EXTENTS");
    }
    ~PantallaX() { xcb_disconnect(m_c); }
    PantallaX(const PantallaX &) = delete;
    PantallaX &operator=(const PantallaX &) = delete;

    // The title bar's place on the screen; empty while the window manager has not framed it.
    QRect barra(QWidget *w)
    {
        if (m_raiz == 0)
            return {};
        const auto ventana = xcb_window_t(w->winId());
        const QList<quint32> bordes = cardinales(ventana, m_bordes);
        auto *sitio = xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, ventana, m_raiz, 0, 0), nullptr);
        auto *medidas = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, ventana), nullptr);
        QRect r;
        // Left, right, top, bottom.
        if (sitio && medidas && bordes.size() == 4 && bordes.at(2) > 0)
            r = QRect(sitio->dst_x - int(bordes.at(0)),
                      sitio->dst_y - int(bordes.at(2)),
                      medidas->width + int(bordes.at(0) + bordes.at(1)),
                      int(bordes.at(2)));
        std::free(sitio);
        std::free(medidas);
        return r;
    }

    // Whether the window manager has given `w` the focus.
    bool activa(QWidget *w)
    {
        const QList<quint32> v = cardinales(m_raiz, m_activa, XCB_ATOM_WINDOW);
        return !v.isEmpty() && v.first() == quint32(w->winId());
    }

    // Asks for the focus on `w` as a pager does, which the window manager grants whatever its
    // rules against windows taking the focus.
    void darFoco(QWidget *w)
    {
        if (m_raiz == 0)
            return;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = xcb_window_t(w->winId());
        e.type = m_activa;
        e.data.data32[0] = 2; // the request of a pager: the user's own
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c,
                       0,
                       m_raiz,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
    }

private:
    xcb_atom_t atomo(const char *nombre)
    {
        auto *r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(nombre)), nombre), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    QList<quint32> cardinales(xcb_window_t w, xcb_atom_t a, xcb_atom_t tipo = XCB_ATOM_CARDINAL)
    {
        QList<quint32> v;
        auto *r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, a, tipo, 0, 4), nullptr);
        if (r && r->format == 32) {
            const auto *d = static_cast<const quint32 *>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                v << d[i];
        }
        std::free(r);
        return v;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_raiz = 0;
    xcb_atom_t m_activa = XCB_ATOM_NONE;
    xcb_atom_t m_bordes = XCB_ATOM_NONE;
};

// The sizes the message boxes take once their windows are shown: a window manager framing a
// window meanwhile may put it anywhere, its title bar above the screen.
class Redimensiones : public QObject
{
public:
    Redimensiones() { qApp->installEventFilter(this); }
    QList<QSize> tomar() { return std::exchange(m_tamanos, {}); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The box's own resizes; those the window system reports (spontaneous) echo, late on a
        // busy computer, the sizes the window had on its way to the screen.
        auto *caja = qobject_cast<QMessageBox *>(o);
        if (caja && e->type() == QEvent::Resize && !e->spontaneous() && caja->windowHandle()
            && caja->windowHandle()->isVisible())
            m_tamanos << static_cast<QResizeEvent *>(e)->size();
        return false;
    }

private:
    QList<QSize> m_tamanos;
};

// The white pixels of a window's title bar as the window manager shows it now.
int blancosAhora(QWidget *w, const QRect &barra)
{
    const QImage imagen
        = w->screen()
              ->grabWindow(0, barra.left(), barra.top(), barra.width(), barra.height())
              .toImage();
    int blancos = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb p = imagen.pixel(x, y);
            blancos += qRed(p) >= 220 && qGreen(p) >= 220 && qBlue(p) >= 220;
        }
    return blancos;
}

// The white pixels of a window's title bar, as the window manager draws it: its letters, the
// window's icon and its buttons. Once the window is framed and has the focus, and the bar has
// stopped changing: openbox draws the focused frame some time after it has given the focus, later
// still on a busy computer.
int blancosDelTitulo(QWidget *w)
{
    PantallaX x;
    QElapsedTimer reloj;
    reloj.start();
    // The window manager may leave the focus where it was when a box has just gone: asked for.
    const auto enMarcoYActiva = [&] { return !x.barra(w).isEmpty() && x.activa(w); };
    while (reloj.elapsed() < 20000 && !enMarcoYActiva()) {
        if (reloj.elapsed() % 1000 < 20) {
            w->raise();
            w->activateWindow();
            if (reloj.elapsed() >= 1000)
                x.darFoco(w);
        }
        QTest::qWait(20);
    }
    // What was missing, for the failure's message: -1 the focus, -2 the frame, -3 a title bar
    // on the screen.
    if (!enMarcoYActiva())
        return x.barra(w).isEmpty() ? -2 : -1;
    if (!w->screen()->geometry().contains(x.barra(w)))
        return -3;
    int anterior = -1;
    int blancos = 0;
    while (reloj.elapsed() < 40000) {
        QTest::qWait(250);
        blancos = blancosAhora(w, x.barra(w));
        if (blancos > 0 && blancos == anterior)
            break;
        anterior = blancos;
    }
    return blancos;
}

// Run as a program of the test's display: each box as the programs show it, then its title
// on a window far wider than the title needs; a line each: the box's width, both counts and
// the sizes the box took once shown.
int titulosEnPantalla(int argc, char **argv)
{
    QApplication app(argc, argv);
    Fonts::install();
    QCoreApplication::setApplicationName(QStringLiteral("Principal"));
    QTextStream salida(stdout);
    Redimensiones redimensiones;
    for (const Caso &c : casos()) {
        int ancho = 0;
        int caja = -1;
        QTimer::singleShot(0, [&] {
            auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!b)
                return;
            caja = blancosDelTitulo(b);
            ancho = b->frameGeometry().width();
            b->done(QMessageBox::Ok);
        });
        QtDialogs qt;
        Dialogs &cajas = qt;
        if (c.pregunta)
            cajas.question(c.texto, c.titulo);
        else
            cajas.message(c.texto, c.titulo, Dialogs::Icon::Information);
        QStringList tamanos;
        for (const QSize t : redimensiones.tomar())
            tamanos << QStringLiteral("%1x%2").arg(t.width()).arg(t.height());

        QDialog referencia;
        referencia.setWindowTitle(c.titulo.isEmpty() ? QCoreApplication::applicationName()
                                                     : c.titulo);
        referencia.setFixedSize(800, 100);
        int entero = -1;
        QTimer::singleShot(0, [&] {
            entero = blancosDelTitulo(&referencia);
            referencia.done(0);
        });
        referencia.exec();
        salida << c.nombre << '\t' << ancho << '\t' << caja << '\t' << entero << '\t'
               << tamanos.join(QLatin1Char(' ')) << '\n';
        salida.flush();
    }
    return 0;
}

} // namespace

void tst_Dialogs::titleWholeInOpenbox()
{
    if (ejecutable("Xvfb").isEmpty() || ejecutable("openbox").isEmpty())
        QSKIP("Xvfb and openbox are not installed");
    // The size the cut titles were seen at.
    ServidorX x;
    QString error;
    QVERIFY2(x.arrancar(&error, QSize(1024, 768)), qPrintable(error));
    GestorVentanas openbox;
    QVERIFY2(openbox.arrancar(x.display(), &error), qPrintable(error));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A window the window manager left without the focus (it does now and then on a busy
    // computer, whatever the window asks) shows no focused title bar to count: measured again.
    // A box's title bar off the screen is the box's own fault: never measured again.
    const auto sinMedir = [](int blancos) { return blancos == -1 || blancos == -2; };
    QStringList lineas;
    for (int vez = 0; vez < 3; ++vez) {
        QProcess programa;
        programa.setProcessEnvironment(env);
        programa.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--titulos")});
        QVERIFY(programa.waitForFinished(180000));
        const QString salida = QString::fromUtf8(programa.readAllStandardOutput());
        QVERIFY2(programa.exitCode() == 0,
                 qPrintable(salida + QString::fromLocal8Bit(programa.readAllStandardError())));
        lineas = salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lineas.size(), casos().size());
        const bool medidas = std::all_of(lineas.cbegin(), lineas.cend(), [&](const QString &l) {
            const QStringList c = l.split(QLatin1Char('\t'));
            return c.size() == 5 && !sinMedir(c.at(2).toInt()) && c.at(3).toInt() >= 0;
        });
        if (medidas)
            break;
    }
    for (const QString &linea : lineas) {
        const QStringList c = linea.split(QLatin1Char('\t'));
        QCOMPARE(c.size(), 5);
        const int caja = c.at(2).toInt();
        const int entero = c.at(3).toInt();
        // Resized once shown, a box being framed meanwhile was now and then put in the screen's
        // corner with its title bar above the screen (on a busy computer, a few boxes in a
        // hundred).
        QVERIFY2(c.at(4).isEmpty(),
                 qPrintable(QStringLiteral("%1: resized once shown to %2").arg(c.at(0), c.at(4))));
        // A title cut in the middle ("Mante... iento") has other letters than the whole one.
        QVERIFY2(
            entero > 0 && qAbs(caja - entero) <= qMax(3, entero / 50),
            qPrintable(
                QStringLiteral("%1: %2 pixels wide, %3 white pixels in its title "
                               "bar, %4 with the whole title (-1: never given the focus, -2: never "
                               "framed, -3: its title bar off the screen)")
                    .arg(c.at(0), c.at(1), c.at(2), c.at(3))));
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--titulos") == 0)
        return titulosEnPantalla(argc, argv);
    QApplication app(argc, argv);
    tst_Dialogs t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dialogs.moc"
