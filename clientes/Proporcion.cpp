/*
 * Fits a form and all its controls to the part of the monitor left free. The width and height
 * ratios are the free area in twips over the form's current twips size, and they are kept in the
 * shared instance so other screens can read them. Each control's geometry, each grid's column
 * widths and header height, and the fonts of text-bearing kinds are then scaled by those ratios.
 * Each step runs inside an ErrorTrap, so one failing control does not stop the rest. Last, the
 * monitor size less the task bar height is written to the terminal row, only when it has changed.
 */
#include "Proporcion.h"

#include "Connection.h"
#include "ErrorTrap.h"
#include "Form.h"
#include "GridView.h"
#include "Identidad.h"
#include "Pictures.h"
#include "Platform.h"

#include <QHeaderView>
#include <QLoggingCategory>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcEscalado, "tezmarin.escalado")

int por(int twips, double ratio)
{
    // Rounds to the nearest twip: a 1425-twip width at ratio 0.8 becomes 1140.
    return int(std::lround(twips * ratio));
}

bool fuenteEncoge(ControlKind kind)
{
    // Only these six kinds have their font shrunk here; a grid's font is left to its screen, as
    // frmBuscar does with CargaGrid::AjustarFuente.
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::TextBox:
    case ControlKind::CommandButton:
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::Frame:
        return true;
    default:
        return false;
    }
}

} // namespace

Proporcion &ProporcionClientes()
{
    // Created on first call and shared from then on; until a scaling runs, both ratios are 1.
    static Proporcion p;
    return p;
}

void Proporcion::ModificarTamaños(Connection &base,
                                  Form &formu,
                                  double &AnchoNuevo,
                                  double &AltoNuevo,
                                  double &AnchoAnt,
                                  double &AltoAnt)
{
    ErrorTrap trap;
    const Platform &platform = Platform::current();
    const QSize monitor = platform.screenSize();
    const QSize libre = platform.availableGeometry().size();
    const QRect antes = formu.twipsGeometry();
    // The free area is measured in pixels and turned into twips, the unit the form geometry uses.
    AnchoNuevo = double(libre.width()) * Platform::TwipsPerPixel;
    AnchoAnt = antes.width();
    AltoNuevo = double(libre.height()) * Platform::TwipsPerPixel;
    AltoAnt = antes.height();
    // With a zero or negative form size, the four out values are already written but the ratios
    // keep their previous values and nothing is resized.
    if (AnchoAnt <= 0 || AltoAnt <= 0)
        return;
    m_ancho = AnchoNuevo / AnchoAnt;
    m_alto = AltoNuevo / AltoAnt;
    const double pw = m_ancho;
    const double pa = m_alto;
    // Fonts use the mean of the two ratios: 0.8 and 0.9 give 0.85.
    const double fuente = (pw + pa) / 2;

    trap.run([&] {
        // The record screen fills the free part of the monitor (its design size times the
        // ratios the first time); scaled again, it stays so instead of falling back to its
        // design size.
        if (formu.formName() == QLatin1String("frmClientes"))
            formu.setTwipsSize(int(std::lround(AnchoNuevo)), int(std::lround(AltoNuevo)));
        else
            formu.setTwipsSize(por(antes.width(), pw), por(antes.height(), pa));
    });
    // Each control runs in its own trap step, so an exception on one control still lets the others
    // be scaled.
    for (QWidget *w : formu.controls())
        trap.run([&] {
            const ControlKind kind = formu.kindOf(w);
            const QRect t = Form::twipsGeometry(w);
            Form::setTwipsGeometry(
                w,
                QRect(
                    por(t.left(), pw), por(t.top(), pa), por(t.width(), pw), por(t.height(), pa)));
            // Column widths follow the width ratio. The header height comes from its size hint
            // rather than its current height, so scaling again does not multiply it.
            if (auto *grid = qobject_cast<GridView *>(w)) {
                for (int i = 0; i < grid->model()->columnCount(); ++i)
                    grid->setColumnWidthTwips(i, por(grid->columnWidthTwips(i), pw));
                QHeaderView *cabecera = grid->horizontalHeader();
                cabecera->setFixedHeight(int(std::lround(cabecera->sizeHint().height() * pa)));
            }
            // Fonts only shrink. Point sizes scale as fractions; pixel sizes are rounded and kept
            // at least 1, so 12 px at 0.85 gives 10.
            if (fuente < 1 && fuenteEncoge(kind)) {
                QFont f = w->font();
                if (f.pointSizeF() > 0)
                    f.setPointSizeF(f.pointSizeF() * fuente);
                else if (f.pixelSize() > 0)
                    f.setPixelSize(qMax(1, int(std::lround(f.pixelSize() * fuente))));
                w->setFont(f);
            }
            Pictures::redraw(w);
        });
    // The monitor size is stored here, not the free area used for scaling, less AltoBarraTareas
    // twips of height.
    trap.run([&] {
        GuardarAumento(base,
                       double(monitor.width()) * Platform::TwipsPerPixel,
                       double(monitor.height()) * Platform::TwipsPerPixel - AltoBarraTareas);
    });
}

void Proporcion::GuardarAumento(Connection &base, double AnchoNuevo, double AltoNuevo)
{
    // The row of identity part 1 alone, as this program has always kept its size.
    const QString parte1 = Codis();
    const Recordset rs = base.query(
        QStringLiteral(
            "Select aumento_x, aumento_y from opciones_terminal where identificador = ?"),
        {parte1});
    // Without a terminal row nothing is inserted; the size is only logged as not stored.
    if (rs.isEmpty()) {
        qCInfo(lcEscalado,
               "No terminal row under identity part 1 \"%s\": the screen size is not stored",
               qPrintable(parte1));
        return;
    }
    // The write is skipped only when both stored values are present and exactly equal; a null in
    // either column forces the update.
    if (!rs.isNull(QStringLiteral("aumento_x")) && !rs.isNull(QStringLiteral("aumento_y"))
        && rs.number(QStringLiteral("aumento_x")) == AnchoNuevo
        && rs.number(QStringLiteral("aumento_y")) == AltoNuevo)
        return;
    base.execute(
        QStringLiteral(
            "update opciones_terminal set aumento_x = ?, aumento_y = ? where identificador = ?"),
        {AnchoNuevo, AltoNuevo, parte1});
}
