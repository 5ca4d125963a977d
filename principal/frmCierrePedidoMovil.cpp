#include "frmCierrePedidoMovil.h"

#include "CargaPrincipal.h"
#include "Conexion.h"
#include "Platform.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {
const QStringList kColumnas = {QStringLiteral("Pedido"),
                               QStringLiteral("Salon"),
                               QStringLiteral("Mesa"),
                               QStringLiteral("Hora"),
                               QStringLiteral("Fecha")};
}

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
              {.name = "tmrSubir", .kind = ControlKind::Timer, .flags = ControlFlag::Disabled, .interval = 15},
          });
    // clang-format on

    auto *grid = new QTableWidget(0, int(kColumnas.size()), control(QStringLiteral("Frame1")));
    addControl(grid, QStringLiteral("Grid"), ControlKind::Custom);
    Form::setTwipsGeometry(grid, QRect(120, 660, 6960, 3480));
    grid->setHorizontalHeaderLabels(kColumnas);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setFont(QFont(verdana, 11));

    on(QStringLiteral("Grid"),
       &QTableWidget::cellClicked,
       QStringLiteral("Grid_Click"),
       [this](int fila, int) { Grid_Click(fila); });
    onClick(QStringLiteral("cmdCerrar"), &frmCierrePedidoMovil::cmdCerrar_Click);
    onTimer(QStringLiteral("tmrSubir"), &frmCierrePedidoMovil::tmrSubir_Timer);
}

QTableWidget *frmCierrePedidoMovil::Grid() const
{
    return qobject_cast<QTableWidget *>(control(QStringLiteral("Grid")));
}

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
    m_topFinal = pantalla.height() - height();
    move(pantalla.width() - width(), pantalla.height());
    timer(QStringLiteral("tmrSubir"))->start();
}

void frmCierrePedidoMovil::CargarPeticiones()
{
    const Recordset rs
        = Conexion().query(QStringLiteral("select Num_Pedido, Salon, Mesa, Hora, Fecha from "
                                          "cierre_pedidos_android order by Fecha, Hora"));
    QTableWidget *grid = Grid();
    grid->setRowCount(rs.RecordCount());
    for (int fila = 0; fila < rs.RecordCount(); ++fila) {
        const QVector<QVariant> &valores = rs.row(fila);
        for (int col = 0; col < int(kColumnas.size()); ++col) {
            const QVariant v = valores.value(col);
            QString texto = v.isNull() ? QString() : v.toString();
            if (col == 4 && v.canConvert<QDateTime>() && v.toDateTime().isValid())
                texto = v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
            grid->setItem(fila, col, new QTableWidgetItem(texto));
        }
    }
}

void frmCierrePedidoMovil::Grid_Click(int fila)
{
    const QTableWidgetItem *pedido = Grid()->item(fila, 0);
    if (!pedido)
        return;
    if (!Platform::current().dialogs().question(
            QStringLiteral("¿Desea quitar de esta lista el pedido seleccionado?"), {}, this))
        return;
    Conexion().execute(QStringLiteral("delete from cierre_pedidos_android where Num_Pedido = ?"),
                       {pedido->text()});
    CargarPeticiones();
}

void frmCierrePedidoMovil::tmrSubir_Timer()
{
    const int paso = qMax(1, height() / 20);
    const int top = qMax(m_topFinal, y() - paso);
    move(x(), top);
    if (top <= m_topFinal)
        timer(QStringLiteral("tmrSubir"))->stop();
}

void frmCierrePedidoMovil::cmdCerrar_Click()
{
    unload();
}
