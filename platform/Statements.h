#pragma once

#include "Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;

// How the connection's statements reach the driver: values bound by position in the shape
// the engine stores, and the statements a screen repeats kept prepared.
namespace Statements {

// The engine's own text of a failure.
QString errorText(const QSqlError &e);

// Whether `sql` is a schema statement (ALTER, CREATE, DROP) or a block of them (DO).
bool changesSchema(const QString &sql);

// Whether `sql` changes what the database holds (rows or schema): outside a transaction such a
// statement is its own commit.
bool writes(const QString &sql);

// Whether the columns of `sql`'s result follow the tables ("select *", "t.*"): a text whose
// "*" stands only in "count(*)" names its columns itself.
bool columnsFollowTables(const QString &sql);

// `v` as it is bound on `engine`: a yes/no as -1/0; on SQLite a date or date-time as the
// text "yyyy-MM-dd HH:mm:ss" that its dates are stored as.
QVariant boundValue(const QVariant &v, Dialect::Engine engine);

// Binds `values` by position (boundValue() of each) and runs `q`, prepared beforehand.
// Throws DbError with the engine's text.
void bindAndRun(QSqlQuery &q, const QVariantList &values, Dialect::Engine engine);

// Statements kept prepared on one session: screens run the same search at every keystroke,
// and preparing it again can cost as much as running it (on a server, a round trip to prepare
// and another to let it go). A kept statement is prepared again by the engine when the tables
// change; only a text that names its result's columns is kept, since neither driver nor
// server takes a result whose columns grew meanwhile ("select *" after another program added
// a column).
class PreparedQueries
{
public:
    // The query for `sql` (keepable()) run with `valueCount` values, prepared and forward
    // only: the one kept from an earlier run or a new one. Throws DbError when the engine
    // refuses the text.
    // The caller finishes it when its rows are read, which lets the database go.
    std::shared_ptr<QSqlQuery> take(const QSqlDatabase &db, const QString &sql, int valueCount);
    // Lets every kept statement go (the session ends, or its tables changed).
    void clear();

    // Whether a run of `sql` may reuse a kept statement.
    static bool keepable(const QString &sql);

private:
    struct Kept
    {
        QString sql;
        int valueCount;
        std::shared_ptr<QSqlQuery> query;
        quint64 used;
    };
    std::vector<Kept> m_kept;
    quint64 m_uses = 0;
};

} // namespace Statements
