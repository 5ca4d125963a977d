#pragma once

#include "Formats.h"
#include "ReportDefinition.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The texts a report prints: values in their columns' formats, and texts made to fit their
// room in the fonts the installation has.
class ReportText
{
public:
    explicit ReportText(Formats formats);

    // The day of a stored date, whatever form the engine gives it back in.
    std::optional<QDate> day(const QVariant &v) const;
    // A cell's text: a day in the column's date pattern, a number in its number pattern, a
    // text on one line.
    QString cell(const QVariant &v, const ReportDefinition::Column &column) const;
    // A total in its column's pattern; without one, the plain number with its digits grouped.
    QString total(double value, const ReportDefinition::Column &column) const;
    QString number(double value, const QString &format) const;

    // A text as printed in `font` (the caller's face number `face`): each character that no
    // installed font has is shown as its code ("<U+0915>") instead of a blank box, and when
    // `cut` the text is elided at its end to fit `room`. Figures are not cut: a long one
    // reaches into the room to its left.
    struct Fitted
    {
        QString text;
        double width = 0;
    };
    Fitted fit(const QString &text, int face, const QFont &font, double room, bool cut);

private:
    bool installed(char32_t c);
    QString printable(const QString &text);

    Formats m_formats;
    // Each face and room keeps what its texts became: listings repeat their names and figures.
    struct Fits
    {
        int face;
        double room;
        bool cut;
        QFontMetricsF metrics;
        QHash<QString, Fitted> texts;
    };
    std::vector<Fits> m_fits;
    QHash<char32_t, bool> m_installed;
};
