/*
 * Lists the close-sale requests waiting in the cierre_pedidos_android table, earliest date and
 * time first. On load the form is placed just below the bottom edge of the screen at its right
 * side, then a timer slides it up until its bottom meets the screen's bottom. m_topFinal is the
 * shared target: Form_Load sets it and the timer moves toward it. Clicking a row asks for
 * confirmation, deletes that request and reloads the grid. HayPeticiones lets callers check for
 * waiting requests without opening the form.
 */
#include "frmCierrePedidoMovil.h"

#include "CargaPrincipal.h"
#include "Conexion.h"
#include "GridView.h"
#include "Platform.h"

#include <QPushButton>
#include <QTimer>

frmCierrePedidoMovil::frmCierrePedidoMovil(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmCierrePedidoMovil");
    diseno.caption = QStringLiteral("El Cliente Pide La Cuenta");
    diseno.width = 7200;
    diseno.height = 5040;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    // clang-format off
    build(diseno,
          {
              {.name = "Frame1", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 7200, .height = 5040,
               .flags = ControlFlag::NoBorder},
              {.name = "lblTitulo", .kind = ControlKind::Label, .container = "Frame1",
               .caption = "El Cliente Pide La Cuenta", .left = 120, .top = 120, .width = 6960, .height = 435,
               .font = {verdana, 14.25, true}, .flags = ControlFlag::Transparent | ControlFlag::Centred},
              {.name = "cmdCerrar", .kind = ControlKind::CommandButton, .container = "Frame1", .caption = "Salir",
               .left = 120, .top = 4260, .width = 6960, .height = 645, .font = {verdana, 12, true},
               .flags = ControlFlag::Graphical},
              {.name = "Grid", .kind = ControlKind::Grid, .container = "Frame1", .left = 120, .top = 660,
               .width = 6960, .height = 3480, .font = {verdana, 11},
               .columns = {{.name = "Num_Pedido", .caption = "Pedido", .width = 1260},
                           {.name = "Salon", .caption = "Salon", .width = 1680},
                           {.name = "Mesa", .caption = "Mesa", .width = 900},
                           {.name = "Hora", .caption = "Hora", .width = 960},
                           {.name = "Fecha", .caption = "Fecha", .width = 1800, .format = "dd/mm/yyyy"}}},
              {.name = "tmrSubir", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 15},
          });
    // clang-format on

    on(QStringLiteral("Grid"),
       &GridView::rowClicked,
       QStringLiteral("Grid_Click"),
       &frmCierrePedidoMovil::Grid_Click);
    // Salir only closes the form; the table is left as it is.
    onClick(QStringLiteral("cmdCerrar"), &frmCierrePedidoMovil::cmdCerrar_Click);
    onTimer(QStringLiteral("tmrSubir"), &frmCierrePedidoMovil::tmrSubir_Timer);
}

GridView *frmCierrePedidoMovil::Grid() const
{
    return ctl<GridView>(QStringLiteral("Grid"));
}

// True as soon as the table has one row; static, so it needs no instance of the form.
bool frmCierrePedidoMovil::HayPeticiones()
{
    return !Conexion()
                .query(QStringLiteral("select Num_Pedido from cierre_pedidos_android"))
                .isEmpty();
}

void frmCierrePedidoMovil::Form_Load()
{
    CargaPantalla(*this, DatosCargaPrincipal()).colores();
    CargarPeticiones();
    // From below the bottom edge of the screen, at its right, up to the bottom corner.
    const QSize pantalla = Platform::current().screenSize();
    // Final top is the screen height minus the form height, e.g. a 1080-pixel screen and a
    // 336-pixel form give 744.
    m_topFinal = pantalla.height() - height();
    // Starting with the top at the screen height puts the whole form below the visible area.
    move(pantalla.width() - width(), pantalla.height());
    // The timer was built disabled, so the slide only begins here, after the starting position is
    // set.
    timer(QStringLiteral("tmrSubir"))->start();
}

void frmCierrePedidoMovil::CargarPeticiones()
{
    // Rows are reloaded from the table each time, so a deletion or a request from elsewhere shows
    // on the next load.
    Grid()->setRows(
        Conexion().query(QStringLiteral("select Num_Pedido, Salon, Mesa, Hora, Fecha from "
                                        "cierre_pedidos_android order by Fecha, Hora")));
}

void frmCierrePedidoMovil::Grid_Click(int fila)
{
    // Ignores indexes outside the loaded rows, such as -1 for a click that hits no row.
    if (fila < 0 || fila >= Grid()->rowCount())
        return;
    // The order number is read before the question is shown, and the delete below uses this value.
    const QVariant pedido = Grid()->value(fila, QStringLiteral("Num_Pedido"));
    if (!Platform::current().dialogs().question(
            QStringLiteral("¿Desea quitar de esta lista el pedido seleccionado?"), {}, this))
        return;
    CambioSuelto(
        *this,
        QStringLiteral("frmCierrePedidoMovil_Grid_Click"),
        [&] {
            // Deletes by Num_Pedido, so every row carrying that order number leaves the list.
            Conexion().execute(
                QStringLiteral("delete from cierre_pedidos_android where Num_Pedido = ?"),
                {pedido});
        },
        [this] { CargarPeticiones(); });
}

void frmCierrePedidoMovil::tmrSubir_Timer()
{
    // Moves one twentieth of the form's height per tick, at least 1 pixel; a 336-pixel form moves
    // 16 pixels and covers 1080 to 744 in 21 ticks.
    const int paso = qMax(1, height() / 20);
    // Clamped so the last step lands exactly on m_topFinal instead of passing it.
    const int top = qMax(m_topFinal, y() - paso);
    move(x(), top);
    // The timer stops once the target is reached, so the form stays put afterwards.
    if (top <= m_topFinal)
        timer(QStringLiteral("tmrSubir"))->stop();
}

void frmCierrePedidoMovil::cmdCerrar_Click()
{
    unload();
}
