#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dialect;

// The schema catalogue: every table of the shared database `hosteleria` and of the local
// reports database `informes`, with its columns in Access types, the key by which the programs
// find a row, the indexes we declare for their look-ups, and who creates the table.
//
// Everything that builds or checks a schema (the shipped database, the schema upgrade, the
// tests) reads it from here; nothing else spells out a table's columns.
namespace Catalogue {

enum class Database { Hosteleria, Informes };

// Who creates a table.
enum class Origin {
    Shipped,       // in the database as the suite installs it
    Upgrade,       // created by the schema upgrade when missing
    MobileUpgrade, // created by the mobile-order upgrade (restaurant edition only)
    LocalCopy,     // local copy of the open-sale tables on a client computer (reports database)
};

struct Column
{
    QString name;
    QString type; // Access type: text(n), string(n), memo, long, int, integer, double, bit, date
    // Added after the table was first created (by the schema upgrade, or by the launcher for
    // two columns of opciones_terminal). A shipped database lacks these columns.
    bool added = false;
};

struct Index
{
    QStringList columns;
    bool unique = false;
    // The column is searched by its beginning ("like 'abc%'"): where a plain index cannot
    // serve that (Dialect::prefixIndexKey), the column gets a second index that can.
    bool prefixSearch = false;
};

// One index as the database knows it.
struct IndexStatement
{
    QString name; // lower case
    QString sql;
};

struct Table
{
    Database database = Database::Hosteleria;
    QString name;
    Origin origin = Origin::Shipped;
    QList<Column> columns; // columns of the first create, then the added ones in their order
    QStringList key;       // the columns by which the programs find a row (may be empty)
    QList<Index> indexes;

    bool isShipped() const { return origin == Origin::Shipped; }
    bool isCreatedByUpgrade() const
    {
        return origin == Origin::Upgrade || origin == Origin::MobileUpgrade;
    }
    // The column of that name, without regard to case; nullptr when the table has none.
    const Column *column(const QString &name) const;
    // The columns a freshly created table has (without the added ones).
    QList<Column> createdColumns() const;
};

// Every table, in the order in which they are created.
const QList<Table> &tables();
QList<const Table *> tables(Database database);
// The table of that name in that database, without regard to case; nullptr when unknown.
const Table *table(Database database, const QString &name);

// Convenience for the schema upgrade: is this table of `hosteleria` in the shipped database,
// or one that the upgrade creates?
bool isShipped(const QString &tableName);
bool isCreatedByUpgrade(const QString &tableName);

// "create table <name> (<col> <type>, ...)" with the columns of a fresh table, every column
// allowing Null, types mapped through the dialect.
QString createStatement(const Table &t, const Dialect &dialect);
// "alter table <name> add column <col> <type>" for one column.
QString addColumnStatement(const Table &t, const Column &c, const Dialect &dialect);
// The create statements of the table's indexes whose columns a fresh table has.
QStringList indexStatements(const Table &t, const Dialect &dialect);
// The same for every index, added columns included (once the upgrade has added them), with
// the indexes' names.
QList<IndexStatement> allIndexStatements(const Table &t, const Dialect &dialect);

} // namespace Catalogue
