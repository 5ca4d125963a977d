#pragma once

#include <QList>
#include <QPair>
#include <QString>

class GridView;
class QTableView;

// Sets up a grid's columns from two short texts, so that a screen describes its grid in one
// line: the captions separated by ";" ("Telefono;Movil;...") and one "width/alignment" entry
// per column ("1300/centrado;0/Derecha;..."), widths in twips (0 hides the column and keeps
// its data) and the alignment word "centrado", "izquierda" or "derecha" in any case.
//
// The view's model keeps its rows and its number of columns; it takes each caption and
// alignment through setHeaderData (the alignment serving the column's cells too). A column
// without a size entry keeps its width and alignment; a column the model lacks, an unreadable
// width and an unknown word are skipped.
namespace CargaGrid {

void InicializarGrid(QTableView &grid, const QString &NombreCols, const QString &tamañosCols);

// After the screen's scaling: the grid's text shrinks by `factor` below 1, as the screen's
// other fonts do, so that narrowed columns still show their texts; rows follow the text.
void AjustarFuente(QTableView &grid, double factor);

// After the scaling and the font: each listed column at least as wide as its caption and its
// sample (the widest text it is expected to show), in the grid's fonts, so that a small display
// cuts no date or document number. The room comes from column `cede` as long as it keeps its
// own caption, so the grid keeps the width of its design.
// The widest document number a customer is expected to carry: a NIF, eight digits and a letter.
QString MuestraDni();

void EnsancharColumnas(GridView &grid, const QList<QPair<int, QString>> &muestras, int cede);

} // namespace CargaGrid
