// bench_listados_internos: the kitchen stock valuation and the internal-store journal listing
// of Stock on the large benchmark database (SQLite), from the print button to the PDF
// written, beside the floor: the statements that read the listing's data, each read plainly
// through the sqlite3 library (LibreriaMotor). The progress window's fixed five seconds are left
// out (its step does nothing here). A second floor adds what every print must also ask of the
// engine: its lines written to the reports database's staging table in one transaction and read
// back.
//
//   bench_listados_internos [--runs N]

#include "BancoComun.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "FRMALMACENINTERNO.h"
#include "ImpresionListados.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"
#include "frmListadoInterno.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_listados_internos: %s\n", qPrintable(texto));
    std::exit(1);
}

class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override { salir(text); }
    bool question(const QString &text, const QString &, QWidget *) override { salir(text); }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser cli;
    QCommandLineOption runs(
        QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("N"), "3");
    cli.addOption(runs);
    cli.process(app);
    const int n = qMax(1, cli.value(runs).toInt());

    QTemporaryDir dir;
    UsarOdbcPropio(dir.path());
    Platform::current().setProgramFolder(dir.path());
    Platform::current().setDialogs(std::make_shared<DialogosBanco>());
    const QString base = QDir(dir.path()).filePath(QStringLiteral("hosteleria.db"));
    const QString informes = QDir(dir.path()).filePath(QStringLiteral("informes.db"));
    const QDate hoy = QDate::currentDate();
    {
        Connection c;
        c.openSqliteFile(base, true);
        DemoData::LargeSizes tam;
        tam.customers = 1000;
        tam.saleLines = 10000;
        tam.stockHistory = 1000;
        withTransaction(c, [&] {
            createShippedTables(c);
            DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), hoy);
            DemoData::fillLargeData(c, QStringLiteral("FASTFOOD"), tam, hoy);
            createShippedIndexes(c);
            // Every product with some stock in the kitchen.
            c.execute(QStringLiteral("update productos set stockconsumointerno = ?, coste = ?"),
                      {3, 1.25});
        });
        Connection i;
        i.openSqliteFile(informes, true);
    }
    for (const auto &[fuente, archivo] : {std::pair{QStringLiteral("hosteleria"), base},
                                          std::pair{QStringLiteral("informes"), informes}})
        DataSource::write(fuente,
                          {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                           {QStringLiteral("Database"), archivo}},
                          DataSource::Scope::User);
    AbrirConexion();
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("listado.pdf"));
    Impresion().progreso = [](QWidget *) {};
    Impresion().visor = [&](const Report &r, QWidget *) { ReportEngine::writePdf(r, pdf); };
    Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_BENCH_REPORTS); };

    LibreriaMotor motor(Conexion());
    if (!motor.abierta())
        salir(motor.error());

    QSqlDatabase dbInformes
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_informes"));
    dbInformes.setDatabaseName(informes);
    if (!dbInformes.open())
        salir(QStringLiteral("informes"));

    QList<qint64> valoracion, valoracionTodo, diario, diarioTodo;
    SuelosLectura valoracionSuelo, diarioSuelo;
    for (int r = 0; r < n; ++r) {
        FRMALMACENINTERNO almacen;
        QElapsedTimer t;
        t.start();
        if (!almacen.ValoracionStockCocina())
            salir(QStringLiteral("valoración"));
        valoracion << t.nsecsElapsed();
        valoracionSuelo.medir(
            motor,
            {{QStringLiteral("select codigo, nombre, coste, stockconsumointerno from productos "
                             "where borrar = ? and codigo <> ? and stockconsumointerno > ?"),
              {0, QStringLiteral(""), 0}},
             {QStringLiteral("select codigoproducto, tipomovimiento, sum(cantidadentrada) from "
                             "stockconsumointerno where tipomovimiento = ? or tipomovimiento = ? "
                             "group by codigoproducto, tipomovimiento"),
              {2, 3}}});
        valoracionTodo << valoracionSuelo.entero.last() + EscrituraInformesDirecta(dbInformes);

        frmListadoInterno listado;
        listado.showModeless();
        // The screen slides in to its place first: the user sees it there before any click.
        const QDeadlineTimer plazo(5000);
        while (listado.timer(QStringLiteral("Timer1"))->isActive() && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        VaciarEventos();
        listado.calendario(1)->setSelectedDate(hoy.addDays(-30));
        // Loaded, then printed; the screen's repaint between the two is left out, as the
        // user's click on the print button is.
        t.restart();
        listado.CargarGrid();
        const qint64 carga = t.nsecsElapsed();
        VaciarEventos();
        t.restart();
        if (!listado.Imprimir())
            salir(QStringLiteral("diario"));
        diario << carga + t.nsecsElapsed();
        diarioSuelo.medir(
            motor,
            {{QStringLiteral("select fecha, codigoproducto, cantidadentrada, tipomovimiento from "
                             "stockconsumointerno where fecha >= ? and fecha < ? order by fecha "
                             "desc"),
              {hoy.addDays(-30), hoy.addDays(1)}},
             {QStringLiteral("select codigo, nombre, coste from productos"), {}}});
        diarioTodo << diarioSuelo.entero.last() + EscrituraInformesDirecta(dbInformes);
        listado.unload();
    }
    auto linea = [](const char *que, QList<qint64> a, const SuelosLectura &b, QList<qint64> c) {
        const double x = MedianaMs(a), y = MedianaMs(b.entero), z = MedianaMs(c);
        std::printf("%-32s %8.1f ms   sqlite3 reads %7.1f ms (ratio %5.1f)   sqlite3 reads + "
                    "staging %7.1f ms (ratio %.1f)\n",
                    que,
                    x,
                    y,
                    x / y,
                    z,
                    x / z);
    };
    linea("kitchen stock valuation", valoracion, valoracionSuelo, valoracionTodo);
    linea("internal-store journal (30 d)", diario, diarioSuelo, diarioTodo);
    return 0;
}
