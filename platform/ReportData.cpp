/*
 * Serves a report's heading, groups, group sums and rows by building statements over the
 * definition's source table and streaming them through Connection::forEachRow. The constructor
 * fixes the groups and the row count in one of two ways. With staging it takes them from the
 * writer's runs and leaves the sums unread. Without staging one aggregate statement gives the
 * groups and fills every sum. totals() reads missing sums later and caches them in the mutable
 * m_totals. orderBy supplies the group ranking shared by the aggregate and row statements, so
 * groups and rows come in the same order; with staging, each read first asks the writer to have
 * written far enough.
 */
#include "ReportData.h"

#include "Connection.h"
#include "DbError.h"
#include "Recordset.h"

namespace {

// The distinct fields of the columns, and each column's place among them.
QStringList columnFields(const ReportDefinition &def, QVector<int> *place = nullptr)
{
    QStringList fields;
    for (const ReportDefinition::Column &c : def.columns) {
        // Fields match without regard to case, so columns on "Fecha" and "fecha" share one place:
        // columns [fecha, importe, fecha] give fields [fecha, importe] and place [0, 1, 0].
        int i = FieldValue::indexOf(fields, c.field);
        if (i < 0) {
            i = int(fields.size());
            fields << c.field;
        }
        if (place)
            *place << i;
    }
    return fields;
}

} // namespace

ReportData::ReportData(std::shared_ptr<const ReportDefinition> definition,
                       std::shared_ptr<Connection> connection,
                       std::shared_ptr<ReportStaging> staging)
    : m_def(std::move(definition))
    , m_connection(std::move(connection))
    , m_staging(std::move(staging))
{
    if (m_staging) {
        for (const ReportStaging::Run &run : m_staging->runs()) {
            // Empty runs are dropped so every group has at least one row, as the aggregate path
            // does by skipping counts of 0.
            if (run.rows <= 0)
                continue;
            // Groups follow one another: a run's first row is the number of rows before it, so
            // runs of 3 and 5 rows start at 0 and 3 and m_rows ends at 8.
            m_groups.append({FieldValue::text(run.value), run.value, m_rows, run.rows});
            m_rows += run.rows;
        }
        // One empty slot per group: nothing is summed here, and totals() reads a group's sums once
        // its rows are in.
        m_totals.resize(m_groups.size());
        // Every row holds the heading.
        if (m_rows > 0)
            m_staging->stage(1);
        readHeading();
        return;
    }
    readHeading();
    // Without staging one grouped statement gives every group's size and sums, so every slot of
    // m_totals is filled from the start.
    for (Aggregate &a : aggregate()) {
        // Here a group's value is its text as read, so a Null group field gives an empty text and
        // value.
        m_groups.append({a.text, QVariant(a.text), m_rows, a.rows});
        m_totals.append(std::move(a.totals));
        m_rows += a.rows;
    }
}

// Identifiers come from the definition, which checked them; values are bound.
QString ReportData::orderBy(QVariantList &values) const
{
    // Returns an empty text without a group. With group field familia and order [A, B] it gives
    // "case familia when ? then 0 when ? then 1 else 2 end, familia" and appends A and B to
    // `values`, so values for earlier placeholders must already be in `values` and later ones
    // appended after.
    QStringList terms;
    if (m_def->group) {
        // The known groups first, in their order; the others after them, by their text.
        const QString &field = m_def->group->field;
        if (!m_def->group->order.isEmpty()) {
            QString rank = QStringLiteral("case ") + field;
            for (int i = 0; i < m_def->group->order.size(); ++i) {
                rank += QStringLiteral(" when ? then %1").arg(i);
                values << m_def->group->order.at(i);
            }
            rank += QStringLiteral(" else %1 end").arg(m_def->group->order.size());
            terms << rank;
        }
        terms << field;
    }
    return terms.join(QStringLiteral(", "));
}

void ReportData::readHeading()
{
    const ReportDefinition &d = *m_def;
    QStringList fields;
    // Gives each non-empty heading field its select position; an empty field gets -1 and reads as
    // Null, and a field named twice is selected twice.
    auto place = [&](const QString &field) {
        if (field.isEmpty())
            return -1;
        fields << field;
        return int(fields.size()) - 1;
    };
    const int company = place(d.companyName);
    const int address = place(d.companyAddress);
    const int from = place(d.rangeFrom);
    const int to = place(d.rangeTo);
    QVector<int> summary;
    for (const ReportDefinition::Summary &s : d.summary)
        summary << place(s.field);
    // Sized before the early return, so summary has one entry per summary line even when nothing
    // is selected.
    m_heading.summary.resize(summary.size());
    if (fields.isEmpty())
        return;
    LocalDateTimes dates;
    // Only the first row is read, since the callback returns false after it; with no rows the
    // heading stays all Null.
    m_connection->forEachRow(
        QStringLiteral("select %1 from %2").arg(fields.join(QStringLiteral(", ")), d.source),
        {},
        [&](const QueryRow &r) {
            auto value = [&](int i) { return i < 0 ? QVariant() : r.value(i, dates); };
            m_heading.company = value(company);
            m_heading.address = value(address);
            m_heading.from = value(from);
            m_heading.to = value(to);
            for (int s = 0; s < summary.size(); ++s)
                m_heading.summary[s] = value(summary.at(s));
            return false;
        });
}

QVector<ReportData::Aggregate> ReportData::aggregate(const QVariant *group) const
{
    const ReportDefinition &d = *m_def;
    QStringList select;
    QVector<int> totalColumn; // the columns whose sums the statement gives, in its order
    for (int c = 0; c < d.columns.size(); ++c)
        if (d.columns.at(c).total) {
            select << QStringLiteral("sum(%1)").arg(d.columns.at(c).field);
            totalColumn << c;
        }
    // A result row is [group, count, sums...] with a group and [count, sums...] without; `shift`
    // steps over the group column.
    select.prepend(QStringLiteral("count(*)"));
    QVariantList values;
    QString sql;
    if (d.group) {
        select.prepend(d.group->field);
        QString where;
        // For one group only: a Null value needs "is null", since "= ?" bound to Null matches no
        // row.
        if (group) {
            where = QStringLiteral(" where %1 ").arg(d.group->field)
                    + (group->isNull() ? QStringLiteral("is null") : QStringLiteral("= ?"));
            if (!group->isNull())
                values << *group;
        }
        sql = QStringLiteral("select %1 from %2%3 group by %4")
                  .arg(select.join(QStringLiteral(", ")), d.source, where, d.group->field);
        // Ordering is needed only when listing every group; a single group's statement gives at
        // most one row.
        if (!group)
            sql += QStringLiteral(" order by ") + orderBy(values);
    } else {
        // Without a group this gives one row, dropped below when its count is 0, so an empty
        // source has no group.
        sql = QStringLiteral("select %1 from %2").arg(select.join(QStringLiteral(", ")), d.source);
    }
    const int shift = d.group ? 1 : 0;
    QVector<Aggregate> out;
    m_connection->forEachRow(sql, values, [&](const QueryRow &r) {
        Aggregate a;
        a.text = d.group ? r.text(0) : QString();
        a.rows = qint64(r.number(shift, 0));
        // One slot per definition column, 0 where it has no total: columns [a total, b, c total]
        // with sums 5 and 7 give [5, 0, 7].
        a.totals.fill(0, d.columns.size());
        for (int t = 0; t < totalColumn.size(); ++t)
            a.totals[totalColumn.at(t)] = r.number(shift + 1 + t, 0);
        if (a.rows > 0)
            out.append(std::move(a));
        return true;
    });
    return out;
}

const QVector<double> &ReportData::totals(int group) const
{
    // `known` refers into the mutable cache, so filling it makes later calls for this group return
    // the stored sums.
    std::optional<QVector<double>> &known = m_totals[group];
    if (known)
        return *known;
    const Group &g = m_groups.at(group);
    // The rows that come after the group in the report's order cannot change its sums.
    auto mismatch = [&] {
        return DbError(
            QStringLiteral("Las líneas del informe \"%1\" no son las que se escribieron.")
                .arg(m_def->name));
    };
    if (m_staging && m_staging->staged() < m_rows) {
        // And the row after it: a group with more rows than its run said counts one of them.
        m_staging->stage(g.first + g.rows + 1);
        if (m_staging->staged() < m_rows) {
            // While the writer has rows to go, only this group is summed: a group at 100 with 40
            // rows stages 141 rows, then its own statement must give one aggregate of exactly 40
            // rows.
            const QVector<Aggregate> a = aggregate(&g.value);
            if (a.size() != 1 || a.first().rows != g.rows)
                throw mismatch();
            known = a.first().totals;
            return *known;
        }
    }
    // Every row is in: the sums of every group at once.
    const QVector<Aggregate> all = aggregate();
    if (all.size() != m_groups.size())
        throw mismatch();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).rows != m_groups.at(i).rows || all.at(i).text != m_groups.at(i).text)
            throw mismatch();
        m_totals[i] = all.at(i).totals;
    }
    return *known;
}

void ReportData::read(qint64 first, qint64 count, const std::function<bool(const Row &)> &row) const
{
    // A count of 0 or less reads nothing and asks the writer for no rows.
    if (count <= 0)
        return;
    // The rows before the stretch's end are in the table once the writer has written that far.
    if (m_staging)
        m_staging->stage(first + count);
    const ReportDefinition &d = *m_def;
    QVector<int> place;
    // The select names each distinct field once; `place` maps each definition column back to it,
    // so a Row always has one value per column.
    const QStringList fields = columnFields(d, &place);
    QVariantList values;
    QStringList order;
    // The group ranking comes first so rows keep their groups together in the groups' order, and
    // its bound values precede the window's.
    const QString groups = orderBy(values);
    if (!groups.isEmpty())
        order << groups;
    for (const ReportDefinition::SortKey &k : d.sort) {
        const QString direction = k.descending ? QStringLiteral(" desc") : QString();
        if (k.date) {
            // "dd/MM/yyyy": the year, the month, then the day.
            const Dialect &dialect = m_connection->dialect();
            // 1-based character positions in "dd/MM/yyyy": 7 for the four year digits, 4 for the
            // month's two, 1 for the day's two.
            order << dialect.substring(k.field, 7, 4) + direction
                  << dialect.substring(k.field, 4, 2) + direction
                  << dialect.substring(k.field, 1, 2) + direction;
        } else {
            order << k.field + direction;
        }
    }
    // Rows equal in every key still come in one order, whichever stretch is read: the texts
    // compared as they are written.
    for (const QString &field : fields)
        order << m_connection->dialect().exactOrder(field);
    QString sql
        = QStringLiteral("select %1 from %2 order by %3")
              .arg(fields.join(QStringLiteral(", ")), d.source, order.join(QStringLiteral(", ")));
    qint64 skip = first;
    const QString window = m_connection->dialect().rowWindow();
    // With a row-window clause, `count` then `first` are bound after the ordering values and
    // nothing is skipped here; otherwise the callback skips the first `first` rows itself.
    if (!window.isEmpty()) {
        sql += window;
        values << count << first;
        skip = 0;
    }
    LocalDateTimes dates;
    // One Row is refilled for every row, so `row` sees the same vector each time and must copy
    // what it keeps.
    Row out(place.size());
    qint64 left = count;
    m_connection->forEachRow(sql, values, [&](const QueryRow &r) {
        if (skip > 0) {
            --skip;
            return true;
        }
        for (int c = 0; c < place.size(); ++c)
            out[c] = r.value(place.at(c), dates);
        // Stops when `row` returns false or after `count` rows; `left` drops only for rows `row`
        // accepted.
        return row(out) && --left > 0;
    });
}
