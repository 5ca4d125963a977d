#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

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
