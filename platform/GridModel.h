#pragma once

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVariant>
#include <QVector>

class Recordset;

// The rows of a grid: raw values per declared column, shown through Formats in the platform's
// locale at the moment they are drawn. DisplayRole is the shown text, Qt::UserRole the value.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QVector<GridColumn> columns, QObject *parent = nullptr);

    const QVector<GridColumn> &columns() const { return m_columns; }
    // -1 when no column has that name.
    int columnIndex(const QString &name) const;

    // Takes every row of the record set, each column from the field of its name. A column
    // the record set lacks throws std::out_of_range, before anything changes.
    void setRows(const Recordset &rs);
    // Rows given by code, values in the order of the columns (missing ones are Null).
    void setRows(QVector<QVector<QVariant>> rows);
    // Rows read by the thousand: every row's values in the order of the columns, one row after
    // another, taken as they are (a short last row is filled with Nulls).
    void setCells(QVector<QVariant> cells);
    void clear();

    // Changes one value of a row already in the grid (out_of_range outside it).
    void setValue(int row, const QString &column, const QVariant &value);
    // The back colour of one cell; an invalid colour gives it the grid's own again. Filling
    // the rows anew drops every cell colour.
    void setBackground(int row, const QString &column, const QColor &colour);
    QColor background(int row, const QString &column) const;

    // The raw value; throws std::out_of_range for a row or column name outside the grid.
    QVariant value(int row, const QString &column) const;
    // The text the row shows in that column.
    QString text(int row, const QString &column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column's caption (DisplayRole) or alignment (TextAlignmentRole), set by a grid set-up.
    bool setHeaderData(int section,
                       Qt::Orientation orientation,
                       const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int checkedColumn(const QString &name) const;
    QVariant checkedValue(int row, int column) const;
    QString shown(const QVariant &value, int column) const;

    const QVariant &cell(int row, int column) const
    {
        return m_cells.at(qsizetype(row) * m_columns.size() + column);
    }

    QVector<GridColumn> m_columns;
    // Row after row, one value per column: a search fills thousands of rows per keystroke, and
    // a list per row would cost an allocation each.
    QVector<QVariant> m_cells;
    int m_rowCount = 0;
    QHash<QPair<int, int>, QColor> m_backgrounds; // (row, column)
};
