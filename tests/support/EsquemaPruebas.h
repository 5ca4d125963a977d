#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;

// Readers that put a database's schema and rows into a form that does not depend on the
// engine, so two databases can be compared with one QCOMPARE.

// The tables of the database, in lower case and sorted.
QStringList tablas(Connection &c);

// Every table with its columns and its rows (rows sorted), as text.
QStringList volcado(Connection &c);

// Every table with its columns, each "name:class" in lower case, columns sorted; the class is
// what a value of the column is (whole number, fractional number, text, date, binary), so an
// engine's own spelling of a type (REAL or DOUBLE PRECISION, INTEGER or SMALLINT) is the same.
QMap<QString, QStringList> esquema(Connection &c);

// How the engine runs a statement, its values bound: the plan as text (one line per step) and
// the tables it reads whole, each once in lower case: a scan of the table, or of a whole index
// (an index read without a condition on it, unless the statement reads a window of its rows
// in the index's order: "limit" with no sort of every row in between). On PostgreSQL the plan is
// made with sequential scans turned off, so that a handful of rows is read through an index
// wherever one serves; the session gets its setting back afterwards.
struct PlanConsulta
{
    QString texto;
    QStringList leidasEnteras;
};
PlanConsulta planDe(Connection &c, const QString &sql, const QVariantList &valores);
