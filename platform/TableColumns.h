#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// A column of a table as the engine declares it, with the Access type it stands for.
struct TableColumn
{
    enum class Type {
        Integer, // byte, int, long, counter
        Boolean, // bit
        Single,
        Double,
        Decimal, // an exact number (numeric, decimal)
        Currency,
        Text, // text(n), memo
        Date,
        Binary,
        Other,
    };

    QString name;         // as the engine stores it
    QString declaredType; // the engine's own type text
    Type type = Type::Other;
};

// Reads a table's columns from the engine's catalogue, so callers can check names and learn
// types without opening the table. Table names compare without regard to case.
namespace TableColumns {

// The table's columns in their order; empty when there is no such table (or the name is no
// plain identifier). Throws DbError when the catalogue cannot be read.
QList<TableColumn> read(Connection &c, const QString &table);

// The same, read once per open session of the connection and read again after a schema
// statement ran on it (see Connection::schemaGeneration). A missing table is not remembered,
// so it is found once it has been created.
QList<TableColumn> cached(Connection &c, const QString &table);

// The table's column names as the driver's own catalogue lists them (QSqlDatabase::tables()
// and record()), which every driver answers the same way; nullopt when it lists no such
// table. Unlike an engine's error text, this tells a missing table or column on any driver.
std::optional<QStringList> driverColumns(Connection &c, const QString &table);

// The column of that name (without regard to case), or nullptr.
const TableColumn *find(const QList<TableColumn> &columns, const QString &name);

// The Access type behind an engine's type text ("VARCHAR(50)", "REAL", "int4", "numeric",
// "timestamp", ...).
TableColumn::Type typeOf(const QString &declaredType);

// A plain SQL identifier: letters, digits and "_", not starting with a digit. Only such names
// are ever spliced into a statement.
bool isIdentifier(const QString &name);

} // namespace TableColumns
