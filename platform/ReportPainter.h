#pragma once

#include "ReportData.h"
#include "ReportLayout.h"
#include "ReportText.h"

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// Draws the pages of a laid-out report through QPainter: the same calls on the preview, the
// printer and a PDF. The painter works in layout units, its origin at the top left of the
// printable area.
class ReportPainter
{
public:
    ReportPainter(const ReportDefinition &definition,
                  const ReportData &data,
                  const ReportLayout &layout,
                  ReportText &text);

    // Page `index`, whose lines are `rows` (the page's rows, in order; missing rows are left
    // blank).
    void draw(QPainter &p, int index, const QVector<ReportData::Row> &rows);

private:
    void heading(QPainter &p);
    void foot(QPainter &p, int index);
    void item(QPainter &p,
              const ReportLayout::Item &item,
              const QVector<ReportData::Row> &rows,
              qint64 firstRow);
    void totals(QPainter &p, const ReportLayout::Item &item);
    void text(QPainter &p,
              const QRectF &room,
              const QString &s,
              Qt::Alignment align,
              ReportLayout::Face face);
    QRectF cell(int column, double top, double height) const;

    const ReportDefinition &m_def;
    const ReportData &m_data;
    const ReportLayout &m_layout;
    ReportText &m_text;
    QString m_company;
    QString m_address;
    QString m_range;
    int m_face = -1; // the painter's current font
};
