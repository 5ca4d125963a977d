/*
 * Tests the terminal identity and the per-terminal settings readers against real databases. Part 1
 * of an identity is Codis(), the volume serial as a decimal string, read afresh at each call. Part
 * 2 comes from the reports database's cache or from the machine name through Identity::part2From.
 * Helpers create the cache table through the "informes" source and the shared "hosteleria" tables
 * with four colour schemes. VariablesIniciales then reads scheme, colours, font, size and program
 * type for the terminal keyed by part 1 plus part 2, and some readers fall back to rows keyed by
 * part 1 alone.
 */
#include "Connection.h"
#include "DbError.h"
#include "Identidad.h"
#include "Identity.h"
#include "TestSupport.h"
#include "VariablesIniciales.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>

namespace {

// Column types are given in one neutral spelling and translated by the connection's dialect, so
// the same schema is created on each engine.
void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &cols)
{
    QStringList defs;
    for (const auto &[col, type] : cols)
        defs << col + QLatin1Char(' ') + c.dialect().columnType(type);
    c.execute(QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
}

// The reports database with its identity cache, through the data source "informes".
void makeCache(TestInstallation &inst, TestEngine engine, const QStringList &row = {})
{
    inst.addSource(QStringLiteral("informes"), engine);
    Connection c;
    QVERIFY(c.open(QStringLiteral("informes")));
    createTable(
        c, QStringLiteral("ListadosTemporal"), {{"List1", "text(50)"}, {"List2", "text(100)"}});
    // The row, when given, fills List1 then List2; the tests pass part 2 first and part 1 second.
    if (!row.isEmpty())
        c.execute(QStringLiteral("insert into listadostemporal (list1, list2) values (?, ?)"),
                  {row.at(0), row.at(1)});
}

// Fourteen colour columns; their order fixes the "&Hn0".."&Hn13" suffixes and the order in which
// Color joins them.
const QStringList kColores{"Color_Padre",
                           "Color_Hijo",
                           "Color_Nieto",
                           "Color_BisNieto",
                           "Color_Boton",
                           "Color_Letra",
                           "Color_TextBox",
                           "Color_Zoom1",
                           "Color_Zoom2",
                           "Color_Zoom3",
                           "Color_Zoom4",
                           "Color_barras",
                           "Color_Foco",
                           "Color_Resalto"};

// The shared database with the tables the readers look at; schemes 1 to 4, scheme n's colours
// "&Hn0".."&Hn13".
void makeShared(TestInstallation &inst, TestEngine engine, Connection &c)
{
    inst.addSource(QStringLiteral("hosteleria"), engine);
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"},
                 {"Id_Color", "long"},
                 {"ColorPredefinido", "bit"},
                 {"Tipo_Letra", "int"},
                 {"Aumento_X", "double"},
                 {"Aumento_Y", "double"}});
    QList<QPair<QString, QString>> colores{{"id_color", "long"}};
    for (const QString &col : kColores)
        colores.append({col, QStringLiteral("text(50)")});
    createTable(c, QStringLiteral("colores"), colores);
    createTable(c,
                QStringLiteral("Opciones"),
                {{"identificador", "text(50)"}, {"tipo_programa", "text(50)"}});
    // Scheme n gets colour i as "&H" followed by n and i, so scheme 2's column at index 10 holds
    // "&H210".
    for (int id = 1; id <= 4; ++id) {
        QVariantList values{id};
        for (int i = 0; i < kColores.size(); ++i)
            values << QStringLiteral("&H%1%2").arg(id).arg(i);
        // One placeholder for the id plus one ", ?" per colour column: fifteen in all.
        c.execute(QStringLiteral("insert into colores (id_color, %1) values (?%2)")
                      .arg(kColores.join(QStringLiteral(", ")),
                           QStringLiteral(", ?").repeated(kColores.size())),
                  values);
    }
}

void addTerminal(Connection &c,
                 const QString &id,
                 const QVariant &color,
                 const QVariant &predefinido,
                 const QVariant &letra,
                 const QVariant &x,
                 const QVariant &y)
{
    c.execute(
        QStringLiteral(
            "insert into opciones_terminal (identificador, id_color, colorpredefinido, tipo_letra, "
            "aumento_x, aumento_y) values (?, ?, ?, ?, ?, ?)"),
        {id, color, predefinido, letra, x, y});
}

// kPart1 is the text Codis() produces for this serial, so rows keyed by kPart1 match the live
// identity.
const qint32 kSerial = -1234567890; // part 1 "1234567890"
const QString kPart1 = QStringLiteral("1234567890");
const QString kPart2 = QStringLiteral("A1B2C3D4E5");

} // namespace

class tst_Identidad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codisIsTheLiveVolumeSerial_data();
    void codisIsTheLiveVolumeSerial();
    void cacheReadersReadTheReportsDatabase_data() { addEngineRows(); }
    void cacheReadersReadTheReportsDatabase();
    void eachProgramFormsItsIdentity();
    void emptyCacheFallsBackToTheWholeIdentity();
    void readersForATerminalWithoutRows_data() { addEngineRows(); }
    void readersForATerminalWithoutRows();
    void readersForATerminalWithRows_data() { addEngineRows(); }
    void readersForATerminalWithRows();
    void nextValuesGoRound_data() { addEngineRows(); }
    void nextValuesGoRound();
    void failingReaders();
};

void tst_Identidad::codisIsTheLiveVolumeSerial_data()
{
    QTest::addColumn<std::optional<qint32>>("serial");
    QTest::addColumn<QString>("codis");
    QTest::newRow("negative serial") << std::optional<qint32>(kSerial) << kPart1;
    // The most negative serial has no positive qint32 counterpart, yet Codis gives "2147483648",
    // so the magnitude is formed without overflow.
    QTest::newRow("0x80000000") << std::optional<qint32>(std::numeric_limits<qint32>::min())
                                << "2147483648";
    QTest::newRow("positive") << std::optional<qint32>(4660) << "4660";
    QTest::newRow("unreadable volume") << std::optional<qint32>() << "";
}

void tst_Identidad::codisIsTheLiveVolumeSerial()
{
    QFETCH(std::optional<qint32>, serial);
    QFETCH(QString, codis);
    TestInstallation inst;
    auto identity = std::make_shared<FixedIdentity>(serial);
    inst.platform().setIdentity(identity);
    QCOMPARE(Codis(), codis);
    QCOMPARE(VariablesIniciales().Codis(), codis);
    identity->setSerial(7); // worked out afresh at every call
    QCOMPARE(Codis(), QStringLiteral("7"));
}

void tst_Identidad::cacheReadersReadTheReportsDatabase()
{
    TEZ_FETCH_ENGINE(engine);
    {
        TestInstallation inst;
        // List1 holds part 2 and List2 holds part 1; each reader returns its own column.
        makeCache(inst, engine, {kPart2, kPart1});
        QCOMPARE(ObtenerList1(), kPart2);
        QCOMPARE(ObtenerList2(), kPart1);
    }
    {
        TestInstallation inst;
        makeCache(inst, engine);
        QCOMPARE(ObtenerList1(), QString());
        QCOMPARE(ObtenerList2(), QString());
    }
    {
        TestInstallation inst; // no reports data source at all
        QVERIFY_THROWS_EXCEPTION(DbError, ObtenerList1());
        inst.addSource(QStringLiteral("Informes"), engine); // the source, but no table
        QVERIFY_THROWS_EXCEPTION(DbError, ObtenerList2());
    }
}

void tst_Identidad::eachProgramFormsItsIdentity()
{
    TestInstallation inst;
    inst.platform().setIdentity(std::make_shared<FixedIdentity>(4660, QStringLiteral("maquina")));
    // A cache written by the launcher on this computer at an earlier start.
    makeCache(inst, TestEngine::SQLite, {kPart2, kPart1});

    // IdentidadDesdeCache takes Identificador1 from List2 and Identificador2 from List1; the
    // terminal identifier is part 1 followed by part 2.
    const IdentidadPrograma principal = IdentidadDesdeCache();
    QCOMPARE(principal.Identificador1, kPart1);
    QCOMPARE(principal.Identificador2, kPart2);
    QCOMPARE(principal.IdentificadorTerminal(), kPart1 + kPart2);

    // IdentidadStock mixes sources: part 1 is the live Codis ("4660"), part 2 still comes from the
    // cache.
    const IdentidadPrograma stock = IdentidadStock();
    QCOMPARE(stock.Identificador1, QStringLiteral("4660"));
    QCOMPARE(stock.Identificador2, kPart2);

    // IdentidadLanzador ignores the cache and forms both parts live, part 2 from the machine name.
    const IdentidadPrograma lanzador = IdentidadLanzador();
    QCOMPARE(lanzador.Identificador1, QStringLiteral("4660"));
    QCOMPARE(lanzador.Identificador2, Identity::part2From(QStringLiteral("maquina")));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-Z]{10}$"))
                .match(lanzador.Identificador2)
                .hasMatch());
}

void tst_Identidad::emptyCacheFallsBackToTheWholeIdentity()
{
    TestInstallation inst;
    inst.platform().setIdentity(std::make_shared<FixedIdentity>(std::numeric_limits<qint32>::min(),
                                                                QStringLiteral("maquina")));
    makeCache(inst, TestEngine::SQLite);
    const QRegularExpression note(QStringLiteral("identity cache holds no part 1"));

    // ignoreMessage makes the test fail unless this warning appears.
    QTest::ignoreMessage(QtWarningMsg, note);
    const IdentidadPrograma first = IdentidadDesdeCache();
    // Both parts, so the terminal's rows carry the key the launcher's cache gives later.
    const IdentidadPrograma lanzador = IdentidadLanzador();
    // With nothing cached both parts come from the live identity, so serial -2147483648 gives part
    // 1 "2147483648" and the terminal key equals the launcher's.
    QCOMPARE(first.Identificador1, QStringLiteral("2147483648"));
    QCOMPARE(first.Identificador2, Identity::part2From(QStringLiteral("maquina")));
    QCOMPARE(first.IdentificadorTerminal(), lanzador.IdentificadorTerminal());

    QTest::failOnWarning(note); // noted once per run
    QCOMPARE(IdentidadDesdeCache().Identificador1, QStringLiteral("2147483648"));
}

void tst_Identidad::readersForATerminalWithoutRows()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.platform().setIdentity(std::make_shared<FixedIdentity>(kSerial));
    Connection c;
    makeShared(inst, engine, c);
    // This identifier does not start with this terminal's part 1, so its row must not be read.
    addTerminal(c, QStringLiteral("999") + kPart2, 3, 0, 2, 20000, 12000); // another terminal

    // Built with part 2 only; part 1 comes from the live Codis each time a reader runs.
    const VariablesIniciales vi(kPart2);
    // With no matching row the number readers answer -1, ColorPredefinido true, Color empty, next
    // scheme 1, next font 0, and Tipo_Programa "1" since Opciones is empty.
    QCOMPARE(vi.id_color(c), -1);
    QCOMPARE(vi.SiguienteID(c), 1);
    QCOMPARE(vi.ColorPredefinido(c), true);
    QCOMPARE(vi.Color(c), QString());
    QCOMPARE(vi.Tipo_Letra(c), -1);
    QCOMPARE(vi.SiguienteTipo_Letra(c), 0);
    QCOMPARE(vi.Aumento_X(c), -1.0);
    QCOMPARE(vi.Aumento_Y(c), -1.0);
    QCOMPARE(vi.Tipo_Programa(c), QStringLiteral("1"));
    double ancho = 0;
    double alto = 0;
    QVERIFY(vi.SiguienteAumento(c, ancho, alto));
    // 1024 × 15 = 15360 wide and 768 × 15 − 350 = 11170 high.
    QCOMPARE(ancho, 1024.0 * 15); // the whole screen
    QCOMPARE(alto, 768.0 * 15 - 350);
}

void tst_Identidad::readersForATerminalWithRows()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    auto identity = std::make_shared<FixedIdentity>(kSerial);
    inst.platform().setIdentity(identity);
    Connection c;
    makeShared(inst, engine, c);
    c.execute(QStringLiteral("insert into opciones (identificador, tipo_programa) values (?, ?)"),
              {kPart1, QStringLiteral("FASTFOOD")});

    // A row kept under part 1 alone (older copies wrote those) and the terminal's own row.
    addTerminal(c, kPart1, 4, -1, 1, 30000, 20000);
    addTerminal(c, kPart1 + kPart2, 2, 0, 2, 15860, 11280);
    const VariablesIniciales terminal(kPart2);
    QCOMPARE(terminal.id_color(c), 2);
    QCOMPARE(terminal.SiguienteID(c), 3);
    QCOMPARE(terminal.ColorPredefinido(c), false);
    QCOMPARE(
        terminal.Color(c),
        QStringLiteral("&H20|&H21|&H22|&H23|&H24|&H25|&H26|&H27|&H28|&H29|&H210|&H211|&H212|"));
    QCOMPARE(terminal.Tipo_Letra(c), 2);
    QCOMPARE(terminal.SiguienteTipo_Letra(c), 3);
    QCOMPARE(terminal.Aumento_X(c), 15860.0);
    QCOMPARE(terminal.Aumento_Y(c), 11280.0);
    QCOMPARE(terminal.Tipo_Programa(c), QStringLiteral("FASTFOOD"));
    double ancho = 0;
    double alto = 0;
    QVERIFY(terminal.SiguienteAumento(c, ancho, alto));
    // Each dimension shrinks by 500: 15860 − 500 = 15360 and 11280 − 500 = 10780.
    QCOMPARE(ancho, 15360.0);
    QCOMPARE(alto, 10780.0);

    // One twip narrower goes back to the whole screen.
    c.execute(QStringLiteral("update opciones_terminal set aumento_x = ? where identificador = ?"),
              {15859.0, kPart1 + kPart2});
    // At 15859 the shrunk width, 15359, would fall below the whole-screen width 15360, so both
    // dimensions reset to the full screen.
    QVERIFY(terminal.SiguienteAumento(c, ancho, alto));
    QCOMPARE(ancho, 15360.0);
    QCOMPARE(alto, 768.0 * 15 - 350);

    // Without its own row, the readers of one setting find the part-1 row; the scheme reader
    // keys by the whole identifier only.
    c.execute(QStringLiteral("delete from opciones_terminal where identificador = ?"),
              {kPart1 + kPart2});
    // The part-1 row supplies font 1, width 30000 and scheme 4 for Color. id_color, which needs
    // the whole identifier, answers -1, and SiguienteID restarts at 1.
    QCOMPARE(terminal.id_color(c), -1);
    QCOMPARE(terminal.SiguienteID(c), 1);
    QCOMPARE(terminal.ColorPredefinido(c), true);
    QVERIFY(terminal.Color(c).startsWith(QStringLiteral("&H40|&H41|")));
    QCOMPARE(terminal.Tipo_Letra(c), 1);
    QCOMPARE(terminal.Aumento_X(c), 30000.0);
    QVERIFY(terminal.SiguienteAumento(c, ancho, alto));
    // 30000 − 500 and 20000 − 500; the width stays above 15360, so there is no reset.
    QCOMPARE(ancho, 29500.0);
    QCOMPARE(alto, 19500.0);

    // A program with no part 2 is keyed by part 1 alone.
    QCOMPARE(VariablesIniciales().id_color(c), 4);

    // Settings follow the live part 1, not a value taken earlier.
    identity->setSerial(1);
    // Serial 1 makes part 1 "1", which no row carries, so both readers drop to -1.
    QCOMPARE(terminal.Tipo_Letra(c), -1);
    QCOMPARE(VariablesIniciales().id_color(c), -1);
}

void tst_Identidad::nextValuesGoRound()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.platform().setIdentity(std::make_shared<FixedIdentity>(kSerial));
    Connection c;
    makeShared(inst, engine, c);
    addTerminal(c, kPart1 + kPart2, 1, -1, 1, -1, -1);
    const VariablesIniciales vi(kPart2);

    QList<int> schemes;
    QList<int> fonts;
    for (int i = 0; i < 4; ++i) {
        // Each round stores the values it read, so the next read starts from them.
        const int nextScheme = vi.SiguienteID(c);
        const int nextFont = vi.SiguienteTipo_Letra(c);
        schemes << nextScheme;
        fonts << nextFont;
        c.execute(QStringLiteral("update opciones_terminal set id_color = ?, tipo_letra = ? where "
                                 "identificador = ?"),
                  {nextScheme, nextFont, kPart1 + kPart2});
    }
    // Schemes run 2, 3, 4 and wrap to 1; fonts start from the row's 1, run to 3 and wrap to 1.
    QCOMPARE(schemes, (QList<int>{2, 3, 4, 1}));
    QCOMPARE(fonts, (QList<int>{2, 3, 1, 2}));

    // A scheme added later with a lower number than the last is still next in order.
    c.execute(QStringLiteral("delete from colores where id_color = ?"), {3});
    c.execute(QStringLiteral("insert into colores (id_color) values (?)"), {3});
    c.execute(QStringLiteral("update opciones_terminal set id_color = ?"), {2});
    QCOMPARE(vi.SiguienteID(c), 3);
}

void tst_Identidad::failingReaders()
{
    TestInstallation inst;
    inst.platform().setIdentity(std::make_shared<FixedIdentity>(kSerial));
    inst.addSqliteSource(QStringLiteral("hosteleria"));
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria"))); // no tables at all
    const VariablesIniciales vi(kPart2);
    QVERIFY_THROWS_EXCEPTION(DbError, vi.id_color(c));
    QVERIFY_THROWS_EXCEPTION(DbError, vi.Tipo_Letra(c));
    QVERIFY_THROWS_EXCEPTION(DbError, vi.Tipo_Programa(c));

    // The size step absorbs the failure, answers false and still gives a size.
    double ancho = -5;
    double alto = -5;
    QVERIFY(!vi.SiguienteAumento(c, ancho, alto));
    QCOMPARE(ancho, 1024.0 * 15);
    QCOMPARE(alto, 768.0 * 15 - 350);
}

QTEST_MAIN(tst_Identidad)
#include "tst_identidad.moc"
