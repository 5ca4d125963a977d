#include "Connection.h"
#include "DbError.h"
#include "TestSupport.h"

#include <QTest>

class tst_Connection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialectKeepsTypes_data() { addEngineRows(); }
    void dialectKeepsTypes();
    void textComparesWithoutRegardToCase_data() { addEngineRows(); }
    void textComparesWithoutRegardToCase();
    void failingStatementThrowsEngineText_data() { addEngineRows(); }
    void failingStatementThrowsEngineText();
    void transactionRollsBackUnlessCommitted_data() { addEngineRows(); }
    void transactionRollsBackUnlessCommitted();
    void recordsetNavigation();
    void backupCopiesTheSqliteFile();
    void unknownAccessTypeIsRefused();
};

namespace {
Connection &openFresh(TestInstallation &inst, TestEngine engine, Connection &c)
{
    inst.addSource(QStringLiteral("hosteleria"), engine);
    if (!c.open(QStringLiteral("hosteleria")))
        qFatal("open failed: %s", qPrintable(c.lastError()));
    return c;
}

void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &cols)
{
    QStringList defs;
    for (const auto &[col, type] : cols)
        defs << col + QLatin1Char(' ') + c.dialect().columnType(type);
    c.execute(QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
}
} // namespace

void tst_Connection::dialectKeepsTypes()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("Clientes"),
                {{"Codigo", "long"}, {"Telefono", "text(20)"}, {"Baja", "bit"}, {"Ingreso", "date"},
                 {"Saldo", "currency"}, {"Descuento", "double"}, {"Notas", "memo"}, {"Nivel", "byte"}});
    c.execute(QStringLiteral("insert into clientes (codigo, telefono, baja, ingreso, saldo, descuento, notas, nivel) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {1, QStringLiteral("0123"), true, QDate(2026, 4, 3), 12.5, 0.25, QStringLiteral("O'Brien | x = y"), 3});
    c.execute(QStringLiteral("insert into clientes (codigo, telefono, baja) values (?, ?, ?)"),
              {2, QStringLiteral("007"), false});

    Recordset rs = c.query(QStringLiteral("select * from clientes order by codigo"));
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.text(QStringLiteral("telefono")), QStringLiteral("0123"));
    QCOMPARE(rs.value(QStringLiteral("Baja")).toInt(), -1);
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDate(), QDate(2026, 4, 3));
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDateTime().time(), QTime(0, 0));
    QCOMPARE(rs.number(QStringLiteral("saldo")), 12.5);
    QCOMPARE(rs.number(QStringLiteral("descuento")), 0.25);
    QCOMPARE(rs.text(QStringLiteral("notas")), QStringLiteral("O'Brien | x = y"));
    QCOMPARE(rs.integer(QStringLiteral("nivel")), 3);
    rs.moveNext();
    QCOMPARE(rs.text(QStringLiteral("telefono")), QStringLiteral("007"));
    QCOMPARE(rs.value(QStringLiteral("baja")).toInt(), 0);
    QVERIFY(rs.isNull(QStringLiteral("ingreso")));

    // A date bound as a date finds the row; 03/04 stays the 3rd of April.
    QCOMPARE(c.scalar(QStringLiteral("select codigo from clientes where ingreso = ?"), {QDate(2026, 4, 3)}).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from clientes where ingreso >= ? and ingreso < ?"),
                      {QDateTime(QDate(2026, 4, 3), QTime(0, 0)), QDate(2026, 4, 4)})
                 .toInt(),
             1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from clientes where baja = ?"), {-1}).toInt(), 1);
}

void tst_Connection::textComparesWithoutRegardToCase()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("Productos"), {{"Codigo", "text(10)"}, {"Nombre", "text(50)"}});
    c.execute(QStringLiteral("insert into productos values (?, ?)"), {QStringLiteral("ABC"), QStringLiteral("Café")});
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from PRODUCTOS where codigo = ?"), {QStringLiteral("abc")}).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from productos where codigo = 'abc'")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from productos where codigo like ?"), {QStringLiteral("a%")}).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from productos where codigo = ?"), {QStringLiteral("abd")}).toInt(), 0);
}

void tst_Connection::failingStatementThrowsEngineText()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    try {
        c.query(QStringLiteral("select missing from nowhere"));
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("nowhere")), qPrintable(e.message()));
    }
    // The connection is still usable afterwards.
    QCOMPARE(c.scalar(QStringLiteral("select 1")).toInt(), 1);
}

void tst_Connection::transactionRollsBackUnlessCommitted()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    try {
        Transaction tx(c);
        c.execute(QStringLiteral("insert into t values (1)"));
        c.execute(QStringLiteral("insert into nowhere values (2)"));
        tx.commit();
    } catch (const DbError &) {
    }
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
    {
        Transaction tx(c);
        c.execute(QStringLiteral("insert into t values (1)"));
        tx.commit();
    }
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    QVERIFY(!c.inTransaction());
}

void tst_Connection::recordsetNavigation()
{
    Recordset rs({QStringLiteral("Codigo"), QStringLiteral("Nombre")},
                 {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Luis")}, {3, QStringLiteral("ana")}});
    QCOMPARE(rs.RecordCount(), 3);
    QVERIFY(!rs.eof() && !rs.bof());
    rs.moveLast();
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 3);
    rs.moveNext();
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("codigo")));
    rs.moveFirst();
    rs.movePrevious();
    QVERIFY(rs.bof());
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("nombre"), QStringLiteral("LUIS")));
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 2);
    rs.moveNext();
    QVERIFY(rs.find(QStringLiteral("nombre"), QStringLiteral("ana")));
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 3);
    QVERIFY(!rs.find(QStringLiteral("nombre"), QStringLiteral("Pepe")));
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(DbError, rs.find(QStringLiteral("nada"), 1));
    Recordset empty({QStringLiteral("a")}, {});
    QVERIFY(empty.eof() && empty.bof());
}

void tst_Connection::unknownAccessTypeIsRefused()
{
    Dialect d(Dialect::Engine::SQLite);
    QVERIFY_THROWS_EXCEPTION(DbError, d.columnType(QStringLiteral("hyperlink")));
    QCOMPARE(d.columnType(QStringLiteral("TEXT(50)")), QStringLiteral("VARCHAR(50) COLLATE NOCASE"));
    QCOMPARE(Dialect(Dialect::Engine::PostgreSQL).columnType(QStringLiteral("text(50)")), QStringLiteral("CITEXT"));
}

void tst_Connection::backupCopiesTheSqliteFile()
{
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    createTable(c, QStringLiteral("t"), {{"nombre", "text(20)"}});
    c.execute(QStringLiteral("insert into t values (?)"), {QStringLiteral("O'Brien")});
    const QString copy = inst.path() + QStringLiteral("/copia de 'hoy'.db");
    QString error;
    QVERIFY2(c.backupTo(copy, &error), qPrintable(error));
    QVERIFY(!c.backupTo(copy, &error)); // never overwrites
    Connection other;
    QVERIFY(other.openSqliteFile(copy));
    QCOMPARE(other.scalar(QStringLiteral("select nombre from t")).toString(), QStringLiteral("O'Brien"));
}

QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
