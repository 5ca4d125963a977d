#pragma once

#include "ReportDefinition.h"

#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class Connection;

// A report's rows as its source table holds them, read through the report's own connection.
// Nothing keeps the rows: the groups and their totals come from one aggregate statement, and
// the lines of any stretch of pages are read again, in the report's order, when asked for.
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
        qint64 first = 0; // place of its first row in the report's order
        qint64 rows = 0;
        QVector<double> totals; // per column of the definition; 0 where it has no total
    };
    // The values of the definition's columns, in their order.
    using Row = QVector<QVariant>;

    // Reads the heading and the groups. DbError when the source cannot be read.
    ReportData(std::shared_ptr<const ReportDefinition> definition,
               std::shared_ptr<Connection> connection);

    const Heading &heading() const { return m_heading; }
    const QVector<Group> &groups() const { return m_groups; }
    qint64 rowCount() const { return m_rows; }

    // The rows from place `first` on, at most `count`, in the report's order, one at a time.
    // `row` returns false to stop. DbError when they cannot be read.
    void read(qint64 first, qint64 count, const std::function<bool(const Row &)> &row) const;

private:
    QString orderBy(QVariantList &values) const;
    void readHeading();
    void readGroups();

    std::shared_ptr<const ReportDefinition> m_def;
    std::shared_ptr<Connection> m_connection;
    Heading m_heading;
    QVector<Group> m_groups;
    qint64 m_rows = 0;
};
