// bench_product_search: a keystroke of the stock screens' product search on the large
// benchmark database's products (5,000 by default): one more key of the on-screen keyboard into
// the name box, the search "Buscar" runs and the chosen line's handling when a single product is
// found, until the lines are in the list and laid out; the search for every product; the list of
// every product scrolled to its end, which reads its next lines; and a line chosen deep in the
// list of every product (row 3,000 by default, scrolled down to as the user does) before the
// same search runs again, which still lists it: the list keeps it chosen and shows it.
//
// Each beside its floor: the same lines (those the key brought into the list, and the one more
// read to know whether any are left) read in one plain statement by the engine's own library
// (LibreriaMotor, on its own session by the screen's route: through the proxy when there is
// one), the search's text with its order and a window: on PostgreSQL libpq's whole result
// (PQexecParams) and its single-row mode, both printed, the ratio taken against the faster; on
// SQLite the sqlite3 library, the statement kept prepared as the screen keeps its own. Every
// value of every row is fetched as the library hands it over. What the screen reads besides
// its lines (the figures of a product found alone) is in its time, not in the floor's; "sent"
// counts every statement it sent, and the proxy every round trip.
//
// The keystroke is also timed until the result list has been drawn: the event loop after the
// key, the changed boxes and labels drawn in the same pass or before. That is what the user
// waits for; the floor draws nothing, so its ratio is given beside it, not as the keystroke's.
//
//   bench_product_search [--engine sqlite|postgresql] [--products N[,N...]] [--runs N]
//                        [--depth ROW] [--delay-ms MS]
//
// Each catalogue size gets a database of its own, so that a keystroke can be compared across
// sizes. PostgreSQL takes its server from TEZ_TEST_PG ("host=...;port=...;user=...;
// password=..."), as the tests do; its databases are dropped at the end. --delay-ms puts the
// loopback proxy of bench_menu_startup between the screen (and the floors) and the server,
// adding MS each way, as a venue's network does, and counting the round trips (0 counts them on
// the loopback as it is).

#include "BancoComun.h"
#include "Conexion.h"
#include "DataSource.h"
#include "DemoData.h"
#include "GlobalesStock.h"
#include "OnScreenKeyboard.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "ProxyRetardo.h"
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
#include <QSqlQuery>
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
    // Before the timed key: the line of this row chosen, the list read down to it as it
    // scrolls (-1: none chosen).
    int elegir = -1;
};

// Builds a database of `productos` products and times the keystrokes on it.
void medir(BasesBanco &bases,
           int productos,
           int runs,
           int profundidad,
           ProxyRetardo *proxy,
           double retardoMs)
{
    // The large database: only the products matter here, the rest is kept small. Filled
    // straight, then reached through the proxy when there is one.
    bases.porProxy(0);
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
    if (proxy) {
        const QString llena = DataSource::find(QStringLiteral("hosteleria"))->database();
        bases.porProxy(proxy->puerto());
        bases.copia(QStringLiteral("hosteleria"), llena);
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
    if (proxy)
        std::printf("through a loopback proxy adding %.1f ms each way\n", retardoMs);
    std::printf("aim: a keystroke under 10 ms, the same at every catalogue size; a chosen line "
                "kept within 1.5x the floor\n");
    std::printf("floor: the same lines read in one plain statement, %s\n",
                sqlite ? "by sqlite3" : "by libpq: whole result | single-row mode");
    std::printf("lines: those read into the list (+: more are read as it scrolls); sent: the "
                "screen's statements%s\n\n",
                proxy ? ", round trips: the screen's / the floor's" : "");
    std::printf("%-44s %8s %10s %10s",
                "keystroke",
                "lines",
                "screen ms",
                sqlite ? "sqlite3 ms" : "whole ms");
    if (!sqlite)
        std::printf(" %10s", "1-row ms");
    std::printf(" %7s %5s", "ratio", "sent");
    if (proxy)
        std::printf(" %7s", "trips");
    std::printf("   %s\n", "drawn ms (ratio)");
    // The large products are named "Producto 00001" onwards.
    const QList<int> producto0 = {'P', 'R', 'O', 'D', 'U', 'C', 'T', 'O', ' ', '0'};
    const QByteArray profundo
        = QStringLiteral("line %1 chosen, every product again").arg(profundidad).toUtf8();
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
        {profundo.constData(), {}, 13, false, profundidad},
    };
    LibreriaMotor motor(*c);
    if (!motor.abierta())
        salir(motor.error());
    QSqlDatabase directa = AbrirDirecta(*c, QStringLiteral("bench_directa"));
    if (!directa.isOpen())
        salir(directa.lastError().text());
    Dibujada dibujada;
    QListView *lista = f.panel().lst_resultado();
    lista->viewport()->installEventFilter(&dibujada);
    for (const Caso &caso : casos) {
        if (caso.elegir >= enCatalogo)
            continue;
        QList<qint64> pantalla, dibujadas, conQt;
        SuelosLectura suelos;
        QSqlQuery porQt;
        int lineas = 0;
        bool mas = false;
        qsizetype enviadas = 0;
        long idas = -1;
        QString guardada;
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
            if (caso.desplazar || caso.elegir >= 0)
                tecla();
            if (caso.elegir >= 0) {
                // Scrolled down as the user does, until the line shows; then chosen.
                ResultadosBusqueda *r = f.panel().resultados();
                while (r->rowCount() <= caso.elegir && r->canFetchMore({}))
                    lista->scrollToBottom();
                const QModelIndex linea = r->index(caso.elegir);
                lista->scrollTo(linea);
                lista->setCurrentIndex(linea);
                if (f.panel().codigoElegido().isEmpty())
                    salir(QStringLiteral("the line %1 could not be chosen").arg(caso.elegir));
            }
            // The setup's own drawing and focus changes are done before the clock starts.
            QCoreApplication::processEvents();
            // The lines the timed key reads come after those the list holds when it scrolls.
            const int desde = caso.desplazar ? f.panel().resultados()->rowCount() : 0;
            const QString elegido = f.panel().codigoElegido();
            c->grabacion().sentencias.clear();
            if (proxy)
                proxy->reiniciar();
            QElapsedTimer t;
            t.start();
            if (caso.desplazar)
                lista->scrollToBottom();
            else
                tecla();
            pantalla << t.nsecsElapsed();
            if (proxy)
                idas = proxy->idasYVueltas();
            enviadas = c->grabacion().sentencias.size();
            // The search lays the new lines out before it returns; they are drawn from the
            // event loop, with the boxes and labels the keystroke changed.
            dibujada.vista = false;
            while (!dibujada.vista && t.elapsed() < 5000)
                QCoreApplication::processEvents();
            dibujadas << t.nsecsElapsed();
            lineas = f.panel().resultados()->rowCount();
            mas = f.panel().resultados()->canFetchMore({});
            if (caso.elegir >= 0)
                guardada = f.panel().codigoElegido() == elegido ? QStringLiteral("kept")
                                                                : QStringLiteral("dropped");

            // The same lines, and the one more that tells whether any are left, in one
            // statement: the search's text, its order and a window.
            CriteriosBusqueda k;
            k.nombre = nombre->text();
            ConsultaProductos q = PanelBusquedaProducto::Consulta(c->dialect(), k);
            q.sql += QStringLiteral(" order by Nombre, Codigo limit ? offset ?");
            const int filas = lineas + (mas ? 1 : 0) - desde;
            q.valores << filas << desde;
            suelos.medir(motor, {{q.sql, q.valores}}, proxy);
            if (suelos.filas != filas)
                salir(QStringLiteral("the floor read %1 lines, the screen %2")
                          .arg(suelos.filas)
                          .arg(filas));
            // Where the screen's time over the floor goes: the library it reads through, the
            // statement kept prepared as the screen keeps its own.
            if (caso.elegir >= 0) {
                if (!porQt.isValid()) {
                    porQt = QSqlQuery(directa);
                    porQt.setForwardOnly(true);
                    if (!porQt.prepare(q.sql))
                        salir(porQt.lastError().text());
                }
                for (int v = 0; v < q.valores.size(); ++v)
                    porQt.bindValue(v, q.valores.at(v));
                QElapsedTimer tq;
                tq.start();
                if (!porQt.exec())
                    salir(porQt.lastError().text());
                while (porQt.next())
                    for (int col = 0; col < 2; ++col)
                        (void)porQt.value(col);
                conQt << tq.nsecsElapsed();
            }
        }
        const double ms = MedianaMs(pantalla);
        const double msEntero = MedianaMs(suelos.entero);
        const double msFila = suelos.filaAFila.isEmpty() ? -1 : MedianaMs(suelos.filaAFila);
        const double suelo = msFila >= 0 ? std::min(msEntero, msFila) : msEntero;
        const double msDibujada = MedianaMs(dibujadas);
        std::printf("%-44s %8s %10.2f %10.2f",
                    caso.nombre,
                    qPrintable(QString::number(lineas) + (mas ? QStringLiteral("+") : QString())),
                    ms,
                    msEntero);
        if (!sqlite)
            std::printf(" %10.2f", msFila);
        std::printf(" %7.2f %5lld", suelo > 0 ? ms / suelo : 0.0, qlonglong(enviadas));
        if (proxy)
            std::printf(" %3ld/%-3ld", idas, suelos.idasEntero);
        std::printf("   %8.2f (%.2f)", msDibujada, suelo > 0 ? msDibujada / suelo : 0.0);
        if (!guardada.isEmpty())
            std::printf("  line %s", qPrintable(guardada));
        std::printf("\n");
        if (!conQt.isEmpty())
            std::printf("  the same lines through Qt's driver alone (QSqlQuery, forward only, "
                        "kept prepared): %.2f ms\n",
                        MedianaMs(conQt));
    }
    directa.close();
    directa = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_directa"));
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
    parser.addOption({QStringLiteral("depth"),
                      QStringLiteral("row of the line chosen before a search"),
                      QStringLiteral("row"),
                      QStringLiteral("3000")});
    parser.addOption({QStringLiteral("delay-ms"),
                      QStringLiteral("PostgreSQL through a loopback proxy adding MS each way"),
                      QStringLiteral("ms")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    const int profundidad = std::max(0, parser.value(QStringLiteral("depth")).toInt());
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
    // Through the proxy also at 0 ms, when asked: it counts the round trips.
    std::unique_ptr<ProxyRetardo> proxy;
    const double retardo = parser.value(QStringLiteral("delay-ms")).toDouble();
    if (pg && parser.isSet(QStringLiteral("delay-ms"))) {
        const auto s = ServidorPg();
        proxy = std::make_unique<ProxyRetardo>(s.value(QStringLiteral("host")),
                                               s.value(QStringLiteral("port")).toInt(),
                                               std::chrono::microseconds(qRound64(retardo * 1000)));
    }
    for (const int productos : std::as_const(tamanos))
        medir(bases, productos, runs, profundidad, proxy.get(), retardo);
    Platform::setCurrent(nullptr);
    return 0;
}
