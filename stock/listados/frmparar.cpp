/*
 * Shows the "Generando Reporte" window: Form_Load starts its timer, zeroes the bar and places the
 * window, and each tick of Timer1_Timer adds 20 to the bar until it reaches 100, when the window
 * stops the timer and unloads itself.
 */
#include "frmparar.h"

#include "GlobalesStock.h"
#include "Platform.h"
#include "TraducirFormulario.h"

#include <QCoreApplication>
#include <QProgressBar>

frmparar::frmparar(QWidget *parent, int intervaloMs)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmparar");
    diseno.caption = QStringLiteral("Generando Reporte");
    diseno.width = 5100;
    diseno.height = 1530;
    diseno.backColor = 0xDBA988;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    // clang-format off
    build(diseno,
          {
              {.name = "Shape1", .kind = ControlKind::Shape, .left = 0, .top = 0, .width = 5100, .height = 1530,
               .foreColor = 0x824E01},
              {.name = "Label1", .kind = ControlKind::Label, .caption = "Generando Reporte", .left = 120, .top = 180,
               .width = 4860, .height = 420, .font = {verdana, 12, true}, .foreColor = 0,
               .flags = ControlFlag::Transparent | ControlFlag::Centred},
              {.name = "barra", .kind = ControlKind::ProgressBar, .left = 360, .top = 840, .width = 4380,
               .height = 360},
              {.name = "Timer1", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled,
               .interval = intervaloMs},
          });
    // clang-format on
    onTimer(QStringLiteral("Timer1"), &frmparar::Timer1_Timer);
}

void frmparar::Form_Load()
{
    // The timer is built disabled and only runs from here, so the bar never moves before the
    // window loads.
    timer(QStringLiteral("Timer1"))->start();
    auto *barra = ctl<QProgressBar>(QStringLiteral("barra"));
    barra->setRange(0, 100);
    barra->setValue(0);
    // Its designed place, kept on the screen where the screen is smaller than the design.
    const QSize pantalla = Platform::current().screenSize();
    const int left = 4800 / Platform::TwipsPerPixel, top = 7500 / Platform::TwipsPerPixel;
    // Each coordinate is capped at the screen size less the window's size and floored at 0, so a
    // window larger than the screen sits at the top left corner.
    move(qMax(0, qMin(left, pantalla.width() - width())),
         qMax(0, qMin(top, pantalla.height() - height())));
    if (GlobalesDeStock().Idioma != QLatin1String("CASTELLANO"))
        TraducirFormulario(*this);
}

void frmparar::Timer1_Timer()
{
    auto *barra = ctl<QProgressBar>(QStringLiteral("barra"));
    // Five ticks of 20 take the bar from 0 to 100; with the default interval of 1000 ms the window
    // lives about five seconds.
    barra->setValue(qMin(100, barra->value() + 20));
    // The bar repaints during the tick even when the caller is busy in a loop.
    QCoreApplication::processEvents();
    if (barra->value() == 100) {
        timer(QStringLiteral("Timer1"))->stop();
        // Reached only at exactly 100, which the qMin above guarantees after five ticks.
        unload();
    }
}
