#pragma once

#include "ReportData.h"
#include "ReportDefinition.h"
#include "ReportLayout.h"

#include <QString>
#include <QVector>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// A report ready to be drawn: its definition, its rows in the source table (read through a
// connection of its own, a stretch at a time) and its pages, laid out once. Copies share all
// of it; it lives as long as its last copy.
class Report
{
public:
    const ReportDefinition &definition() const;
    const ReportData &data() const;
    const ReportLayout &layout() const;
    qint64 rowCount() const;
    int pageCount() const;

    // The rows of pages `first` to `last`, in order. DbError when they cannot be read.
    QVector<ReportData::Row> rows(int first, int last) const;
    // Draws page `index`, whose rows are `rows`, on a painter working in layout units from the
    // top left of the printable area.
    void drawPage(QPainter &p, int index, const QVector<ReportData::Row> &rows) const;
    // Gives the device the report's pages and draws pages `first` to `last` (the last page
    // when `last` is -1) on it, reading their rows in one pass. Returns the pages drawn; 0 when
    // the device cannot be painted on. DbError when the rows cannot be read.
    int render(QPagedPaintDevice &device, int first = 0, int last = -1) const;

private:
    friend Report openReport(std::shared_ptr<const ReportDefinition>,
                             std::shared_ptr<Connection>,
                             std::shared_ptr<ReportStaging>);
    struct State;
    explicit Report(std::shared_ptr<State> state);
    std::shared_ptr<State> m_d;
};

namespace ReportEngine {

// "<folder>/<name>.json".
QString definitionFile(const QString &folder, const QString &name);
// Reads the definition `name` from `folder` and opens its source table through the data
// source `dataSource`, on a connection the report keeps. ReportError for a missing or broken
// definition, DbError when the data source or the table cannot be read.
Report load(const QString &folder, const QString &name, const QString &dataSource);
// As load(), reading through `connection`, which the report keeps: the connection that has just
// written the table holds its pages already. With `staging`, the rows are still being written
// on that connection, in the report's order, and the report reads each stretch once it is in.
Report load(const QString &folder,
            const QString &name,
            std::shared_ptr<Connection> connection,
            std::shared_ptr<ReportStaging> staging = {});
// Writes the report as a PDF file; ReportError when the file cannot be written.
void writePdf(const Report &report, const QString &file);
// Prints the report on `printer`: the pages of its page range when it has one, else every
// page. ReportError when the printer cannot be printed on.
void print(const Report &report, QPrinter &printer);
// Shows the report in its preview, sized to the screen, with "Imprimir" and "Guardar PDF";
// returns when the user closes it.
void preview(const Report &report, QWidget *parent = nullptr);

} // namespace ReportEngine
