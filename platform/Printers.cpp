#include "Printers.h"

#include "FileAccess.h"

#include <QFile>
#include <QPrinter>
#include <QScopeGuard>

#include <cups/cups.h>

namespace {

bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

const QString NothingPrinted = QStringLiteral(" No se ha impreso nada.");

QString noPrintSystem()
{
    return QStringLiteral("No se puede conectar con el sistema de impresión de este equipo "
                          "(CUPS); compruebe que está en marcha.");
}

// Throws unless `printer` is one of the print system's queues.
void requireQueue(const QString &printer)
{
    QStringList names;
    try {
        names = Printers().deviceNames();
    } catch (const PrinterError &e) {
        throw PrinterError(e.text() + NothingPrinted);
    }
    // No printer chosen: there was none to choose, or none was.
    if (printer.isEmpty())
        throw PrinterError((names.isEmpty() ? QStringLiteral("No hay ninguna impresora instalada "
                                                             "en este equipo.")
                                            : QStringLiteral("No se ha elegido ninguna impresora."))
                           + NothingPrinted);
    if (!names.contains(printer))
        throw PrinterError(
            QStringLiteral("La impresora \"%1\" no está instalada en este equipo.").arg(printer)
            + NothingPrinted);
}

// Why the print system did not take a job for `printer`, asked right after the failure: the
// print system gone, the queue gone, or the queue's own refusal in the print system's words.
QString jobFailure(const QString &printer)
{
    const ipp_status_t status = cupsLastError();
    const QString detail = QString::fromUtf8(cupsLastErrorString());
    QStringList names;
    try {
        names = Printers().deviceNames();
    } catch (const PrinterError &e) {
        return e.text() + NothingPrinted;
    }
    if (!names.contains(printer))
        return QStringLiteral("La impresora \"%1\" ya no está instalada en este equipo.")
                   .arg(printer)
               + NothingPrinted;
    QString text = status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
                       ? QStringLiteral("La impresora \"%1\" no acepta trabajos en este momento")
                       : QStringLiteral("La impresora \"%1\" no ha aceptado el trabajo");
    text = text.arg(printer);
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    return text + QLatin1Char('.') + NothingPrinted;
}

} // namespace

QStringList Printers::deviceNames() const
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(dests[i].name);
        if (dests[i].instance)
            name += QLatin1Char('/') + QString::fromUtf8(dests[i].instance);
        names << name;
    }
    cupsFreeDests(count, dests);
    // No queue at all may be the answer, or the lack of one.
    if (count == 0 && failed(cupsLastError()))
        throw PrinterError(noPrintSystem());
    return names;
}

void Printers::printRaw(const QString &printer, const QByteArray &bytes, const QString &title)
{
    // Only an installed queue's name reaches the print system.
    requireQueue(printer);
    const QByteArray queue = printer.toUtf8();
    const QByteArray name = (title.isEmpty() ? QStringLiteral("Tezmarin") : title).toUtf8();
    const int job
        = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), name.constData(), 0, nullptr);
    if (job == 0)
        throw PrinterError(jobFailure(printer));
    bool sent = cupsStartDocument(
                    CUPS_HTTP_DEFAULT, queue.constData(), job, name.constData(), CUPS_FORMAT_RAW, 1)
                == HTTP_STATUS_CONTINUE;
    if (sent)
        sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size()))
               == HTTP_STATUS_CONTINUE;
    // Finishing also reads the answer of a document that could not be sent whole.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
    if (!sent || failed(finished)) {
        const QString text = jobFailure(printer);
        // Half a drawer sequence must never reach the printer.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        throw PrinterError(text);
    }
}

namespace PrintJob {

void print(QPrinter &printer, const std::function<bool()> &paint)
{
    const bool queue = printer.outputFormat() == QPrinter::NativeFormat;
    const QString name = printer.printerName();
    // Neither a queue nor a file: Qt found no printer to offer, and the print system says why.
    const QString file = queue ? QString() : printer.outputFileName();
    if (file.isEmpty())
        requireQueue(name);
    const auto notPrepared = [&] {
        return PrinterError(
            QStringLiteral("No se ha podido preparar el documento para la impresora \"%1\".")
                .arg(queue ? name : file)
            + NothingPrinted);
    };
    // A document printed to a file is a saved listing: its owner's alone, made so before
    // anything is written into it (the writer keeps the mode of the file it replaces).
    bool created = false;
    if (!file.isEmpty() && !createPrivateFile(file, &created))
        throw notPrepared();
    auto dropEmpty = qScopeGuard([&] {
        if (created)
            QFile::remove(file);
    });
    if (!paint())
        throw notPrepared();
    dropEmpty.dismiss();
    // The print system's answer to the job Qt has just handed it.
    if (queue && failed(cupsLastError()))
        throw PrinterError(jobFailure(name));
}

} // namespace PrintJob
