#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QPrinter;

// The print system did not answer, or would not take a job; the text says so in Spanish,
// naming the printer.
class PrinterError : public std::runtime_error
{
public:
    explicit PrinterError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString text() const { return QString::fromStdString(what()); }
};

// The printers installed on this computer, as the print system (CUPS, wherever its client
// settings point) knows them, and the one way raw bytes reach one of them.
class Printers
{
public:
    virtual ~Printers() = default;

    // Queue names in the print system's order; empty when none is installed. PrinterError
    // when the print system does not answer.
    virtual QStringList deviceNames() const;

    // Sends the bytes as one raw job (no filter, no driver) to the queue named exactly
    // `printer`. Returns once the print system holds the job; PrinterError when the print
    // system does not answer, the queue is not there or it refuses the job.
    virtual void printRaw(const QString &printer, const QByteArray &bytes, const QString &title);
};

// A set list of printers, for tests and sample screens. Raw jobs still go to the print
// system.
class FixedPrinters : public Printers
{
public:
    explicit FixedPrinters(QStringList names = {})
        : m_names(std::move(names))
    {}
    void set(const QStringList &names) { m_names = names; }
    QStringList deviceNames() const override { return m_names; }

private:
    QStringList m_names;
};

namespace PrintJob {

// Prints a document on `printer` as the print dialog left it: `paint` draws every page on it
// and returns whether it could. A queue of the print system must be there before anything is
// drawn, and must have taken the job afterwards; a printer writing a PDF file only needs the
// drawing, into a file made its owner's alone first. PrinterError otherwise, naming the printer.
void print(QPrinter &printer, const std::function<bool()> &paint);

} // namespace PrintJob
