// bench_stock_postings: one posting of each kind through the stock posting engine on the large
// benchmark database, beside the floor: the same statements, recorded from that posting (its
// transaction's own among them), sent through the engine's own library on the same database
// (LibreriaMotor: libpq, each in one round trip, or sqlite3).
//
//   bench_stock_postings [--engine sqlite|postgresql] [--runs N] [--database FILE]
//
// --database keeps the large SQLite database in FILE (built there when missing; the run works
// on a copy). PostgreSQL takes its server from TEZ_TEST_PG ("host=...;port=...;user=...;
// password=..."), as the tests do; its database is dropped at the end.

#include "BancoComun.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "RegistroStock.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Prints the message after the program's name on stderr and ends the process with status 1.
// std::exit does not unwind main, so destructors of main's locals, such as the temporary folder,
// do not run.
[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_stock_postings: %s\n", qPrintable(texto));
    std::exit(1);
}

// The PostgreSQL database of the run, dropped when it ends.
QString &basePg()
{
    // Empty until fuentePg names the run's database. It stays empty on a SQLite run, and then
    // borrarBasePg does nothing.
    static QString base;
    return base;
}

// At this point the LibreriaMotor in main still holds its own libpq session on the database; force
// ends it so the drop can go through. The inner block lets the admin handle die before
// removeDatabase, so no live copy of "bench_admin" remains when it is removed.
void borrarBasePg()
{
    if (basePg().isEmpty())
        return;
    {
        QSqlDatabase db = administracionPg();
        if (db.open())
            QSqlQuery(db).exec(
                QStringLiteral("drop database if exists %1 with (force)").arg(basePg()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
}

// Writes the data source "hosteleria" in user scope. The recording connection later opens it by
// that name, so this must run first.
void escribirFuente(const QMap<QString, QString> &entradas)
{
    QString error;
    if (!DataSource::write(QStringLiteral("hosteleria"), entradas, DataSource::Scope::User, &error))
        salir(error);
}

// The name is the process id plus six hex digits taken from 24 random bits, e.g. pid 4321 with
// 0xa3f1 gives bench_stock_4321_00a3f1, so parallel runs do not collide.
void fuentePg()
{
    const QString nombre
        = QStringLiteral("bench_stock_%1_%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    {
        QSqlDatabase db = administracionPg();
        if (!db.open())
            salir(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("create database %1 template template1").arg(nombre)))
            salir(q.lastError().text());
    }
    // The handle made in the block is gone by now, so the "bench_admin" connection can be removed
    // and made again later by borrarBasePg.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    // Recorded only once the create has succeeded, so borrarBasePg never drops a name that was not
    // made.
    basePg() = nombre;
    const auto s = ServidorPg();
    escribirFuente({{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                    {QStringLiteral("Servername"), s.value(QStringLiteral("host"))},
                    {QStringLiteral("Port"), s.value(QStringLiteral("port"))},
                    {QStringLiteral("Database"), nombre},
                    {QStringLiteral("Username"), s.value(QStringLiteral("user"))},
                    {QStringLiteral("Password"), s.value(QStringLiteral("password"))}});
}

// Tables, demo data, large data and indexes are all built in one transaction. The indexes come
// only after both fills have written their rows.
void llenar(Connection &c)
{
    const QString edicion = QStringLiteral("RESTAURANTE");
    QElapsedTimer t;
    t.start();
    withTransaction(c, [&] {
        // One date is taken for both fills, so a run that crosses midnight does not mix two days.
        const QDate hoy = QDate::currentDate();
        createShippedTables(c);
        DemoData::fillDemoData(c, edicion, hoy);
        DemoData::fillLargeData(c, edicion, DemoData::LargeSizes(), hoy);
        createShippedIndexes(c);
    });
    std::printf("large database built in %.1f s\n", t.elapsed() / 1000.0);
}

// One timed kind of posting. The factory builds a fresh MovimientoStock on each call, because
// every run posts anew.
struct Clase
{
    const char *nombre;
    std::function<MovimientoStock()> movimiento;
};

struct Resultado
{
    double motor = 0;
    double suelo = 0;
    int sentencias = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // The ODBC environment is pointed at this folder before any data source is written or opened.
    // The folder also holds the SQLite copy, and it is removed when main returns normally.
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times stock postings of each kind against their statements sent "
                       "directly."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("timed postings of each kind"),
                      QStringLiteral("n"),
                      QStringLiteral("51")});
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("SQLite file of the large database (kept)"),
                      QStringLiteral("file")});
    parser.process(app);

    // Any value other than exactly "postgresql" runs SQLite, e.g. "--engine pg".
    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");
    if (pg && ServidorPg().isEmpty())
        salir(QStringLiteral("TEZ_TEST_PG is not set"));
    // A value that is not a number reads as 0, and 0 or less becomes a single run.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QString guardada = parser.value(QStringLiteral("database"));

    // This is false only on SQLite when --database names an existing file that was copied.
    // PostgreSQL always builds into its fresh database.
    bool construir = true;
    if (pg) {
        fuentePg();
    } else {
        const QString archivo = QDir(carpeta.path()).filePath(QStringLiteral("hosteleria.db"));
        if (!guardada.isEmpty() && QFile::exists(guardada)) {
            if (!QFile::copy(guardada, archivo))
                salir(QStringLiteral("cannot copy %1").arg(guardada));
            construir = false;
        }
        escribirFuente({{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                        {QStringLiteral("Database"), archivo}});
        // The connection is opened with true only when the file is still to be built, as
        // BasesBanco::local does for a missing file. It closes at the end of the block, before the
        // recording connection opens the same file.
        if (construir) {
            Connection c;
            if (!c.openSqliteFile(archivo, true))
                salir(c.lastError());
        }
    }

    // Every query and execute on c is appended to the shared record. Each timed run clears it, so
    // what remains is exactly the statements of that one posting.
    auto grabacion = std::make_shared<Grabacion>();
    ConexionGrabadora c(grabacion);
    if (!c.open(QStringLiteral("hosteleria")))
        salir(c.lastError());
    if (construir) {
        llenar(c);
        // The connection is closed so that no session holds the file while it is copied to
        // --database. It is then reopened, because the timings run on the working copy.
        if (!pg && !guardada.isEmpty()) {
            c.close();
            if (!QFile::copy(c.databaseName(), guardada))
                salir(QStringLiteral("cannot keep the database in %1").arg(guardada));
            if (!c.open(QStringLiteral("hosteleria")))
                salir(c.lastError());
        }
    }

    // Two products with stock enough for every run, one order to receive goods against.
    const Recordset productos
        = c.query(QStringLiteral("select Codigo from Productos where Borrar = ? order by Codigo"),
                  {Dialect::False});
    if (productos.RecordCount() < 2)
        salir(QStringLiteral("the database has no products"));
    // The first product by code gets the huge stock. The goods-received kind uses the middle row
    // instead, e.g. with 2 products that is row 1, so it never touches the product the other kinds
    // drain.
    const QString codigo = productos.text(QStringLiteral("Codigo"));
    const QString codigoPedido = productos.row(productos.RecordCount() / 2).at(0).toString();
    // A stock of 1e9 in both columns is set so that no run of any kind can fail for lack of stock.
    const double mucho = 1e9;
    c.execute(QStringLiteral("update Productos set stock = ?, stockconsumointerno = ? where "
                             "Codigo = ?"),
              {mucho, mucho, codigo});
    // The newest order, used by every goods-received posting. It is null when the table is empty.
    const QVariant pedido = c.scalar(QStringLiteral("select max(cod) from pedidos"));
    if (pedido.isNull())
        salir(QStringLiteral("the database has no orders"));
    std::printf("%lld history rows, %lld products, %lld goods-received lines\n",
                c.scalar(QStringLiteral("select count(*) from HistoricoStock")).toLongLong(),
                c.scalar(QStringLiteral("select count(*) from Productos")).toLongLong(),
                c.scalar(QStringLiteral("select count(*) from detalle_entrada")).toLongLong());

    // A separate client-library session on the same database, opened after the data is in place.
    // It replays the recorded statements as the floor.
    LibreriaMotor directa(c);
    if (!directa.abierta())
        salir(directa.error());

    const QDate hoy = QDate::currentDate();
    // The date function always returns the start date of the run, so every posting carries the
    // same day.
    RegistroStock registro(c, QStringLiteral("1"), [hoy] { return hoy; });
    const QString obs = QStringLiteral("banco");
    // The order is kept: inventory comes after the other kinds on codigo because it resets that
    // product's stock, and goods received works on its own product.
    const QList<Clase> clases{
        {"direct entry (1)", [&] { return MovimientoStock::entradaDirecta(codigo, 2, obs); }},
        {"regularisation (3)", [&] { return MovimientoStock::regularizacion(codigo, 1, obs); }},
        {"kitchen write-off (7)", [&] { return MovimientoStock::bajaCocina(codigo, 1); }},
        {"supplier return (9)",
         [&] { return MovimientoStock::devolucionProveedor(codigo, 1, obs); }},
        {"wastage (10)", [&] { return MovimientoStock::merma(codigo, 1, obs); }},
        // Last of the kinds on the product: it empties the kitchen stock.
        {"inventory (4)", [&] { return MovimientoStock::inventario(codigo, mucho); }},
        {"goods received (0)",
         [&] {
             return MovimientoStock::entradaPedido(pedido.toLongLong(), codigoPedido, 3, 1.25, obs);
         }},
    };

    std::printf("\nStock postings on the large database, %s, median of %d runs\n\n",
                pg ? "PostgreSQL" : "SQLite",
                runs);
    std::printf(
        "  %-24s %10s %10s %7s %11s\n", "kind", "engine ms", "floor ms", "ratio", "statements");
    // For each kind, the engine is timed on one posting, and then that posting's recorded
    // statements are sent again through the client library. The replay writes again, so every run
    // changes the database twice, e.g. the direct entry of 2 adds 4 units per run.
    for (const Clase &clase : clases) {
        // Any posting that is refused ends the program with the kind's label and the engine's
        // message.
        const auto registrar = [&] {
            const ResultadoRegistro r = registro.Registrar(clase.movimiento());
            if (!r.registrado())
                salir(QStringLiteral("%1: %2").arg(QString::fromLatin1(clase.nombre), r.mensaje()));
        };
        // Warm: the first goods received writes the note's header, caches fill.
        for (int i = 0; i < 3; ++i)
            registrar();
        QList<qint64> motor, suelo;
        int sentencias = 0;
        QElapsedTimer t;
        for (int i = 0; i < runs; ++i) {
            *grabacion = {};
            t.start();
            registrar();
            motor << t.nsecsElapsed();
            // The list is copied before the replay, and the replay itself goes through the
            // library, not c, so it adds nothing to the record.
            const QList<Sentencia> enviadas = grabacion->sentencias;
            // The count kept is the last run's; the printed column assumes every run of a kind
            // sends the same number.
            sentencias = int(enviadas.size());
            t.start();
            const bool ok = directa.enviar(enviadas);
            suelo << t.nsecsElapsed();
            if (!ok)
                salir(QStringLiteral("%1: a statement sent directly failed: %2")
                          .arg(QString::fromLatin1(clase.nombre), directa.error()));
        }
        // The medians of the raw nanosecond lists are given in milliseconds. With the default 51
        // runs this is the 26th fastest.
        const double m = MedianaMs(motor);
        const double s = MedianaMs(suelo);
        std::printf("  %-24s %10.3f %10.3f %7.2f %11d\n",
                    clase.nombre,
                    m,
                    s,
                    s > 0 ? m / s : 0.0,
                    sentencias);
    }
    // The recording connection is closed before the drop. borrarBasePg does nothing on SQLite.
    c.close();
    borrarBasePg();
    return 0;
}
