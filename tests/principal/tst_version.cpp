/*
 * Checks the conversion of stored, undotted program versions into dotted form, and the test of
 * whether the running version is newer than a stored one. The data methods feed rows to the checks
 * through QFETCH. `newer_data` passes several stored values through `NormalizarVersion` first, so
 * its rows rely on the expectations `normalise_data` sets. `runningVersionForms` ties
 * `VersionPrograma`'s two forms to both functions.
 */
#include "Version.h"

#include <QTest>

class tst_Version : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalise_data();
    void normalise();
    void newer_data();
    void newer();
    void runningVersionForms();
};

void tst_Version::normalise_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("compared");
    // The rows set the expected splits: with a leading 1 the major part keeps two digits, so
    // "1971" gives 19.7.1 and "19101" gives 19.10.1. Otherwise one digit, so "9101" gives 9.10.1.
    // A three-digit "197" stays as it is.
    QTest::newRow("1 len 3") << "197"
                             << "197";
    QTest::newRow("1 len 4") << "1971"
                             << "19.7.1";
    QTest::newRow("1 len 5") << "19101"
                             << "19.10.1";
    QTest::newRow("other len 3") << "971"
                                 << "9.7.1";
    QTest::newRow("other len 4") << "9101"
                                 << "9.10.1";
    QTest::newRow("other len 5") << "21034"
                                 << "21.03.4";
    QTest::newRow("already compared") << "19.7.1"
                                      << "19.7.1";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("two chars") << "19"
                               << "19";
    QTest::newRow("letters") << "abcd"
                             << "a.bc.d";
}

void tst_Version::normalise()
{
    QFETCH(QString, stored);
    QFETCH(QString, compared);
    QCOMPARE(NormalizarVersion(stored), compared);
}

void tst_Version::newer_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("newer");
    QTest::newRow("equal") << "19.7.1" << NormalizarVersion("1971") << false;
    QTest::newRow("older stored") << "19.7.1" << NormalizarVersion("1961") << true;
    QTest::newRow("newer stored") << "19.7.1" << NormalizarVersion("1981") << false;
    QTest::newRow("revision") << "19.7.2"
                              << "19.7.1" << true;
    // Parts compare as numbers: minor 10 beats 9, though "10" sorts before "9" as text.
    QTest::newRow("minor numeric") << "9.10.1"
                                   << "9.9.9" << true;
    // The undotted "197" stays as it is, and it must not count as older than 19.7.1.
    QTest::newRow("major 197") << "19.7.1" << NormalizarVersion("197") << false;
    // An empty stored value (and, below, unreadable text) counts as older, so the running version
    // reads as new.
    QTest::newRow("empty stored") << "19.7.1"
                                  << "" << true;
    QTest::newRow("missing parts") << "19.7.1"
                                   << "19.7" << true;
    // A missing part counts as zero, so 19.7 equals 19.7.0.
    QTest::newRow("missing equal") << "19.7.0"
                                   << "19.7" << false;
    QTest::newRow("bad text") << "19.7.1" << NormalizarVersion("abc") << true;
}

void tst_Version::newer()
{
    QFETCH(QString, running);
    QFETCH(QString, stored);
    QFETCH(bool, newer);
    QCOMPARE(EsVersionNueva(running, stored), newer);
}

void tst_Version::runningVersionForms()
{
    // The stored form drops the dots; the compared form keeps them.
    const VersionPrograma v{19, 7, 1};
    QCOMPARE(v.guardada(), QStringLiteral("1971"));
    QCOMPARE(v.comparada(), QStringLiteral("19.7.1"));
    // The program's own version must survive the round trip, or every start would count
    // as an update.
    const VersionPrograma actual = VersionPrograma::actual();
    // The suite's other programs store and compare this number.
    QCOMPARE(actual.comparada(), QStringLiteral("19.7.1"));
    QVERIFY(!EsVersionNueva(actual.comparada(), NormalizarVersion(actual.guardada())));
}

QTEST_MAIN(tst_Version)
#include "tst_version.moc"
