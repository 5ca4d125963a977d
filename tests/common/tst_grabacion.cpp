/*
 * Tests Grabacion_BD, which turns field lists and typed field pairs into insert, update and delete
 * statements on a Connection. The static helpers are covered first: LeerCampos reads "name=value|"
 * lists, and ClaseDe, ValorCampo and ValorTipado bind a value by column class. End-to-end writes
 * follow on SQLite and PostgreSQL fixtures, covering refusals, audit rows and how often column
 * metadata is read. CountingConnection records every executed statement and counts queries, so
 * tests can prove that a refused call sent nothing and that columns were read once. Each test
 * builds its own TestInstallation, sometimes with a locale or a fixed clock, and cleanup clears
 * the shared connection slot and Entorno afterwards.
 */
#include "Conexion.h"
#include "DbError.h"
#include "Grabacion_BD.h"
#include "ScreenFixtures.h"
#include "TableColumns.h"

#include <QTest>

#include <functional>

// A call of the writer that is to be refused.
using Llamada = std::function<void(Grabacion_BD &, Connection &)>;

// QFETCH and QTest columns need registered metatypes, so these two let data rows carry expected
// field lists and the writer calls that must be refused.
Q_DECLARE_METATYPE(QList<Campo>)
Q_DECLARE_METATYPE(Llamada)

namespace {

// The comma locale uses a comma for decimals and a point for grouping, and the point locale does
// the reverse, so running a case under both shows whether a conversion follows the regional
// settings.
const QLocale kComma(QLocale::Spanish, QLocale::Spain);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

// A connection that notes what it sends: statements run and queries asked.
class CountingConnection : public Connection
{
public:
    // Records the SQL text before delegating, so executed holds every statement this object ran,
    // whatever its outcome; tests clear it after their fixtures so that only the writer's
    // statements remain.
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        executed << sql;
        return Connection::execute(sql, params);
    }
    // Counts every query asked through this object. The caching test expects exactly one query for
    // the first write to a table and none for later writes, which isolates the column read.
    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        ++queries;
        return Connection::query(sql, params);
    }
    // Statements in the order they were sent.
    QStringList executed;
    // Tests reset this to zero before the calls they measure.
    int queries = 0;
};

// Two terminal rows, 1234AB and 1234CD, both with Empleado 5, Tienda 'X' and Terminal null. Tests
// that expect nothing to change count the rows still in exactly that state.
void terminals(Connection &c)
{
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"},
                 {"Id_Color", "long"},
                 {"Empleado", "long"},
                 {"Tienda", "text(50)"},
                 {"Terminal", "text(10)"}});
    // The values go through placeholders, so the fixture rows do not depend on the engine's
    // quoting.
    for (const char *id : {"1234AB", "1234CD"})
        c.execute(QStringLiteral("insert into opciones_terminal (Identificador, Empleado, Tienda) "
                                 "values (?, ?, ?)"),
                  {QString::fromLatin1(id), 5, QStringLiteral("X")});
}

// One placeholder bound to the identifier, so the condition selects a single fixture row on either
// engine.
Condicion terminal(const char *id)
{
    return {QStringLiteral("identificador = ?"), {QString::fromLatin1(id)}};
}

// One column of every type class.
void fichas(Connection &c)
{
    // Codigo addresses rows, and each other column falls into a distinct class: text, memo,
    // double, single, date and bit.
    createTable(c,
                QStringLiteral("Fichas"),
                {{"Codigo", "long"},
                 {"Nombre", "text(50)"},
                 {"Nota", "memo"},
                 {"Importe", "double"},
                 {"Puntos", "single"},
                 {"Alta", "date"},
                 {"Activo", "bit"}});
}

// Checks a stored value against the one expected, by the expected value's type.
void compareStored(const QVariant &stored, const QVariant &expected)
{
    // A null expectation requires a null stored value, and the failure message shows what was
    // stored instead.
    if (expected.isNull()) {
        QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
        return;
    }
    QVERIFY(!stored.isNull());
    // The comparison follows the expected value's type. The default branch covers integers and
    // booleans as long long, so an expected -1 matches whatever integer type the engine returns
    // for a bit column.
    switch (expected.typeId()) {
    case QMetaType::QString:
        QCOMPARE(stored.toString(), expected.toString());
        break;
    case QMetaType::Double:
        QCOMPARE(stored.toDouble(), expected.toDouble());
        break;
    case QMetaType::QDateTime:
        QCOMPARE(stored.toDateTime(), expected.toDateTime());
        break;
    default:
        QCOMPARE(stored.toLongLong(), expected.toLongLong());
    }
}

} // namespace

// QTest runs each private slot as a test, and a slot named X_data supplies the rows for X.
class tst_Grabacion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, so an open connection or environment left by one test cannot reach the
    // next one.
    void cleanup()
    {
        ConexionSlot().reset();
        Entorno() = {};
    }
    void readsFieldLists_data();
    void readsFieldLists();
    void refusesFieldListsItCannotCarry_data();
    void refusesFieldListsItCannotCarry();
    void bindsListTextsByColumnClass_data();
    void bindsListTextsByColumnClass();
    void bindsTypedValuesByColumnClass_data();
    void bindsTypedValuesByColumnClass();
    void storesValuesExactly_data();
    void storesValuesExactly();
    void sendsNothingWhenTheCallIsRefused_data();
    void sendsNothingWhenTheCallIsRefused();
    // These end-to-end tests take their engine rows from addEngineRows and read them back with
    // TEZ_FETCH_ENGINE.
    void terminalEmployeeUpdatesOneRowAndEmptiesTienda_data() { addEngineRows(); }
    void terminalEmployeeUpdatesOneRowAndEmptiesTienda();
    void fieldListValuesAreStoredByColumnClass_data() { addEngineRows(); }
    void fieldListValuesAreStoredByColumnClass();
    void insertsWithOrWithoutTheStoreColumn_data() { addEngineRows(); }
    void insertsWithOrWithoutTheStoreColumn();
    void deletesOnlyWhatTheConditionNames_data() { addEngineRows(); }
    void deletesOnlyWhatTheConditionNames();
    void auditRowOnlyForAChangeAndOnlyInPrincipal_data() { addEngineRows(); }
    void auditRowOnlyForAChangeAndOnlyInPrincipal();
    void failingChangeLeavesNoAuditRow_data() { addEngineRows(); }
    void failingChangeLeavesNoAuditRow();
    void columnsAreReadOncePerSessionAndSchema_data() { addEngineRows(); }
    void columnsAreReadOncePerSessionAndSchema();
};

// Each element is name=value closed by a bar, and empty elements between bars are skipped. The
// name is trimmed but the value is kept verbatim: " apellidos =O'Brien  Ruiz |" yields the name
// "apellidos" and the value "O'Brien  Ruiz ", with both inner blanks and the trailing blank.
void tst_Grabacion::readsFieldLists_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QList<Campo>>("campos");
    QTest::newRow("one") << "empleado=0|" << QList<Campo>{{"empleado", QStringLiteral("0")}};
    QTest::newRow("empty element skipped")
        << "a=1||b=2|" << QList<Campo>{{"a", QStringLiteral("1")}, {"b", QStringLiteral("2")}};
    QTest::newRow("empty value") << "a=|" << QList<Campo>{{"a", QStringLiteral("")}};
    QTest::newRow("quotes and blanks kept")
        << " apellidos =O'Brien  Ruiz |"
        << QList<Campo>{{"apellidos", QStringLiteral("O'Brien  Ruiz ")}};
}

void tst_Grabacion::readsFieldLists()
{
    QFETCH(QString, lista);
    QFETCH(QList<Campo>, campos);
    // LeerCampos is static and needs no connection or installation.
    QCOMPARE(Grabacion_BD::LeerCampos(lista), campos);
}

// Each row must throw DbError. "nota=uno|dos|b=2|" splits into "nota=uno", "dos" and "b=2", and
// "dos" has no equals sign; "a=x=y" holds a second equals sign. A list therefore cannot carry a
// value containing a bar or an equals sign, while typed calls can, as storesValuesExactly shows.
void tst_Grabacion::refusesFieldListsItCannotCarry_data()
{
    QTest::addColumn<QString>("lista");
    QTest::newRow("empty") << "";
    QTest::newRow("only bars") << "||";
    QTest::newRow("no closing bar at all") << "empleado=0";
    QTest::newRow("last without its bar") << "a=1|b=2";
    QTest::newRow("first without equals") << "empleado|a=1|";
    QTest::newRow("value that held a bar") << "nota=uno|dos|b=2|";
    QTest::newRow("value that held an equals") << "a=x=y|b=2|";
}

void tst_Grabacion::refusesFieldListsItCannotCarry()
{
    QFETCH(QString, lista);
    QVERIFY_THROWS_EXCEPTION(DbError, Grabacion_BD::LeerCampos(lista));
}

// Each row gives an engine's declared type, a list text and the value ValorCampo must bind, or an
// invalid QVariant where it must throw.
void tst_Grabacion::bindsListTextsByColumnClass_data()
{
    QTest::addColumn<QString>("tipo"); // as an engine declares it
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QVariant>("ligado"); // invalid = refused

    // clang-format off
    QTest::newRow("double 12,5") << "REAL" << "12,5" << QVariant(12.5);
    // The double class takes a comma or a point as the decimal mark, and float4 and numeric fall
    // into the same class.
    QTest::newRow("double 12.5") << "REAL" << "12.5" << QVariant(12.5);
    QTest::newRow("pg double 12,5") << "float8" << "12,5" << QVariant(12.5);
    QTest::newRow("single like double") << "float4" << "12,5" << QVariant(12.5);
    QTest::newRow("numeric 12,5") << "numeric" << "12,5" << QVariant(12.5);
    // List texts accept no grouping: "1.234,5" is refused here, although the typed path in comma
    // locale reads it as 1234.5.
    QTest::newRow("double grouped") << "REAL" << "1.234,5" << QVariant();
    // Currency and text columns keep the text unchanged, without reading it as a number.
    QTest::newRow("currency keeps text") << "money" << "12,5" << QVariant(QStringLiteral("12,5"));
    QTest::newRow("text keeps text") << "VARCHAR(50)" << "12,5" << QVariant(QStringLiteral("12,5"));
    QTest::newRow("citext keeps quote") << "citext" << "O'Brien" << QVariant(QStringLiteral("O'Brien"));
    QTest::newRow("empty text stays empty") << "TEXT" << "" << QVariant(QStringLiteral(""));
    // In a text column "null" stays the word; in a date column the list test shows it clears the
    // value.
    QTest::newRow("text null is a word") << "TEXT" << "null" << QVariant(QStringLiteral("null"));
    QTest::newRow("long") << "INTEGER" << "42" << QVariant(qlonglong(42));
    // The bit class binds "True" as int -1, not as the long long that the long class produces.
    QTest::newRow("bit true") << "int2" << "True" << QVariant(-1);
    // A long column takes only plain digits, so trailing statement text, decimal marks, grouping
    // and an empty text are all refused.
    QTest::newRow("long given text") << "INTEGER" << "1; drop table x" << QVariant();
    QTest::newRow("long given decimal comma") << "int4" << "12,5" << QVariant();
    QTest::newRow("long given a fraction") << "int4" << "12.5" << QVariant();
    QTest::newRow("long grouped") << "int4" << "1,234" << QVariant();
    QTest::newRow("long empty") << "int4" << "" << QVariant();
    QTest::newRow("double given text") << "REAL" << "doce" << QVariant();
    // Dates are read day first, so "03/04/2026" is the third of April at midnight.
    QTest::newRow("date dd/mm/yyyy") << "DATETIME" << "03/04/2026"
                                     << QVariant(QDateTime(QDate(2026, 4, 3), QTime(0, 0)));
    QTest::newRow("timestamp with time") << "timestamp" << "03/04/2026 10:30:00"
                                         << QVariant(QDateTime(QDate(2026, 4, 3), QTime(10, 30)));
    QTest::newRow("date given text") << "DATETIME" << "mañana" << QVariant();
    // clang-format on
}

void tst_Grabacion::bindsListTextsByColumnClass()
{
    QFETCH(QString, tipo);
    QFETCH(QString, valor);
    QFETCH(QVariant, ligado);
    // Field-list numbers are written for a statement, whatever the regional settings.
    for (const QLocale &locale : {kComma, kPoint}) {
        // A fresh installation for each locale, so setLocale affects only this pass and both
        // passes must bind the same value.
        TestInstallation inst;
        inst.platform().setLocale(locale);
        // TableColumns::typeOf parses the engine's declared type and ClaseDe maps it to the class
        // that decides the binding.
        const auto clase = Grabacion_BD::ClaseDe(TableColumns::typeOf(tipo));
        if (!ligado.isValid()) {
            QVERIFY_THROWS_EXCEPTION(DbError, Grabacion_BD::ValorCampo(clase, valor));
            // A refusal must hold under both locales, so the loop goes on to the next one.
            continue;
        }
        const QVariant v = Grabacion_BD::ValorCampo(clase, valor);
        // Types are compared first because QVariant equality converts across types: int 42 and
        // long long 42 would otherwise count as equal.
        QCOMPARE(v.typeId(), ligado.typeId());
        QCOMPARE(v, ligado);
    }
}

// Unlike list texts, typed text numbers here follow the installation locale: "12.5" is refused
// under the comma locale, while "1.234,5" reads as 1234.5.
void tst_Grabacion::bindsTypedValuesByColumnClass_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QVariant>("ligado"); // invalid = refused

    const QDateTime abril(QDate(2026, 4, 3), QTime(10, 30));
    // clang-format off
    QTest::newRow("bool in a long") << "INTEGER" << kPoint << QVariant(true) << QVariant(qlonglong(-1));
    QTest::newRow("bool in a double") << "REAL" << kPoint << QVariant(false) << QVariant(0.0);
    QTest::newRow("bool in a text") << "TEXT" << kPoint << QVariant(true) << QVariant();
    // An int8 column keeps 2^60 exactly as a long long.
    QTest::newRow("long beyond a double") << "int8" << kPoint << QVariant(qlonglong(1) << 60)
                                          << QVariant(qlonglong(1) << 60);
    // 2^53+1 has no exact double, and would round to 2^53, so a double column refuses it rather
    // than store a different number.
    QTest::newRow("long in a double beyond 2^53") << "REAL" << kPoint << QVariant((qlonglong(1) << 53) + 1)
                                                  << QVariant();
    // A double goes into a long column only when it is whole: 12.0 becomes 12, while 12.5 and NaN
    // are refused.
    QTest::newRow("whole double in a long") << "INTEGER" << kPoint << QVariant(12.0) << QVariant(qlonglong(12));
    QTest::newRow("fraction in a long") << "INTEGER" << kPoint << QVariant(12.5) << QVariant();
    QTest::newRow("NaN in a double") << "REAL" << kPoint << QVariant(qQNaN()) << QVariant();
    // An integer becomes its text in a text column, but a double is refused there.
    QTest::newRow("long in a text") << "TEXT" << kPoint << QVariant(42) << QVariant(QStringLiteral("42"));
    QTest::newRow("double in a text") << "TEXT" << kPoint << QVariant(12.5) << QVariant();
    QTest::newRow("comma text, comma locale") << "REAL" << kComma << QVariant(QStringLiteral("12,5"))
                                              << QVariant(12.5);
    QTest::newRow("point text, point locale") << "REAL" << kPoint << QVariant(QStringLiteral("12.5"))
                                              << QVariant(12.5);
    QTest::newRow("point text, comma locale") << "REAL" << kComma << QVariant(QStringLiteral("12.5"))
                                              << QVariant();
    QTest::newRow("grouped text, comma locale") << "REAL" << kComma << QVariant(QStringLiteral("1.234,5"))
                                                << QVariant(1234.5);
    QTest::newRow("whole text in a long") << "INTEGER" << kComma << QVariant(QStringLiteral("7"))
                                          << QVariant(qlonglong(7));
    // A long column refuses text that is not a whole number.
    QTest::newRow("letters in a long") << "INTEGER" << kComma << QVariant(QStringLiteral("7 or 1=1"))
                                       << QVariant();
    QTest::newRow("text keeps a number text") << "TEXT" << kComma << QVariant(QStringLiteral("12.5"))
                                              << QVariant(QStringLiteral("12.5"));
    QTest::newRow("date time") << "DATETIME" << kComma << QVariant(abril) << QVariant(abril);
    // A bare time binds as a date-time on the fixed day this row expects.
    QTest::newRow("time of day") << "timestamp" << kComma << QVariant(QTime(10, 30))
                                 << QVariant(QDateTime(QDate(1899, 12, 30), QTime(10, 30)));
    QTest::newRow("date text") << "DATETIME" << kComma << QVariant(QStringLiteral("03/04/2026 10:30"))
                               << QVariant(abril);
    // A date column refuses a plain number, and a text column refuses a date.
    QTest::newRow("number in a date") << "DATETIME" << kComma << QVariant(46000) << QVariant();
    QTest::newRow("date in a text") << "TEXT" << kComma << QVariant(abril) << QVariant();
    // clang-format on
}

void tst_Grabacion::bindsTypedValuesByColumnClass()
{
    QFETCH(QString, tipo);
    QFETCH(QLocale, locale);
    QFETCH(QVariant, valor);
    QFETCH(QVariant, ligado);
    TestInstallation inst;
    inst.platform().setLocale(locale);
    const auto clase = Grabacion_BD::ClaseDe(TableColumns::typeOf(tipo));
    // An invalid expectation means ValorTipado must throw DbError.
    if (!ligado.isValid()) {
        QVERIFY_THROWS_EXCEPTION(DbError, Grabacion_BD::ValorTipado(clase, valor));
        return;
    }
    const QVariant v = Grabacion_BD::ValorTipado(clase, valor);
    QCOMPARE(v.typeId(), ligado.typeId());
    QCOMPARE(v, ligado);
}

// Each case runs on both engines and checks the value read back after a typed insert and a typed
// update. Values holding bars, equals signs and quotes show that typed calls carry what field
// lists cannot.
void tst_Grabacion::storesValuesExactly_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QVariant>("guardado");

    // 10240 'x' characters followed by a non-ASCII letter, both list separators and a quote, 10244
    // characters in all.
    const QString largo = QString(10 * 1024, QLatin1Char('x')) + QStringLiteral("ñ|='");
    const QDateTime abril(QDate(2026, 4, 3), QTime(10, 30, 15));
    struct Caso
    {
        const char *nombre;
        QLocale locale;
        const char *columna;
        QVariant valor;
        QVariant guardado;
    };
    // clang-format off
    const QList<Caso> casos = {
        {"bar", kComma, "Nota", QStringLiteral("a|b"), QStringLiteral("a|b")},
        {"equals", kComma, "Nota", QStringLiteral("x=y=z"), QStringLiteral("x=y=z")},
        {"quote", kComma, "Nombre", QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {"10 kB", kComma, "Nota", largo, largo},
        {"empty", kComma, "Nombre", QStringLiteral(""), QStringLiteral("")},
        {"null text", kComma, "Nombre", QVariant(), QVariant()},
        {"null number", kComma, "Importe", QVariant(), QVariant()},
        {"null date", kComma, "Alta", QVariant(), QVariant()},
        {"date", kComma, "Alta", QDate(2026, 4, 3), QDateTime(QDate(2026, 4, 3), QTime(0, 0))},
        {"date and time", kComma, "Alta", abril, abril},
        {"date text", kComma, "Alta", QStringLiteral("3/4/2026 10:30:15"), abril},
        {"double", kComma, "Importe", 12.5, 12.5},
        {"comma text, comma locale", kComma, "Importe", QStringLiteral("12,5"), 12.5},
        {"point text, point locale", kPoint, "Importe", QStringLiteral("12.5"), 12.5},
        {"single from text", kComma, "Puntos", QStringLiteral("3,25"), 3.25},
        {"true", kComma, "Activo", true, -1},
        {"false", kComma, "Activo", false, 0},
        {"whole number in a text", kPoint, "Nombre", 42, QStringLiteral("42")},
    };
    // clang-format on
    for (const auto &[engine, nombre] : {std::pair{TestEngine::SQLite, "sqlite"},
                                         std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        // Rows are named "engine: case", for example "sqlite: bar".
        for (const Caso &c : casos)
            QTest::addRow("%s: %s", nombre, c.nombre)
                << engine << c.locale << QString::fromLatin1(c.columna) << c.valor << c.guardado;
    }
}

// Row 1 gets the value on insert. Row 2 is inserted without it and then updated, so both the
// insert path and the update path must store the same value.
void tst_Grabacion::storesValuesExactly()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QLocale, locale);
    QFETCH(QString, columna);
    QFETCH(QVariant, valor);
    QFETCH(QVariant, guardado);
    TestInstallation inst;
    inst.platform().setLocale(locale);
    Connection &c = openConexion(inst, engine);
    fichas(c);
    // The Clientes writer, which the insert test shows needs no store column.
    Grabacion_BD g(OpcionesGrabacion::para(Programa::Clientes));
    const QString tabla = QStringLiteral("Fichas");

    g.Insert_BD_Local(c, tabla, {{"Codigo", 1}, {columna, valor}});
    g.Insert_BD_Local(c, tabla, {{"Codigo", 2}});
    g.Update_BD_Local(c, tabla, {{columna, valor}}, {}, {QStringLiteral("codigo = ?"), {2}});

    Recordset rs = c.query(QStringLiteral("select %1 from fichas order by codigo").arg(columna));
    QCOMPARE(rs.RecordCount(), 2);
    for (; !rs.eof(); rs.moveNext()) {
        compareStored(rs.value(0), guardado);
        // A failing QVERIFY in compareStored returns only from that helper, so this check stops
        // after the first failure instead of reporting the second row as well.
        if (QTest::currentTestFailed())
            return;
    }
}

// Each case is a call that Grabacion_BD must refuse with DbError before sending anything. The
// lambdas capture the table name by value, so they stay valid after this function returns.
void tst_Grabacion::sendsNothingWhenTheCallIsRefused_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<Llamada>("llamada");
    const QString tabla = QStringLiteral("opciones_terminal");
    const struct
    {
        const char *nombre;
        Llamada llamada;
    } casos[] = {
        {"list: value with a bar",
         [=](Grabacion_BD &g, Connection &c) {
             g.Update_BD_Local_Lista(
                 c, tabla, QStringLiteral("terminal=a|b|"), {}, terminal("1234AB"));
         }},
        {"list: value with an equals",
         [=](Grabacion_BD &g, Connection &c) {
             g.Insert_BD_Local_Lista(c, tabla, QStringLiteral("identificador=ZZ|terminal=x=y|"));
         }},
        {"list: last element without its bar",
         [=](Grabacion_BD &g, Connection &c) {
             g.Update_BD_Local_Lista(
                 c, tabla, QStringLiteral("empleado=1|terminal=T1"), {}, terminal("1234AB"));
         }},
        {"list: a value the column cannot take",
         [=](Grabacion_BD &g, Connection &c) {
             g.Update_BD_Local_Lista(
                 c, tabla, QStringLiteral("empleado=1 or 1=1|"), {}, terminal("1234AB"));
         }},
        {"a name the table lacks, after a good one",
         [=](Grabacion_BD &g, Connection &c) {
             // The unknown column comes after a valid one, so the check must cover every field
             // before the first statement goes out.
             g.Update_BD_Local(c, tabla, {{"empleado", 1}, {"nada", 2}}, {}, terminal("1234AB"));
         }},
        {"a column named twice",
         [=](Grabacion_BD &g, Connection &c) {
             // Names differing only in letter case count as the same column.
             g.Update_BD_Local(
                 c, tabla, {{"empleado", 1}, {"EMPLEADO", 2}}, {}, terminal("1234AB"));
         }},
        {"typed: a text in a number column",
         [=](Grabacion_BD &g, Connection &c) {
             g.Insert_BD_Local(c, tabla, {{"identificador", "ZZ"}, {"empleado", "siete"}});
         }},
        {"typed: a fraction in a whole-number column",
         [=](Grabacion_BD &g, Connection &c) {
             g.Update_BD_Local(c, tabla, {{"empleado", 1.5}}, {}, terminal("1234AB"));
         }},
        {"no fields",
         [=](Grabacion_BD &g, Connection &c) {
             // The explicit QList<Campo> picks the typed overload for an empty field set.
             g.Update_BD_Local(c, tabla, QList<Campo>{}, {}, terminal("1234AB"));
         }},
        // No condition is no licence to change every row.
        {"update without a condition",
         [=](Grabacion_BD &g, Connection &c) {
             g.Update_BD_Local(c, tabla, {{"empleado", 1}}, {}, {});
         }},
        {"delete with a blank condition",
         [=](Grabacion_BD &g, Connection &c) {
             // A condition of blanks counts as no condition at all.
             g.Delete_BD_Local(c, tabla, {QStringLiteral("  "), {}});
         }},
        {"a table that does not exist",
         [=](Grabacion_BD &g, Connection &c) {
             g.Insert_BD_Local(c, QStringLiteral("nada"), {{"a", 1}});
         }},
        {"a name that is no table name",
         [=](Grabacion_BD &g, Connection &c) {
             // A table name carrying extra statement text must be refused.
             g.Delete_BD_Local(
                 c, QStringLiteral("opciones_terminal; delete from x"), terminal("1234AB"));
         }},
    };
    // Every case runs on both engines.
    for (const auto &[engine, nombre] : {std::pair{TestEngine::SQLite, "sqlite"},
                                         std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        for (const auto &caso : casos)
            QTest::addRow("%s: %s", nombre, caso.nombre) << engine << caso.llamada;
    }
}

// Query calls are not counted here, so the writer may still read column metadata; what must not
// happen is any executed statement.
void tst_Grabacion::sendsNothingWhenTheCallIsRefused()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(Llamada, llamada);
    TestInstallation inst;
    const QString fuente = inst.addSource(QStringLiteral("hosteleria"), engine);
    CountingConnection c;
    QVERIFY2(c.open(fuente), qPrintable(c.lastError()));
    // The fixture's own statements are cleared next, so that only the writer's appear in executed.
    terminals(c);
    c.executed.clear();

    Grabacion_BD principal(OpcionesGrabacion::para(Programa::Principal));
    // The Principal writer is used for every refused call.
    QVERIFY_THROWS_EXCEPTION(DbError, llamada(principal, c));
    // An empty list shows that the refusal came before any statement was run.
    QCOMPARE(c.executed, QStringList());
    // Both fixture rows must still be in their original state.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal where empleado = 5 "
                                     "and tienda = 'X' and terminal is null"))
                 .toInt(),
             2);
}

// Setting Empleado to 0 on 1234AB also leaves Tienda as an empty text, not null, while 1234CD
// stays untouched.
void tst_Grabacion::terminalEmployeeUpdatesOneRowAndEmptiesTienda()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);

    Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
        .Update_BD_Local(
            c, QStringLiteral("opciones_terminal"), {{"empleado", 0}}, {}, terminal("1234AB"));

    // Rows are ordered by identifier, so the first one is 1234AB.
    Recordset rs
        = c.query(QStringLiteral("select identificador, empleado, tienda from opciones_terminal "
                                 "order by identificador"));
    // The default -1 would reveal a null Empleado instead of 0.
    QCOMPARE(rs.integer(QStringLiteral("empleado"), -1), 0);
    // Not null first, then empty, which tells an empty text apart from a null.
    QVERIFY(!rs.isNull(QStringLiteral("tienda")));
    QCOMPARE(rs.text(QStringLiteral("tienda")), QString());
    rs.moveNext();
    QCOMPARE(rs.integer(QStringLiteral("empleado")), 5);
    QCOMPARE(rs.text(QStringLiteral("tienda")), QStringLiteral("X"));

    // Every row only when asked for; the field list reaches the same place.
    Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
        .Update_BD_Local_Lista(c,
                               QStringLiteral("OPCIONES_TERMINAL"),
                               QStringLiteral("Empleado=9|"),
                               {},
                               Condicion::TodasLasFilas());
    // The upper-case table name and field name still reach the same table, and TodasLasFilas
    // updates both rows.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal where empleado = 9"))
                 .toInt(),
             2);
}

// The point locale is set on purpose: list texts such as "12,5" must still read as 12.5, because
// lists ignore regional settings.
void tst_Grabacion::fieldListValuesAreStoredByColumnClass()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.platform().setLocale(kPoint);
    Connection &c = openConexion(inst, engine);
    fichas(c);
    // Clientes options, so no store column is required on Fichas.
    Grabacion_BD clientes(OpcionesGrabacion::para(Programa::Clientes));
    clientes.Insert_BD_Local_Lista(
        c,
        QStringLiteral("fichas"),
        QStringLiteral("codigo=7|nombre=12,5|nota=O'Brien -- '; x|"
                       "importe=12,5|puntos=3,25|alta=03/04/2026|activo=False|"));
    Recordset rs = c.query(QStringLiteral("select * from fichas"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 7);
    // "12,5" in a text column stays text, and the quotes, dashes and semicolon in the memo are
    // stored as given.
    QCOMPARE(rs.text(QStringLiteral("nombre")), QStringLiteral("12,5"));
    QCOMPARE(rs.text(QStringLiteral("nota")), QStringLiteral("O'Brien -- '; x"));
    QCOMPARE(rs.number(QStringLiteral("importe")), 12.5);
    QCOMPARE(rs.number(QStringLiteral("puntos")), 3.25);
    QCOMPARE(rs.value(QStringLiteral("alta")).toDate(), QDate(2026, 4, 3));
    // False stores 0, and the default 99 would flag a null.
    QCOMPARE(rs.integer(QStringLiteral("activo"), 99), 0);

    // In a date column "null" clears the value, and "0.75" reads with a point just as "12,5" read
    // with a comma.
    clientes.Update_BD_Local_Lista(c,
                                   QStringLiteral("fichas"),
                                   QStringLiteral("nota=D'Angelo|importe=0.75|alta=null|"),
                                   {},
                                   {QStringLiteral("codigo = ?"), {7}});
    // Runs the same select again to see the update.
    rs.requery();
    QCOMPARE(rs.text(QStringLiteral("nota")), QStringLiteral("D'Angelo"));
    QCOMPARE(rs.number(QStringLiteral("importe")), 0.75);
    QVERIFY(rs.isNull(QStringLiteral("alta")));
}

// With the Principal writer, the store argument "Servidor" is written into Tienda although no
// field named it.
void tst_Grabacion::insertsWithOrWithoutTheStoreColumn()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);
    // Clientes here has no Tienda column.
    createTable(c, QStringLiteral("Clientes"), {{"Codigo", "long"}, {"Nombre", "text(50)"}});

    Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
        .Insert_BD_Local(c,
                         QStringLiteral("opciones_terminal"),
                         {{"Identificador", "99ZZ"}, {"empleado", 3}},
                         QStringLiteral("Servidor"));
    QCOMPARE(
        c.scalar(QStringLiteral("select tienda from opciones_terminal where identificador = ?"),
                 {QStringLiteral("99ZZ")})
            .toString(),
        QStringLiteral("Servidor"));

    // Principal's writer needs the store column; Clientes' never names it.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
                                 .Insert_BD_Local_Lista(c,
                                                        QStringLiteral("clientes"),
                                                        QStringLiteral("codigo=1|nombre=Ana|")));
    // The Clientes writer inserts even with a store argument, because it never names that column.
    Grabacion_BD(OpcionesGrabacion::para(Programa::Clientes))
        .Insert_BD_Local_Lista(c,
                               QStringLiteral("clientes"),
                               QStringLiteral("codigo=1|nombre=Ana|"),
                               QStringLiteral("x"));
    QCOMPARE(c.scalar(QStringLiteral("select nombre from clientes where codigo = 1")).toString(),
             QStringLiteral("Ana"));
}

// The condition removes only 1234CD. Removing every row takes TodasLasFilas, since a blank
// condition is refused.
void tst_Grabacion::deletesOnlyWhatTheConditionNames()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);
    Grabacion_BD g(OpcionesGrabacion::para(Programa::Principal));
    g.Delete_BD_Local(c, QStringLiteral("opciones_terminal"), terminal("1234CD"));
    QCOMPARE(c.scalar(QStringLiteral("select identificador from opciones_terminal")).toString(),
             QStringLiteral("1234AB"));
    g.Delete_BD_Local(c, QStringLiteral("opciones_terminal"), Condicion::TodasLasFilas());
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal")).toInt(), 0);
}

namespace {

// Customers with the audited columns, and the audit table as the shared database has it.
void clientesAuditados(Connection &c)
{
    // One customer, 7 Ana Ruiz with an empty Tienda, and Incidencias built from the catalogue
    // definition.
    createTable(c,
                QStringLiteral("Clientes"),
                {{"CodigoCliente", "long"},
                 {"Nombre", "text(50)"},
                 {"Apellidos", "text(50)"},
                 {"Tienda", "text(50)"}});
    createCatalogueTable(c, QStringLiteral("Incidencias"));
    c.execute(QStringLiteral("insert into clientes values (7, 'Ana', 'Ruiz', '')"));
}

// The audited columns in order. Nombre appears as dato1 and CodigoCliente as dato3 in the audit
// row, and each element is closed by a bar as in a field list.
const QString kDetalle = QStringLiteral("Nombre|Apellidos|CodigoCliente|");

} // namespace

// A fixed clock makes the audit row's date and time known in advance.
void tst_Grabacion::auditRowOnlyForAChangeAndOnlyInPrincipal()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.clock().set(QDateTime(QDate(2026, 4, 3), QTime(10, 30, 15)));
    Connection &c = openConexion(inst, engine);
    clientesAuditados(c);
    const Condicion cliente{QStringLiteral("codigocliente = ?"), {7}};
    const QString tabla = QStringLiteral("clientes");

    Grabacion_BD principal(OpcionesGrabacion::para(Programa::Principal));
    // Same values, other letter case and blanks: no change, no audit row.
    principal.Update_BD_Local(c,
                              tabla,
                              {{"nombre", "ANA"}, {"apellidos", " ruiz "}, {"codigocliente", 7}},
                              {},
                              cliente,
                              -1,
                              QStringLiteral("1"),
                              kDetalle,
                              QStringLiteral("libre"));
    // The first update still wrote "ANA" and " ruiz "; only the audit row was skipped, as
    // dato1_anterior below shows.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from incidencias")).toInt(), 0);

    principal.Update_BD_Local(c,
                              tabla,
                              {{"nombre", "Eva"}, {"apellidos", "Ruiz"}, {"codigocliente", 7}},
                              {},
                              cliente,
                              -1,
                              QStringLiteral("1"),
                              kDetalle,
                              QStringLiteral("libre"));
    Recordset rs = c.query(QStringLiteral("select * from incidencias"));
    QCOMPARE(rs.RecordCount(), 1);
    // The day goes into fecha, and hora holds the time on the fixed day this row expects.
    QCOMPARE(rs.value(QStringLiteral("fecha")).toDate(), QDate(2026, 4, 3));
    QCOMPARE(rs.value(QStringLiteral("hora")).toDateTime(),
             QDateTime(QDate(1899, 12, 30), QTime(10, 30, 15)));
    QCOMPARE(rs.integer(QStringLiteral("cod_incidencia")), 1);
    QCOMPARE(rs.text(QStringLiteral("tabla")), QStringLiteral("clientes"));
    // codtabla holds the condition with its parameter filled in.
    QCOMPARE(rs.text(QStringLiteral("codtabla")), QStringLiteral("codigocliente = 7"));
    QCOMPARE(rs.text(QStringLiteral("dato1")).toLower(), QStringLiteral("nombre"));
    // Read before the change: the audit row comes first.
    QCOMPARE(rs.text(QStringLiteral("dato1_anterior")), QStringLiteral("ANA"));
    QCOMPARE(rs.text(QStringLiteral("dato1_nuevo")), QStringLiteral("Eva"));
    // An audited column that did not change still records its old and new values.
    QCOMPARE(rs.text(QStringLiteral("dato3_anterior")), QStringLiteral("7"));
    QCOMPARE(rs.text(QStringLiteral("dato3_nuevo")), QStringLiteral("7"));
    QCOMPARE(rs.text(QStringLiteral("textolibreincidencia")), QStringLiteral("libre"));

    // Clientes' writer never audits, whatever it is asked.
    Grabacion_BD(OpcionesGrabacion::para(Programa::Clientes))
        .Update_BD_Local(
            c, tabla, {{"nombre", "Luz"}}, {}, cliente, -1, QStringLiteral("1"), kDetalle, {});
    // The Clientes writer still performs the update, so nombre becomes Luz while no audit row is
    // added.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from incidencias")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select nombre from clientes")).toString(),
             QStringLiteral("Luz"));
}

// Customers 7 and 8 share a unique index on the code, so moving 7 to code 8 must fail.
void tst_Grabacion::failingChangeLeavesNoAuditRow()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    clientesAuditados(c);
    c.execute(QStringLiteral("insert into clientes values (8, 'Eva', 'Gil', '')"));
    c.execute(QStringLiteral("create unique index clientes_codigo on clientes (codigocliente)"));
    Grabacion_BD principal(OpcionesGrabacion::para(Programa::Principal));

    // The audit row is written (the code changes), then the change breaks the unique key.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             principal.Update_BD_Local(c,
                                                       QStringLiteral("clientes"),
                                                       {{"nombre", "Ana"}, {"codigocliente", 8}},
                                                       {},
                                                       {QStringLiteral("codigocliente = ?"), {7}},
                                                       -1,
                                                       QStringLiteral("1"),
                                                       kDetalle,
                                                       {}));
    // The audit row written before the failing change is not left behind, and customer 7 keeps its
    // code.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from incidencias")).toInt(), 0);
    QCOMPARE(
        c.scalar(QStringLiteral("select count(*) from clientes where codigocliente = 7")).toInt(),
        1);

    // The connection is usable again, and a change that goes through keeps its audit row.
    principal.Update_BD_Local(c,
                              QStringLiteral("clientes"),
                              {{"nombre", "Luz"}},
                              {},
                              {QStringLiteral("codigocliente = ?"), {7}},
                              -1,
                              QStringLiteral("1"),
                              kDetalle,
                              {});
    // Nombre goes from Ana to Luz, a real change, so exactly one audit row remains.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from incidencias")).toInt(), 1);
    QCOMPARE(
        c.scalar(QStringLiteral("select nombre from clientes where codigocliente = 7")).toString(),
        QStringLiteral("Luz"));
}

// Column metadata is cached per open connection and looked up without regard to letter case. One
// writer serves two connections here, and each connection pays its own read.
void tst_Grabacion::columnsAreReadOncePerSessionAndSchema()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    const QString fuente = inst.addSource(QStringLiteral("hosteleria"), engine);
    CountingConnection c;
    QVERIFY2(c.open(fuente), qPrintable(c.lastError()));
    terminals(c);
    Grabacion_BD g(OpcionesGrabacion::para(Programa::Principal));
    const QString tabla = QStringLiteral("opciones_terminal");
    // Every write updates 1234AB through the given connection with the same writer.
    auto escribir = [&](Connection &con, const QList<Campo> &campos) {
        g.Update_BD_Local(con, tabla, campos, {}, terminal("1234AB"));
    };

    c.queries = 0;
    escribir(c, {{"empleado", 1}});
    // The first write to the table asks one query.
    QCOMPARE(c.queries, 1);
    escribir(c, {{"empleado", 2}});
    g.Insert_BD_Local(c, QStringLiteral("OPCIONES_TERMINAL"), {{"identificador", "Z1"}});
    // The second write and an insert naming the table in upper case ask none.
    QCOMPARE(c.queries, 1);

    // A column added on this connection is seen at the next call.
    c.execute(QStringLiteral("alter table opciones_terminal add column Nota %1")
                  .arg(c.dialect().columnType(QStringLiteral("text(50)"))));
    escribir(c, {{"nota", "n"}});
    // Writing to the new column costs one more read.
    QCOMPARE(c.queries, 2);

    // Another connection reads for itself, and so does this one once reopened.
    CountingConnection otra;
    QVERIFY(otra.open(fuente));
    otra.queries = 0;
    escribir(otra, {{"nota", "m"}});
    // The other connection reads once for itself, even though the writer already knows the table.
    QCOMPARE(otra.queries, 1);
    c.close();
    QVERIFY(c.open(fuente));
    c.queries = 0;
    escribir(c, {{"empleado", 3}});
    // Reopening starts a new session, so the first write reads the columns again.
    QCOMPARE(c.queries, 1);
    // The note written through the other connection is visible here.
    QCOMPARE(c.scalar(QStringLiteral("select nota from opciones_terminal where identificador = ?"),
                      {QStringLiteral("1234AB")})
                 .toString(),
             QStringLiteral("m"));
}

// QTEST_MAIN builds the test application and runs every test slot; the included moc output
// supplies the Q_OBJECT code for this class.
QTEST_MAIN(tst_Grabacion)
#include "tst_grabacion.moc"
