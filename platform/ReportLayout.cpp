/*
 * Works out where everything of a report goes on its pages, and rebuilds any page on demand. The
 * constructor measures each face, takes the printable area from the A4 page layout, shares the
 * width among the columns by weight, and sums the heading and foot bands. It then runs layOut from
 * a starting cursor until it reaches End, keeping only the cursor each page started from. page()
 * copies a kept cursor and runs layOut again, so a page is laid out twice by the same rules.
 * tail() and afterGroup() give what must follow a group's last line and where the cursor goes
 * next.
 */
#include "ReportLayout.h"

#include "Fonts.h"

#include <QFontMetricsF>
#include <QPageSize>

#include <cmath>

// The reports' face, installed with the suite like the screens' (Fonts).
const QString ReportLayout::Family = Fonts::installed(QStringLiteral("DejaVu Sans"));

namespace {

// A band fits when it ends on the body's last line, whatever the rounding of its sums.
constexpr double Slack = 1e-6;

QFont face(double points, bool bold)
{
    QFont f(ReportLayout::Family);
    // Sizes in layout units, so that the font scales with the page on every device.
    f.setPixelSize(int(std::lround(points * ReportLayout::Resolution / 72.0)));
    f.setBold(bold);
    // Every device measures the text as the layout did.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

ReportLayout::ReportLayout(const ReportDefinition &definition,
                           const QVector<ReportData::Group> &groups,
                           bool hasRange)
    : m_def(definition)
    , m_groups(groups)
    , m_landscape(definition.landscape)
{
    const struct
    {
        double points;
        bool bold;
    } faces[FaceCount] = {{11, true},   // company
                          {8.5, false}, // address
                          {14, true},   // title
                          {9, false},   // subtitle and range
                          {8.5, true},  // column headings
                          {8.5, false}, // lines
                          {8.5, true},  // group headings and totals
                          {7.5, false}};
    for (int f = 0; f < FaceCount; ++f) {
        m_fonts[f] = face(faces[f].points, faces[f].bold);
        const QFontMetricsF metrics(m_fonts[f]);
        m_lineHeight[f] = metrics.height();
        m_ascent[f] = metrics.ascent();
    }
    const QRectF area = pageLayout().paintRectPixels(Resolution);
    m_width = area.width();
    m_height = area.height();
    // Every line, body or not, steps by the body line height plus 30%; the other bands are
    // multiples of it.
    m_row = m_lineHeight[Body] * 1.3;
    const double mm = millimetre();

    // Column widths are shares of the printable width by weight: weights 2 and 1 on 9000 units
    // give widths 6000 and 3000, and lefts 0 and 6000.
    double weights = 0;
    for (const ReportDefinition::Column &c : m_def.columns)
        weights += c.width;
    double at = 0;
    for (const ReportDefinition::Column &c : m_def.columns) {
        m_columnLeft << at;
        m_columnWidth << m_width * c.width / weights;
        at += m_columnWidth.last();
    }

    // Follows the same steps as ReportPainter::heading: company, address, a 2 mm gap, the title at
    // 1.2 lines, optional subtitle and range lines, another 2 mm gap, then one row of column
    // headings and 1 mm for their rule.
    m_headHeight
        = m_lineHeight[Company] + m_lineHeight[Address] + 2 * mm + m_lineHeight[Title] * 1.2;
    if (!m_def.subtitle.isEmpty())
        m_headHeight += m_lineHeight[Subtitle];
    if (hasRange)
        m_headHeight += m_lineHeight[Subtitle];
    m_headHeight += 2 * mm + m_row + 1 * mm; // column headings and their rule
    m_footHeight = m_lineHeight[Foot] + 3 * mm;

    // With no groups the report is a single NoRows page; with a grouping it opens on the first
    // group's heading, otherwise straight on that group's rows.
    Cursor at0;
    if (m_groups.isEmpty())
        at0.stage = Cursor::NoRows;
    else
        at0.stage = m_def.group ? Cursor::Header : Cursor::Rows;
    // The cursor is stored before layOut moves it past the page. A page that starts empty always
    // takes at least one item, so each pass moves the cursor and the loop ends.
    while (at0.stage != Cursor::End) {
        const Cursor start = at0;
        layOut(at0);
        m_starts << start;
    }
}

QPageLayout ReportLayout::pageLayout() const
{
    // The margins are 12 mm on every side; the paint rect of this layout is the area width() and
    // height() measure.
    return QPageLayout(QPageSize(QPageSize::A4),
                       m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

QSizeF ReportLayout::paperSize() const
{
    return pageLayout().fullRectPixels(Resolution).size();
}

QPointF ReportLayout::origin() const
{
    return pageLayout().paintRectPixels(Resolution).topLeft();
}

// Bands taller than a line leave room for their fills and rules, for example a group heading takes
// 1.5 rows.
double ReportLayout::height(Item::Kind kind) const
{
    switch (kind) {
    case Item::GroupHeader:
    case Item::GroupTotal:
        return m_row * 1.5;
    case Item::GrandTotal:
        return m_row * 1.7;
    case Item::Summary:
        return m_row * 1.2;
    case Item::NoRows:
        return m_row * 2;
    case Item::Rows:
        break;
    }
    return m_row;
}

ReportLayout::Cursor ReportLayout::afterGroup(int group) const
{
    // A default cursor has stage End, so when the last group has no general total and no
    // listing-wide values the report ends here.
    Cursor c;
    if (group + 1 < m_groups.size()) {
        c.group = group + 1;
        c.stage = m_def.group ? Cursor::Header : Cursor::Rows;
    } else if (m_def.grandTotal) {
        c.stage = Cursor::Grand;
    } else if (!m_def.summary.isEmpty()) {
        c.stage = Cursor::Summary;
    }
    return c;
}

// What must stand on the page of a group's last line: its total, and after the report's last
// line the general total and the listing-wide values.
double ReportLayout::tail(int group) const
{
    // For a totalled last group with a general total and two listing-wide values: 1.5 + 1.7 + 2 *
    // 1.2 = 5.6 rows.
    double h = 0;
    if (m_def.group && m_def.group->totalled(m_groups.at(group).text))
        h += height(Item::GroupTotal);
    if (group == m_groups.size() - 1) {
        if (m_def.grandTotal)
            h += height(Item::GrandTotal);
        h += height(Item::Summary) * m_def.summary.size();
    }
    return h;
}

ReportLayout::Page ReportLayout::layOut(Cursor &at) const
{
    Page page;
    // `bottom` is where the foot band begins; items go between the heading band and it.
    const double bottom = m_height - m_footHeight;
    double y = m_headHeight;
    bool placed = false; // anything but a repeated heading
    auto place = [&](Item item, double h) {
        item.top = y;
        page.items << item;
        y += h;
    };
    // A page that opens inside a group's rows, or on its total, first repeats that group's
    // heading. It does not set `placed`, so the next item still goes in even if it does not fit.
    if (m_def.group && ((at.stage == Cursor::Rows && at.row > 0) || at.stage == Cursor::Total)) {
        Item heading{Item::GroupHeader, at.group};
        heading.continued = true;
        place(heading, height(Item::GroupHeader));
    }
    // Until something has been placed, anything fits, so an item taller than the page still goes
    // on a page of its own.
    auto fits = [&](double h) { return !placed || y + h <= bottom + Slack; };
    while (at.stage != Cursor::End) {
        switch (at.stage) {
        case Cursor::Header: {
            const ReportData::Group &g = m_groups.at(at.group);
            // A heading needs room for one line under it; for a one-line group that line is also
            // its last, so the tail must fit too.
            const double need
                = height(Item::GroupHeader) + m_row + (g.rows == 1 ? tail(at.group) : 0);
            if (!fits(need))
                return page;
            place(Item{Item::GroupHeader, at.group}, height(Item::GroupHeader));
            placed = true;
            at.stage = Cursor::Rows;
            at.row = 0;
            break;
        }
        case Cursor::Rows: {
            const ReportData::Group &g = m_groups.at(at.group);
            const qint64 left = g.rows - at.row;
            // Lines that fit: with 1000 units left and rows of 180, floor(5.56) gives 5.
            qint64 n = std::min(left, qint64(std::floor((bottom - y + Slack) / m_row)));
            // If all remaining lines fit but the tail does not, the last line waits for the next
            // page. With 3 lines of 180 and 600 units left, a tail of 270 makes 810 > 600, so 2
            // lines go here.
            if (n == left && y + left * m_row + tail(at.group) > bottom + Slack)
                --n; // the last line goes on with what must follow it
            if (n <= 0) {
                if (placed)
                    return page;
                n = 1; // a page too short for the rule: the line goes anyway
            }
            Item rows{Item::Rows, at.group};
            rows.first = g.first + at.row;
            rows.count = n;
            // firstRow is the first row on the page; `rows` counts the lines of every group on it.
            if (page.rows == 0)
                page.firstRow = rows.first;
            page.rows += n;
            place(rows, n * m_row);
            placed = true;
            at.row += n;
            // Lines remaining in the group mean the page is full.
            if (at.row < g.rows)
                return page;
            if (m_def.group && m_def.group->totalled(g.text))
                at.stage = Cursor::Total;
            else
                at = afterGroup(at.group);
            break;
        }
        case Cursor::Total:
            if (!fits(height(Item::GroupTotal)))
                return page;
            place(Item{Item::GroupTotal, at.group}, height(Item::GroupTotal));
            placed = true;
            at = afterGroup(at.group);
            break;
        case Cursor::Grand:
            if (!fits(height(Item::GrandTotal)))
                return page;
            place(Item{Item::GrandTotal}, height(Item::GrandTotal));
            placed = true;
            at.stage = m_def.summary.isEmpty() ? Cursor::End : Cursor::Summary;
            at.summary = 0;
            break;
        case Cursor::Summary: {
            if (!fits(height(Item::Summary)))
                return page;
            Item s{Item::Summary};
            s.summary = at.summary;
            place(s, height(Item::Summary));
            placed = true;
            if (++at.summary >= m_def.summary.size())
                at.stage = Cursor::End;
            break;
        }
        // Only reached from the constructor's start for a report without groups, on a page of its
        // own.
        case Cursor::NoRows:
            place(Item{Item::NoRows}, height(Item::NoRows));
            at.stage = Cursor::End;
            break;
        case Cursor::End:
            break;
        }
    }
    return page;
}

ReportLayout::Page ReportLayout::page(int index) const
{
    if (index < 0 || index >= m_starts.size())
        return {};
    Cursor at = m_starts.at(index);
    return layOut(at);
}
