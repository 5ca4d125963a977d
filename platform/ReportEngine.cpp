/*
 * Ties a definition, its data, text formats, layout and painter into one Report, and drives output
 * of its pages to a PDF file, a printer or a preview. Report::State builds these in member order,
 * each from those before it, and Report holds it through a shared pointer. Output goes through
 * render(): for a page range it first reads the group sums those pages close, then streams exactly
 * their rows once and draws each page as soon as it has its rows. rows() and drawPage() hand out
 * the same pieces to a caller that paints pages itself.
 */
#include "ReportEngine.h"

#include "Connection.h"
#include "DbError.h"
#include "FileAccess.h"
#include "Platform.h"
#include "Printers.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "ReportText.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopeGuard>

struct Report::State
{
    // Members are built in declaration order, which this list follows: layout needs data's groups
    // and hasRange(), which reads text and data's heading, and the painter needs all of them, so
    // the member order must stay as it is.
    State(std::shared_ptr<const ReportDefinition> definition,
          std::shared_ptr<Connection> c,
          std::shared_ptr<ReportStaging> staging)
        : def(std::move(definition))
        , connection(std::move(c))
        , data(def, connection, std::move(staging))
        , text(Platform::current().formats())
        , layout(*def, data.groups(), hasRange())
        , painter(*def, data, layout, text)
    {}
    // The places of the first row and after the last row of pages `first` to `last`.
    std::pair<qint64, qint64> span(int first, int last) const
    {
        // `from` starts at -1 to mark that no page with rows has been seen. Pages 2 to 3 holding
        // rows 100 to 149 and 150 to 199 give {100, 200}; a range with no rows gives {0, 0}, which
        // reads nothing.
        qint64 from = -1, to = 0;
        for (int page = std::max(first, 0); page <= last && page < layout.pageCount(); ++page) {
            const ReportLayout::Page p = layout.page(page);
            if (p.rows == 0)
                continue;
            if (from < 0)
                from = p.firstRow;
            to = p.firstRow + p.rows;
        }
        return from < 0 ? std::pair<qint64, qint64>{0, 0} : std::pair{from, to};
    }
    // Reads the sums that the rows from `from` to before `to` end, before those rows are read:
    // a group's total stands with its last row, the general one with the report's last.
    void readTotals(qint64 from, qint64 to) const
    {
        const QVector<ReportData::Group> &groups = data.groups();
        // The report's last row closes the general total, which needs every group, so a range
        // reaching the end reads every group's sums.
        const bool all = to >= data.rowCount() && to > from;
        for (int g = 0; g < groups.size(); ++g) {
            const qint64 end = groups.at(g).first + groups.at(g).rows;
            // Otherwise a group counts when its end lies in (from, to]: a group at 100 with 40
            // rows ends at 140 and is read for rows 120 to 160, but not for 140 to 160.
            if (all || (end > from && end <= to))
                data.totals(g);
        }
    }
    bool hasRange()
    {
        // A range is shown only when the definition names a from field and both heading values
        // read as days.
        return !def->rangeFrom.isEmpty() && text.day(data.heading().from)
               && text.day(data.heading().to);
    }

    std::shared_ptr<const ReportDefinition> def;
    std::shared_ptr<Connection> connection;
    ReportData data;
    ReportText text;
    ReportLayout layout;
    ReportPainter painter;
};

Report::Report(std::shared_ptr<State> state)
    : m_d(std::move(state))
{}

Report openReport(std::shared_ptr<const ReportDefinition> definition,
                  std::shared_ptr<Connection> connection,
                  std::shared_ptr<ReportStaging> staging)
{
    // Building the State reads the heading and groups, and without staging every sum, so a DbError
    // from the data leaves no Report.
    return Report(std::make_shared<Report::State>(
        std::move(definition), std::move(connection), std::move(staging)));
}

const ReportDefinition &Report::definition() const
{
    return *m_d->def;
}

const ReportData &Report::data() const
{
    return m_d->data;
}

const ReportLayout &Report::layout() const
{
    return m_d->layout;
}

qint64 Report::rowCount() const
{
    return m_d->data.rowCount();
}

int Report::pageCount() const
{
    return m_d->layout.pageCount();
}

QVector<ReportData::Row> Report::rows(int first, int last) const
{
    const auto [from, to] = m_d->span(first, last);
    QVector<ReportData::Row> out;
    m_d->readTotals(from, to);
    // Rows are copied out because read() refills one Row for each row.
    m_d->data.read(from, to - from, [&](const ReportData::Row &r) {
        out << r;
        return true;
    });
    return out;
}

void Report::drawPage(QPainter &p, int index, const QVector<ReportData::Row> &rows) const
{
    m_d->painter.draw(p, index, rows);
}

int Report::render(QPagedPaintDevice &device, int first, int last) const
{
    // A negative or too large last page means the last page; a first page below 0 means the first.
    if (last < 0 || last >= pageCount())
        last = pageCount() - 1;
    first = std::max(first, 0);
    device.setPageLayout(m_d->layout.pageLayout());
    QPainter p;
    // With no pages to draw, or a device that cannot be painted on, nothing is drawn and 0 is
    // returned.
    if (first > last || !p.begin(&device))
        return 0;
    const double units = ReportLayout::Resolution;
    // Scales from the layout's units, ReportLayout::Resolution per inch, to the device's dots per
    // inch.
    p.scale(device.logicalDpiX() / units, device.logicalDpiY() / units);

    // The pages take their rows one after another from one read.
    int page = first;
    int drawn = 0;
    ReportLayout::Page laidOut = m_d->layout.page(page);
    const auto [from, to] = m_d->span(first, last);
    QVector<ReportData::Row> rows;
    // A page is ready once it holds all its laid-out rows, so pages without rows are drawn without
    // waiting for any.
    auto ready = [&] { return page <= last && rows.size() >= laidOut.rows; };
    auto next = [&] {
        // A new page is started before every page but the first.
        if (drawn > 0)
            device.newPage();
        m_d->painter.draw(p, page, rows);
        ++drawn;
        rows.clear();
        if (++page <= last)
            laidOut = m_d->layout.page(page);
    };
    m_d->readTotals(from, to);
    while (ready())
        next();
    m_d->data.read(from, to - from, [&](const ReportData::Row &r) {
        rows << r;
        while (ready())
            next();
        // Reading stops as soon as the last requested page is drawn.
        return page <= last;
    });
    // Rows that went from the table meanwhile leave their places blank.
    while (page <= last)
        next();
    p.end();
    return drawn;
}

namespace ReportEngine {

QString definitionFile(const QString &folder, const QString &name)
{
    return ReportDefinition::file(folder, name);
}

Report load(const QString &folder, const QString &name, const QString &dataSource)
{
    auto definition = std::make_shared<const ReportDefinition>(
        ReportDefinition::fromFile(ReportDefinition::file(folder, name)));
    // This form opens its own connection on the data source; the other uses the caller's
    // connection and staging.
    std::shared_ptr<Connection> connection = Platform::current().newConnection();
    if (!connection->open(dataSource))
        throw DbError(connection->lastError());
    return openReport(std::move(definition), std::move(connection), {});
}

Report load(const QString &folder,
            const QString &name,
            std::shared_ptr<Connection> connection,
            std::shared_ptr<ReportStaging> staging)
{
    return openReport(std::make_shared<const ReportDefinition>(
                          ReportDefinition::fromFile(ReportDefinition::file(folder, name))),
                      std::move(connection),
                      std::move(staging));
}

void writePdf(const Report &report, const QString &file)
{
    // A listing shows the venue's data: the file is its owner's alone, made so before anything
    // is written into it (the writer keeps the mode of the file it replaces).
    bool created = false;
    if (!createPrivateFile(file, &created))
        throw ReportError(QStringLiteral("No se pudo escribir el informe \"%1\" en %2.")
                              .arg(report.definition().name, file));
    // `created` tells whether this call made the file, so only a file made here is removed when
    // writing fails or throws.
    auto dropEmpty = qScopeGuard([&] {
        if (created)
            QFile::remove(file);
    });
    int pages = 0;
    {
        // The writer lives in its own block so it finishes and closes the file before the page
        // count is checked and the file may be removed.
        QPdfWriter writer(file);
        writer.setTitle(report.definition().title);
        writer.setCreator(QStringLiteral("Tezmarin"));
        writer.setResolution(ReportLayout::Resolution);
        pages = report.render(writer);
    }
    // Zero pages means nothing could be drawn; the guard then removes a file made here.
    if (pages == 0)
        throw ReportError(QStringLiteral("No se pudo escribir el informe \"%1\" en %2.")
                              .arg(report.definition().name, file));
    dropEmpty.dismiss();
}

void print(const Report &report, QPrinter &printer)
{
    int first = 0, last = -1;
    // The printer's pages count from 1, with 0 for unset; they become 0-based, and an unset end
    // means through the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : -1;
    }
    if (printer.docName().isEmpty())
        printer.setDocName(report.definition().title);
    // The print system must hold the whole job before the listing counts as printed.
    try {
        // The job counts as printed only when render draws at least one page; a PrinterError
        // becomes a ReportError naming the report.
        PrintJob::print(printer, [&] { return report.render(printer, first, last) > 0; });
    } catch (const PrinterError &e) {
        throw ReportError(QStringLiteral("No se pudo imprimir el informe \"%1\": %2")
                              .arg(report.definition().name, e.text()));
    }
}

void preview(const Report &report, QWidget *parent)
{
    ReportPreview preview(report, parent);
    // Runs as a modal dialog, so this returns once the preview is closed.
    preview.exec();
}

} // namespace ReportEngine
