#pragma once

#include "Formats.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <Qt>

#include <functional>
#include <optional>
#include <stdexcept>

class Connection;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// A report that cannot be read or laid out; the text is Spanish and names the report.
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
//   group {field, order, totals} groups of equal values; `order` lists the known values first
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
};

class PdfFile;
class ReportCanvas;

// A definition with its rows, ready to be painted on any paged device (a printer, a PDF).
class Report
{
public:
    Report(ReportDefinition definition, QStringList fields, QVector<QVector<QVariant>> rows);

    const ReportDefinition &definition() const { return m_def; }
    int rowCount() const { return int(m_rows.size()); }
    // The page layout the definition asks for (A4, its orientation, margins).
    void setUp(QPagedPaintDevice &device) const;
    // Lays out and paints every page; returns the number of pages.
    int render(QPagedPaintDevice &device) const;
    int render(PdfFile &pdf) const;

    // The text a cell shows (tests and the layout).
    QString cellText(int row, const ReportDefinition::Column &column) const;

private:
    struct Band;
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int index) const;
    double number(int row, const QString &field) const;
    QString formatNumber(double v, const QString &format) const;
    QString cellText(const QVariant &v, const ReportDefinition::Column &column) const;
    QList<Band> bands() const;
    int paint(ReportCanvas &canvas) const;

    ReportDefinition m_def;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    Formats m_formats;
    QVector<int> m_columnIndex; // each column's place in a row, looked up once
};

namespace ReportEngine {

// "<folder>/<name>.json".
QString definitionFile(const QString &folder, const QString &name);
// Reads the definition `name` from `folder` and its rows from the definition's source table
// on `connection`. ReportError for a missing or broken definition, DbError for the rows.
Report load(const QString &folder, const QString &name, Connection &connection);
// Writes the report as a PDF file; ReportError when the file cannot be written.
void writePdf(const Report &report, const QString &file);
// Prints every page on `printer` as the print dialog left it. ReportError, naming the
// report, when it cannot be drawn or the print system does not take the job (no print
// system, a queue that refuses jobs or is gone).
void print(const Report &report, QPrinter &printer);

// Asks where to print (the print dialog); false when the user cancels.
using ChoosePrinter = std::function<bool(QPrinter &printer, QWidget *parent)>;

// Shows the report maximised in a print preview, with Print and "Guardar PDF"; returns when
// the user closes it. Print asks through `choose` (the print dialog when empty) and tells a
// print that failed.
void preview(const Report &report, QWidget *parent = nullptr, const ChoosePrinter &choose = {});

} // namespace ReportEngine
