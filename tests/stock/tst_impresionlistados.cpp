// A listing printed from its preview on the test print server: the job holds every page of
// the report with its title and totals, and a print that cannot be made is told.

#include "FRMALMACENINTERNO.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "Platform.h"
#include "ReportPreview.h"
#include "ScreenFixtures.h"
#include "TestPrintServer.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QPrinter>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// The kitchen stock valuation of `productos` products, with the company heading, ready to be
// printed from its preview.
struct Valoracion
{
    // The installation that owns the test databases and records each dialog shown; the tests read
    // its dialogs once the print is over.
    TestInstallation inst;
    Connection *c = nullptr;
    // Sum of coste times stock over the inserted products, the grand total the printed report must
    // carry.
    double totalValor = 0;

    explicit Valoracion(int productos)
    {
        // The kitchen store tables are created on this main connection, while the reports database
        // is a separate source named "informes".
        c = &openConexion(inst, TestEngine::SQLite);
        inst.addSource(QStringLiteral("informes"), TestEngine::SQLite);
        for (const char *t : {"Opciones", "Productos", "stockconsumointerno"})
            createCatalogueTable(*c, QLatin1String(t));
        c->execute(QStringLiteral("insert into opciones (nombre, direccion) values (?, ?)"),
                   {QStringLiteral("Bar Sol"), QStringLiteral("Calle Mayor 1")});
        for (int i = 1; i <= productos; ++i) {
            // Costs run from 1.25 to 5.25 and stocks from 1 to 9, never zero: for i = 7 the
            // product costs 3.25 with 8 in stock and adds 26 to totalValor.
            const double coste = 1.25 + i % 5;
            const double stock = i % 9 + 1;
            c->execute(QStringLiteral("insert into productos (codigo, nombre, coste, "
                                      "stockconsumointerno, borrar) values (?, ?, ?, ?, ?)"),
                       {QString::number(i),
                        QStringLiteral("Elaborado %1").arg(i, 3, 10, QLatin1Char('0')),
                        coste,
                        stock,
                        false});
            totalValor += coste * stock;
        }
        // The print hooks are reset before being replaced, and again in the destructor, so no test
        // inherits another's viewer or definitions folder.
        RestablecerImpresion();
        Impresion().progreso = [](QWidget *) {};
        Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_REPORTS_DIR); };
        GlobalesDeStock().XMenu = 0;
        GlobalesDeStock().YMenu = 0;
        GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    }
    ~Valoracion() { RestablecerImpresion(); }

    // Prints the listing from its preview on `cola`, as chosen in the print dialog (empty: the
    // printer the dialog was given, unchanged); `luego` runs when the dialog has closed.
    // Returns the report's number of pages.
    int imprimir(const QString &cola, const std::function<void()> &luego = {})
    {
        int paginas = 0;
        // The viewer hook builds a real preview and clicks its print button, so the job takes the
        // path a user's click takes; paginas stays 0 if the viewer never runs.
        Impresion().visor = [&](const Report &informe, QWidget *pantalla) {
            ReportPreview preview(informe, pantalla);
            // Stands in for the print dialog: a non-empty cola becomes the printer, and the choice
            // counts as made only when the printer's name then equals cola, so an empty cola is
            // accepted only for a printer with no name.
            preview.choosePrinter = [&](QPrinter &printer, QWidget *) {
                if (!cola.isEmpty())
                    printer.setPrinterName(cola);
                const bool elegida = printer.printerName() == cola;
                // luego runs after the choice and before the job is sent, which lets a test break
                // the print system or the queue in that gap.
                if (luego)
                    luego();
                return elegida;
            };
            preview.show();
            preview.findChild<QAbstractButton *>(QStringLiteral("imprimir"))->click();
            // Read after the click, once the report has been laid out for printing.
            paginas = informe.pageCount();
        };
        FRMALMACENINTERNO f;
        // -1 tells a listing that could not be made apart from a report of zero pages.
        if (!f.ValoracionStockCocina())
            return -1;
        return paginas;
    }
};

} // namespace

class tst_ImpresionListados : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printedFromThePreview();
    void failuresAreTold_data();
    void failuresAreTold();
};

void tst_ImpresionListados::printedFromThePreview()
{
    // The case is skipped where no test print server can be started.
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer servidor;
    const QString cola = servidor.addQueue(QStringLiteral("oficina"));
    // 150 products make the report run past two pages, so its page numbering is checked across
    // page breaks.
    Valoracion v(150);
    const int paginas = v.imprimir(cola);
    QVERIFY2(paginas > 2, qPrintable(QString::number(paginas)));
    // A print that succeeds shows no dialog at all.
    QCOMPARE(v.inst.dialogs().texts(), QStringList());

    const QStringList trabajos = servidor.jobFiles(cola);
    // The whole report goes as one job, and that job's PDF has as many pages as the report.
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(pdfPageCount(trabajos.first()), paginas);
    const QString texto = pdfText(trabajos.first());
    // Heading, title, the last product (numbered with three digits so it sorts last), the grand
    // total as the platform writes numbers, and the last page's "Página N de N".
    for (const QString &parte : {QStringLiteral("Bar Sol"),
                                 QStringLiteral("Valoración del stock de cocina"),
                                 QStringLiteral("Elaborado 150"),
                                 QStringLiteral("Total general"),
                                 Platform::current().formats().number(v.totalValor, "#,##0.00"),
                                 QStringLiteral("Página %1 de %1").arg(paginas)})
        QVERIFY2(texto.contains(parte), qPrintable(parte));
}

void tst_ImpresionListados::failuresAreTold_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    // Each row names where the print is broken and the text the error dialog must contain.
    QTest::newRow("no print system") << "sin sistema"
                                     << "No se puede conectar con el sistema de impresión";
    QTest::newRow("queue refuses jobs") << "rechaza"
                                        << "no acepta trabajos";
    QTest::newRow("queue gone since the dialog") << "quitada"
                                                 << "no está instalada";
    // The dialog had no printer to offer: what is missing is said.
    QTest::newRow("no print system before the dialog")
        << "sin sistema antes"
        << "No se puede conectar con el sistema de impresión de este equipo (CUPS)";
}

// The failure comes at different moments: "sin sistema antes" shuts the print system before the
// dialog and clears cola, so the printer is left as given; the other cases act from luego, after
// the dialog has chosen the queue.
void tst_ImpresionListados::failuresAreTold()
{
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer servidor;
    const QString oficina = servidor.addQueue(QStringLiteral("oficina"));
    QString cola = oficina;
    Valoracion v(5);
    // NoPrintSystem is held in an optional so it can start at either moment, and reset ends it
    // before the checks run.
    std::optional<NoPrintSystem> apagado;
    if (caso == QLatin1String("sin sistema antes")) {
        apagado.emplace();
        cola.clear();
    }
    v.imprimir(cola, [&] {
        if (caso == QLatin1String("sin sistema"))
            apagado.emplace();
        else if (caso == QLatin1String("rechaza"))
            servidor.refuseJobs(cola);
        else if (caso == QLatin1String("quitada"))
            servidor.removeQueue(cola);
    });
    apagado.reset();

    // Exactly one critical dialog names the report and gives the reason, and no job reached the
    // queue.
    QCOMPARE(v.inst.dialogs().shown.size(), 1);
    const FakeDialogs::Shown &aviso = v.inst.dialogs().shown.first();
    QCOMPARE(aviso.icon, Dialogs::Icon::Critical);
    QVERIFY2(
        aviso.text.startsWith(QLatin1String("No se pudo imprimir el informe \"consumostock\"")),
        qPrintable(aviso.text));
    QVERIFY2(aviso.text.contains(motivo), qPrintable(aviso.text));
    QCOMPARE(servidor.jobFiles(oficina, 0), QStringList());
}

QTEST_MAIN(tst_ImpresionListados)
#include "tst_impresionlistados.moc"
