/*
 * Tests the shipped schema and the generated data on every engine. It checks tables and column
 * kinds against the catalogue, round trips of values, which keys exist, the reports database,
 * rollback of a failed creation, demo and large data consistency, and what the wipe leaves. Kind
 * is a common classification: kindOfAccessType derives it from the catalogue's Access types, and
 * engineColumns derives it from what SQLite or PostgreSQL actually declare, so the two can be
 * compared. inconsistencies gathers the referential and arithmetic rules the data must keep; both
 * the per-edition demo test and the large data test run it. Each test opens a fresh installation
 * through openFresh.
 */
#include "Catalogue.h"
#include "Connection.h"
#include "DbError.h"
#include "DemoData.h"
#include "Mantenimiento.h"
#include "ShippedDatabase.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

class tst_ShippedDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shippedTablesAndColumnsAsTheEngineSees_data() { addEngineRows(); }
    void shippedTablesAndColumnsAsTheEngineSees();
    void columnsKeepTheirValues_data() { addEngineRows(); }
    void columnsKeepTheirValues();
    void keysWhereTheProgramsNeedThem_data() { addEngineRows(); }
    void keysWhereTheProgramsNeedThem();
    void reportsDatabase_data() { addEngineRows(); }
    void reportsDatabase();
    void failedCreationLeavesNothing_data() { addEngineRows(); }
    void failedCreationLeavesNothing();
    void demoDataIsConsistent_data();
    void demoDataIsConsistent();
    void wipeLeavesOnlyCustomersAndRooms_data() { addEngineRows(); }
    void wipeLeavesOnlyCustomersAndRooms();
    void largeDataIsConsistent_data() { addEngineRows(); }
    void largeDataIsConsistent();
};

namespace {

// Other marks any type the tests do not classify. A column of that kind never matches an expected
// one.
enum class Kind { Text, Integer, Real, Date, Other };

// Gives the kind's name for failure messages. Kind::Other breaks out of the switch and reaches the
// final return.
const char *kindName(Kind k)
{
    switch (k) {
    case Kind::Text:
        return "text";
    case Kind::Integer:
        return "integer";
    case Kind::Real:
        return "real";
    case Kind::Date:
        return "date";
    case Kind::Other:
        break;
    }
    return "other";
}

// The kind a column of an Access type must have on every engine (booleans are -1/0 numbers).
Kind kindOfAccessType(const QString &accessType)
{
    const QString t = accessType.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    if (t == QLatin1String("text") || t == QLatin1String("string") || t == QLatin1String("memo"))
        return Kind::Text;
    if (t == QLatin1String("long") || t == QLatin1String("int") || t == QLatin1String("integer")
        || t == QLatin1String("bit"))
        return Kind::Integer;
    if (t == QLatin1String("double"))
        return Kind::Real;
    if (t == QLatin1String("date"))
        return Kind::Date;
    return Kind::Other;
}

// The columns of a table as the engine itself declares them (lower-case name -> kind); empty
// when the table does not exist.
QMap<QString, Kind> engineColumns(Connection &c, TestEngine engine, const QString &table)
{
    QMap<QString, Kind> out;
    if (engine == TestEngine::SQLite) {
        Recordset rs
            = c.query(QStringLiteral("select name, type from pragma_table_info(?)"), {table});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString type = rs.text(QStringLiteral("type")).toUpper();
            Kind k = Kind::Other;
            if (type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("TEXT")))
                k = Kind::Text;
            else if (type == QLatin1String("INTEGER"))
                k = Kind::Integer;
            else if (type == QLatin1String("REAL"))
                k = Kind::Real;
            else if (type == QLatin1String("DATETIME"))
                k = Kind::Date;
            out.insert(rs.text(QStringLiteral("name")).toLower(), k);
        }
    } else {
        Recordset rs = c.query(QStringLiteral("select column_name, data_type, udt_name from "
                                              "information_schema.columns where table_schema = "
                                              "current_schema() and table_name = ?"),
                               {table.toLower()});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString type = rs.text(QStringLiteral("data_type"));
            Kind k = Kind::Other;
            if (rs.text(QStringLiteral("udt_name")) == QLatin1String("citext"))
                k = Kind::Text;
            else if (type == QLatin1String("integer") || type == QLatin1String("smallint"))
                k = Kind::Integer;
            else if (type == QLatin1String("double precision") || type == QLatin1String("numeric"))
                k = Kind::Real;
            else if (type.startsWith(QLatin1String("timestamp")))
                k = Kind::Date;
            out.insert(rs.text(QStringLiteral("column_name")).toLower(), k);
        }
    }
    return out;
}

// Lists tables only, lower-cased and sorted, so the list compares directly with an expected sorted
// list.
QStringList engineTables(Connection &c)
{
    QStringList out;
    for (const QString &t : c.database().tables(QSql::Tables))
        out << t.toLower();
    out.sort();
    return out;
}

void openFresh(TestInstallation &inst,
               TestEngine engine,
               Connection &c,
               const QString &name = QStringLiteral("hosteleria"))
{
    inst.addSource(name, engine);
    if (!c.open(name))
        qFatal("open failed: %s", qPrintable(c.lastError()));
}

// Returns the first value of any query as an int. A null result, such as max over no rows,
// converts to 0.
int count(Connection &c, const QString &sql, const QVariantList &params = {})
{
    return c.scalar(sql, params).toInt();
}

// Everything that makes the demo (and large) data hang together: what is wrong, one line each.
QStringList inconsistencies(Connection &c)
{
    QStringList out;
    const QList<QPair<const char *, const char *>> orphanQueries = {
        {"order lines naming no product",
         "select count(*) from pedidosdet d where not exists (select 1 from Productos p where "
         "p.Codigo = d.producto)"},
        {"order lines of no order",
         "select count(*) from pedidosdet d where not exists (select 1 from pedidos o where o.cod "
         "= d.pedido)"},
        {"orders of no supplier",
         "select count(*) from pedidos o where not exists (select 1 from proveedores s where "
         "s.codigo = o.proveedor)"},
        {"order lines for another supplier's product",
         "select count(*) from pedidosdet d, pedidos o, Productos p where o.cod = d.pedido and "
         "p.Codigo = "
         "d.producto and p.proveedor <> o.proveedor"},
        {"goods-received lines without their note",
         "select count(*) from detalle_entrada d where not exists (select 1 from cabecera_entrada "
         "h where h.cod = "
         "d.pedido)"},
        {"goods-received lines not on their order",
         "select count(*) from detalle_entrada d where not exists (select 1 from pedidosdet l "
         "where l.pedido = "
         "d.pedido and l.producto = d.producto)"},
        {"goods-received notes of no order",
         "select count(*) from cabecera_entrada h where not exists (select 1 from pedidos o where "
         "o.cod = h.cod and "
         "o.proveedor = h.proveedor)"},
        {"products of no family",
         "select count(*) from Productos p where not exists (select 1 from seccion s where "
         "s.codigo = p.Seccion)"},
        {"products of no supplier",
         "select count(*) from Productos p where not exists (select 1 from proveedores s where "
         "s.codigo = "
         "p.proveedor)"},
        {"stock history of no product",
         "select count(*) from HistoricoStock h where not exists (select 1 from Productos p where "
         "p.Codigo = "
         "h.Codigo)"},
        {"stock history numbered twice in a day",
         "select count(*) from (select fecha, Tienda, indice from HistoricoStock group by fecha, "
         "Tienda, indice "
         "having count(*) > 1) x"},
        {"products whose stock is not entries less issues",
         "select count(*) from Productos where abs(stock - (entrada - salida)) > 0.0001"},
        {"sale lines of no sale",
         "select count(*) from Detalle_factura d where not exists (select 1 from Cabecera_factura "
         "h where h.numero "
         "= d.num_factura)"},
        {"sales in no room",
         "select count(*) from Cabecera_factura h where not exists (select 1 from Salones s where "
         "s.codigo = "
         "h.zona_venta)"},
        {"sales of no customer",
         "select count(*) from Cabecera_factura h where h.cliente <> 0 and not exists (select 1 "
         "from clientes k "
         "where k.codigo = h.cliente)"},
        {"sales of no employee",
         "select count(*) from Cabecera_factura h where not exists (select 1 from Empleados e "
         "where e.codigo = "
         "h.codigo_camarero and e.nombre = h.camarero)"},
        {"open sale lines of no open sale",
         "select count(*) from detalle_factura_temp d where not exists (select 1 from "
         "cabecera_factura_temp h "
         "where h.Numero = d.Num_Factura)"},
        {"open sale lines naming no product",
         "select count(*) from detalle_factura_temp d where not exists (select 1 from Productos p "
         "where p.Codigo "
         "= d.codigo)"},
        {"open sales in no room",
         "select count(*) from cabecera_factura_temp h where not exists (select 1 from Salones s "
         "where s.codigo = "
         "h.Zona_Venta)"},
        {"tables of no room",
         "select count(*) from mesas m where not exists (select 1 from Salones s where s.codigo = "
         "m.salon)"},
        {"rooms without tables",
         "select count(*) from Salones s where s.barra = 0 and s.activo = -1 and not exists "
         "(select 1 from mesas "
         "m where m.salon = s.codigo)"},
        {"bar counters with tables",
         "select count(*) from Salones s where s.barra = -1 and exists (select 1 from mesas m "
         "where m.salon = "
         "s.codigo)"},
        {"comments on no customer",
         "select count(*) from obserclientes o where not exists (select 1 from clientes k where "
         "k.codigo = "
         "o.codcli)"},
    };
    // The pairs hold UTF-8 C strings, converted here for the query and the message.
    for (const auto &[what, sql] : orphanQueries) {
        const int n = count(c, QString::fromUtf8(sql));
        if (n != 0)
            out << QStringLiteral("%1: %2").arg(QString::fromUtf8(what)).arg(n);
    }

    // Product codes are text holding a whole number that goods received can read as 16 bits;
    // the tables that keep the code as a number must name existing products.
    QSet<qlonglong> codes;
    Recordset rs = c.query(QStringLiteral("select Codigo from Productos"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        bool ok = false;
        // The text code must parse as a whole number from 1 to 32767. For example, "0012" gives 12
        // and passes, while "A1" or "40000" is reported.
        const int n = rs.text(QStringLiteral("Codigo")).toInt(&ok);
        if (!ok || n < 1 || n > 32767)
            out << QStringLiteral("product code %1 is no 16-bit number")
                       .arg(rs.text(QStringLiteral("Codigo")));
        codes.insert(n);
    }
    const QList<QPair<const char *, const char *>> numericCodes = {
        {"sale lines naming no product", "select distinct codigo from Detalle_factura"},
        {"internal-store moves naming no product",
         "select distinct codigoproducto from stockconsumointerno"},
    };
    // Detalle_factura and stockconsumointerno keep the product code as a number, so every distinct
    // value must be among the parsed product codes.
    for (const auto &[what, sql] : numericCodes) {
        Recordset r = c.query(QString::fromUtf8(sql));
        for (r.moveFirst(); !r.eof(); r.moveNext())
            if (!codes.contains(r.value(0).toLongLong()))
                out << QStringLiteral("%1: %2").arg(QString::fromUtf8(what), r.value(0).toString());
    }
    return out;
}

} // namespace

void tst_ShippedDatabase::shippedTablesAndColumnsAsTheEngineSees()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createShippedDatabase(c);

    QStringList expectedTables;
    // Tables not marked shipped must be absent; the upgrade creates them. Shipped tables must have
    // every created column with the kind its Access type calls for.
    for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Hosteleria)) {
        const QMap<QString, Kind> columns = engineColumns(c, engine, t->name);
        if (!t->isShipped()) {
            QVERIFY2(columns.isEmpty(),
                     qPrintable(t->name + QStringLiteral(" is left to the upgrade")));
            continue;
        }
        expectedTables << t->name.toLower();
        QSet<QString> expected;
        for (const Catalogue::Column &col : t->createdColumns()) {
            const QString name = col.name.toLower();
            expected.insert(name);
            QVERIFY2(columns.contains(name), qPrintable(t->name + QLatin1Char('.') + col.name));
            QVERIFY2(columns.value(name) == kindOfAccessType(col.type),
                     qPrintable(QStringLiteral("%1.%2 is %3")
                                    .arg(t->name, col.name, kindName(columns.value(name)))));
        }
        // Nothing the upgrade adds is there yet, and nothing else either.
        for (const QString &name : columns.keys())
            QVERIFY2(expected.contains(name), qPrintable(t->name + QLatin1Char('.') + name));
    }
    expectedTables.sort();
    // The engine's whole table list must equal the shipped tables, so no stray table is created
    // either.
    QCOMPARE(engineTables(c), expectedTables);

    // The column types the system relies on, whatever the catalogue's source says.
    const struct
    {
        const char *table;
        const char *column;
        Kind kind;
    } fixed[] = {
        {"Productos", "Codigo", Kind::Text},
        {"Productos", "Seccion", Kind::Text},
        {"Productos", "stock", Kind::Real},
        {"Productos", "FechaAlta", Kind::Date},
        {"seccion", "codigo", Kind::Text},
        {"proveedores", "codigo", Kind::Text},
        {"pedidos", "cod", Kind::Integer},
        {"pedidos", "estado", Kind::Text},
        {"pedidosdet", "producto", Kind::Text},
        {"cabecera_entrada", "fecha", Kind::Date},
        {"detalle_entrada", "unidades", Kind::Real},
        {"detalle_entrada", "cod", Kind::Integer},
        {"HistoricoStock", "fecha", Kind::Date},
        {"HistoricoStock", "indice", Kind::Integer},
        {"HistoricoStock", "Cantidad", Kind::Real},
        {"HistoricoStock", "cantidadBarra", Kind::Real},
        {"stockconsumointerno", "codigoproducto", Kind::Integer},
        {"stockconsumointerno", "Fecha", Kind::Date},
        {"entradas1", "empleado", Kind::Text},
        {"entradas1", "ultimafecha", Kind::Date},
        {"Impresoras", "codigo", Kind::Integer},
        {"Detalle_factura", "codigo", Kind::Integer},
        {"detalle_factura_temp", "codigo", Kind::Text},
        {"Cabecera_factura", "fecha", Kind::Date},
        {"clientes", "codigo", Kind::Integer},
        {"Empleados", "baja", Kind::Integer},
        {"Salones", "barra", Kind::Integer},
        {"cabecera_version", "tipo_programa", Kind::Text},
        {"Opciones", "pedircontraseña", Kind::Integer},
    };
    for (const auto &f : fixed) {
        const QString table = QString::fromUtf8(f.table);
        const QString column = QString::fromUtf8(f.column);
        // The default of Kind::Other makes a missing column fail as well as a wrong kind.
        QVERIFY2(
            engineColumns(c, engine, table).value(column.toLower(), Kind::Other) == f.kind,
            qPrintable(QStringLiteral("%1.%2 should be %3").arg(table, column, kindName(f.kind))));
    }

    // The one row of database-wide values a new installation has.
    Recordset v = c.query(QStringLiteral("select * from valores_fijos"));
    QCOMPARE(v.RecordCount(), 1);
    // The default of -1 makes a null counter fail, so the new row must hold a real 0.
    QCOMPARE(v.integer(QStringLiteral("Num_factura"), -1), 0);
    QCOMPARE(v.integer(QStringLiteral("VerFacturacionTotal"), -1), 0);
}

void tst_ShippedDatabase::columnsKeepTheirValues()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createShippedDatabase(c);

    // One row into every shipped table, each column given a value of its kind; what comes back
    // keeps the kind: "007" stays text, 2.5 stays 2.5, a date stays a date.
    const QDate day(2026, 4, 3);
    // For each shipped table, rows are deleted, one row is inserted with a value of each column's
    // kind, and the row is read back. Text must come back as the string "007", bit as
    // Dialect::True, other integers as 7, reals as 2.5 and dates as a date-time at midnight.
    for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Hosteleria)) {
        if (!t->isShipped())
            continue;
        QStringList names, marks;
        QVariantList values;
        for (const Catalogue::Column &col : t->createdColumns()) {
            names << col.name;
            marks << QStringLiteral("?");
            switch (kindOfAccessType(col.type)) {
            case Kind::Text:
                values << QStringLiteral("007");
                break;
            case Kind::Integer:
                // A bit column is given true, and the read-back below expects the dialect's true
                // value.
                values << (col.type == QLatin1String("bit") ? QVariant(true) : QVariant(7));
                break;
            case Kind::Real:
                values << 2.5;
                break;
            case Kind::Date:
                values << day;
                break;
            case Kind::Other:
                // QFAIL returns from the test, so a created column of an unclassified type stops
                // it here.
                QFAIL(qPrintable(t->name + QLatin1Char('.') + col.name));
            }
        }
        // Tables that are created with rows of their own, such as valores_fijos, are emptied
        // first, so the read-back holds exactly one row.
        c.execute(QStringLiteral("delete from %1").arg(t->name));
        c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(t->name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  values);
        Recordset rs = c.query(
            QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), t->name));
        QCOMPARE(rs.RecordCount(), 1);
        for (const Catalogue::Column &col : t->createdColumns()) {
            const QVariant v = rs.value(col.name);
            const QString where
                = t->name + QLatin1Char('.') + col.name + QStringLiteral(" = ") + v.toString();
            switch (kindOfAccessType(col.type)) {
            case Kind::Text:
                QVERIFY2(v.typeId() == QMetaType::QString && v.toString() == QLatin1String("007"),
                         qPrintable(where));
                break;
            case Kind::Integer:
                QVERIFY2(v.typeId() != QMetaType::QString, qPrintable(where));
                QVERIFY2(v.toInt() == (col.type == QLatin1String("bit") ? Dialect::True : 7),
                         qPrintable(where));
                break;
            case Kind::Real:
                QVERIFY2(v.typeId() != QMetaType::QString && v.toDouble() == 2.5,
                         qPrintable(where));
                break;
            case Kind::Date:
                QVERIFY2(v.typeId() == QMetaType::QDateTime
                             && v.toDateTime() == QDateTime(day, QTime(0, 0)),
                         qPrintable(where));
                break;
            case Kind::Other:
                break;
            }
        }
    }

    // Texts compare without regard to case.
    QCOMPARE(count(c,
                   QStringLiteral("select count(*) from productos where NOMBRE = ?"),
                   {QStringLiteral("007")}),
             1);
    c.execute(QStringLiteral("update Productos set Nombre = ?"), {QStringLiteral("Café Solo")});
    QCOMPARE(count(c,
                   QStringLiteral("select count(*) from productos where nombre = ?"),
                   {QStringLiteral("café solo")}),
             1);
    QCOMPARE(count(c,
                   QStringLiteral("select count(*) from productos where nombre like ?"),
                   {QStringLiteral("CAF%")}),
             1);
}

void tst_ShippedDatabase::keysWhereTheProgramsNeedThem()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createShippedDatabase(c);

    // Goods received write several lines for one order and product.
    const QString line
        = QStringLiteral("insert into detalle_entrada (cod, pedido, producto, unidades, coste) "
                         "values (?, ?, ?, ?, ?)");
    // Two lines for the same order 7 and product "12" must both be accepted, so no unique key
    // covers order and product.
    c.execute(line, {1, 7, QStringLiteral("12"), 2.0, 1.5});
    c.execute(line, {2, 7, QStringLiteral("12"), 3.0, 1.5});
    QCOMPARE(count(c,
                   QStringLiteral(
                       "select count(*) from detalle_entrada where pedido = ? and producto = ?"),
                   {7, QStringLiteral("12")}),
             2);
    // Two postings at once may number a day's history rows alike.
    const QString history = QStringLiteral(
        "insert into HistoricoStock (fecha, indice, Tienda, Codigo) values (?, ?, ?, ?)");
    // Two history rows with the same date, index and store must both be accepted.
    c.execute(history, {QDate(2026, 4, 3), 1, QStringLiteral(""), QStringLiteral("12")});
    c.execute(history, {QDate(2026, 4, 3), 1, QStringLiteral(""), QStringLiteral("13")});

    // A product code is one product's, in any letter case.
    c.execute(QStringLiteral("insert into Productos (Codigo, Nombre) values (?, ?)"),
              {QStringLiteral("A1"), QStringLiteral("x")});
    // "a1" clashes with "A1", so the product code key ignores letter case.
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        c.execute(QStringLiteral("insert into Productos (Codigo, Nombre) values (?, ?)"),
                  {QStringLiteral("a1"), QStringLiteral("y")}));
}

void tst_ShippedDatabase::reportsDatabase()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    // The reports database is opened under its own source name, separate from hosteleria.
    openFresh(inst, engine, c, QStringLiteral("informes"));
    createReportsDatabase(c);

    QCOMPARE(engineTables(c),
             (QStringList{QStringLiteral("informes"), QStringLiteral("listadostemporal")}));
    QMap<QString, Kind> expected;
    // Expects informes to hold exactly texto1 to texto35 as text, numerico1 to numerico15 as reals
    // and fecha1 to fecha3 as dates, and nothing else.
    for (int i = 1; i <= 35; ++i)
        expected.insert(QStringLiteral("texto%1").arg(i), Kind::Text);
    for (int i = 1; i <= 15; ++i)
        expected.insert(QStringLiteral("numerico%1").arg(i), Kind::Real);
    for (int i = 1; i <= 3; ++i)
        expected.insert(QStringLiteral("fecha%1").arg(i), Kind::Date);
    QCOMPARE(engineColumns(c, engine, QStringLiteral("informes")), expected);
    QCOMPARE(engineColumns(c, engine, QStringLiteral("ListadosTemporal")),
             (QMap<QString, Kind>{{QStringLiteral("list1"), Kind::Text},
                                  {QStringLiteral("list2"), Kind::Text}}));

    c.execute(QStringLiteral("insert into informes (texto1, numerico1, fecha1) values (?, ?, ?)"),
              {QStringLiteral("0012"), 1.25, QDate(2026, 4, 3)});
    Recordset rs = c.query(QStringLiteral("select texto1, numerico1, fecha1 from informes"));
    // "0012" keeps its leading zeros, so texto1 is stored as text, not as a number.
    QCOMPARE(rs.text(QStringLiteral("texto1")), QStringLiteral("0012"));
    QCOMPARE(rs.number(QStringLiteral("numerico1")), 1.25);
    QCOMPARE(rs.value(QStringLiteral("fecha1")).toDate(), QDate(2026, 4, 3));
}

void tst_ShippedDatabase::failedCreationLeavesNothing()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    // A table in the way half-way through the catalogue: the creation fails there and takes
    // back every table it had made before.
    c.execute(QStringLiteral("create table Salones (otra %1)")
                  .arg(c.dialect().columnType(QStringLiteral("long"))));
    QVERIFY_THROWS_EXCEPTION(DbError, createShippedDatabase(c));
    // Only the pre-existing table remains and no transaction is left open. The tables made before
    // the failure were removed with it.
    QCOMPARE(engineTables(c), QStringList{QStringLiteral("salones")});
    QVERIFY(!c.inTransaction());
}

void tst_ShippedDatabase::demoDataIsConsistent_data()
{
    // One row per engine for each edition DemoData lists, named like "sqlite <edition>".
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("edition");
    for (const QString &edition : DemoData::editions()) {
        QTest::addRow("sqlite %s", qPrintable(edition)) << TestEngine::SQLite << edition;
        QTest::addRow("postgresql %s", qPrintable(edition)) << TestEngine::PostgreSQL << edition;
    }
}

void tst_ShippedDatabase::demoDataIsConsistent()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, edition);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createShippedDatabase(c);
    const QDate today(2026, 4, 3);
    DemoData::fillDemoData(c, edition, today);

    const QStringList problems = inconsistencies(c);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // There is something to look at everywhere the programs look.
    for (const char *table : {"Empleados",
                              "seccion",
                              "Productos",
                              "proveedores",
                              "pedidos",
                              "pedidosdet",
                              "cabecera_entrada",
                              "detalle_entrada",
                              "HistoricoStock",
                              "stockconsumointerno",
                              "Salones",
                              "mesas",
                              "clientes",
                              "obserclientes",
                              "Cabecera_factura",
                              "Detalle_factura",
                              "cabecera_factura_temp",
                              "detalle_factura_temp"})
        QVERIFY2(count(c, QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table)))
                     > 0,
                 table);
    // The demo orders must include some with estado "2" and some with another state.
    QVERIFY(count(c,
                  QStringLiteral("select count(*) from pedidos where estado = ?"),
                  {QStringLiteral("2")})
            > 0);
    QVERIFY(count(c,
                  QStringLiteral("select count(*) from pedidos where estado <> ?"),
                  {QStringLiteral("2")})
            > 0);
    // Each of these stock movement types must appear at least once in the history.
    for (int kind : {1, 3, 4, 7, 9, 10})
        QVERIFY2(
            count(c,
                  QStringLiteral("select count(*) from HistoricoStock where DescripcionTipo = ?"),
                  {kind})
                > 0,
            qPrintable(QString::number(kind)));
    // History must fall within the 31 days up to today. With today 2026-04-03, that is 2026-03-03
    // to 2026-04-03 inclusive.
    QCOMPARE(
        count(c,
              QStringLiteral("select count(*) from HistoricoStock where fecha > ? or fecha < ?"),
              {today, today.addDays(-31)}),
        0);
    QCOMPARE(count(c, QStringLiteral("select count(*) from Salones where codigo = 100")), 0);

    // The four demo employees carry their demo names as user name and password.
    Recordset emp = c.query(
        QStringLiteral("select codigo, Usuario, clave, baja from Empleados where codigo between "
                       "1 and 4 order by codigo"));
    QCOMPARE(emp.RecordCount(), 4);
    // Expected lengths of the four demo user names, for employees 1 to 4 in order.
    const int lengths[] = {4, 3, 4, 5};
    QSet<QString> names;
    for (int i = 0; i < 4; ++i, emp.moveNext()) {
        const QString usuario = emp.text(QStringLiteral("Usuario"));
        QCOMPARE(emp.integer(QStringLiteral("codigo")), i + 1);
        QCOMPARE(usuario, DemoData::demoUserName(i + 1));
        QCOMPARE(emp.text(QStringLiteral("clave")), usuario);
        QCOMPARE(usuario.size(), lengths[i]);
        QCOMPARE(usuario, usuario.toUpper());
        QVERIFY(usuario.at(0).isLetter());
        QCOMPARE(emp.integer(QStringLiteral("baja"), -9), 0);
        names.insert(usuario);
    }
    QCOMPARE(names.size(), 4);
    // Numbers outside 1 to 4 have no demo user name.
    QVERIFY(DemoData::demoUserName(0).isEmpty());
    QVERIFY(DemoData::demoUserName(5).isEmpty());

    // The demo data is there to be wiped: the flag says so, and the counters match it.
    Recordset v = c.query(QStringLiteral("select * from VALORES_FIJOS"));
    QCOMPARE(v.RecordCount(), 1);
    QCOMPARE(v.integer(QStringLiteral("EliminarDatos"), -9), 0);
    // The next-sale counter must equal the highest sale number in the demo data.
    QCOMPARE(v.integer(QStringLiteral("Num_factura")),
             count(c, QStringLiteral("select max(numero) from Cabecera_factura")));
}

void tst_ShippedDatabase::wipeLeavesOnlyCustomersAndRooms()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createShippedDatabase(c);
    DemoData::fillDemoData(c, QStringLiteral("COPAS"), QDate(2026, 4, 3));
    // The demo data lives where "Eliminar Datos de Prueba" empties the tables, apart from what
    // the wipe keeps on purpose: the customer file and the rooms with their tables.
    // The wipe runs on upgraded databases; the one table it needs from the upgrade:
    c.execute(Catalogue::createStatement(
        *Catalogue::table(Catalogue::Database::Hosteleria, QStringLiteral("EmpleadosAtributos")),
        c.dialect()));
    VaciarBaseDatos(c);
    const QStringList kept = {QStringLiteral("clientes"),
                              QStringLiteral("obserclientes"),
                              QStringLiteral("salones"),
                              QStringLiteral("mesas"),
                              QStringLiteral("valores_fijos")};
    for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Hosteleria)) {
        if (!t->isShipped())
            continue;
        const int rows = count(c, QStringLiteral("select count(*) from %1").arg(t->name));
        // Kept tables must still hold rows, except obserclientes, which may end up empty. Every
        // other shipped table must be empty.
        if (kept.contains(t->name.toLower()))
            QVERIFY2(rows > 0 || t->name == QLatin1String("obserclientes"), qPrintable(t->name));
        else
            QVERIFY2(rows == 0,
                     qPrintable(QStringLiteral("%1 keeps %2 rows").arg(t->name).arg(rows)));
    }
}

void tst_ShippedDatabase::largeDataIsConsistent()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    const QDate today(2026, 4, 3);
    DemoData::LargeSizes sizes;
    sizes.customers = 300;
    sizes.products = 120;
    sizes.saleLines = 1200;
    sizes.linesPerSale = 4;
    sizes.stockHistory = 900;
    sizes.orders = 40;
    sizes.linesPerOrder = 3;
    sizes.internalMoves = 60;

    QElapsedTimer timer;
    timer.start();
    // The tables are created without indexes, filled, and only then indexed. The timer measures
    // the whole build and logs it.
    createShippedTables(c);
    DemoData::fillDemoData(c, QStringLiteral("RESTAURANTE"), today);
    const int demoLines = count(c, QStringLiteral("select count(*) from Detalle_factura"));
    const int demoHistory = count(c, QStringLiteral("select count(*) from HistoricoStock"));
    const int demoMoves = count(c, QStringLiteral("select count(*) from stockconsumointerno"));
    DemoData::fillLargeData(c, QStringLiteral("RESTAURANTE"), sizes, today);
    createShippedIndexes(c);
    qInfo("built in %lld ms", qlonglong(timer.elapsed()));

    // Customers, products and orders must equal the requested sizes as totals. For customers, both
    // the count and the highest code equal 300.
    QCOMPARE(count(c, QStringLiteral("select count(*) from clientes")), sizes.customers);
    QCOMPARE(count(c, QStringLiteral("select max(codigo) from clientes")), sizes.customers);
    QCOMPARE(count(c, QStringLiteral("select count(*) from Productos")), sizes.products);
    QCOMPARE(count(c, QStringLiteral("select count(*) from pedidos")), sizes.orders);
    // Sale lines, history rows and internal moves are added on top of the demo's own rows, so each
    // total is the demo count plus the requested size.
    QCOMPARE(count(c, QStringLiteral("select count(*) from Detalle_factura")),
             demoLines + sizes.saleLines);
    QCOMPARE(count(c, QStringLiteral("select count(*) from HistoricoStock")),
             demoHistory + sizes.stockHistory);
    QCOMPARE(count(c, QStringLiteral("select count(*) from stockconsumointerno")),
             demoMoves + sizes.internalMoves);
    // No history row may be older than 366 days before today.
    QCOMPARE(count(c,
                   QStringLiteral("select count(*) from HistoricoStock where fecha < ?"),
                   {today.addDays(-366)}),
             0);

    const QStringList problems = inconsistencies(c);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Goods-received line numbers are 16-bit and one per line.
    QCOMPARE(count(c, QStringLiteral("select count(*) from detalle_entrada where cod > 32767")), 0);
    // Counting distinct numbers equal to counting rows means no two goods-received lines share a
    // number.
    QCOMPARE(count(c, QStringLiteral("select count(distinct cod) from detalle_entrada")),
             count(c, QStringLiteral("select count(*) from detalle_entrada")));
}

QTEST_MAIN(tst_ShippedDatabase)
#include "tst_shippeddatabase.moc"
