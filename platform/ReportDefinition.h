#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>
#include <stdexcept>

// A report that cannot be read, laid out or written; the text is Spanish and names the report.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One report layout, read from a definition file (a JSON object of our own shape):
//
//   title, subtitle             texts printed under the company heading
//   orientation                 "portrait" (default) or "landscape"
//   source                      the table the rows come from
//   company {name, address}     the columns that carry the company heading
//   range {from, to}            two date columns printed as "Desde ... hasta ..."
//   sort [{field, date, descending}]
//   group {field, order, totals, untotalled}
//                               groups of equal values; `order` lists the known values first;
//                               `untotalled` names the groups that get no total line (their
//                               figures are unit prices, which do not add up)
//   columns [{field, caption, width, align, format, total}]  width is relative
//   totals                      a final line with the sum of every `total` column
//   summary [{caption, field, format}]  listing-wide values read from the first row
class ReportDefinition
{
public:
    struct SortKey
    {
        QString field;
        bool date = false; // the text is a day ("dd/MM/yyyy") and sorts as one
        bool descending = false;
    };
    struct Group
    {
        QString field;
        QStringList order;
        bool totals = true;
        QStringList untotalled;
        bool totalled(const QString &value) const
        {
            return totals && !untotalled.contains(value, Qt::CaseInsensitive);
        }
    };
    struct Column
    {
        QString field;
        QString caption;
        double width = 1;
        Qt::Alignment align = Qt::AlignLeft;
        QString format; // Formats number or date pattern; empty = plain
        bool total = false;
    };
    struct Summary
    {
        QString caption;
        QString field;
        QString format;
    };

    // Throws ReportError naming the file when it is missing or not a valid definition.
    static ReportDefinition fromFile(const QString &file);
    static ReportDefinition fromJson(const QByteArray &json, const QString &name);
    // "<folder>/<name>.json"; ReportError when `name` cannot be a definition's name.
    static QString file(const QString &folder, const QString &name);

    QString name;
    QString title;
    QString subtitle;
    bool landscape = false;
    QString source = QStringLiteral("informes");
    QString companyName;
    QString companyAddress;
    QString rangeFrom;
    QString rangeTo;
    QList<SortKey> sort;
    std::optional<Group> group;
    QList<Column> columns;
    bool grandTotal = false;
    QList<Summary> summary;

    // Every column the report reads.
    QStringList fields() const;
    bool hasTotals() const;
};
