#pragma once

#include <QString>
#include <QVariantList>

struct pg_conn;

// Runs one statement on a PostgreSQL session with its values sent as the protocol's
// parameters, apart from its text, so the server never has them in a text it may log (a
// failing statement is logged by default; Qt's driver writes the values into an EXECUTE).
// `sql` takes `?` placeholders; the values are already in the form the connection binds
// (booleans as numbers). Returns the rows the statement changed; throws DbError with the
// server's text.
int runWithParameters(pg_conn *session, const QString &sql, const QVariantList &values);

// `?` placeholders outside quotes as PostgreSQL's numbered ones ($1, $2, ...).
QByteArray numberedPlaceholders(const QString &sql);
