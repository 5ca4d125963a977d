#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

// A PDF written directly: pages of text runs, filled rectangles and lines, with the fonts
// embedded (TrueType). Reports are mostly text in a few fonts, and drawing them through a
// general paint engine costs many times what the listing's queries do; this writes the
// same picture at a fraction of the cost. Coordinates are points from the page's top left.
class PdfFile
{
public:
    explicit PdfFile(QSizeF pagePoints);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    void setTitle(const QString &title) { m_title = title; }
    void setCreator(const QString &creator) { m_creator = creator; }

    // Registers the typeface of `font` (family and weight; the size is given when drawing).
    // Returns its index, or -1 when the font's outlines cannot be embedded.
    int addFont(const QFont &font);
    // Measures of a registered font at `size` points.
    double advance(int font, double size, const QString &text);
    double ascent(int font, double size) const;
    double descent(int font, double size) const;

    void newPage();
    void text(int font, double size, QPointF baseline, const QString &text);
    void fill(const QRectF &rect, const QColor &color);
    void line(QPointF from, QPointF to, const QColor &color, double width);

    int pageCount() const { return int(m_pages.size()); }
    // The whole document; false (nothing written) when the file cannot be written or a font
    // cannot be embedded.
    bool save(const QString &file);
    // Empty when a font cannot be embedded.
    QByteArray document();

private:
    struct Font;
    QByteArray &page();
    void endText();

    QSizeF m_size;
    QString m_title;
    QString m_creator;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QVector<QByteArray> m_pages;
    // Graphics state of the current page, to leave out operators that change nothing.
    QColor m_fillColor;
    QColor m_strokeColor;
    double m_lineWidth = -1;
    bool m_inText = false;
    bool m_placed = false; // a run of the current text object has set the line's start
    qint64 m_lineX = 0;    // that start, in hundredths of a point
    qint64 m_lineY = 0;
    int m_textFont = -1;
    double m_textSize = -1;
};
