// The print system as the programs use it, on the test command's own CUPS server: the queues
// listed, raw bytes and documents arriving as sent, and every way a job can fail told.

#include "Printers.h"
#include "TestPrintServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <functional>
#include <optional>

class tst_Printers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void listsTheServersQueues();
    void rawBytesArriveAsSent();
    void documentArrivesWithItsPages();
    void failures_data();
    void failures();
    void queueGoneWhileTheDocumentIsDrawn();
    void documentWithNeitherQueueNorFile();
};

namespace {

// Three pages with their numbers on them.
bool threePages(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            printer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Página %1 de Tezmarin").arg(page));
    }
    return painter.end();
}

} // namespace

void tst_Printers::initTestCase()
{
    pointPrintSystemAtTests();
}

void tst_Printers::listsTheServersQueues()
{
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer server;
    const QString a = server.addQueue(QStringLiteral("oficina"));
    const QString b = server.addQueue(QStringLiteral("barra"));
    const QStringList names = Printers().deviceNames();
    for (const QString &queue : {QStringLiteral("tez-pdf"), QStringLiteral("tez-tickets"), a, b})
        QVERIFY2(names.contains(queue),
                 qPrintable(queue + QLatin1String(" in ") + names.join(',')));

    server.removeQueue(b);
    QVERIFY(!Printers().deviceNames().contains(b));
}

void tst_Printers::rawBytesArriveAsSent()
{
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer server;
    const QString queue = server.addQueue(QStringLiteral("tickets"));
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    Printers().printRaw(queue, every, QStringLiteral("Todos los bytes"));
    // No filter touches them: not the NULs, not the line ends, not the high half.
    Printers().printRaw(queue, QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7), QString());
    QCOMPARE(server.jobs(queue, 2),
             (QList<QByteArray>{every, QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7)}));
}

void tst_Printers::documentArrivesWithItsPages()
{
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer server;
    const QString queue = server.addQueue(QStringLiteral("oficina"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QCOMPARE(printer.printerName(), queue);
    PrintJob::print(printer, [&] { return threePages(printer); });
    const QStringList files = server.jobFiles(queue);
    QCOMPARE(files.size(), 1);
    QCOMPARE(pdfPageCount(files.first()), 3);
    const QString text = pdfText(files.first());
    QVERIFY2(text.contains(QStringLiteral("Página 3 de Tezmarin")), qPrintable(text));
}

void tst_Printers::failures_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("documento"); // a document through Qt's printing, else raw bytes
    QTest::addColumn<QString>("motivo");

    for (const bool documento : {false, true}) {
        const char *via = documento ? "document" : "raw";
        QTest::addRow("%s: no print system", via)
            << "sin sistema" << documento
            << "No se puede conectar con el sistema de impresión de este equipo (CUPS)";
        QTest::addRow("%s: queue refuses jobs", via)
            << "rechaza" << documento << "no acepta trabajos en este momento";
        QTest::addRow("%s: queue gone since it was listed", via)
            << "quitada" << documento << "no está instalada en este equipo";
    }
}

void tst_Printers::failures()
{
    QFETCH(QString, caso);
    QFETCH(bool, documento);
    QFETCH(QString, motivo);
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer server;
    const QString queue = server.addQueue(QStringLiteral("fallo"));
    // Chosen while the queue was there, as in the print dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QCOMPARE(printer.printerName(), queue);

    std::optional<NoPrintSystem> off;
    if (caso == QLatin1String("sin sistema"))
        off.emplace();
    else if (caso == QLatin1String("rechaza"))
        server.refuseJobs(queue);
    else
        server.removeQueue(queue);

    if (off)
        QVERIFY_THROWS_EXCEPTION(PrinterError, Printers().deviceNames());
    QString text;
    try {
        if (documento)
            PrintJob::print(printer, [&] { return threePages(printer); });
        else
            Printers().printRaw(queue, QByteArray("\x1b\x70\x00", 3), QString());
    } catch (const PrinterError &e) {
        text = e.text();
    }
    QVERIFY2(text.contains(motivo), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String("No se ha impreso nada.")), qPrintable(text));
    off.reset();
    QCOMPARE(server.jobFiles(queue, 0), QStringList());
}

// The queue goes after the check that it is there, while the pages are drawn: the print
// system's refusal of the job still reaches the caller.
void tst_Printers::queueGoneWhileTheDocumentIsDrawn()
{
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer server;
    const QString queue = server.addQueue(QStringLiteral("oficina"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QString text;
    try {
        PrintJob::print(printer, [&] {
            server.removeQueue(queue);
            return threePages(printer);
        });
    } catch (const PrinterError &e) {
        text = e.text();
    }
    QVERIFY2(text.contains(QStringLiteral("ya no está instalada")), qPrintable(text));
}

// A dialog that was accepted without a printer leaves one that writes a file with no name: the
// print system is asked what is missing, and nothing is drawn.
void tst_Printers::documentWithNeitherQueueNorFile()
{
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer server;
    server.addQueue(QStringLiteral("barra"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QVERIFY(printer.outputFileName().isEmpty());
    bool drawn = false;
    QString text;
    try {
        PrintJob::print(printer, [&] { return drawn = true; });
    } catch (const PrinterError &e) {
        text = e.text();
    }
    QCOMPARE(text, QStringLiteral("No se ha elegido ninguna impresora. No se ha impreso nada."));
    QVERIFY(!drawn);
}

QTEST_MAIN(tst_Printers)
#include "tst_printers.moc"
