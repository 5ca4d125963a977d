/*
 * Turns stored values into the strings a report prints, and fits those strings to a column's width
 * in a given font. cell() chooses by the value's type: dates go through day() and a date pattern,
 * strings are put on one line, and anything convertible to a double goes through number(). fit()
 * first swaps characters that no installed font has for their code through printable() and
 * installed(). It then measures the text and, when asked, elides it to the room with a binary
 * search over whole characters. Results are cached per face, room and cut, and installed() caches
 * its font-database answer per character.
 */
#include "ReportText.h"

#include "Recordset.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QVector>

namespace {

// What one face and room may keep before it starts again: a listing of a year has more
// distinct texts than are worth holding.
constexpr int KeptTexts = 20000;

// Characters that print nothing of their own (joiners, direction marks, variation selectors).
bool invisible(char32_t c)
{
    // installed() counts these as present, so printable() never turns them into a code.
    return QChar::category(c) == QChar::Other_Format || (c >= 0xFE00 && c <= 0xFE0F)
           || (c >= 0xE0100 && c <= 0xE01EF);
}

// A cell is one line: line breaks and other control characters become blanks.
QString oneLine(QString text)
{
    // Each character is edited in place. For example, "a\nb" becomes "a b", and tabs and carriage
    // returns also become blanks.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

ReportText::ReportText(Formats formats)
    : m_formats(std::move(formats))
{}

std::optional<QDate> ReportText::day(const QVariant &v) const
{
    // Text is tried first as an ISO date-time, then its first ten characters as an ISO day, then
    // through the installation's formats. A text with trailing parts that the first parse rejects
    // can still yield its day from the second.
    if (v.isNull())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso.date();
    const QDate isoDay = QDate::fromString(text.left(10), Qt::ISODate);
    if (isoDay.isValid())
        return isoDay;
    if (const auto d = m_formats.toDate(text))
        return d->date();
    return std::nullopt;
}

QString ReportText::cell(const QVariant &v, const ReportDefinition::Column &column) const
{
    if (v.isNull())
        return {};
    const int type = v.metaType().id();
    // A column without a date pattern gets a fixed day/month/year pattern.
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const auto d = day(v);
        return d ? m_formats.date(
                   *d, column.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : column.format)
                 : QString();
    }
    // Strings are never parsed as numbers, so a code such as "007" keeps its zeros.
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return oneLine(v.toString());
    bool ok = false;
    // Other types print as numbers when they convert to a double, and otherwise as one-line text.
    const double d = v.toDouble(&ok);
    return ok ? number(d, column.format) : oneLine(v.toString());
}

QString ReportText::number(double value, const QString &format) const
{
    return format.isEmpty() ? m_formats.text(value) : m_formats.number(value, format);
}

QString ReportText::total(double value, const ReportDefinition::Column &column) const
{
    if (!column.format.isEmpty())
        return m_formats.number(value, column.format);
    // The plain text's decimals, with the digits grouped; a number too large or too small
    // for that is written as the plain text.
    const QString plain = m_formats.text(value);
    // A plain text in exponent form has no fixed decimal count to reuse.
    if (plain.contains(QLatin1Char('E')))
        return plain;
    // Decimals are counted after the installation's separator. For example, a plain "1234,5" with
    // a comma gives 1 decimal, and "1234" gives 0.
    const qsizetype point = plain.indexOf(m_formats.decimalSeparator());
    const int decimals = point < 0 ? 0 : int(plain.size() - point - 1);
    return m_formats.fixed(value, decimals, true);
}

bool ReportText::installed(char32_t c)
{
    // ASCII and invisible characters skip the font search.
    if (c < 0x80 || invisible(c))
        return true;
    auto it = m_installed.constFind(c);
    if (it != m_installed.cend())
        return *it;
    bool found = false;
    // Stops at the first family that has the character. Misses are cached as well, so each
    // character is searched only once per ReportText.
    for (const QString &family : QFontDatabase::families()) {
        if (QFontMetricsF(QFont(family)).inFontUcs4(c)) {
            found = true;
            break;
        }
    }
    m_installed.insert(c, found);
    return found;
}

QString ReportText::printable(const QString &text)
{
    // All-ASCII text is returned unchanged.
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    // toUcs4 joins surrogate pairs, so each code point is checked once. A missing one becomes at
    // least four upper-case hex digits, for example 0x1F600 gives "<U+1F600>".
    for (const char32_t c : text.toUcs4()) {
        if (installed(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

ReportText::Fitted
ReportText::fit(const QString &text, int face, const QFont &font, double room, bool cut)
{
    // The font is not part of the key; the caller's face number stands for it, and the metrics of
    // the first font passed for that face are kept.
    Fits *fits = nullptr;
    for (Fits &f : m_fits)
        if (f.face == face && f.room == room && f.cut == cut) {
            fits = &f;
            break;
        }
    if (!fits) {
        m_fits.push_back(Fits{face, room, cut, QFontMetricsF(font), {}});
        fits = &m_fits.back();
    }
    auto it = fits->texts.constFind(text);
    if (it != fits->texts.cend())
        return *it;
    // At the limit the whole cache for this face and room starts again empty.
    if (fits->texts.size() >= KeptTexts)
        fits->texts.clear();

    Fitted out;
    out.text = printable(text);
    out.width = fits->metrics.horizontalAdvance(out.text);
    if (cut && out.width > room) {
        // The longest beginning that fits with the ellipsis after it, never half a character.
        const QString dots(QChar(0x2026));
        const QString whole = out.text;
        // For example, "ab" followed by a surrogate pair has size 4 and ends 1, 2 and 4, so a pair
        // is never split.
        QVector<qsizetype> ends; // where each character ends
        for (qsizetype i = 1; i <= whole.size(); ++i)
            if (i == whole.size() || !whole.at(i).isLowSurrogate())
                ends << i;
        // mid rounds up so that lo = mid always moves forward. Each probe measures the kept prefix
        // plus the ellipsis against the room.
        qsizetype lo = 0, hi = ends.size(); // how many characters are kept
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (fits->metrics.horizontalAdvance(whole.left(ends.at(mid - 1)) + dots) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        // The count of characters becomes an offset in code units. When nothing fits, the result
        // is empty, without even the ellipsis.
        lo = lo == 0 ? 0 : ends.at(lo - 1);
        out.text = lo == 0 ? QString() : whole.left(lo) + dots;
        out.width = fits->metrics.horizontalAdvance(out.text);
    }
    // The cache is keyed by the caller's original text, not the printable one.
    return *fits->texts.insert(text, out);
}
