/*
 * Writes and reads numbers and dates as text using a QLocale's separators, while the rounding and
 * the short date layout stay fixed. Numbers go through significant(), which takes 15 significant
 * digits. text() lays those digits out plainly or with an exponent; fixed() and number() round
 * them in decimal with Rounded and lay out a Pattern of sign, prefix, grouped integer, fraction
 * and suffix. toNumber() reads with the locale, a grouping fallback and &H/&O literals,
 * toBoxNumber() accepts either decimal mark, and Val() reads a leading number in any locale. Date
 * patterns become QLocale patterns, and toDate() reads day-first or year-first text.
 */
#include "Formats.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A non-negative number as its decimal digits, rounded to the 15 significant digits that a
// Double shows: value = 0.<digits> x 10^point.
struct Digits
{
    // Exactly 15 digit characters with no terminator; trailing zeros are kept, so 12.5 is
    // "125000000000000".
    char digits[15];
    // 12.5 is 0.125 x 10^2, so point 2; 0.00125 is 0.125 x 10^-2, so point -2.
    int point = 0;
};

// Reads from fixed offsets in the scientific text: one digit, the point, 14 digits, "e" at index
// 16, the sign at 17 and two or more exponent digits from 18. For 12.5 the text is
// "1.25000000000000e+01": exponent 1, point 2.
Digits significant(double value)
{
    // d.dddddddddddddde+XX: many of a listing's numbers are written at once, each without a
    // string of its own.
    const double v = std::fabs(value);
    char e[40];
    const char *fin = std::to_chars(e, e + sizeof e, v, std::chars_format::scientific, 14).ptr;
    // These digits have always been Qt's, which rounds an exact half away from zero where the
    // standard library rounds it to even. Only a value whose 16th and 17th digits read "50"
    // can be such a half: that one is written by Qt.
    char mas[40];
    std::to_chars(mas, mas + sizeof mas, v, std::chars_format::scientific, 16);
    // Index 1 holds the point, so indexes 16 and 17 are the 16th and 17th significant digits.
    if (mas[16] == '5' && mas[17] == '0') {
        const QByteArray qt = QString::number(v, 'e', 14).toLatin1();
        // fin moves to the end of Qt's text so the exponent loop below reads Qt's exponent.
        fin = std::copy(qt.cbegin(), qt.cend(), e);
    }
    Digits d;
    d.digits[0] = e[0];
    std::copy(e + 2, e + 16, d.digits + 1);
    // The exponent after "e" and its sign.
    int exponente = 0;
    for (const char *c = e + 18; c < fin; ++c)
        exponente = exponente * 10 + (*c - '0');
    // The text means d.ddd x 10^exponent while Digits means 0.dddd x 10^point, hence the +1.
    d.point = (e[17] == '-' ? -exponente : exponente) + 1;
    // An all-zero result gets point 1, so it lays out as a single integer digit "0".
    if (std::all_of(d.digits, d.digits + 15, [](char c) { return c == '0'; }))
        d.point = 1;
    return d;
}

// |value| rounded half away from zero to `decimals` places, as digits: the integer part (no
// leading zeros but the last) and `decimals` decimal digits after it.
class Rounded
{
public:
    // Puts the digits in m_all at a fixed scale, cuts them after the wanted decimals and rounds up
    // on a cut digit of 5 or more, carrying through nines into the spare leading place. 99.96 to
    // one decimal gives "0999" after the cut, the dropped "6" carries it to "1000", and integer()
    // reads "100", fraction() "0".
    Rounded(double value, int decimals)
    {
        const Digits d = significant(value);
        int point = d.point;
        // A leading place for a carry, the zeros before the digits, the digits, the zeros
        // after.
        m_all.append('0');
        // Below 1, -point zeros come before the first digit, plus one for the integer digit:
        // 0.00125 (point -2) gets three, making "0", "000", "125...".
        for (int i = 0; i < (point <= 0 ? -point + 1 : 0); ++i)
            m_all.append('0');
        m_all.append(d.digits, 15);
        // Below 1 the integer part is the single zero just written.
        if (point <= 0)
            point = 1;
        // From here `point` counts the carry's place.
        ++point;
        // For 0.00125 with four decimals keep is 6 and the cut digit m_all[6] is "5", so "000012"
        // becomes "000013", read as 0.0013.
        const qsizetype keep = point + decimals;
        if (m_all.size() > keep) {
            // Only the first dropped digit decides; the rounding works on the magnitude and
            // callers add the sign.
            const bool up = m_all[keep] >= '5';
            m_all.resize(keep);
            for (qsizetype i = keep - 1; up && i >= 0; --i) {
                if (m_all[i] != '9') {
                    ++m_all[i];
                    break;
                }
                m_all[i] = '0';
            }
        } else {
            // Padding means fraction() always has exactly `decimals` characters.
            while (m_all.size() < keep)
                m_all.append('0');
        }
        m_first = 0;
        // Stops at the last integer digit, so an unused carry place and leading zeros are skipped
        // but integer() is at least "0".
        while (m_first < point - 1 && m_all[m_first] == '0')
            ++m_first;
        m_point = point;
    }

    QLatin1StringView integer() const
    {
        return QLatin1StringView(m_all.constData() + m_first, m_point - m_first);
    }
    QLatin1StringView fraction() const
    {
        return QLatin1StringView(m_all.constData() + m_point, m_all.size() - m_point);
    }
    // Callers use this to drop the minus sign of a value that rounds to zero, such as -0.004 with
    // two decimals.
    bool zero() const
    {
        return std::all_of(m_all.cbegin(), m_all.cend(), [](char c) { return c == '0'; });
    }

private:
    // Carry place, integer digits, then decimals, as digit characters.
    QVarLengthArray<char, 64> m_all;
    // Index of the first integer digit shown.
    qsizetype m_first = 0;
    // Index where the fraction starts, one past the last integer digit.
    qsizetype m_point = 0;
};

// `digits` in groups of three from the right, `separator` between them, appended to `out`.
void appendGrouped(QString &out, QLatin1StringView digits, const QString &separator)
{
    // A separator goes before digit i when the digits from i to the end number a multiple of
    // three: "1234567" with "." becomes "1.234.567".
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
}

// "&H..." and "&O..." read the way the programs' literals are: up to 4 digits a 16-bit
// integer, up to 8 (hex) or 11 (octal) a 32-bit one.
std::optional<double> radixNumber(const QString &digits, int base)
{
    if (digits.isEmpty())
        return {};
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, base);
    if (!ok)
        return {};
    // Six octal digits reach 177777, the largest 16-bit value. A short literal that fits 16 bits
    // wraps into the signed range, so "&HFFFF" is -1 while the five-digit "&H0FFFF" is 65535;
    // beyond 32 bits there is no number.
    const int maxShort = base == 16 ? 4 : 6;
    if (digits.size() <= maxShort && v <= 0xFFFF)
        return double(qint16(quint16(v)));
    if (v <= 0xFFFFFFFFull)
        return double(qint32(quint32(v)));
    return {};
}

} // namespace

Formats::Formats(QLocale locale)
    : m_locale(std::move(locale))
{
    m_locale.setNumberOptions(QLocale::DefaultNumberOptions);
}

QString Formats::decimalSeparator() const
{
    return m_locale.decimalPoint();
}

QString Formats::groupSeparator() const
{
    return m_locale.groupSeparator();
}

QString Formats::text(double value) const
{
    // Infinity and NaN skip the digit logic and are written by QString::number.
    if (!std::isfinite(value))
        return QString::number(value);
    // Negative zero compares equal to 0, so it also gives "0" with no sign.
    if (value == 0)
        return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const Digits d = significant(value);
    QString digits = QString::fromLatin1(d.digits, 15);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int exponent = d.point - 1;
    // 123456789012345678 keeps the digits "123456789012346" with point 18, so exponent 17 takes
    // this branch: "1.23456789012346E+17" with a point locale.
    if (exponent >= 15 || exponent < -4) {
        QString mantissa = digits.left(1);
        if (digits.size() > 1)
            mantissa += decimalSeparator() + digits.mid(1);
        const QString exp = QStringLiteral("%1%2")
                                .arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        return sign + mantissa + QLatin1Char('E') + exp;
    }
    QString integer;
    QString fraction;
    // 0.00125 (point -2) gives "0" and the fraction "00125".
    if (d.point <= 0) {
        integer = QStringLiteral("0");
        fraction = QString(-d.point, QLatin1Char('0')) + digits;
    } else if (digits.size() <= d.point) {
        integer = digits + QString(d.point - digits.size(), QLatin1Char('0'));
    } else {
        integer = digits.left(d.point);
        fraction = digits.mid(d.point);
    }
    return sign + integer + (fraction.isEmpty() ? QString() : decimalSeparator() + fraction);
}

QString Formats::fixed(double value, int decimals, bool grouping) const
{
    // The pattern "#,##0.00" (or "0.00") as number() reads it, without writing and reading it.
    Pattern p;
    // Zero or fewer decimals leave out the separator; minInt 1 keeps a "0" before it for values
    // below 1.
    p.decimalPoint = decimals > 0;
    p.grouping = grouping;
    p.minInt = 1;
    p.minFrac = decimals;
    p.maxFrac = decimals;
    return number(value, p);
}

// Rebuilds the rounded digits as C-notation text and reads them back with from_chars, giving the
// double nearest the shown decimals. 2.675 with two decimals keeps the digits "267500000000000",
// rounds on the "5" to "2.68" and returns 2.68, though the double stored for 2.675 lies just below
// it.
std::optional<double> Formats::fixedValue(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    const Rounded r(value, decimals);
    QVarLengthArray<char, 64> text;
    // A value that rounds to zero gets no sign, so -0.001 with two decimals returns 0, not -0.
    if (value < 0 && !r.zero())
        text.append('-');
    text.append(r.integer().data(), r.integer().size());
    if (decimals > 0) {
        text.append('.');
        text.append(r.fraction().data(), r.fraction().size());
    }
    double v = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

QString Formats::number(double value, const QString &pattern) const
{
    // Names are matched ignoring case and turned into pattern texts read by the parser below.
    if (pattern.isEmpty()
        || pattern.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0)
        return text(value);
    if (pattern.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
        return number(value, QStringLiteral("0.00"));
    if (pattern.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
        return number(value, QStringLiteral("#,##0.00"));
    if (pattern.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0)
        return number(value, QStringLiteral("0.00%"));

    // Literal text before and after the digit places; quotes and backslashes make literals.
    Pattern p;
    QString core;
    bool inQuote = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Literals before the first digit place form the prefix, all later ones the suffix.
        QString *literalTarget = core.isEmpty() ? &p.prefix : &p.suffix;
        if (inQuote) {
            if (c == QLatin1Char('"'))
                inQuote = false;
            else
                *literalTarget += c;
            continue;
        }
        // A backslash as the last character is not an escape; it falls to the final branch and is
        // kept as itself.
        if (c == QLatin1Char('"')) {
            inQuote = true;
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            *literalTarget += pattern.at(++i);
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')
                    || c == QLatin1Char(','))
                   && p.suffix.isEmpty()) {
            // Once the suffix has begun, "0", "#", "." and "," are literal too, so in "0.0 m 0"
            // the last 0 is printed as it stands.
            core += c;
        } else {
            // A % outside quotes and escapes multiplies the value by 100 and is also printed where
            // it stands.
            if (c == QLatin1Char('%'))
                p.percent = true;
            *literalTarget += c;
        }
    }

    // "#,##0.00" gives grouping, minInt 1, minFrac and maxFrac 2; "#.##" gives minInt 0, minFrac 0
    // and maxFrac 2. Commas after the point count for nothing.
    const int dot = int(core.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? core : core.left(dot);
    const QString fracPart = dot < 0 ? QString() : core.mid(dot + 1);
    p.decimalPoint = dot >= 0;
    p.grouping = intPart.contains(QLatin1Char(','));
    p.minInt = int(intPart.count(QLatin1Char('0')));
    p.minFrac = int(fracPart.count(QLatin1Char('0')));
    p.maxFrac = p.minFrac + int(fracPart.count(QLatin1Char('#')));
    return number(value, p);
}

// Rounds to maxFrac decimals, drops trailing fraction zeros down to minFrac and pads the integer
// with zeros up to minInt; the sign goes before the prefix.
QString Formats::number(double value, const Pattern &p) const
{
    if (!std::isfinite(value))
        return p.prefix + QString::number(value) + p.suffix;
    const double v = p.percent ? value * 100 : value;
    const Rounded r(v, p.maxFrac);
    QLatin1StringView fraction = r.fraction();
    // Under "#.##", 2.5 rounds to "2" and "50", written "2.5"; 2.567 gives "2.57".
    while (fraction.size() > p.minFrac && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QLatin1StringView integer = r.integer();
    // minInt 0 drops a lone "0" integer, so "#.##" writes 0.5 as ".5" with the locale's separator.
    if (integer == QLatin1StringView("0") && p.minInt == 0)
        integer = {};
    // Tested on the rounded digits, so -0.001 under "0.00" writes "0.00", not "-0.00".
    const bool negative = v < 0 && !r.zero();
    QString out;
    out.reserve(1 + p.prefix.size() + p.minInt + integer.size() * 2 + 1 + fraction.size()
                + p.suffix.size());
    if (negative)
        out += QLatin1Char('-');
    out += p.prefix;
    QString ceros;
    // A short integer is zero-padded into ceros and grouped as one string: "00000" writes 42 as
    // "00042".
    if (integer.size() < p.minInt) {
        ceros = QString(p.minInt - integer.size(), QLatin1Char('0')) + integer;
        integer = {};
    }
    if (p.grouping && ceros.isEmpty()) {
        appendGrouped(out, integer, groupSeparator());
    } else if (p.grouping) {
        // appendGrouped takes Latin-1 digits, so the padded text is converted back.
        const QByteArray todas = ceros.toLatin1();
        appendGrouped(out, QLatin1StringView(todas), groupSeparator());
    } else {
        out += ceros;
        out += integer;
    }
    if (p.decimalPoint) {
        out += decimalSeparator();
        out += fraction;
    }
    out += p.suffix;
    return out;
}

// Tries the &H/&O prefixes, then the locale's own reading, then, for a locale with a group
// separator, a looser grouped form; anything else gives nothing.
std::optional<double> Formats::toNumber(const QString &input) const
{
    QString t = input.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        return radixNumber(t.mid(2), 16);
    if (t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive))
        return radixNumber(t.mid(2), 8);
    // Only one leading "+" is dropped before the locale reads the text.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    bool ok = false;
    const double v = m_locale.toDouble(t, &ok);
    // The locale also reads "nan", "inf" and figures past the largest double: none is a number
    // a box may hold.
    if (ok)
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    // Digit grouping where the locale would not write it ("1.234,5" where only five digits
    // and more are grouped) is still grouping.
    const QString g = QRegularExpression::escape(groupSeparator());
    // Escaping keeps "." and other pattern characters literal; every group after the first needs
    // exactly three digits, so this branch does not read "1.23,5".
    const QString d = QRegularExpression::escape(decimalSeparator());
    const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(%1\\d{3})+(%2\\d*)?$").arg(g, d));
    if (!groupSeparator().isEmpty() && grouped.match(t).hasMatch()) {
        // With the separators removed the locale sees plain digits and its decimal mark.
        const double u = m_locale.toDouble(QString(t).remove(groupSeparator()), &ok);
        if (ok && std::isfinite(u))
            return u;
    }
    return {};
}

std::optional<double> Formats::toBoxNumber(const QString &input) const
{
    const QString t = input.trimmed();
    if (t.isEmpty())
        return {};
    // Plain digits with one mark are read here first, so "1.234" is 1.234 even where "." groups
    // digits; only other texts reach toNumber().
    if (const std::optional<double> v = toTypedDecimal(t))
        return v;
    return toNumber(t);
}

std::optional<double> Formats::toTypedDecimal(const QString &input)
{
    const QString t = input.trimmed();
    // The expression also matches "." or "," alone, which is turned away below.
    static const QRegularExpression simple(QStringLiteral(R"(^[0-9]*([.,][0-9]*)?$)"));
    if (t.isEmpty() || !simple.match(t).hasMatch())
        return {};
    QString punto = t;
    punto.replace(QLatin1Char(','), QLatin1Char('.'));
    if (punto == QLatin1String("."))
        return {};
    // A zero is added beside a bare mark at either end, so "7," becomes "7.0" and ",5" becomes
    // "0.5" for the C locale.
    if (punto.endsWith(QLatin1Char('.')))
        punto += QLatin1Char('0');
    if (punto.startsWith(QLatin1Char('.')))
        punto.prepend(QLatin1Char('0'));
    return toPlainNumber(punto);
}

std::optional<double> Formats::toPlainNumber(const QString &input)
{
    QLocale c = QLocale::c();
    // RejectGroupSeparator makes "1,000" fail rather than read as 1000; the isfinite test turns
    // away any infinity or NaN.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(input.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return {};
    return v;
}

double Formats::Val(const QString &input)
{
    QString t;
    // Whitespace goes first, so "1 2 3" reads as 123 and "& H10" as 16.
    for (const QChar c : input)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            t += c;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        // startsWith guarantees two characters. Digits run to the first one outside the base, so
        // "&H1G" reads "1"; no digits, or more than 32 bits, give 0.
        const bool hex = t.at(1).toUpper() == QLatin1Char('H');
        int end = 2;
        while (end < t.size()
               && (hex ? QStringLiteral("0123456789abcdefABCDEF").contains(t.at(end))
                       : (t.at(end) >= QLatin1Char('0') && t.at(end) <= QLatin1Char('7'))))
            ++end;
        return radixNumber(t.mid(2, end - 2), hex ? 16 : 8).value_or(0);
    }
    // Anchored only at the start, so "12.5e3abc" reads 12500; an E without digits is left out of
    // the match, so "3e" reads 3.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([EeDd][+-]?\\d+)?"));
    const auto m = number.match(t);
    if (!m.hasMatch())
        return 0;
    QString text = m.captured(0);
    // D marks an exponent like E, so "1D2" reads 100; a trailing point is cut before the C locale
    // reads it.
    text.replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('E'));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return QLocale::c().toDouble(text);
}

namespace {

// Turns a date pattern of the programs into a QLocale pattern for a moment at `time`.
QString qtDatePattern(const QString &p, const QTime &time)
{
    // Twelve-hour hours are written as fixed numbers from `time`, so the result fits only that
    // time: 13:05 with "h:nn AM/PM" becomes "'1:'mm' PM'".
    const bool pm = time.hour() >= 12;
    const bool twelveHour = p.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                            || p.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString out;
    QString literal;
    // Literal text is wrapped in single quotes, inner ones doubled, just before the next field is
    // written.
    const auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QLatin1String("''"))
               + QLatin1Char('\'');
        literal.clear();
    };
    // Length of the run of one letter at i, ignoring case: "Mm" is 2.
    const auto run = [&](int i) {
        int n = 1;
        while (i + n < p.size() && p.at(i + n).toLower() == p.at(i).toLower())
            ++n;
        return n;
    };
    // Set by an hour and cleared by any other field; literal text between leaves it, so "h:mm"
    // reads minutes.
    bool afterHour = false;
    for (int i = 0; i < p.size();) {
        const QChar c = p.at(i).toLower();
        // The marker is written in the pattern's own case, whatever the language.
        if (p.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            // The first two letters before noon, the last two from noon on; "am/pm" gives "am" or
            // "pm".
            const QString marker = pm ? p.mid(i + 3, 2) : p.mid(i, 2);
            literal += marker;
            i += 5;
            continue;
        }
        if (p.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            literal += pm ? p.at(i + 2) : p.at(i);
            i += 3;
            continue;
        }
        if (p.at(i) == QLatin1Char('"')) {
            // An unclosed quote makes the rest of the pattern literal.
            const int close = int(p.indexOf(QLatin1Char('"'), i + 1));
            literal += p.mid(i + 1, (close < 0 ? p.size() : close) - i - 1);
            i = close < 0 ? int(p.size()) : close + 1;
            continue;
        }
        const int n = run(i);
        switch (c.unicode()) {
        case 'd':
            flushLiteral();
            out += QString(qMin(n, 4), QLatin1Char('d'));
            afterHour = false;
            break;
        case 'y':
            flushLiteral();
            // One or two y give a two-digit year, three or more the full year.
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            afterHour = false;
            break;
        case 'h':
            if (twelveHour) {
                // Midnight and noon give 12, so 00:30 with "h" is "12".
                const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
                literal += n >= 2 ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
                                  : QString::number(hour);
            } else {
                flushLiteral();
                out += QString(qMin(n, 2), QLatin1Char('H'));
            }
            afterHour = true;
            break;
        case 'n':
            flushLiteral();
            out += QString(qMin(n, 2), QLatin1Char('m'));
            afterHour = false;
            break;
        case 's':
            flushLiteral();
            out += QString(qMin(n, 2), QLatin1Char('s'));
            afterHour = false;
            break;
        case 'm': {
            flushLiteral();
            // Minutes right after an hour, or right before seconds; the month otherwise.
            int next = i + n;
            while (next < p.size() && !p.at(next).isLetter())
                ++next;
            // Only letters count, so "mm:ss" finds the s past the colon.
            const bool beforeSeconds = next < p.size() && p.at(next).toLower() == QLatin1Char('s');
            // Three or more m are always a month name, even after an hour.
            if (n <= 2 && (afterHour || beforeSeconds))
                out += QString(n, QLatin1Char('m'));
            else
                out += QString(qMin(n, 4), QLatin1Char('M'));
            afterHour = false;
            break;
        }
        default:
            // A backslash makes the next character literal; other characters, unknown letters
            // included, are kept as literal text run by run.
            if (p.at(i) == QLatin1Char('\\') && i + 1 < p.size()) {
                literal += p.at(i + 1);
                i += 2;
                continue;
            }
            literal += p.mid(i, n);
            break;
        }
        i += n;
    }
    flushLiteral();
    return out;
}

} // namespace

QString Formats::shortDate(const QDate &day)
{
    // Day/month/four-digit year, whatever the locale.
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Formats::generalDate(const QDateTime &when)
{
    const QString d = shortDate(when.date());
    // A time of exactly 00:00:00, or an invalid one, is left out.
    if (when.time().isValid() && when.time() != QTime(0, 0))
        return d + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
    return d;
}

QString Formats::date(const QDateTime &when, const QString &pattern) const
{
    // An invalid moment gives an empty text.
    if (!when.isValid())
        return {};
    if (pattern.isEmpty()
        || pattern.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0)
        return generalDate(when);
    if (pattern.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0)
        return shortDate(when.date());
    if (pattern.compare(QLatin1String("Long Date"), Qt::CaseInsensitive) == 0)
        return m_locale.toString(when.date(), QLocale::LongFormat);
    if (pattern.compare(QLatin1String("Short Time"), Qt::CaseInsensitive) == 0)
        return when.time().toString(QStringLiteral("HH:mm"));
    if (pattern.compare(QLatin1String("Medium Time"), Qt::CaseInsensitive) == 0)
        return date(when, QStringLiteral("hh:nn AM/PM"));
    if (pattern.compare(QLatin1String("Long Time"), Qt::CaseInsensitive) == 0)
        return when.time().toString(QStringLiteral("HH:mm:ss"));
    // The locale supplies day and month names for ddd, dddd, mmm and mmmm.
    return m_locale.toString(when, qtDatePattern(pattern, when.time()));
}

QString Formats::date(const QDate &day, const QString &pattern) const
{
    // Midnight, so "General Date" shows only the date.
    return date(QDateTime(day, QTime(0, 0)), pattern);
}

std::optional<QDateTime> Formats::toDate(const QString &input) const
{
    // simplified() collapses runs of blanks, so the single space in the expressions also matches
    // several.
    const QString t = input.simplified();
    if (t.isEmpty())
        return {};
    // The separators may be mixed, as in "1/2-2024"; the time is hour:minutes with optional
    // seconds.
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})(?: (\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression ymd(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    int day = 0;
    int month = 0;
    int year = 0;
    QRegularExpressionMatch m = dmy.match(t);
    if (m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
        // Below 30 means the 2000s, otherwise the 1900s: "29" is 2029, "30" is 1930.
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
    } else {
        m = ymd.match(t);
        if (!m.hasMatch())
            return {};
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    }
    const QDate d(year, month, day);
    // QDate checks the calendar, so "31/02/2024" or month 13 gives nothing.
    if (!d.isValid())
        return {};
    QTime time(0, 0);
    // Captures 4 to 6 hold the time in both expressions; missing seconds read as 0, and an hour of
    // 24 makes the time invalid.
    if (!m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return {};
    }
    return QDateTime(d, time);
}
