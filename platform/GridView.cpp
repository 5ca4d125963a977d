#include "GridView.h"

#include "GridModel.h"
#include "Platform.h"

#include <QFocusEvent>
#include <QHeaderView>

GridView::GridView(const QVector<GridColumn> &columns, QWidget *parent)
    : QTableView(parent)
    , m_model(new GridModel(columns, this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    QHeaderView *header = horizontalHeader();
    // Widths come from the design, however narrow.
    header->setMinimumSectionSize(1);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A chosen row selects every column, and Qt would draw every caption bold: captions
    // measured for their columns would no longer fit them.
    header->setHighlightSections(false);
    m_widths.resize(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidthTwips(i, columns.at(i).width);
        setColumnHidden(i, columns.at(i).hidden);
    }
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT rowClicked(index.row());
    });
}

void GridView::focusInEvent(QFocusEvent *event)
{
    // Qt makes the first cell current when the grid takes the focus without a current one, and
    // marks it: a grid of a touch screen marks only the row it was given or that was touched.
    const bool sinActual = !currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (sinActual && currentIndex().isValid() && event->reason() != Qt::MouseFocusReason)
        selectionModel()->clearCurrentIndex();
}

void GridView::setRows(const Recordset &rs)
{
    m_model->setRows(rs);
}

int GridView::rowCount() const
{
    return m_model->rowCount();
}

QVariant GridView::value(int row, const QString &column) const
{
    return m_model->value(row, column);
}

QString GridView::text(int row, const QString &column) const
{
    return m_model->text(row, column);
}

void GridView::setColumnWidthTwips(int column, int twips)
{
    if (column < 0 || column >= m_widths.size())
        return;
    m_widths[column] = twips;
    horizontalHeader()->resizeSection(column, qRound(double(twips) / Platform::TwipsPerPixel));
}
