/*
 * Draws one page at a time: the report's heading, the items ReportLayout::page gives for that
 * index, and a foot with the title and page count. All text goes through ReportText::fit, which
 * gives the shortened text and its width, used here to align it. The font is set only when the
 * face changes, tracked in m_face and reset at the start of each page. Line items find their rows
 * by offset from the page's first row in the vector the caller read. Totals come from the sums
 * ReportData has already read, and the constructor prepares the company, address and date range
 * once for all pages.
 */
#include "ReportPainter.h"

#include "Recordset.h"

#include <QPainter>

namespace {

const QColor Black(Qt::black);
// Grey of the thin rules under each line.
const QColor Rule(150, 150, 150);
// Fill of the column headings band.
const QColor HeadingBand(225, 225, 225);
// Fill of the group heading band.
const QColor GroupBand(242, 242, 242);

} // namespace

ReportPainter::ReportPainter(const ReportDefinition &definition,
                             const ReportData &data,
                             const ReportLayout &layout,
                             ReportText &text)
    : m_def(definition)
    , m_data(data)
    , m_layout(layout)
    , m_text(text)
{
    const ReportData::Heading &h = m_data.heading();
    m_company = FieldValue::text(h.company);
    m_address = FieldValue::text(h.address);
    // The range line appears only when the definition has a range start and both ends give a day;
    // otherwise m_range stays empty and heading() leaves the line out.
    if (!m_def.rangeFrom.isEmpty()) {
        const auto from = m_text.day(h.from);
        const auto to = m_text.day(h.to);
        if (from && to)
            m_range = QStringLiteral("Desde %1 hasta %2")
                          .arg(Formats::shortDate(*from), Formats::shortDate(*to));
    }
}

// The column's rectangle inset by the padding on both sides: with a left of 0, a width of 3000 and
// a 1.2 mm pad of 56.7 units, this gives x 56.7 and width 2886.6.
QRectF ReportPainter::cell(int column, double top, double height) const
{
    const double pad = m_layout.padding();
    return QRectF(
        m_layout.columnLeft(column) + pad, top, m_layout.columnWidth(column) - 2 * pad, height);
}

void ReportPainter::text(
    QPainter &p, const QRectF &room, const QString &s, Qt::Alignment align, ReportLayout::Face face)
{
    if (s.isEmpty())
        return;
    const QFont &font = m_layout.font(face);
    const ReportText::Fitted shown
        = m_text.fit(s, face, font, room.width(), !(align & Qt::AlignRight));
    // Nothing is drawn when fitting leaves no text.
    if (shown.text.isEmpty())
        return;
    double left = room.left();
    // Right alignment uses the fitted width: a room ending at 3000 with 800 units of text starts
    // it at 2200.
    if (align & Qt::AlignRight)
        left = room.right() - shown.width;
    else if (align & Qt::AlignHCenter)
        left = room.left() + (room.width() - shown.width) / 2;
    if (m_face != face) {
        p.setFont(font);
        m_face = face;
    }
    // The line box is centred in the room and the baseline placed one ascent below its top: a room
    // of 180 with a line of 138 puts the box 21 units down.
    const double top = room.top() + (room.height() - m_layout.lineHeight(face)) / 2;
    p.drawText(QPointF(left, top + m_layout.ascent(face)), shown.text);
}

void ReportPainter::draw(QPainter &p, int index, const QVector<ReportData::Row> &rows)
{
    // The painter's font is unknown at the start of a page, so the first text sets it.
    m_face = -1;
    p.setPen(Black);
    heading(p);
    const ReportLayout::Page page = m_layout.page(index);
    for (const ReportLayout::Item &i : page.items)
        item(p, i, rows, page.firstRow);
    foot(p, index);
}

void ReportPainter::heading(QPainter &p)
{
    using L = ReportLayout;
    const double width = m_layout.width();
    const double mm = m_layout.millimetre();
    double y = 0;
    auto line = [&](const QString &s, Qt::Alignment a, L::Face f, double h) {
        text(p, QRectF(0, y, width, h), s, a, f);
        y += h;
    };
    line(m_company, Qt::AlignLeft, L::Company, m_layout.lineHeight(L::Company));
    line(m_address, Qt::AlignLeft, L::Address, m_layout.lineHeight(L::Address));
    y += 2 * mm;
    line(m_def.title, Qt::AlignHCenter, L::Title, m_layout.lineHeight(L::Title) * 1.2);
    if (!m_def.subtitle.isEmpty())
        line(m_def.subtitle, Qt::AlignHCenter, L::Subtitle, m_layout.lineHeight(L::Subtitle));
    if (!m_range.isEmpty())
        line(m_range, Qt::AlignHCenter, L::Subtitle, m_layout.lineHeight(L::Subtitle));
    y += 2 * mm;
    const double h = m_layout.rowHeight();
    // The band is filled before the captions so that they are drawn over it.
    p.fillRect(QRectF(0, y, width, h), HeadingBand);
    for (int c = 0; c < m_def.columns.size(); ++c)
        text(p, cell(c, y, h), m_def.columns.at(c).caption, m_def.columns.at(c).align, L::Heading);
    p.setPen(QPen(Black, 0.2 * mm));
    p.drawLine(QPointF(0, y + h), QPointF(width, y + h));
    p.setPen(Black);
}

void ReportPainter::foot(QPainter &p, int index)
{
    using L = ReportLayout;
    const double width = m_layout.width();
    const double height = m_layout.height();
    const double mm = m_layout.millimetre();
    // The foot's rule lies 1.5 mm below the top of the foot band; the title and the page number
    // share the band's last line, at the left and the right.
    const double rule = height - m_layout.footHeight() + 1.5 * mm;
    p.setPen(QPen(Black, 0.2 * mm));
    p.drawLine(QPointF(0, rule), QPointF(width, rule));
    p.setPen(Black);
    const QRectF room(
        0, height - m_layout.lineHeight(L::Foot), width, m_layout.lineHeight(L::Foot));
    text(p, room, m_def.title, Qt::AlignLeft, L::Foot);
    text(p,
         room,
         QStringLiteral("Página %1 de %2").arg(index + 1).arg(m_layout.pageCount()),
         Qt::AlignRight,
         L::Foot);
}

void ReportPainter::item(QPainter &p,
                         const ReportLayout::Item &item,
                         const QVector<ReportData::Row> &rows,
                         qint64 firstRow)
{
    using L = ReportLayout;
    using I = ReportLayout::Item;
    const double width = m_layout.width();
    const double lh = m_layout.rowHeight();
    const double pad = m_layout.padding();
    const double h = m_layout.height(item.kind);
    switch (item.kind) {
    case I::GroupHeader: {
        const QString &name = m_data.groups().at(item.group).text;
        // Within the 1.5 rows of a heading item, the band starts a quarter row down and is 1.15
        // rows tall.
        const QRectF band(0, item.top + lh * 0.25, width, lh * 1.15);
        p.fillRect(band, GroupBand);
        text(p,
             band.adjusted(pad, 0, -pad, 0),
             item.continued ? name + QStringLiteral(" (continuación)") : name,
             Qt::AlignLeft,
             L::Bold);
        break;
    }
    case I::Rows: {
        // The rules under the rows go in one stroke after the texts: a pen changed for
        // every row weighs on a long PDF.
        QVector<QLineF> rules;
        rules.reserve(item.count);
        for (qint64 r = 0; r < item.count; ++r) {
            const double top = item.top + r * lh;
            // Offset into the rows read for the page: item.first 120 with firstRow 100 gives
            // rows[20 + r]. A row outside the vector leaves its line blank but keeps its rule.
            const qint64 at = item.first - firstRow + r;
            if (at >= 0 && at < rows.size()) {
                const ReportData::Row &row = rows.at(at);
                for (int c = 0; c < m_def.columns.size(); ++c) {
                    const ReportDefinition::Column &column = m_def.columns.at(c);
                    text(p,
                         cell(c, top, lh),
                         m_text.cell(row.value(c), column),
                         column.align,
                         L::Body);
                }
            }
            rules << QLineF(0, top + lh, width, top + lh);
        }
        p.setPen(QPen(Rule, 0.1 * m_layout.millimetre()));
        p.drawLines(rules);
        p.setPen(Black);
        break;
    }
    case I::GroupTotal:
    case I::GrandTotal:
        totals(p, item);
        break;
    case I::Summary: {
        const ReportDefinition::Summary &s = m_def.summary.at(item.summary);
        // The value takes the right 22% of the width, and its caption is right-aligned against it.
        const double valueWidth = width * 0.22;
        text(p,
             QRectF(0, item.top, width - valueWidth - pad, h),
             s.caption,
             Qt::AlignRight,
             L::Bold);
        text(p,
             QRectF(width - valueWidth, item.top, valueWidth - pad, h),
             m_text.number(FieldValue::number(m_data.heading().summary.value(item.summary), 0),
                           s.format),
             Qt::AlignRight,
             L::Bold);
        break;
    }
    case I::NoRows:
        text(p,
             QRectF(0, item.top, width, h),
             QStringLiteral("Sin líneas que mostrar."),
             Qt::AlignHCenter,
             L::Subtitle);
        break;
    }
}

void ReportPainter::totals(QPainter &p, const ReportLayout::Item &item)
{
    using L = ReportLayout;
    const bool grand = item.kind == ReportLayout::Item::GrandTotal;
    const double lh = m_layout.rowHeight();
    const double mm = m_layout.millimetre();
    // Totals start 0.2 rows into their item, with the figures 0.8 mm under the rule.
    const double top = item.top + lh * 0.2;
    // The sums are read before the page is drawn; when that failed they are left blank.
    QVector<double> sums(m_def.columns.size(), 0);
    bool known = true;
    // One group whose sums were not read makes `known` false, so no figures are drawn, only the
    // rules and the label.
    auto add = [&](int group) {
        const QVector<double> *read = m_data.totalsIfRead(group);
        known = known && read;
        for (int c = 0; read && c < sums.size(); ++c)
            sums[c] += read->value(c);
    };
    if (grand) {
        // Groups without a total hold figures that do not add up.
        for (int g = 0; g < m_data.groups().size(); ++g)
            if (!m_def.group || m_def.group->totalled(m_data.groups().at(g).text))
                add(g);
    } else {
        add(item.group);
    }
    const QPen rule(Black, 0.2 * mm);
    // The first column with a total; the label is right-aligned in the room that ends at its left.
    int first = -1;
    for (int c = 0; c < m_def.columns.size(); ++c) {
        const ReportDefinition::Column &column = m_def.columns.at(c);
        if (!column.total)
            continue;
        if (first < 0)
            first = c;
        const double left = m_layout.columnLeft(c), right = left + m_layout.columnWidth(c);
        p.setPen(rule);
        p.drawLine(QPointF(left, top), QPointF(right, top));
        if (grand)
            p.drawLine(QPointF(left, top + 0.6 * mm), QPointF(right, top + 0.6 * mm));
        p.setPen(Black);
        if (known)
            text(p,
                 cell(c, top + 0.8 * mm, lh),
                 m_text.total(sums.value(c), column),
                 column.align,
                 L::Bold);
    }
    const QString label = grand
                              ? QStringLiteral("Total general")
                              : QStringLiteral("Total %1").arg(m_data.groups().at(item.group).text);
    // When the first total column is column 0, or no column has a total, the label ends at half
    // the width.
    const double labelRight = first > 0 ? m_layout.columnLeft(first) : m_layout.width() / 2;
    const double pad = m_layout.padding();
    text(p, QRectF(pad, top + 0.8 * mm, labelRight - 2 * pad, lh), label, Qt::AlignRight, L::Bold);
}
