#pragma once

#include "GridColumn.h"

#include <QTableView>

class GridModel;
class Recordset;

// The grid control: a read-only table of whole rows over a GridModel, without row headers
// (the screens are touched, not pointed at). Column widths are kept in twips so that screen
// scaling works from the design widths, as it does for places and sizes.
class GridView : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(const QVector<GridColumn> &columns, QWidget *parent = nullptr);

    GridModel *gridModel() const { return m_model; }

    void setRows(const Recordset &rs);
    int rowCount() const;
    // The raw value of a row's column, hidden columns included.
    QVariant value(int row, const QString &column) const;
    // The text the row shows in that column.
    QString text(int row, const QString &column) const;

    int columnWidthTwips(int column) const { return m_widths.value(column); }
    void setColumnWidthTwips(int column, int twips);

Q_SIGNALS:
    // A row was touched (its index in the rows).
    void rowClicked(int row);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    GridModel *m_model;
    QVector<int> m_widths; // twips, per column
};
