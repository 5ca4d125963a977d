// The real message boxes: wide enough for the titles the suite gives them, measured offscreen
// and seen in openbox's title bars on a display of the test's own.
#include "Dialogs.h"
#include "Fonts.h"
#include "PantallaVirtual.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

class tst_Dialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boxHoldsItsTitle_data();
    void boxHoldsItsTitle();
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
    QSize necesario; // what the box's contents ask for at its width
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

namespace {

// The white pixels of a window's title bar as the window manager shows it now.
int blancosAhora(QWidget *w)
{
    const QRect marco = w->frameGeometry();
    const QImage barra
        = w->screen()
              ->grabWindow(
                  0, marco.left(), marco.top(), marco.width(), w->geometry().top() - marco.top())
              .toImage();
    int blancos = 0;
    for (int y = 0; y < barra.height(); ++y)
        for (int x = 0; x < barra.width(); ++x) {
            const QRgb p = barra.pixel(x, y);
            blancos += qRed(p) >= 220 && qGreen(p) >= 220 && qBlue(p) >= 220;
        }
    return blancos;
}

// Asks the window manager for the focus on `w` as a pager does, which it grants whatever its
// rules against windows taking the focus (a window's own request it may leave unanswered when
// another window had the focus a moment before, as a box that has just gone did).
void darFoco(QWidget *w)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) {
        static const char nombre[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t *atomo = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(nombre)), nombre), nullptr);
        if (atomo) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = xcb_window_t(w->winId());
            e.type = atomo->atom;
            e.data.data32[0] = 2; // the request of a pager: the user's own
            e.data.data32[1] = XCB_CURRENT_TIME;
            const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_send_event(c,
                           0,
                           raiz,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
                               | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&e));
            xcb_flush(c);
            std::free(atomo);
        }
    }
    xcb_disconnect(c);
}

// The white pixels of a window's title bar, as the window manager draws it: its letters, the
// window's icon and its buttons. Once the window is framed and has the focus, and the bar has
// stopped changing: openbox draws the focused frame some time after it has given the focus, later
// still on a busy computer.
int blancosDelTitulo(QWidget *w)
{
    QElapsedTimer reloj;
    reloj.start();
    // The window manager may leave the focus where it was when a box has just gone: asked for.
    const auto enMarcoYActiva
        = [w] { return w->isActiveWindow() && w->frameGeometry().top() < w->geometry().top(); };
    while (reloj.elapsed() < 20000 && !enMarcoYActiva()) {
        if (reloj.elapsed() % 1000 < 20) {
            w->raise();
            w->activateWindow();
            if (reloj.elapsed() >= 1000)
                darFoco(w);
        }
        QTest::qWait(20);
    }
    // What was missing, for the failure's message: -1 the focus, -2 the frame.
    if (!enMarcoYActiva())
        return w->frameGeometry().top() < w->geometry().top() ? -1 : -2;
    int anterior = -1;
    int blancos = 0;
    while (reloj.elapsed() < 40000) {
        QTest::qWait(250);
        blancos = blancosAhora(w);
        if (blancos > 0 && blancos == anterior)
            break;
        anterior = blancos;
    }
    return blancos;
}

// Run as a program of the test's display: each box as the programs show it, then its title
// on a window far wider than the title needs; a line each: the box's width and both counts.
int titulosEnPantalla(int argc, char **argv)
{
    QApplication app(argc, argv);
    Fonts::install();
    QCoreApplication::setApplicationName(QStringLiteral("Principal"));
    QTextStream salida(stdout);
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
        salida << c.nombre << '\t' << ancho << '\t' << caja << '\t' << entero << '\n';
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
        const bool medidas = std::all_of(lineas.cbegin(), lineas.cend(), [](const QString &l) {
            const QStringList c = l.split(QLatin1Char('\t'));
            return c.size() == 4 && c.at(2).toInt() >= 0 && c.at(3).toInt() >= 0;
        });
        if (medidas)
            break;
    }
    for (const QString &linea : lineas) {
        const QStringList c = linea.split(QLatin1Char('\t'));
        QCOMPARE(c.size(), 4);
        const int caja = c.at(2).toInt();
        const int entero = c.at(3).toInt();
        // A title cut in the middle ("Mante... iento") has other letters than the whole one.
        QVERIFY2(
            entero > 0 && qAbs(caja - entero) <= qMax(3, entero / 50),
            qPrintable(
                QStringLiteral("%1: %2 pixels wide, %3 white pixels in its title "
                               "bar, %4 with the whole title (-1: never given the focus, -2: never "
                               "framed)")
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
