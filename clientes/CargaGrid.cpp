/*
 * Sets up table views from text descriptions. InicializarGrid reads semicolon-separated titles and
 * "width/alignment" entries and applies them to the model's header and the view's columns.
 * AjustarFuente shrinks the grid's and the header's font by a factor and fits the row height to
 * the font. EnsancharColumnas widens columns to fit sample texts and takes the added width back
 * from one chosen column. Widths go through GridView's twips setter where the view is one.
 */
#include "CargaGrid.h"

#include "GridView.h"
#include "Platform.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <optional>

namespace {

std::optional<Qt::Alignment> alineacion(const QString &palabra)
{
    const QString p = palabra.trimmed().toUpper();
    if (p == QLatin1String("CENTRADO"))
        return Qt::AlignCenter;
    if (p == QLatin1String("IZQUIERDA"))
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (p == QLatin1String("DERECHA"))
        return Qt::AlignRight | Qt::AlignVCenter;
    // An unknown word gives no alignment, so the header keeps the one it had.
    return std::nullopt;
}

} // namespace

namespace CargaGrid {

void InicializarGrid(QTableView &grid, const QString &NombreCols, const QString &tamañosCols)
{
    QAbstractItemModel *modelo = grid.model();
    if (!modelo)
        return;
    const QStringList titulos = NombreCols.split(QLatin1Char(';'));
    const QStringList tamanos = tamañosCols.split(QLatin1Char(';'));
    const int n = int(titulos.size());
    // Columns are added when the titles outnumber them. If the model does not add them, the loop
    // stops at its real column count.
    if (modelo->columnCount() < n)
        modelo->insertColumns(modelo->columnCount(), n - modelo->columnCount());
    auto *gridView = qobject_cast<GridView *>(&grid);
    for (int i = 0; i < n && i < modelo->columnCount(); ++i) {
        modelo->setHeaderData(i, Qt::Horizontal, titulos.at(i), Qt::DisplayRole);
        if (i >= tamanos.size())
            continue;
        // An entry such as "1500/DERECHA" gives a width of 1500 twips, right aligned. A width of 0
        // hides the column. A negative or non-numeric width leaves width and visibility as they
        // were.
        const QStringList partes = tamanos.at(i).split(QLatin1Char('/'));
        bool ok = false;
        const int ancho = partes.at(0).trimmed().toInt(&ok);
        if (ok && ancho >= 0) {
            if (gridView)
                gridView->setColumnWidthTwips(i, ancho);
            else
                grid.setColumnWidth(i, qRound(double(ancho) / Platform::TwipsPerPixel));
            grid.setColumnHidden(i, ancho == 0);
        }
        if (partes.size() > 1)
            if (const auto a = alineacion(partes.at(1)))
                modelo->setHeaderData(i, Qt::Horizontal, int(*a), Qt::TextAlignmentRole);
    }
}

void AjustarFuente(QTableView &grid, double factor)
{
    // Only a factor strictly between 0 and 1 shrinks the font. Any other factor skips straight to
    // the row height.
    if (factor < 1 && factor > 0) {
        QFont f = grid.font();
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * factor);
        else if (f.pixelSize() > 0)
            f.setPixelSize(qMax(1, qRound(f.pixelSize() * factor)));
        grid.setFont(f);
        // The header's colour comes in a style sheet, which keeps its own font.
        QHeaderView *cabecera = grid.horizontalHeader();
        cabecera->setFont(f);
        if (f.pointSizeF() > 0)
            cabecera->setStyleSheet(cabecera->styleSheet()
                                    + QStringLiteral(" QHeaderView::section { font-size: %1pt; }")
                                          .arg(f.pointSizeF(), 0, 'f', 1));
    }
    grid.verticalHeader()->setMinimumSectionSize(1);
    // The row height is the font's height plus 8 pixels, set even when the font was left alone.
    grid.verticalHeader()->setDefaultSectionSize(QFontMetrics(grid.font()).height() + 8);
}

QString MuestraDni()
{
    return QStringLiteral("00000000W");
}

void EnsancharColumnas(GridView &grid, const QList<QPair<int, QString>> &muestras, int cede)
{
    QAbstractItemModel *modelo = grid.model();
    if (!modelo)
        return;
    const QFontMetrics celdas(grid.font());
    const QFontMetrics cabecera(grid.horizontalHeader()->font());
    // The cell's text margins and the grid line, with room to spare.
    const int margen = 12;
    const auto titulo = [&](int columna) {
        return cabecera.horizontalAdvance(
                   modelo->headerData(columna, Qt::Horizontal, Qt::DisplayRole).toString())
               + margen;
    };
    int falta = 0;
    for (const auto &[columna, muestra] : muestras) {
        if (columna < 0 || columna >= modelo->columnCount() || grid.isColumnHidden(columna))
            continue;
        // The width needed is the larger of the title and the sample, each with the margin. With a
        // title of 60, a sample of 80 and a column of 70, the need is 92, so 22 is added.
        const int necesario = qMax(titulo(columna), celdas.horizontalAdvance(muestra) + margen);
        const int ancho = grid.columnWidth(columna);
        if (necesario <= ancho)
            continue;
        falta += necesario - ancho;
        // Widths are measured in pixels and stored in twips, hence the multiplication.
        grid.setColumnWidthTwips(columna, necesario * Platform::TwipsPerPixel);
    }
    if (falta == 0 || cede < 0 || cede >= modelo->columnCount() || grid.isColumnHidden(cede))
        return;
    const int ancho = grid.columnWidth(cede);
    // The column `cede` gives back at most the width added, and never shrinks below its own title.
    // With 22 added and `cede` at 100 with a title of 40, 22 comes off; at 50 it is only 10; below
    // its title, nothing.
    const int quitar = qMax(0, qMin(falta, ancho - titulo(cede)));
    grid.setColumnWidthTwips(cede, (ancho - quitar) * Platform::TwipsPerPixel);
}

} // namespace CargaGrid
