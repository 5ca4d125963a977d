// bench_product_search: a keystroke of the stock screens' product search on the large
// benchmark database (5,000 products): a key of the on-screen keyboard into the name box and
// the search it runs, up to the result list filled, beside the floor: the same statements sent
// straight to the engine through QSqlQuery, every row read.
//
//   bench_product_search [--runs N]

#include "BancoComun.h"
#include "Conexion.h"
#include "DataSource.h"
#include "DemoData.h"
#include "GlobalesStock.h"
#include "OnScreenKeyboard.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"
#include "frmDevProveedor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_product_search: %s\n", qPrintable(texto));
    std::exit(1);
}

class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override { salir(text); }
    bool question(const QString &text, const QString &, QWidget *) override { salir(text); }
};

struct Caso
{
    const char *nombre;
    QList<int> teclas; // typed into the name box before the timed key
    int tecla;         // the timed key
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times a keystroke of the product search."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("timed keystrokes"), QStringLiteral("n"), "25"});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    Platform platform;
    platform.setDialogs(std::make_shared<DialogosBanco>());
    platform.setEndProgram([](int code) { salir(QStringLiteral("ended (%1)").arg(code)); });
    platform.setSettingsFolder(QDir(carpeta.path()).filePath(QStringLiteral("ajustes")));
    platform.setProgramFolder(carpeta.path());
    platform.setScreenSize(QSize(1024, 768));
    Platform::setCurrent(&platform);
    RegistrarEntornoStock();

    // The large database: only the products matter here, the rest is kept small.
    const QString archivo = QDir(carpeta.path()).filePath(QStringLiteral("hosteleria.db"));
    {
        Connection c;
        if (!c.openSqliteFile(archivo, true))
            salir(c.lastError());
        DemoData::LargeSizes tam;
        tam.customers = 10;
        tam.saleLines = 10;
        tam.stockHistory = 10;
        tam.orders = 10;
        tam.internalMoves = 10;
        withTransaction(c, [&] {
            createShippedTables(c);
            DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate::currentDate());
            DemoData::fillLargeData(c, QStringLiteral("FASTFOOD"), tam, QDate::currentDate());
            createShippedIndexes(c);
        });
    }
    QString error;
    if (!DataSource::write(QStringLiteral("hosteleria"),
                           {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                            {QStringLiteral("Database"), archivo}},
                           DataSource::Scope::User,
                           &error))
        salir(error);
    auto grabadora = std::make_unique<ConexionGrabadora>();
    ConexionGrabadora *c = grabadora.get();
    if (!c->open(QStringLiteral("hosteleria")))
        salir(c->lastError());
    ConexionSlot() = std::move(grabadora);
    const int productos
        = Conexion().scalar(QStringLiteral("select count(*) from Productos")).toInt();

    GlobalesDeStock().IdColor = 1;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    frmDevProveedor f;
    f.showModeless();
    QCoreApplication::processEvents();
    auto *nombre = f.ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2);
    auto *buscar = f.ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 1);
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lst_resultado"));

    std::printf(
        "Product search keystroke on %d products, SQLite, median of %d runs\n\n", productos, runs);
    std::printf(
        "%-34s %8s %10s %10s %7s\n", "keystroke", "lines", "screen ms", "floor ms", "ratio");
    const Caso casos[] = {
        {"OK on empty boxes (every product)", {}, 13},
        {"first letter", {}, 'C'},
        {"second letter", {'C'}, 'E'},
        {"erase back to one letter", {'C', 'E'}, 8},
    };
    for (const Caso &caso : casos) {
        QList<qint64> pantalla;
        QList<qint64> suelo;
        int lineas = 0;
        for (int i = 0; i < runs; ++i) {
            nombre->clear();
            nombre->setFocus();
            f.panel().teclado()->setLastBox(nombre);
            for (int t : caso.teclas)
                f.panel().teclado()->press(t);
            c->grabacion().sentencias.clear();
            QElapsedTimer t;
            t.start();
            if (caso.tecla != 13)
                f.panel().teclado()->press(caso.tecla);
            buscar->click();
            QCoreApplication::processEvents();
            pantalla << t.nsecsElapsed();
            lineas = lista->count();

            QSqlDatabase db = AbrirDirecta(*c, QStringLiteral("bench_suelo"));
            if (!db.isOpen())
                salir(db.lastError().text());
            QElapsedTimer s;
            s.start();
            EnviarDirecto(db, true, c->grabacion().sentencias);
            suelo << s.nsecsElapsed();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bench_suelo"));
        }
        const double ms = MedianaMs(pantalla);
        const double msSuelo = MedianaMs(suelo);
        std::printf("%-34s %8d %10.2f %10.2f %7.2f\n",
                    caso.nombre,
                    lineas,
                    ms,
                    msSuelo,
                    msSuelo > 0 ? ms / msSuelo : 0.0);
    }
    f.unload();
    ConexionSlot().reset();
    return 0;
}
