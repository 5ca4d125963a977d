#pragma once

#include "ReportDefinition.h"

#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class Connection;

// Rows that are still being written into a report's source table while the report is shown,
// by whoever writes them, in the report's own order: the first pages need only the first rows.
// The writer knows beforehand how many rows each group will hold.
class ReportStaging
{
public:
    // A run of rows with one value of the group field.
    struct Run
    {
        QVariant value;
        qint64 rows = 0;
    };
    virtual ~ReportStaging() = default;
    // Every run, in the report's order; one run holding every row for a report without groups.
    virtual QVector<Run> runs() const = 0;
    // Rows in the table so far.
    virtual qint64 staged() const = 0;
    // Writes rows until at least `rows` are in the table, every row when `rows` is below 0.
    // DbError when they cannot be written.
    virtual void stage(qint64 rows) = 0;
};

// A report's rows as its source table holds them, read through the report's own connection.
// Nothing keeps the rows: the groups and their totals come from one aggregate statement, and
// the lines of any stretch of pages are read again, in the report's order, when asked for.
// While the rows are still being written (a ReportStaging), the groups come from the writer,
// a stretch of rows is read once the writer has written it, and a group's totals once its
// last row is in.
class ReportData
{
public:
    // The columns of the company heading, the range and the listing-wide values, as the first
    // row holds them (every row holds the same); all Null without rows.
    struct Heading
    {
        QVariant company;
        QVariant address;
        QVariant from;
        QVariant to;
        QVector<QVariant> summary; // one per summary line of the definition
    };
    // A run of rows with one value of the group column, in the report's order; a report
    // without groups has one run holding every row (none without rows).
    struct Group
    {
        QString text;
        QVariant value;   // of the group field
        qint64 first = 0; // place of its first row in the report's order
        qint64 rows = 0;
    };
    // The values of the definition's columns, in their order.
    using Row = QVector<QVariant>;

    // Reads the heading and the groups. DbError when the source cannot be read.
    ReportData(std::shared_ptr<const ReportDefinition> definition,
               std::shared_ptr<Connection> connection,
               std::shared_ptr<ReportStaging> staging = {});

    const Heading &heading() const { return m_heading; }
    const QVector<Group> &groups() const { return m_groups; }
    qint64 rowCount() const { return m_rows; }
    // The sums of group `group`, per column of the definition (0 where it has no total).
    // DbError when they cannot be read.
    const QVector<double> &totals(int group) const;
    // Those sums when they have been read; null before.
    const QVector<double> *totalsIfRead(int group) const
    {
        return m_totals.at(group) ? &*m_totals.at(group) : nullptr;
    }

    // The rows from place `first` on, at most `count`, in the report's order, one at a time.
    // `row` returns false to stop. DbError when they cannot be read.
    void read(qint64 first, qint64 count, const std::function<bool(const Row &)> &row) const;

private:
    struct Aggregate
    {
        QString text;
        qint64 rows = 0;
        QVector<double> totals;
    };
    QString orderBy(QVariantList &values) const;
    void readHeading();
    // The groups' sizes and sums, in the report's order; only group `group` when it is given.
    QVector<Aggregate> aggregate(const QVariant *group = nullptr) const;

    std::shared_ptr<const ReportDefinition> m_def;
    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<ReportStaging> m_staging;
    Heading m_heading;
    QVector<Group> m_groups;
    mutable QVector<std::optional<QVector<double>>> m_totals;
    qint64 m_rows = 0;
};
