#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

struct pg_conn;

// `sql` with each `?` outside quotes replaced by what `place` gives for its number (from 1);
// `count` counts them.
QByteArray
withPlaceholders(const QString &sql, const std::function<QString(int)> &place, int &count);

// Runs one statement on a PostgreSQL session without its values ever standing in a statement
// the server may log. A server logs statements with the values sent beside them as parameters
// (log_statement = all or mod, log_min_duration_statement, a failing statement): the values
// therefore travel as COPY data into a temporary table of the session, which the server never
// logs, and the statement reads each one from there. Each `?` of `sql` (outside quotes) stands
// for the value in its place; a Null is written as null. Numbers, dates and times keep their
// type; any other value is text. Must run inside a transaction, which undoes the temporary
// table with everything else when a step fails. `values` hold booleans in the form the
// connection binds them (as numbers); dates are written as the venue's wall-clock time, and
// one that is no date is Null. Returns the rows the statement changed; throws
// DbError with the server's text, which never holds a value.
int runWithCopiedValues(pg_conn *session, const QString &sql, const QVariantList &values);
