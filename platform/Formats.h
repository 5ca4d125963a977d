#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The number and date texts the screens show and read back, in the computer's regional
// settings (decimal comma or point), the way the programs always wrote them: rounding half
// away from zero on the 15 significant digits a Double shows, the short date "dd/MM/yyyy".
class Formats
{
public:
    explicit Formats(QLocale locale = QLocale::system());

    const QLocale &locale() const { return m_locale; }
    QString decimalSeparator() const;
    QString groupSeparator() const;

    // A plain number: up to 15 significant digits, no grouping, no trailing zeros, the
    // locale's decimal separator ("12,5"; "1E-05" and "1,5E+15" outside 1E-04 .. 1E+15).
    QString text(double value) const;
    // Exactly `decimals` decimals, with the locale's digit grouping when asked ("1.234,500").
    QString fixed(double value, int decimals, bool grouping = true) const;
    // The number fixed() writes, as toNumber() reads it back, whatever the locale; nothing for a
    // value that is no finite number.
    static std::optional<double> fixedValue(double value, int decimals);
    // A number pattern: "0" and "#" digit places, "." the decimal separator, "," digit
    // grouping, "%" per cent, other text kept as it stands ("0.00", "#,##0.00 €", "#.##");
    // also the named "General Number", "Fixed", "Standard" and "Percent".
    QString number(double value, const QString &pattern) const;

    // A number typed in the locale's notation: blanks around, a sign, digit grouping, an
    // exponent, or "&H"/"&O" followed by hexadecimal or octal digits. Nothing for anything else.
    std::optional<double> toNumber(const QString &text) const;
    bool IsNumeric(const QString &text) const { return toNumber(text).has_value(); }
    // A number typed into a numeric box: digits with one decimal mark, which may be "," or "."
    // whatever the locale (the boxes take either key as the mark and never group digits), so
    // "1,5" and "1.5" are both one and a half; a mark may lead or trail ("7," is 7). Any other
    // text as toNumber() reads it. Nothing for an empty text or one that is no finite number.
    std::optional<double> toBoxNumber(const QString &text) const;
    // The same digits and mark with blanks around, and nothing else: a quantity as a person
    // types it. Nothing for a sign, an exponent, grouping, "&H" or "&O", or a text no digit is
    // in.
    static std::optional<double> toTypedDecimal(const QString &text);
    // A number in the notation statements are written in, whatever the locale: blanks around,
    // a sign, "." the decimal point, an exponent; no digit grouping, no infinity or NaN.
    static std::optional<double> toPlainNumber(const QString &text);

    // The number at the start of a text, whatever the locale: blanks, tabs and line feeds are
    // skipped everywhere, "." is the decimal point, reading stops at the first character
    // that cannot continue the number; "&H"/"&O" read hexadecimal and octal as 16-bit or
    // 32-bit integers ("&HFFFF" is -1). 0 when no number starts the text.
    static double Val(const QString &text);

    // A date or time pattern: d dd ddd dddd, m mm mmm mmmm (minutes after an hour or before
    // seconds), yy yyyy, h hh, n nn, s ss, AM/PM, A/P, text in quotes; also the named "Short
    // Date", "Long Date", "Short Time", "Medium Time", "Long Time" and "General Date".
    QString date(const QDateTime &when, const QString &pattern) const;
    QString date(const QDate &day, const QString &pattern) const;
    // "dd/MM/yyyy".
    static QString shortDate(const QDate &day);
    // The short date, followed by the time when it is not midnight.
    static QString generalDate(const QDateTime &when);
    // A date as the screens write it: day/month/year (or with "-" or "."), a year of two
    // digits meaning 1930 to 2029, with or without a time; or a year-first ISO date.
    std::optional<QDateTime> toDate(const QString &text) const;
    bool IsDate(const QString &text) const { return toDate(text).has_value(); }

private:
    // A number pattern as number() reads it.
    struct Pattern
    {
        QString prefix;
        QString suffix;
        bool decimalPoint = false;
        bool grouping = false;
        bool percent = false;
        int minInt = 0;
        int minFrac = 0;
        int maxFrac = 0;
    };
    QString number(double value, const Pattern &pattern) const;

    QLocale m_locale;
};
