/*
 * Checks Formats' locale-aware number and date conversions against two fixed locales, one writing
 * a decimal comma and one a decimal point, so most data rows state both outcomes side by side.
 * Text is written through text(), number(), fixed() and date(), and read through toNumber(),
 * toBoxNumber(), toTypedDecimal(), toPlainNumber(), Val() and toDate(). Some tests write a value
 * and read it back, so both directions must agree. The last test checks that settleLocalZone()
 * leaves TZ set without changing the offsets of local times. The tests run without a GUI.
 */
#include "Formats.h"
#include "LocalZone.h"
#include "TestSupport.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {
// Both locales are built explicitly, so results never depend on the machine's default locale: the
// comma one groups as "1.234,5" and the point one as "1,234.5".
const QLocale kComma(QLocale::Spanish, QLocale::Spain);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
} // namespace

class tst_Formats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbersAsText_data();
    void numbersAsText();
    void fixedWritesItsPatternAndReadsBack_data();
    void fixedWritesItsPatternAndReadsBack();
    void typedNumbersAreRead_data();
    void typedNumbersAreRead();
    void boxNumbersTakeEitherMark_data();
    void boxNumbersTakeEitherMark();
    void plainNumbersIgnoreTheLocale_data();
    void plainNumbersIgnoreTheLocale();
    void valReadsTheLeadingNumber_data();
    void valReadsTheLeadingNumber();
    void datesAsText_data();
    void datesAsText();
    void typedDatesAreRead_data();
    void typedDatesAreRead();
    void localZoneNamedOnlyWhenOpen_data();
    void localZoneNamedOnlyWhenOpen();
};

// An empty pattern sends the row through text(), the plain conversion; any other goes through
// number() with that pattern. Plain text shows 15 significant digits, as the third shows, and
// switches to exponent form for 0.00001 and 1.5e15 while 0.0001 and 1234567 stay in full.
void tst_Formats::numbersAsText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern"); // "" = plain text
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("point");
    QTest::newRow("plain") << 12.5 << ""
                           << "12,5"
                           << "12.5";
    QTest::newRow("plain zero") << 0.0 << ""
                                << "0"
                                << "0";
    QTest::newRow("plain negative") << -0.5 << ""
                                    << "-0,5"
                                    << "-0.5";
    QTest::newRow("plain sum") << 0.1 + 0.2 << ""
                               << "0,3"
                               << "0.3";
    QTest::newRow("plain third") << 1.0 / 3 << ""
                                 << "0,333333333333333"
                                 << "0.333333333333333";
    QTest::newRow("plain integer") << 1234567.0 << ""
                                   << "1234567"
                                   << "1234567";
    QTest::newRow("plain small") << 0.0001 << ""
                                 << "0,0001"
                                 << "0.0001";
    QTest::newRow("plain smaller") << 0.00001 << ""
                                   << "1E-05"
                                   << "1E-05";
    QTest::newRow("plain large") << 1.5e15 << ""
                                 << "1,5E+15"
                                 << "1.5E+15";
    QTest::newRow("two decimals") << 3.0 << "0.00"
                                  << "3,00"
                                  << "3.00";
    // 0.125 is exact in binary and goes up to 0.13 at the half; 2.675 is stored slightly below
    // 2.675 yet still gives 2.68, so rounding follows the decimal the double shows, not its binary
    // value.
    QTest::newRow("half away from zero") << 0.125 << "0.00"
                                         << "0,13"
                                         << "0.13";
    QTest::newRow("as the Double shows it") << 2.675 << "0.00"
                                            << "2,68"
                                            << "2.68";
    QTest::newRow("negative half") << -1.005 << "0.00"
                                   << "-1,01"
                                   << "-1.01";
    // -0.001 rounds to zero at two decimals and is written without a minus sign.
    QTest::newRow("negative rounds to zero") << -0.001 << "0.00"
                                             << "0,00"
                                             << "0.00";
    // 9.999 at two decimals carries into the integer part, giving 10.00 with one more integer
    // digit.
    QTest::newRow("carry") << 9.999 << "0.00"
                           << "10,00"
                           << "10.00";
    QTest::newRow("grouping three decimals") << 1234.5 << "#,##0.000"
                                             << "1.234,500"
                                             << "1,234.500";
    // The named pattern "Standard" groups thousands and keeps two decimals.
    QTest::newRow("grouping millions") << -1234567.891 << "Standard"
                                       << "-1.234.567,89"
                                       << "-1,234,567.89";
    QTest::newRow("optional decimals") << 1.5 << "#.##"
                                       << "1,5"
                                       << "1.5";
    // With "#" alone before the mark, no integer digit is written, and a whole value still keeps
    // its decimal mark.
    QTest::newRow("no integer digit") << 0.5 << "#.##"
                                      << ",5"
                                      << ".5";
    QTest::newRow("separator kept") << 1.0 << "#.##"
                                    << "1,"
                                    << "1.";
    QTest::newRow("leading zeros") << 7.0 << "000"
                                   << "007"
                                   << "007";
    // The per cent sign scales by 100 before rounding: 0.256 becomes 25.6, written as 26%.
    QTest::newRow("per cent") << 0.256 << "0%"
                              << "26%"
                              << "26%";
    QTest::newRow("literal after") << 1234.5 << "#,##0.00 €"
                                   << "1.234,50 €"
                                   << "1,234.50 €";
    // A quoted literal is written without its quotes.
    QTest::newRow("quoted literal") << 5.0 << "\"x\"0"
                                    << "x5"
                                    << "x5";
    // "Fixed" writes two decimals with no grouping.
    QTest::newRow("fixed") << 1234.5 << "Fixed"
                           << "1234,50"
                           << "1234.50";
}

void tst_Formats::numbersAsText()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, comma);
    QFETCH(QString, point);
    // A fresh Formats per locale, so each row is checked in both notations with the same value and
    // pattern.
    const auto render = [&](const QLocale &l) {
        const Formats f(l);
        return pattern.isEmpty() ? f.text(value) : f.number(value, pattern);
    };
    QCOMPARE(render(kComma), comma);
    QCOMPARE(render(kPoint), point);
}

// The values sit on rounding halves, include a negative zero, tiny values and digits past what a
// double holds; "%.17g" names each row with enough digits to tell neighbouring doubles apart.
void tst_Formats::fixedWritesItsPatternAndReadsBack_data()
{
    QTest::addColumn<double>("value");
    for (const double v : {0.0,
                           -0.0,
                           0.125,
                           0.005,
                           -0.005,
                           -0.001,
                           1.005,
                           2.675,
                           999.995,
                           -999.995,
                           1234567.895,
                           0.1 + 0.2,
                           1e-7,
                           1e15 + 0.3,
                           12345678901234567890.0})
        QTest::addRow("%.17g", v) << v;
}

// fixed() writes what its pattern writes, and fixedValue() is the number fixed() writes, read
// back: a listing's cost cut to two decimals is the one its text shows.
void tst_Formats::fixedWritesItsPatternAndReadsBack()
{
    QFETCH(double, value);
    for (const QLocale &l : {kComma, kPoint}) {
        const Formats f(l);
        // For decimals 2 the fraction is ".00", so fixed() must match "#,##0.00" and, ungrouped,
        // "0.00"; for 0 decimals no fraction part is added.
        for (int decimals : {0, 2, 3}) {
            const QString fraction = decimals > 0
                                         ? QStringLiteral(".") + QString(decimals, QLatin1Char('0'))
                                         : QString();
            QCOMPARE(f.fixed(value, decimals), f.number(value, QStringLiteral("#,##0") + fraction));
            QCOMPARE(f.fixed(value, decimals, false),
                     f.number(value, QStringLiteral("0") + fraction));
            // The ungrouped text read back must equal fixedValue() exactly, and the sign bits are
            // compared too, since a negative zero compares equal to a positive one.
            const std::optional<double> leido = f.toNumber(f.fixed(value, decimals, false));
            const std::optional<double> directo = Formats::fixedValue(value, decimals);
            QVERIFY(leido && directo);
            QCOMPARE(*directo, *leido);
            QCOMPARE(std::signbit(*directo), std::signbit(*leido));
        }
    }
    // Infinity and NaN have no fixed value.
    QVERIFY(!Formats::fixedValue(std::numeric_limits<double>::infinity(), 2));
    QVERIFY(!Formats::fixedValue(std::nan(""), 2));
}

// Each row states, for each locale, whether the text is a number and its value; hexadecimal "&HFF"
// reads as 255 in both, while NaN, infinity and 1e400, past the largest double, are refused.
void tst_Formats::typedNumbersAreRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("commaOk");
    QTest::addColumn<double>("comma");
    QTest::addColumn<bool>("pointOk");
    QTest::addColumn<double>("point");
    QTest::newRow("decimal comma") << "12,5" << true << 12.5 << false << 0.0;
    QTest::newRow("decimal point") << "12.5" << false << 0.0 << true << 12.5;
    QTest::newRow("grouped") << " 1.234,5 " << true << 1234.5 << false << 0.0;
    QTest::newRow("grouped point") << "1,234.5" << false << 0.0 << true << 1234.5;
    QTest::newRow("signs") << "-3" << true << -3.0 << true << -3.0;
    QTest::newRow("plus") << "+3" << true << 3.0 << true << 3.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0 << true << 1000.0;
    QTest::newRow("hexadecimal") << "&HFF" << true << 255.0 << true << 255.0;
    QTest::newRow("empty") << "" << false << 0.0 << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0 << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0 << false << 0.0;
    QTest::newRow("two marks") << "1,2,3" << false << 0.0 << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0 << false << 0.0;
    QTest::newRow("infinity") << "-inf" << false << 0.0 << false << 0.0;
    QTest::newRow("past the largest") << "1e400" << false << 0.0 << false << 0.0;
}

void tst_Formats::typedNumbersAreRead()
{
    QFETCH(QString, text);
    QFETCH(bool, commaOk);
    QFETCH(double, comma);
    QFETCH(bool, pointOk);
    QFETCH(double, point);
    const auto c = Formats(kComma).toNumber(text);
    const auto p = Formats(kPoint).toNumber(text);
    QCOMPARE(c.has_value(), commaOk);
    QCOMPARE(p.has_value(), pointOk);
    // IsNumeric() must agree with toNumber() on whether the text is a number, under the comma
    // locale.
    QCOMPARE(Formats(kComma).IsNumeric(text), commaOk);
    if (commaOk)
        QCOMPARE(*c, comma);
    if (pointOk)
        QCOMPARE(*p, point);
}

// A NaN in a column means no number is expected.
void tst_Formats::boxNumbersTakeEitherMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("comma"); // NaN: no number
    QTest::addColumn<double>("point");
    QTest::addColumn<double>("typed"); // as a quantity box reads it, in either locale
    const double none = std::nan("");
    QTest::newRow("comma") << "2,5" << 2.5 << 2.5 << 2.5;
    QTest::newRow("point") << "2.5" << 2.5 << 2.5 << 2.5;
    // No box groups digits: a single mark is always the decimal one.
    QTest::newRow("three decimals") << "1,234" << 1.234 << 1.234 << 1.234;
    // A whole number or a mark at either end is still one decimal mark: "7," is 7 and ",5" is 0.5.
    QTest::newRow("whole") << "12" << 12.0 << 12.0 << 12.0;
    QTest::newRow("trailing mark") << "7," << 7.0 << 7.0 << 7.0;
    QTest::newRow("leading mark") << ",5" << 0.5 << 0.5 << 0.5;
    QTest::newRow("blanks") << " 3.25 " << 3.25 << 3.25 << 3.25;
    // Anything else is read in the locale's notation, but is no quantity a person types.
    QTest::newRow("grouped, comma locale") << "1.234,5" << 1234.5 << none << none;
    QTest::newRow("grouped, point locale") << "1,234.5" << none << 1234.5 << none;
    // Signs, exponents and hexadecimal or octal prefixes are read by toBoxNumber() but refused by
    // toTypedDecimal().
    QTest::newRow("sign") << "-3" << -3.0 << -3.0 << none;
    QTest::newRow("plus") << "+3" << 3.0 << 3.0 << none;
    QTest::newRow("exponent") << "1e3" << 1000.0 << 1000.0 << none;
    QTest::newRow("hexadecimal") << "&H10" << 16.0 << 16.0 << none;
    QTest::newRow("octal") << "&O10" << 8.0 << 8.0 << none;
    // Digits of another script are refused in every column.
    QTest::newRow("other digits") << "\u0661\u0662" << none << none << none;
    QTest::newRow("empty") << "" << none << none << none;
    QTest::newRow("mark alone") << "," << none << none << none;
    QTest::newRow("two marks") << "1,2.3" << none << none << none;
    QTest::newRow("letters") << "2x" << none << none << none;
    QTest::newRow("letters after a mark") << "2,x" << none << none << none;
    // 309 nines exceed the largest double, about 1.8e308, so no reader gives a value.
    QTest::newRow("308 nines and more") << QString(309, QLatin1Char('9')) << none << none << none;
}

void tst_Formats::boxNumbersTakeEitherMark()
{
    QFETCH(QString, text);
    QFETCH(double, comma);
    QFETCH(double, point);
    QFETCH(double, typed);
    // Each locale is paired with its expected column, so the two box readings share one check.
    for (const auto &[locale, expected] : {std::pair{kComma, comma}, std::pair{kPoint, point}}) {
        const std::optional<double> read = Formats(locale).toBoxNumber(text);
        QCOMPARE(read.has_value(), !std::isnan(expected));
        if (read)
            QCOMPARE(*read, expected);
    }
    // toTypedDecimal() is static and takes no locale, so one expectation covers both.
    const std::optional<double> quantity = Formats::toTypedDecimal(text);
    QCOMPARE(quantity.has_value(), !std::isnan(typed));
    if (quantity)
        QCOMPARE(*quantity, typed);
}

void tst_Formats::plainNumbersIgnoreTheLocale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal point") << " 12.5 " << true << 12.5;
    QTest::newRow("whole") << "-7" << true << -7.0;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::newRow("decimal comma") << "12,5" << false << 0.0;
    QTest::newRow("grouping") << "1,234" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("hexadecimal") << "&HFF" << false << 0.0;
    // Trailing text after a valid number refuses the whole text rather than reading its leading
    // part.
    QTest::newRow("trailing text") << "12 or 1=1" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
}

void tst_Formats::plainNumbersIgnoreTheLocale()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // Static, so the locale cannot matter; it must not matter under a comma locale either.
    const QLocale before;
    QLocale::setDefault(kComma);
    const auto n = Formats::toPlainNumber(text);
    QLocale::setDefault(before);
    QCOMPARE(n.has_value(), ok);
    if (ok)
        QCOMPARE(*n, value);
}

// Val() reads the longest leading number and yields 0 when there is none. Blanks inside are
// skipped, so "  -1 2 3" is -123, and a comma ends the number. "D" works as an exponent like "E".
// A hexadecimal of up to four digits is taken as 16 bits, so &HFFFF is -1, longer ones as 32 bits,
// so &H10000 is 65536 and &HFFFFFFFF is -1.
void tst_Formats::valReadsTheLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("trailing text") << "12.5abc" << 12.5;
    QTest::newRow("blanks inside") << "  -1 2 3" << -123.0;
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("no integer part") << ".5" << 0.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("D exponent") << "1.5D2" << 150.0;
    QTest::newRow("lone E") << "3E" << 3.0;
    QTest::newRow("hex short") << "&HFFFF" << -1.0;
    QTest::newRow("hex long") << "&H10000" << 65536.0;
    QTest::newRow("hex 32 bits") << "&HFFFFFFFF" << -1.0;
    QTest::newRow("hex stops") << "&H1Fz" << 31.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // Leading zeros are ignored: "007" is 7.
    QTest::newRow("code") << "007" << 7.0;
}

void tst_Formats::valReadsTheLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(Formats::Val(text), value);
}

// "mm" is minutes after hours or before seconds and the month elsewhere; "nn" always gives
// minutes. Both locales give the same text, so these patterns, named ones included, do not follow
// the locale.
void tst_Formats::datesAsText_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const QDateTime morning(QDate(2026, 4, 3), QTime(9, 5, 7));
    const QDateTime midnight(QDate(2026, 4, 3), QTime(0, 0));
    QTest::newRow("day first") << morning << "dd/mm/yyyy"
                               << "03/04/2026";
    QTest::newRow("month first") << morning << "mm/dd/yyyy"
                                 << "04/03/2026";
    QTest::newRow("hour and minutes") << morning << "hh:mm"
                                      << "09:05";
    QTest::newRow("minutes with n") << morning << "hh:nn"
                                    << "09:05";
    QTest::newRow("minutes before seconds") << morning << "mm:ss"
                                            << "05:07";
    QTest::newRow("date and time") << morning << "dd/mm/yyyy hh:mm:ss"
                                   << "03/04/2026 09:05:07";
    QTest::newRow("short parts") << morning << "d/m/yy"
                                 << "3/4/26";
    // 9:05 plus six hours is 15:05, written with the twelve-hour clock as 03:05 PM.
    QTest::newRow("twelve hours") << morning.addSecs(6 * 3600) << "hh:mm AM/PM"
                                  << "03:05 PM";
    QTest::newRow("short date") << morning << "Short Date"
                                << "03/04/2026";
    // "General Date" drops the time when it is exactly midnight.
    QTest::newRow("general at midnight") << midnight << "General Date"
                                         << "03/04/2026";
    QTest::newRow("general with time") << morning << "General Date"
                                       << "03/04/2026 09:05:07";
    QTest::newRow("short time") << morning << "Short Time"
                                << "09:05";
}

void tst_Formats::datesAsText()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(Formats(kComma).date(when, pattern), text);
    QCOMPARE(Formats(kPoint).date(when, pattern), text);
}

// An invalid QDateTime in the column means the text must give no date.
void tst_Formats::typedDatesAreRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when"); // invalid = not a date
    QTest::newRow("short date") << "03/04/2026" << QDateTime(QDate(2026, 4, 3), QTime(0, 0));
    QTest::newRow("no zeros") << "3/4/2026" << QDateTime(QDate(2026, 4, 3), QTime(0, 0));
    QTest::newRow("dashes") << "03-04-2026" << QDateTime(QDate(2026, 4, 3), QTime(0, 0));
    // Two-digit years split between 26 and 30: "26" becomes 2026 and "30" becomes 1930.
    QTest::newRow("two-digit year 26") << "3/4/26" << QDateTime(QDate(2026, 4, 3), QTime(0, 0));
    QTest::newRow("two-digit year 30") << "3/4/30" << QDateTime(QDate(1930, 4, 3), QTime(0, 0));
    QTest::newRow("with time") << "03/04/2026 10:30" << QDateTime(QDate(2026, 4, 3), QTime(10, 30));
    QTest::newRow("with seconds") << "03/04/2026 10:30:15"
                                  << QDateTime(QDate(2026, 4, 3), QTime(10, 30, 15));
    QTest::newRow("year first") << "2026-04-03 10:30:00"
                                << QDateTime(QDate(2026, 4, 3), QTime(10, 30));
    QTest::newRow("no such day") << "31/02/2026" << QDateTime();
    QTest::newRow("no such hour") << "03/04/2026 25:00" << QDateTime();
    QTest::newRow("words") << "hoy" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void tst_Formats::typedDatesAreRead()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, when);
    // Read under the comma locale, where the day comes first, so "03/04/2026" is the 3rd of April.
    const auto read = Formats(kComma).toDate(text);
    QCOMPARE(read.has_value(), when.isValid());
    if (read)
        QCOMPARE(*read, when);
}

void tst_Formats::localZoneNamedOnlyWhenOpen_data()
{
    // "-" marks TZ as unset before the test; "despues" is the value TZ must hold after
    // settleLocalZone().
    QTest::addColumn<QByteArray>("antes"); // "-" for TZ unset
    QTest::addColumn<QByteArray>("despues");
    QTest::newRow("unset: the system's zone file, named")
        << QByteArray("-") << QByteArray(":/etc/localtime");
    QTest::newRow("a zone chosen") << QByteArray("Europe/Madrid") << QByteArray("Europe/Madrid");
    // Empty is UTC to the C library: a choice too.
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void tst_Formats::localZoneNamedOnlyWhenOpen()
{
    QFETCH(QByteArray, antes);
    QFETCH(QByteArray, despues);
    // std::nullopt asks ZoneForTest for TZ unset; any other value, the empty one included, is
    // passed to it.
    const ZoneForTest zona(antes == "-" ? std::nullopt : std::optional<QByteArray>(antes));
    const QDateTime verano(QDate(2026, 7, 1), QTime(12, 0));
    const QDateTime invierno(QDate(2026, 1, 1), QTime(12, 0));
    // Offsets are taken before settling, one in summer and one in winter, so a zone with daylight
    // time must keep both.
    const int desfaseVerano = verano.offsetFromUtc();
    const int desfaseInvierno = invierno.offsetFromUtc();

    settleLocalZone();
    // TZ must be set afterwards in every row; when it was unset it names the system zone file, and
    // a chosen or empty value is kept as it was.
    QVERIFY(qEnvironmentVariableIsSet("TZ"));
    QCOMPARE(qgetenv("TZ"), despues);
    // The same zone as before: local times keep their offsets.
    QCOMPARE(QDateTime(verano.date(), verano.time()).offsetFromUtc(), desfaseVerano);
    QCOMPARE(QDateTime(invierno.date(), invierno.time()).offsetFromUtc(), desfaseInvierno);
}

QTEST_GUILESS_MAIN(tst_Formats)
#include "tst_formats.moc"
