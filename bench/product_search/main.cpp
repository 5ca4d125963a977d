// bench_product_search: a keystroke of the stock screens' product search on the large
// benchmark database's products (5,000 by default): one more key of the on-screen keyboard into
// the name box, the search "Buscar" runs and the chosen line's handling when a single product is
// found, until the lines are in the list and laid out; the search for every product; and the
// list of every product scrolled to its end, which reads its next lines. Each beside the floor: the
// statements the screen sent, sent again straight to the engine through QSqlQuery on one open
// connection, every row read. The ratio compares that work, the one the engine also does, with the
// floor.
//
// The keystroke is also timed until the result list has been drawn: the event loop after the
// key, the changed boxes and labels drawn in the same pass or before. That is what the user
// waits for; the floor draws nothing, so its ratio is given beside it, not as the keystroke's.
//
//   bench_product_search [--engine sqlite|postgresql] [--products N[,N...]] [--runs N]
//
// Each catalogue size gets a database of its own, so that a keystroke can be compared across
// sizes. PostgreSQL takes its server from TEZ_TEST_PG ("host=...;port=...;user=...;
// password=..."), as the tests do; its databases are dropped at the end.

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
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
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

// Notes when the result list has been drawn.
class Dibujada : public QObject
{
public:
    bool vista = false;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            vista = true;
        return QObject::eventFilter(o, e);
    }
};

struct Caso
{
    const char *nombre;
    QList<int> teclas; // typed into the name box before the timed key
    int tecla;         // the timed key
    // Timed instead: the list scrolled down to its last line after the key, which reads the
    // next batch of lines.
    bool desplazar = false;
};

// Builds a database of `productos` products and times the keystrokes on it.
void medir(BasesBanco &bases, int productos, int runs)
{
    // The large database: only the products matter here, the rest is kept small.
    bases.nueva(QStringLiteral("hosteleria"));
    {
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            salir(c.lastError());
        DemoData::LargeSizes tam;
        tam.products = productos;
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
        // A server keeps its statistics up to date on its own; a fresh bulk load has none yet.
        if (bases.pg())
            c.execute(QStringLiteral("analyze"));
    }
    auto grabadora = std::make_unique<ConexionGrabadora>();
    ConexionGrabadora *c = grabadora.get();
    if (!c->open(QStringLiteral("hosteleria")))
        salir(c->lastError());
    ConexionSlot() = std::move(grabadora);
    const bool sqlite = c->dialect().engine() == Dialect::Engine::SQLite;
    const int enCatalogo
        = Conexion().scalar(QStringLiteral("select count(*) from Productos")).toInt();

    GlobalesDeStock().IdColor = 1;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    frmDevProveedor f;
    f.showModeless();
    QCoreApplication::processEvents();
    auto *nombre = f.ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2);
    auto *buscar = f.ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 1);

    std::printf("\nProduct search keystroke on %d products, %s, median of %d runs\n",
                enCatalogo,
                sqlite ? "SQLite" : "PostgreSQL",
                runs);
    std::printf("aim: a keystroke under 10 ms, the same at every catalogue size; floor: the "
                "screen's statements through Qt's driver\n\n");
    std::printf("lines: those read into the list (+: more are read as it scrolls)\n\n");
    std::printf("%-40s %8s %10s %10s %7s   %s\n",
                "keystroke",
                "lines",
                "screen ms",
                "floor ms",
                "ratio",
                "drawn ms (ratio)");
    // The large products are named "Producto 00001" onwards.
    const QList<int> producto0 = {'P', 'R', 'O', 'D', 'U', 'C', 'T', 'O', ' ', '0'};
    const Caso casos[] = {
        {"OK on empty boxes (every product)", {}, 13},
        {"first letter, every product", {}, 'P'},
        {"digit to 1,000 products", producto0, '1'},
        {"digit to 100 products", producto0 + QList<int>{'1'}, '2'},
        {"digit to 10 products", producto0 + QList<int>{'1', '2'}, '3'},
        {"digit to one product", producto0 + QList<int>{'1', '2', '3'}, '4'},
        {"first letter, few products", {}, 'C'},
        {"second letter", {'C'}, 'E'},
        {"erase back to one letter", {'C', 'E'}, 8},
        {"scroll to the end (every product)", {}, 13, true},
    };
    // One direct connection for every run, its page cache as warm as the screen's.
    QSqlDatabase db = AbrirDirecta(*c, QStringLiteral("bench_suelo"));
    if (!db.isOpen())
        salir(db.lastError().text());
    Dibujada dibujada;
    f.panel().lst_resultado()->viewport()->installEventFilter(&dibujada);
    for (const Caso &caso : casos) {
        QList<qint64> pantalla;
        QList<qint64> dibujadas;
        QList<qint64> suelo;
        int lineas = 0;
        bool mas = false;
        QListView *lista = f.panel().lst_resultado();
        for (int i = 0; i < runs; ++i) {
            nombre->clear();
            nombre->setFocus();
            f.panel().teclado()->setLastBox(nombre);
            for (int t : caso.teclas)
                f.panel().teclado()->press(t);
            const auto tecla = [&] {
                if (caso.tecla != 13)
                    f.panel().teclado()->press(caso.tecla);
                buscar->click();
            };
            if (caso.desplazar)
                tecla();
            // The setup's own drawing and focus changes are done before the clock starts.
            QCoreApplication::processEvents();
            c->grabacion().sentencias.clear();
            QElapsedTimer t;
            t.start();
            if (caso.desplazar)
                lista->scrollToBottom();
            else
                tecla();
            pantalla << t.nsecsElapsed();
            // The search lays the new lines out before it returns; they are drawn from the
            // event loop, with the boxes and labels the keystroke changed.
            dibujada.vista = false;
            while (!dibujada.vista && t.elapsed() < 5000)
                QCoreApplication::processEvents();
            dibujadas << t.nsecsElapsed();
            lineas = f.panel().resultados()->rowCount();
            mas = f.panel().resultados()->canFetchMore({});

            QElapsedTimer s;
            s.start();
            EnviarDirecto(db, sqlite, c->grabacion().sentencias);
            suelo << s.nsecsElapsed();
        }
        const double ms = MedianaMs(pantalla);
        const double msSuelo = MedianaMs(suelo);
        const double msDibujada = MedianaMs(dibujadas);
        std::printf("%-40s %8s %10.2f %10.2f %7.2f   %8.2f (%.2f)\n",
                    caso.nombre,
                    qPrintable(QString::number(lineas) + (mas ? QStringLiteral("+") : QString())),
                    ms,
                    msSuelo,
                    msSuelo > 0 ? ms / msSuelo : 0.0,
                    msDibujada,
                    msSuelo > 0 ? msDibujada / msSuelo : 0.0);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_suelo"));
    f.unload();
    ConexionSlot().reset();
}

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
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("products"),
                      QStringLiteral("catalogue sizes, comma-separated"),
                      QStringLiteral("n"),
                      QStringLiteral("5000")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    QList<int> tamanos;
    for (const QString &n :
         parser.value(QStringLiteral("products")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        tamanos << std::max(1000, n.toInt());

    Platform platform;
    platform.setDialogs(std::make_shared<DialogosBanco>());
    platform.setEndProgram([](int code) { salir(QStringLiteral("ended (%1)").arg(code)); });
    platform.setSettingsFolder(QDir(carpeta.path()).filePath(QStringLiteral("ajustes")));
    platform.setProgramFolder(carpeta.path());
    platform.setScreenSize(QSize(1024, 768));
    Platform::setCurrent(&platform);
    RegistrarEntornoStock();

    BasesBanco bases(pg, carpeta.path());
    for (const int productos : std::as_const(tamanos))
        medir(bases, productos, runs);
    Platform::setCurrent(nullptr);
    return 0;
}
