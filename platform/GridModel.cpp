/*
 * Keeps a grid's raw values in one flat vector, row after row, with one value per declared column.
 * Each setRows overload maps its source into column order, and setCells then pads and stores the
 * rows inside a model reset that also drops every cell colour. Cell colours live in a separate
 * hash keyed by (row, column). Text is built only when asked for, by shown(). The public accessors
 * check the column name first and the row second, and throw std::out_of_range before reading or
 * changing anything.
 */
#include "GridModel.h"

#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Only these integer and floating-point types count as numbers; any other value, a string of
// digits included, goes on to the date checks or to toString in shown().
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Returns the exception rather than throwing it, so each caller writes its own throw.
std::out_of_range notInGrid(const QString &what)
{
    return std::out_of_range(what.toStdString());
}

} // namespace

GridModel::GridModel(QVector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{}

// Compares names case-insensitively and stops at the first match, so of two columns with the same
// name only the earlier one can be reached.
int GridModel::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridModel::checkedColumn(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw notInGrid(QStringLiteral("the grid has no column '%1'").arg(name));
    return i;
}

// Maps every column to its field before building any cell, so a missing field throws while the old
// rows are still in place. For example, columns (B, A) over fields (A, B, C) give from = (1, 0).
void GridModel::setRows(const Recordset &rs)
{
    const QStringList fields = rs.fields();
    QVector<int> from;
    for (const GridColumn &c : std::as_const(m_columns)) {
        const auto it = std::find_if(fields.cbegin(), fields.cend(), [&](const QString &f) {
            return f.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (it == fields.cend())
            throw notInGrid(QStringLiteral("the rows have no field '%1'").arg(c.name));
        from << int(it - fields.cbegin());
    }
    QVector<QVariant> cells;
    // The cast makes the product of rows and columns a qsizetype.
    cells.reserve(qsizetype(rs.RecordCount()) * from.size());
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QVector<QVariant> &source = rs.row(r);
        // value() gives a null QVariant when a source row is shorter than the field index.
        for (int f : std::as_const(from))
            cells << source.value(f);
    }
    setCells(std::move(cells));
}

// Rows are taken by value so that each cell can be moved rather than copied. resize fills a short
// row with nulls and cuts a long one down to the column count.
void GridModel::setRows(QVector<QVector<QVariant>> rows)
{
    QVector<QVariant> cells;
    cells.reserve(rows.size() * m_columns.size());
    for (QVector<QVariant> &row : rows) {
        row.resize(m_columns.size());
        for (QVariant &v : row)
            cells << std::move(v);
    }
    setCells(std::move(cells));
}

void GridModel::setCells(QVector<QVariant> cells)
{
    const qsizetype columns = m_columns.size();
    // Rounds the count up to whole rows: with 3 columns, 7 cells become (7 + 2) / 3 * 3 = 9, so
    // the last row ends with two nulls. With no columns, the grid holds no rows.
    if (columns > 0)
        cells.resize((cells.size() + columns - 1) / columns * columns);
    // The reset tells views to drop every index they hold. Colours are cleared inside it because
    // they are keyed by row and would land on the new rows.
    beginResetModel();
    m_cells = std::move(cells);
    m_rowCount = columns > 0 ? int(m_cells.size() / columns) : 0;
    m_backgrounds.clear();
    endResetModel();
}

void GridModel::clear()
{
    // An empty grid stays as it is: a search that keeps finding nothing redraws nothing.
    if (m_rowCount == 0 && m_backgrounds.isEmpty())
        return;
    setCells({});
}

// Checks only the row; every caller has already validated the column through checkedColumn.
// Returns a copy of the value.
QVariant GridModel::checkedValue(int row, int column) const
{
    if (row < 0 || row >= m_rowCount)
        throw notInGrid(QStringLiteral("the grid has no row %1").arg(row));
    return cell(row, column);
}

void GridModel::setValue(int row, const QString &column, const QVariant &value)
{
    const int c = checkedColumn(column);
    // Called only for its throw; the value it returns is discarded.
    checkedValue(row, c);
    m_cells[qsizetype(row) * m_columns.size() + c] = value;
    const QModelIndex i = index(row, c);
    Q_EMIT dataChanged(i, i);
}

// An invalid colour removes the entry, so data() gives no BackgroundRole value for that cell and
// the view uses its own.
void GridModel::setBackground(int row, const QString &column, const QColor &colour)
{
    const int c = checkedColumn(column);
    checkedValue(row, c);
    if (colour.isValid())
        m_backgrounds.insert({row, c}, colour);
    else
        m_backgrounds.remove({row, c});
    const QModelIndex i = index(row, c);
    Q_EMIT dataChanged(i, i, {Qt::BackgroundRole});
}

QColor GridModel::background(int row, const QString &column) const
{
    const int c = checkedColumn(column);
    checkedValue(row, c);
    // QHash::value gives an invalid QColor for a cell that has no colour.
    return m_backgrounds.value({row, c});
}

QVariant GridModel::value(int row, const QString &column) const
{
    return checkedValue(row, checkedColumn(column));
}

QString GridModel::text(int row, const QString &column) const
{
    const int c = checkedColumn(column);
    return shown(checkedValue(row, c), c);
}

// A null value shows as empty text. A number is converted to double and goes to Formats::text when
// the column has no pattern, or to Formats::number with the pattern. A QDateTime or QDate uses the
// pattern through Formats::date. Anything else uses toString.
QString GridModel::shown(const QVariant &v, int column) const
{
    if (v.isNull())
        return {};
    const QString &pattern = m_columns.at(column).format;
    const Formats formats = Platform::current().formats();
    if (isNumber(v))
        return pattern.isEmpty() ? formats.text(v.toDouble())
                                 : formats.number(v.toDouble(), pattern);
    if (v.metaType().id() == QMetaType::QDateTime)
        return formats.date(v.toDateTime(), pattern);
    if (v.metaType().id() == QMetaType::QDate)
        return formats.date(v.toDate(), pattern);
    return v.toString();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // Also checks the bounds against the current rows, so an index kept from before a reset reads
    // as empty.
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    const QVariant &v = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return shown(v, index.column());
    case Qt::UserRole:
        return v;
    case Qt::TextAlignmentRole:
        // Adds vertical centring to the column's horizontal alignment; setHeaderData stores only
        // the horizontal bits.
        return int(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const auto it = m_backgrounds.constFind({index.row(), index.column()});
        return it == m_backgrounds.cend() ? QVariant() : QVariant(*it);
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).alignment | Qt::AlignVCenter);
    return {};
}

bool GridModel::setHeaderData(int section,
                              Qt::Orientation orientation,
                              const QVariant &value,
                              int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_columns[section].caption = value.toString();
    else if (role == Qt::TextAlignmentRole)
        m_columns[section].alignment = Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    else
        return false;
    Q_EMIT headerDataChanged(orientation, section, section);
    // Every cell's alignment comes from the column, so an alignment change also repaints the whole
    // column. A caption change touches only the header.
    if (role == Qt::TextAlignmentRole && m_rowCount > 0)
        Q_EMIT dataChanged(index(0, section), index(m_rowCount - 1, section));
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    // There is no ItemIsEditable flag, so no view can edit a cell.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
