#include "ErrorLog.h"

#include "FileAccess.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringConverter>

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
    // The programs' windows fill the screen: without this the window would sit behind them.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

bool GrabarError(const QString &codigo, const QString &descripcion)
{
    Platform &platform = Platform::current();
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
        // The window must go before the application object does.
        static bool hooked = false;
        if (!hooked) {
            qAddPostRoutine(CerrarVentanaError);
            hooked = true;
        }
    }
    auto *label = g_window->ctl<QLabel>(QStringLiteral("lblError"));
    label->setText(codigo + QStringLiteral("/Reparando..."));
    label->setToolTip(descripcion);
    g_window->move(platform.screenSize().width() - g_window->width(), 0);
    g_window->show();
    // A window opened since the last failure may cover it.
    g_window->raise();
    return written;
}

void InstalarAvisoFallos()
{
    Form::setFailureHandler([](Form &formu, const QString &donde, const QString &que) {
        GrabarError(donde, que);
        Platform::current().dialogs().error(
            QStringLiteral("Se ha producido un error en %1.\n\n%2").arg(donde, que), {}, &formu);
    });
}

frmError *VentanaError()
{
    return g_window.get();
}

void CerrarVentanaError()
{
    g_window.reset();
}
