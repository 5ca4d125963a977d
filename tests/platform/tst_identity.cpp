/*
 * Checks the two parts of this computer's identity and the per-computer settings file.
 * Identity::serialText turns an optional 32-bit volume serial into the decimal digits of its
 * magnitude, and part2From reduces a string to ten capital letters or digits. ComputerSettings
 * keeps named values in ConfiguracionEquipo.ini inside its folder, reads field n of a
 * '|'-separated value with LeerDato and stores with GuardarDato, which returns false on a bad name
 * or a failed write step. Saving goes through a file flush, a rename and a folder flush, and a
 * DurableStepLog can watch each step or make one fail.
 */
#include "ComputerSettings.h"
#include "Identity.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

class tst_Identity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serialBecomesPositiveDecimalText_data();
    void serialBecomesPositiveDecimalText();
    void part2IsShortAndStable();
    void thisComputersIdentityFitsTheTerminalKey();
    void settingsKeepNamedValuesWithFields();
    void settingsFileWrittenByHandIsRead();
    void settingsSurviveAPowerCut_data();
    void settingsSurviveAPowerCut();
};

void tst_Identity::serialBecomesPositiveDecimalText_data()
{
    // Negative serials give their magnitude, not their unsigned bit pattern: -1 gives 1, and the
    // qint32 minimum gives 2147483648, one past the largest qint32; an unreadable serial gives
    // empty text.
    QTest::addColumn<std::optional<qint32>>("serial");
    QTest::addColumn<QString>("text");
    QTest::newRow("unreadable") << std::optional<qint32>() << "";
    QTest::newRow("zero") << std::optional<qint32>(0) << "0";
    QTest::newRow("positive") << std::optional<qint32>(0x2B6E1A4F) << "728635983";
    QTest::newRow("negative") << std::optional<qint32>(-1234567890) << "1234567890";
    QTest::newRow("0xFFFFFFFF") << std::optional<qint32>(-1) << "1";
    QTest::newRow("0x80000000") << std::optional<qint32>(std::numeric_limits<qint32>::min())
                                << "2147483648";
    QTest::newRow("0x7FFFFFFF") << std::optional<qint32>(std::numeric_limits<qint32>::max())
                                << "2147483647";
}

void tst_Identity::serialBecomesPositiveDecimalText()
{
    QFETCH(std::optional<qint32>, serial);
    QFETCH(QString, text);
    QCOMPARE(Identity::serialText(serial), text);
    // FixedIdentity built from the same serial reports it as part1 in exactly this text.
    QCOMPARE(FixedIdentity(serial).part1(), text);
}

void tst_Identity::part2IsShortAndStable()
{
    // Ten characters, each from 0-9 or A-Z.
    const QRegularExpression shape(QStringLiteral("^[0-9A-Z]{10}$"));
    const QString a = Identity::part2From(QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4"));
    QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
    QCOMPARE(Identity::part2From(QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4")), a);
    // Changing the last character of the input changes the result.
    QVERIFY(Identity::part2From(QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda5")) != a);
    // An empty input gives an empty part2.
    QCOMPARE(Identity::part2From(QString()), QString());
}

void tst_Identity::thisComputersIdentityFitsTheTerminalKey()
{
    Identity here;
    const QString part1 = here.part1();
    const QString part2 = here.part2();
    // Some volumes report no serial, and then there is nothing to check on this computer.
    if (part1.isEmpty())
        QSKIP("this computer's system volume has no serial to read");
    // At most ten digits, enough for 2147483648, and no leading zero unless the whole text is 0.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{1,10}$")).match(part1).hasMatch(),
             qPrintable(part1));
    QVERIFY(part1 == QLatin1String("0") || !part1.startsWith(QLatin1Char('0')));
    QVERIFY(part2.size() <= 10);
    // Both parts together fit in twenty characters.
    QVERIFY((part1 + part2).size() <= 20);
    // Worked out afresh each time, and the same each time.
    QCOMPARE(Identity().part1(), part1);
    QCOMPARE(Identity().part2(), part2);
}

void tst_Identity::settingsKeepNamedValuesWithFields()
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("equipo"));
    ComputerSettings settings(folder);
    // The folder does not exist yet, and a read from a missing file gives empty text instead of
    // failing.
    QCOMPARE(settings.LeerDato(QStringLiteral("tienda"), 1), QString()); // no file yet

    QVERIFY(settings.GuardarDato(QStringLiteral("tienda"), QStringLiteral("T01|Servidor Central")));
    QVERIFY(settings.GuardarDato(QStringLiteral("Programa"), QStringLiteral("FASTFOOD")));
    // This value holds '=', a newline and a backslash, and it ends in '|', so its fourth field is
    // empty.
    QVERIFY(
        settings.GuardarDato(QStringLiteral("raro"), QStringLiteral("a=b|línea\nsegunda|\\x|")));

    ComputerSettings again(folder); // another program on the same computer
    // Fields are numbered from 1; field 0, a field past the last and an unknown name all give
    // empty text, and names match regardless of case.
    const struct
    {
        const char *name;
        int field;
        const char *value;
    } cases[] = {
        {"tienda", 1, "T01"},
        {"TIENDA", 2, "Servidor Central"},
        {"tienda", 3, ""},
        {"tienda", 0, ""},
        {"Programa", 1, "FASTFOOD"},
        {"programa", 2, ""},
        {"nivel", 1, ""},
        {"raro", 1, "a=b"},
        {"raro", 2, "línea\nsegunda"},
        {"raro", 3, "\\x"},
        {"raro", 4, ""},
    };
    for (const auto &c : cases)
        QVERIFY2(again.LeerDato(QString::fromLatin1(c.name), c.field) == QString::fromUtf8(c.value),
                 qPrintable(QStringLiteral("%1 %2: %3")
                                .arg(QLatin1String(c.name))
                                .arg(c.field)
                                .arg(again.LeerDato(QString::fromLatin1(c.name), c.field))));

    // Storing again replaces, whatever the case of the name, and keeps the others.
    QVERIFY(again.GuardarDato(QStringLiteral("TIENDA"), QStringLiteral("T02|Tienda")));
    // settings was made before this write and still reads T02, so a read sees what another object
    // stored since.
    QCOMPARE(settings.LeerDato(QStringLiteral("tienda"), 1), QStringLiteral("T02"));
    // value returns the whole stored text; FASTFOOD has one field, so here it equals field 1.
    QCOMPARE(settings.value(QStringLiteral("Programa")), QStringLiteral("FASTFOOD"));

    // Names that are empty, hold '=' or a newline, or look like a section header are refused.
    for (const QString &bad :
         {QString(), QStringLiteral("a=b"), QStringLiteral("[Equipo]"), QStringLiteral("x\ny")})
        QVERIFY2(!settings.GuardarDato(bad, QStringLiteral("1")), qPrintable(bad));
}

void tst_Identity::settingsFileWrittenByHandIsRead()
{
    QTemporaryDir dir;
    ComputerSettings settings(dir.path());
    QFile f(settings.fileName());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A file as written by hand: CRLF line ends, a ';' comment, an unrelated [Otro] section
    // holding the same name, and spaces around key and value in the lower-case [equipo] section.
    f.write("; puesto de prueba\r\n[Otro]\r\ntienda=nada\r\n\r\n[equipo]\r\n  Animaciones = 1 "
            "\r\nnivel=Di\r\n");
    f.close();
    // The key is found regardless of case, and both key and value are trimmed.
    QCOMPARE(settings.LeerDato(QStringLiteral("animaciones"), 1), QStringLiteral("1"));
    QCOMPARE(settings.LeerDato(QStringLiteral("nivel"), 1), QStringLiteral("Di"));
    QCOMPARE(settings.LeerDato(QStringLiteral("tienda"), 1), QString()); // another section's

    QVERIFY(settings.GuardarDato(QStringLiteral("tienda"), QStringLiteral("T01|Local")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("; puesto de prueba")));
    // Saving rewrites the file but keeps the comment and the other section, now with plain newline
    // line ends.
    QVERIFY(text.contains(QStringLiteral("[Otro]\ntienda=nada")));
    QCOMPARE(settings.LeerDato(QStringLiteral("tienda"), 2), QStringLiteral("Local"));
    QCOMPARE(settings.LeerDato(QStringLiteral("nivel"), 1), QStringLiteral("Di"));
}

void tst_Identity::settingsSurviveAPowerCut_data()
{
    // falla is the step made to fail, or none for a normal save; despues is what tienda reads
    // afterwards.
    QTest::addColumn<std::optional<DurableStep>>("falla");
    QTest::addColumn<QString>("despues");
    QTest::newRow("saved") << std::optional<DurableStep>() << "T02";
    QTest::newRow("not flushed") << std::optional(DurableStep::FlushFile) << "T01";
    QTest::newRow("not renamed") << std::optional(DurableStep::Rename) << "T01";
    // In place, but its name may not survive a power cut: not saved as far as the caller knows.
    QTest::newRow("folder not flushed") << std::optional(DurableStep::FlushFolder) << "T02";
}

// The file is flushed while the old one still holds its name, then renamed, then its folder
// flushed; a step that fails leaves nothing behind and tells the caller.
void tst_Identity::settingsSurviveAPowerCut()
{
    QFETCH(std::optional<DurableStep>, falla);
    QFETCH(QString, despues);
    QTemporaryDir dir;
    ComputerSettings settings(dir.path());
    QVERIFY(settings.GuardarDato(QStringLiteral("tienda"), QStringLiteral("T01")));

    DurableStepLog log;
    // The log records each step it reaches and makes the step named in fail report failure.
    log.fail = falla;
    QStringList seen;
    // onStep reads the stored value as each step is reached: T01 at the file flush and at the
    // rename, and T02 at the folder flush, once the rename has put the new file in place.
    log.onStep
        = [&](DurableStep, const QString &) { seen << settings.value(QStringLiteral("tienda")); };
    // GuardarDato reports success only when no step fails, the folder flush included.
    QCOMPARE(settings.GuardarDato(QStringLiteral("tienda"), QStringLiteral("T02")), !falla);
    const QString file = settings.fileName();
    const QStringList all{QStringLiteral("flush file ") + file,
                          QStringLiteral("rename ") + file,
                          QStringLiteral("flush folder ") + QFileInfo(file).absolutePath()};
    // Steps stop at the failing one, which is still logged: a failure at Rename gives made = 1 + 1
    // = 2, the file flush and the rename; with no failure all three are logged.
    const qsizetype made = falla ? qsizetype(*falla) + 1 : all.size();
    QCOMPARE(log.steps, all.mid(0, made));
    QCOMPARE(seen, (QStringList{"T01", "T01", "T02"}).mid(0, made));
    QCOMPARE(settings.value(QStringLiteral("tienda")), despues);
    // Whatever step failed, only the settings file is left in the folder, hidden files included,
    // so no temporary copy remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("ConfiguracionEquipo.ini")});
}

QTEST_GUILESS_MAIN(tst_Identity)
#include "tst_identity.moc"
