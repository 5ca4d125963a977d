#pragma once

#include "Recordset.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

struct pg_conn;
struct pg_result;

// Whether the server has ended an idle PostgreSQL session: a restart or an operator's shutdown
// sends its last words and closes the socket, which lies unread until the next statement would
// meet it. Reads only what has already arrived; never waits and never sends anything.
bool pgSessionEnded(pg_conn *session);

// The rows of one statement read on the PostgreSQL session Qt's driver holds, through libpq
// itself: one row at a time (its single-row mode, the driver's own way of streaming), each
// value made as the driver makes it, without the driver's cost per row on top of the library's.
// A listing of a million rows is read at the client library's pace. The statement goes with its
// values as parameters, in one round trip, and is planned for them.
class PgRows : public RowValues
{
public:
    // Sends `sql` with `values` (as Statements::boundValue gives them) at its `?`. Throws
    // DbError, in the driver's words, when the statement cannot be sent.
    PgRows(pg_conn *session, const QString &sql, const QVariantList &values);
    // Reads what the server still sends and lets it go: the session is free for the next
    // statement (unless abandon() was called).
    ~PgRows() override;
    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;

    // The columns' names, known from the first step() on.
    const QStringList &fields() const { return m_fields; }
    // Moves to the next row; false at the end. Throws DbError, in the driver's words, when the
    // statement fails; the session has then answered whole.
    bool step();
    // The current row's value in `column`, as Qt's driver gives it.
    QVariant value(int column) const override;
    // For a session closed meanwhile: nothing more is asked of it.
    void abandon() { m_session = nullptr; }

private:
    void describe();
    // Reads until the server has answered whole.
    void drain();

    pg_conn *m_session;
    pg_result *m_row = nullptr;
    bool m_described = false;
    bool m_done = false;
    QStringList m_fields;
    // Per column: the server's type and the value type the driver makes of it.
    QVector<unsigned> m_types;
    QVector<int> m_valueTypes;
};
