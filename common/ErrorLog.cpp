#include "ErrorLog.h"

#include "Conexion.h"
#include "DbError.h"
#include "DesenlaceToque.h"
#include "DisplayWindows.h"
#include "ExplicarFallo.h"
#include "FileAccess.h"
#include "Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTimer>
#include <QWindow>

namespace {
std::unique_ptr<frmError> g_window;
}

frmError::frmError(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmError");
    diseno.width = 4185;
    diseno.height = 360;
    diseno.backColor = 0x0000C0;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    const FontSpec verdana{QStringLiteral("Verdana"), 9.75, true};
    build(diseno,
          {
              {.name = QStringLiteral("Label1"),
               .kind = ControlKind::Label,
               .caption = QStringLiteral("Error:"),
               .left = 135,
               .top = 45,
               .width = 660,
               .height = 270,
               .font = verdana,
               .foreColor = 0xFFFFFF,
               .flags = ControlFlag::Transparent},
              {.name = QStringLiteral("lblError"),
               .kind = ControlKind::Label,
               .left = 780,
               .top = 45,
               .width = 3360,
               .height = 270,
               .font = verdana,
               .foreColor = 0xFFFFFF,
               .flags = ControlFlag::Transparent | ControlFlag::Centred},
          });
    setFixedSize(size());
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The programs' windows fill the screen, and a window manager keeps an undecorated window
    // that fills the screen above every window it manages while it has the focus. So the window
    // is left out of the manager's hands and stacked by the program, the same with or without
    // one: on top at each failure, below what comes up over it later.
    setWindowFlag(Qt::BypassWindowManagerHint, true);
    m_pantalla = new DisplayWindows(this);
    connect(m_pantalla, &DisplayWindows::shown, this, &frmError::ventanaMostrada);
    connect(m_pantalla, &DisplayWindows::moved, this, &frmError::ventanaMovida);
    connect(m_pantalla, &DisplayWindows::hidden, this, [this](quintptr ventana) {
        m_posteriores.remove(ventana);
    });
}

void frmError::mostrar(const QString &texto, const QSize &pantalla)
{
    auto *label = ctl<QLabel>(QStringLiteral("lblError"));
    label->setText(texto);
    // The design's place of the text and the margins around it.
    const QRect disenoVentana = toPixels(QRect(0, 0, diseno().width, diseno().height));
    const ControlSpec d = *designOf(label);
    const QRect disenoTexto = toPixels(QRect(d.left, d.top, d.width, d.height));
    const int derecha = disenoVentana.width() - disenoTexto.right() - 1;
    const int abajo = disenoVentana.height() - disenoTexto.bottom() - 1;

    const QFontMetrics medidas(label->font());
    int ancho = qMax(disenoTexto.width(), medidas.horizontalAdvance(texto) + 2);
    int anchoVentana = disenoTexto.left() + ancho + derecha;
    if (pantalla.width() > 0 && anchoVentana > pantalla.width()) {
        anchoVentana = pantalla.width();
        ancho = qMax(1, anchoVentana - disenoTexto.left() - derecha);
    }
    const int alto = qMax(disenoTexto.height(), label->heightForWidth(ancho));
    label->setGeometry(disenoTexto.left(), disenoTexto.top(), ancho, alto);
    setFixedSize(anchoVentana, qMax(disenoVentana.height(), disenoTexto.top() + alto + abajo));
    move(pantalla.width() - width(), 0);
}

void frmError::alzar()
{
    m_posteriores.clear();
    // The screens shown and not yet on the display are being opened.
    m_deAhora.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed())
            m_deAhora << w;
    m_momento = true;
    QTimer::singleShot(0, this, [this] { m_momento = false; });
    m_encima = true;
    raise();
}

bool frmError::eventFilter(QObject *watched, QEvent *event)
{
    // A screen of the program shown at the failure's moment (the one whose load failed) is
    // covered by the window as it comes up.
    const QEvent::Type tipo = event->type();
    if ((tipo == QEvent::Show || tipo == QEvent::Hide) && watched != this && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        auto *w = static_cast<QWidget *>(watched);
        m_deAhora.removeAll(w);
        m_deAhora.removeAll(nullptr);
        if (tipo == QEvent::Show && m_momento)
            m_deAhora << w;
    }
    return Form::eventFilter(watched, event);
}

void frmError::ventanaMostrada(quintptr ventana, const QRect &marco)
{
    if (!m_encima)
        return;
    for (qsizetype i = 0; i < m_deAhora.size(); ++i)
        if (m_deAhora.at(i) && m_pantalla->topLevelOf(m_deAhora.at(i)->winId()) == ventana) {
            m_deAhora.removeAt(i);
            // The display puts a window on top as it comes up (a window manager may not).
            raise();
            return;
        }
    m_posteriores.insert(ventana);
    ventanaMovida(ventana, marco);
}

void frmError::ventanaMovida(quintptr ventana, const QRect &marco)
{
    // A window that came up later and now lies over it (a screen sliding in does on its way).
    if (m_encima && m_posteriores.contains(ventana)
        && marco.intersects(m_pantalla->frameOf(winId())))
        cubierta();
}

void frmError::cubierta()
{
    // Not brought back until the next failure: below every window, so that it stays covered
    // when the window over it goes.
    m_encima = false;
    m_posteriores.clear();
    m_deAhora.clear();
    lower();
}

namespace {

// The log is one line: an engine's text of several lines (a statement quoted after the
// error, a hint) goes on it with each line break as a blank.
QString enUnaLinea(const QString &texto)
{
    static const QRegularExpression extremos(
        QStringLiteral("^\\s*[\\r\\n]+\\s*|\\s*[\\r\\n]+\\s*$"));
    static const QRegularExpression saltos(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return QString(texto).remove(extremos).replace(saltos, QStringLiteral(" "));
}

} // namespace

bool GrabarError(const QString &codigo, const QString &descripcionMotor)
{
    // The connection could not be opened again and the program is ending: the log keeps why
    // as its last line, not what failed for that afterwards.
    if (ConexionSinRemedio())
        return false;
    Platform &platform = Platform::current();
    const QString descripcion = enUnaLinea(ExplicarFallo(descripcionMotor));
    const QString path = QDir(platform.programFolder()).filePath(QStringLiteral("Errores.log"));
    bool written = false;
    {
        // A description may carry data of the database: the log is its owner's alone.
        createPrivateFile(path);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString line
                = codigo + QStringLiteral(", Descripcion: ") + descripcion + QStringLiteral("\r\n");
            const QByteArray bytes = line.toLocal8Bit();
            written = f.write(bytes) == bytes.size();
            f.close();
            written = written && f.error() == QFileDevice::NoError;
        }
    }

    if (!g_window) {
        g_window = std::make_unique<frmError>();
        qApp->installEventFilter(g_window.get());
        // The window must go before the application object does.
        static bool hooked = false;
        if (!hooked) {
            qAddPostRoutine(CerrarVentanaError);
            hooked = true;
        }
    }
    g_window->ctl<QLabel>(QStringLiteral("lblError"))->setToolTip(descripcion);
    g_window->mostrar(codigo + QStringLiteral("/Reparando..."), platform.screenSize());
    g_window->show();
    // Over what has come up since the last failure.
    g_window->alzar();
    return written;
}

void InstalarAvisoFallos()
{
    DbError::setExplainer(&ExplicarFallo);
    Form::setFailureHandler([](Form &formu, const QString &donde, const QString &que) {
        // A statement refused while the lost connection is being opened again: the loss that
        // caused it is logged already, and the reopening tells the user.
        if (ReconexionEnCurso() || ConexionSinRemedio())
            return;
        // The server lost the connection: the user is told once it is open again, before the
        // next statement or when the handler that met the loss has ended. (Asked first: the
        // error window is a screen too, and what it runs as it shows must not change the
        // answer.)
        const bool perdida = ConexionPerdida();
        // Told once, so that the log and the message say the same.
        const QString dicho = ExplicarFallo(que);
        GrabarError(donde, dicho);
        if (perdida)
            return;
        Platform::current().dialogs().error(
            QStringLiteral("Se ha producido un error en %1.\n\n%2").arg(donde, dicho), {}, &formu);
    });
    // What a touch met when the connection was lost, told once.
    DesenlaceToque::Instalar();
}

frmError *VentanaError()
{
    return g_window.get();
}

void CerrarVentanaError()
{
    g_window.reset();
}
