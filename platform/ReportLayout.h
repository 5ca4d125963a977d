#pragma once

#include "ReportData.h"
#include "ReportDefinition.h"

#include <QFont>
#include <QPageLayout>
#include <QVector>

// Where everything of a report goes on its pages, in layout units (1/1200 inch) from the top
// left of the printable area, the same for every device it is drawn on. Lines have one
// height, so the pages follow from the groups' sizes alone: each page is found from where the
// one before ended, and only those starting points are kept.
//
// Pages break so that a group heading always has one of its lines under it, a group's total
// stays with its last line, and the general total and the listing-wide values stay with the
// report's last lines. A group that goes on over a page break has its heading repeated.
class ReportLayout
{
public:
    static constexpr int Resolution = 1200;
    // The family reports print in; characters it lacks come from the other installed fonts.
    static const QString Family;

    enum Face { Company, Address, Title, Subtitle, Heading, Body, Bold, Foot, FaceCount };

    struct Item
    {
        enum Kind { GroupHeader, Rows, GroupTotal, GrandTotal, Summary, NoRows };
        Kind kind = Rows;
        int group = -1;
        qint64 first = 0; // Rows: place of the first row in the report's order
        qint64 count = 0; // Rows: how many
        int summary = -1;
        bool continued = false; // a group heading repeated on the next page
        double top = 0;
    };
    struct Page
    {
        QVector<Item> items;
        qint64 firstRow = 0;
        qint64 rows = 0;
    };

    ReportLayout(const ReportDefinition &definition,
                 const QVector<ReportData::Group> &groups,
                 bool hasRange);

    // A4 in the definition's orientation, with its margins.
    QPageLayout pageLayout() const;
    QSizeF paperSize() const;
    // The printable area's top left on the sheet.
    QPointF origin() const;
    double width() const { return m_width; }
    double height() const { return m_height; }

    const QFont &font(Face face) const { return m_fonts[face]; }
    double lineHeight(Face face) const { return m_lineHeight[face]; }
    double ascent(Face face) const { return m_ascent[face]; }
    double millimetre() const { return Resolution / 25.4; }
    double rowHeight() const { return m_row; }
    double height(Item::Kind kind) const;
    double columnLeft(int column) const { return m_columnLeft.at(column); }
    double columnWidth(int column) const { return m_columnWidth.at(column); }
    double padding() const { return 1.2 * millimetre(); }
    double headHeight() const { return m_headHeight; }
    double footHeight() const { return m_footHeight; }

    int pageCount() const { return int(m_starts.size()); }
    // Out of range gives an empty page.
    Page page(int index) const;

private:
    struct Cursor
    {
        enum Stage { Header, Rows, Total, Grand, Summary, NoRows, End };
        Stage stage = End;
        int group = 0;
        qint64 row = 0;
        int summary = 0;
    };
    Cursor afterGroup(int group) const;
    double tail(int group) const;
    Page layOut(Cursor &at) const;

    ReportDefinition m_def;
    QVector<ReportData::Group> m_groups;
    bool m_landscape;
    QFont m_fonts[FaceCount];
    double m_lineHeight[FaceCount];
    double m_ascent[FaceCount];
    double m_width = 0;
    double m_height = 0;
    double m_row = 0;
    double m_headHeight = 0;
    double m_footHeight = 0;
    QVector<double> m_columnLeft;
    QVector<double> m_columnWidth;
    QVector<Cursor> m_starts;
};
