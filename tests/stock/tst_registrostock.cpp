/*
 * Tests RegistroStock, which posts stock movements (direct entries, regularisations, wastage,
 * supplier returns, inventory counts, kitchen write-offs and goods received) against a product
 * catalogue, on both SQLite and PostgreSQL. Each slot gets a fresh installation from init, opens a
 * FailingConnection through abrir, seeds rows with the producto and historico helpers, posts
 * through Registrar and then reads the tables back. To prove that a refused or failed posting
 * wrote nothing, tests compare a foto snapshot taken before and after. The executable also works
 * as a worker: when TEZ_STOCK_WORKER is set, main runs trabajador instead of the tests, so
 * variosProcesosALaVez can launch several copies that post to one database at the same time.
 */
#include "Connection.h"
#include "DbError.h"
#include "DemoData.h"
#include "FechaSQL.h"
#include "Formats.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "ShippedDatabase.h"

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <cmath>
#include <memory>

// Registers the types that travel through QTest data columns, so QFETCH can carry them inside
// QVariant.
Q_DECLARE_METATYPE(MovimientoStock)
Q_DECLARE_METATYPE(TipoMovimiento)
Q_DECLARE_METATYPE(EstadoRegistro)

namespace {

// The fixed "today" that every RegistroStock gets through its date callback, so history dates, the
// per-day index numbering and the header dates are the same on every run.
const QDate kHoy(2026, 3, 14);
const QString kTiendas[] = {QStringLiteral("T1"), QStringLiteral("T2")};

// A connection whose n-th statement (queries and changes alike, counted once armed) fails
// before it reaches the database.
class FailingConnection : public Connection
{
public:
    // Checks the armed failure before handing the SQL to the base connection, so a provoked
    // failure throws before the statement reaches the database.
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        fallarSiToca(sql);
        return Connection::execute(sql, params);
    }
    // Counted exactly like execute, so the position chosen in fallarEn covers reads and writes in
    // the order the posting issues them.
    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        fallarSiToca(sql);
        return Connection::query(sql, params);
    }
    // One-based position, among the statements counted since cuenta was last reset, of the
    // statement that must throw; 0 disarms.
    int fallarEn = 0; // 0: never
    // Statements counted so far; it only advances while fallarEn is above 0, and callers set it
    // back to 0 before arming again.
    int cuenta = 0;

private:
    void fallarSiToca(const QString &sql)
    {
        // The short-circuit keeps cuenta still while disarmed. With fallarEn = 3, the third
        // statement after a reset throws DbError carrying its SQL, and later statements pass
        // because cuenta has moved past 3.
        if (fallarEn > 0 && ++cuenta == fallarEn)
            throw DbError(QStringLiteral("fallo provocado en: ") + sql);
    }
};

// Creates only the catalogue tables that postings and foto use, one createCatalogueTable call per
// table.
void crearTablas(Connection &c)
{
    for (const char *tabla : {"Productos",
                              "HistoricoStock",
                              "stockconsumointerno",
                              "cabecera_entrada",
                              "detalle_entrada",
                              "pedidos"})
        createCatalogueTable(c, QString::fromLatin1(tabla));
}

// One product; a null QVariant leaves the column empty.
void producto(Connection &c,
              const QString &codigo,
              const QVariant &stock,
              const QVariant &entrada,
              const QVariant &salida,
              const QVariant &interno,
              const QVariant &coste = 2.75,
              const QVariant &nombre = QStringLiteral("Tonica"),
              bool borrado = false)
{
    // Borrar is written as -1 for a deleted product and 0 otherwise. Null QVariants bind as SQL
    // nulls, which is how cases test products whose stock columns are empty.
    c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, Coste, Borrar, stock, "
                             "entrada, salida, stockconsumointerno) values (?, ?, ?, ?, ?, ?, ?, "
                             "?)"),
              {codigo, nombre, coste, borrado ? -1 : 0, stock, entrada, salida, interno});
}

void historico(Connection &c, const QDate &dia, const QString &tienda, const QVariant &indice)
{
    // Codigo "99" and DescripcionTipo 1 are fixed, so only fecha, Tienda and indice vary between
    // seeded rows. A null indice leaves the index empty.
    c.execute(QStringLiteral("insert into HistoricoStock (fecha, Tienda, indice, Codigo, "
                             "DescripcionTipo) values (?, ?, ?, ?, ?)"),
              {dia, tienda, indice, QStringLiteral("99"), 1});
}

// Everything the postings write, as text, to compare before and after.
QString foto(Connection &c)
{
    // Each row becomes one line of values joined by "|", with nulls shown as "<null>", and "--"
    // closes each table. Any added, removed or changed row in these five tables therefore changes
    // the returned text.
    QStringList out;
    for (const char *sql :
         {"select Codigo, stock, entrada, salida, stockconsumointerno, Coste from Productos "
          "order by Codigo",
          "select fecha, Tienda, indice, Codigo, Cantidad from HistoricoStock order by indice",
          "select codigoproducto, cantidadEntrada from stockconsumointerno",
          "select cod from cabecera_entrada",
          "select cod, unidades from detalle_entrada"}) {
        // Only the Productos and HistoricoStock queries sort their rows; the other three compare
        // in whatever order the engine returns.
        const Recordset rs = c.query(QString::fromLatin1(sql));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            QStringList fila;
            for (const QVariant &v : rs.row(i))
                fila << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << fila.join(QLatin1Char('|'));
        }
        out << QStringLiteral("--");
    }
    return out.join(QLatin1Char('\n'));
}

// Returns the first column of the first row through Connection::scalar; count and single-value
// checks use it.
QVariant columna(Connection &c, const QString &sql, const QVariantList &valores = {})
{
    return c.scalar(sql, valores);
}

// NaN: the column is expected empty.
bool igual(const QVariant &v, double esperado)
{
    // NaN serves as the marker for "column must be null", so Efecto can hold an expected empty
    // column in a plain double.
    if (std::isnan(esperado))
        return v.isNull();
    // The 1e-9 tolerance absorbs the rounding of decimal columns read back as double. A null value
    // never matches a number.
    return !v.isNull() && std::abs(v.toDouble() - esperado) < 1e-9;
}

// Expected Productos columns after a posting, in the order efectosPorTipo reads them. A NaN field
// means that column must stay null.
struct Efecto
{
    // stock, entrada, salida, stockconsumointerno and Coste, in that order.
    double stock, entrada, salida, interno, coste;
};

} // namespace

Q_DECLARE_METATYPE(Efecto)

class tst_RegistroStock : public QObject
{
    Q_OBJECT

private:
    // Created in init and released in cleanup, so every slot starts from an installation with no
    // sources.
    std::unique_ptr<TestInstallation> m_inst;
    // Set by abrir or anotacionesSobreLaDemo; its failure injection is disarmed until a test arms
    // it.
    std::unique_ptr<FailingConnection> m_c;
    // Returns false after logging the connection error, so QVERIFY(abrir(...)) stops the slot
    // instead of running queries on a closed connection.
    bool abrir(TestEngine engine);

private Q_SLOTS:
    void init();
    void cleanup();

    void indiceDelDia_data();
    void indiceDelDia();
    void efectosPorTipo_data();
    void efectosPorTipo();
    void entradaPedidoEscribeElAlbaran_data();
    void entradaPedidoEscribeElAlbaran();
    void productoNoEncontrado_data();
    void productoNoEncontrado();
    void stockLeidoDentroDeLaTransaccion_data();
    void stockLeidoDentroDeLaTransaccion();
    void falloEnCualquierSentenciaNoGuardaNada_data();
    void falloEnCualquierSentenciaNoGuardaNada();
    void cantidadNoValida();
    void fueraDeRango_data();
    void fueraDeRango();
    void anotacionesSobreLaDemo_data();
    void anotacionesSobreLaDemo();
    void fechaSQL();
    void variosProcesosALaVez_data();
    void variosProcesosALaVez();
};

void tst_RegistroStock::init()
{
    m_inst = std::make_unique<TestInstallation>();
}

void tst_RegistroStock::cleanup()
{
    // The connection is released before the installation that provided its "hosteleria" source.
    m_c.reset();
    m_inst.reset();
}

bool tst_RegistroStock::abrir(TestEngine engine)
{
    // Registers the source on the chosen engine before the connection tries to open it by name.
    m_inst->addSource(QStringLiteral("hosteleria"), engine);
    m_c = std::make_unique<FailingConnection>();
    if (!m_c->open(QStringLiteral("hosteleria"))) {
        qWarning("%s", qPrintable(m_c->lastError()));
        return false;
    }
    // Only the bare tables from crearTablas are created here; anotacionesSobreLaDemo builds the
    // full shipped database itself instead of calling abrir.
    crearTablas(*m_c);
    return true;
}

namespace {

// Adds one data row per engine, named "<case> sqlite" and "<case> postgresql". The engine value
// goes first, and the callback then appends the remaining columns, so the caller must have
// declared "engine" as its first column.
void filasPorMotor(const char *nombre, const std::function<void(QTestData &)> &valores)
{
    for (const auto &[motor, sufijo] : {std::pair{TestEngine::SQLite, "sqlite"},
                                        std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        QTestData &fila = QTest::newRow(qPrintable(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(nombre), QString::fromLatin1(sufijo))));
        fila << motor;
        valores(fila);
    }
}

// One posting and what comes of it, on each engine.
struct CasoEstado
{
    const char *nombre;
    MovimientoStock m;
    EstadoRegistro estado;
};

// Declares engine, movimiento and estado, then adds every case once for each engine.
void filasDeEstado(const QList<CasoEstado> &casos)
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<MovimientoStock>("movimiento");
    QTest::addColumn<EstadoRegistro>("estado");
    for (const CasoEstado &k : casos)
        filasPorMotor(k.nombre, [&](QTestData &f) { f << k.m << k.estado; });
}

// Rows already in the history: "day offset:store:index" ("-" for an empty index).
QStringList filas(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *f : l)
        out << QString::fromLatin1(f);
    return out;
}

} // namespace

void tst_RegistroStock::indiceDelDia_data()
{
    // Columns: the engine, seeded history rows as "day offset:store:index", the registry's store,
    // the movement kind, and the index expected for the new row.
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QStringList>("previas");
    QTest::addColumn<QString>("tienda");
    QTest::addColumn<TipoMovimiento>("tipo");
    QTest::addColumn<int>("esperado");

    using T = TipoMovimiento;
    struct Caso
    {
        const char *nombre;
        QStringList previas;
        QString tienda;
        T tipo;
        int esperado;
    };
    // Kinds 1, 3, 9 and 10 take the highest index of the same store on the same day plus one;
    // kinds 4 and 7 look across every store. With T2:7 and T1:2 today, a kind 3 posting for T1
    // gets 3 and a kind 4 posting gets 8. When the store's only row has an empty index, per-store
    // kinds get 2 and kinds 4 and 7 get 1. With no store, kind 1 counts only the storeless row 5
    // and gets 6, while kind 4 counts T1:9 and gets 10.
    const QList<Caso> casos = {
        {"first of the day", {}, "T1", T::EntradaDirecta, 1},
        {"yesterday does not count", filas({"-1:T1:9"}), "T1", T::Regularizacion, 1},
        {"next of the store", filas({"0:T1:3", "0:T1:1"}), "T1", T::Merma, 4},
        {"kind 3 per store", filas({"0:T2:7", "0:T1:2"}), "T1", T::Regularizacion, 3},
        {"kind 9 per store", filas({"0:T2:7", "0:T1:2"}), "T1", T::DevolucionProveedor, 3},
        {"kind 4 over every store", filas({"0:T2:7", "0:T1:2"}), "T1", T::Inventario, 8},
        {"kind 7 over every store", filas({"0:T2:7", "0:T1:2"}), "T1", T::BajaCocina, 8},
        {"empty top, kind 1", filas({"0:T1:-"}), "T1", T::EntradaDirecta, 2},
        {"empty top, kind 3", filas({"0:T1:-"}), "T1", T::Regularizacion, 2},
        {"empty top, kind 9", filas({"0:T1:-"}), "T1", T::DevolucionProveedor, 2},
        {"empty top, kind 10", filas({"0:T1:-"}), "T1", T::Merma, 2},
        {"empty top, kind 4", filas({"0:T1:-"}), "T1", T::Inventario, 1},
        {"empty top, kind 7", filas({"0:T1:-"}), "T1", T::BajaCocina, 1},
        {"edition without stores, kind 1", filas({"0::5", "0:T1:9"}), "", T::EntradaDirecta, 6},
        {"edition without stores, kind 4", filas({"0::5", "0:T1:9"}), "", T::Inventario, 10},
        {"edition without stores, first", filas({"0:T1:9"}), "", T::Merma, 1},
    };
    // Each case becomes one row per engine, with the columns in declaration order after the
    // engine.
    for (const Caso &k : casos)
        filasPorMotor(k.nombre,
                      [&](QTestData &f) { f << k.previas << k.tienda << k.tipo << k.esperado; });
}

void tst_RegistroStock::indiceDelDia()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QStringList, previas);
    QFETCH(QString, tienda);
    QFETCH(TipoMovimiento, tipo);
    QFETCH(int, esperado);
    QVERIFY(abrir(engine));
    // Product 7 with stock 10, so the one-unit posting below passes every stock check for every
    // kind.
    producto(*m_c, QStringLiteral("7"), 10.0, 10.0, 0.0, 10.0);
    // Each entry such as "-1:T1:9" becomes a history row dated kHoy - 1 for store T1 with index 9;
    // "-" stores a null index.
    for (const QString &p : previas) {
        const QStringList partes = p.split(QLatin1Char(':'));
        historico(*m_c,
                  kHoy.addDays(partes.at(0).toInt()),
                  partes.at(1),
                  partes.at(2) == QLatin1String("-") ? QVariant() : QVariant(partes.at(2).toInt()));
    }

    // The store given here is the one the numbering and the new history row use; an empty string
    // stands for an edition without stores.
    RegistroStock registro(*m_c, tienda, [] { return kHoy; });
    // The index predicted by SiguienteIndice must match the one Registrar uses next, checked
    // through r.indice below.
    QCOMPARE(registro.SiguienteIndice(tipo, kHoy), qint64(esperado));
    MovimientoStock m{.tipo = tipo, .codigo = QStringLiteral("7"), .cantidad = 1};
    const ResultadoRegistro r = registro.Registrar(m);
    QVERIFY2(r.registrado(), qPrintable(r.mensaje()));
    QCOMPARE(r.indice, esperado);
    // Stored as told, with the store and the day.
    QCOMPARE(columna(*m_c,
                     QStringLiteral("select count(*) from HistoricoStock where Codigo = ? and "
                                    "fecha = ? and Tienda = ? and indice = ?"),
                     {QStringLiteral("7"), kHoy, tienda, esperado})
                 .toInt(),
             1);
}

void tst_RegistroStock::efectosPorTipo_data()
{
    QTest::addColumn<TestEngine>("engine");
    // Six values in producto's argument order; null entries leave that column empty.
    QTest::addColumn<QVariantList>("antes"); // stock, entrada, salida, interno, coste, nombre
    QTest::addColumn<MovimientoStock>("movimiento");
    QTest::addColumn<Efecto>("despues");
    // Tipo, DescripcionTipo, Coste, ObservacionR, ObservacionC, cantidadBarra, Nombre
    QTest::addColumn<QVariantList>("fila");
    QTest::addColumn<int>("diario"); // kitchen journal rows

    // Numeric code, because the kitchen journal stores the product code as a number (see
    // cantidadNoValida).
    const QString cod = QStringLiteral("42");
    const QVariant nulo;
    // Stock 30, entrada 50, salida 20, kitchen stock 4 and cost 2.75: the starting point for most
    // cases.
    const QVariantList normal{30.0, 50.0, 20.0, 4.0, 2.75, QStringLiteral("Tonica")};
    struct Caso
    {
        const char *nombre;
        QVariantList antes;
        MovimientoStock m;
        Efecto despues;
        QVariantList fila;
        int diario;
    };
    // An empty remark is expected stored as a single space, not as null or an empty string.
    const QString esp = QStringLiteral(" ");
    // A column the movement does not touch stays empty.
    const double vacia = std::nan("");
    // Worked cases: inventory 12 sets stock and entrada to 12, clears salida and kitchen stock,
    // and stores cantidadBarra 0. An entry of 4 gives 34 and 54. Regularising 30 gives 0 and 80...
    // no: 0 stock and 50 salida. Wastage 2.5 gives 27.5 and 22.5. A write-off of 1.5 only lowers
    // kitchen stock from 4 to 2.5 and adds a journal row. Goods received writes no history, adds
    // 2.5 to give 12.5 and replaces the cost with 3.1. Empty columns stay empty, except an empty
    // kitchen stock, which counts as 0. A return's remark goes to ObservacionC.
    const QList<Caso> casos = {
        {"inventory 12",
         normal,
         MovimientoStock::inventario(cod, 12),
         {12, 12, 0, 0, 2.75},
         {1, 4, 2.75, esp, esp, 0.0, "Tonica"},
         0},
        {"direct entry, empty remark",
         normal,
         MovimientoStock::entradaDirecta(cod, 4, QString()),
         {34, 54, 20, 4, 2.75},
         {1, 1, 0.0, esp, esp, nulo, "Tonica"},
         0},
        {"regularisation down to nothing",
         normal,
         MovimientoStock::regularizacion(cod, 30, QStringLiteral("recuento")),
         {0, 50, 50, 4, 2.75},
         {2, 3, 0.0, "recuento", esp, nulo, "Tonica"},
         0},
        {"wastage 2,5",
         normal,
         MovimientoStock::merma(cod, 2.5, QStringLiteral("rotura")),
         {27.5, 50, 22.5, 4, 2.75},
         {2, 10, 0.0, "rotura", esp, nulo, "Tonica"},
         0},
        // A product whose stock is not kept keeps its empty columns.
        {"wastage on empty columns",
         QVariantList{nulo, nulo, nulo, nulo, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::merma(cod, 2.5, QString()),
         {vacia, vacia, vacia, vacia, 2.75},
         {2, 10, 0.0, esp, esp, nulo, "Tonica"},
         0},
        {"wastage on an empty stock only",
         QVariantList{nulo, 50.0, 20.0, 4.0, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::merma(cod, 2.5, QString()),
         {vacia, 50, 22.5, 4, 2.75},
         {2, 10, 0.0, esp, esp, nulo, "Tonica"},
         0},
        {"direct entry on empty columns",
         QVariantList{nulo, nulo, nulo, nulo, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::entradaDirecta(cod, 4, QString()),
         {vacia, vacia, vacia, vacia, 2.75},
         {1, 1, 0.0, esp, esp, nulo, "Tonica"},
         0},
        {"regularisation of nothing on empty columns",
         QVariantList{nulo, nulo, nulo, nulo, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::regularizacion(cod, 0, QString()),
         {vacia, vacia, vacia, vacia, 2.75},
         {2, 3, 0.0, esp, esp, nulo, "Tonica"},
         0},
        {"goods received on empty columns",
         QVariantList{nulo, nulo, nulo, nulo, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::entradaPedido(8, cod, 2.5, 3.1, QString()),
         {vacia, vacia, vacia, vacia, 3.1},
         {},
         0},
        // An empty kitchen stock counts as 0.
        {"kitchen write-off of nothing on an empty kitchen stock",
         QVariantList{30.0, 50.0, 20.0, nulo, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::bajaCocina(cod, 0),
         {30, 50, 20, 0, 2.75},
         {1, 7, 2.75, esp, esp, nulo, "Tonica"},
         1},
        {"supplier return",
         normal,
         MovimientoStock::devolucionProveedor(cod, 5, QStringLiteral("caducado")),
         {25, 50, 25, 4, 2.75},
         {2, 9, 0.0, esp, "caducado", nulo, "Tonica"},
         0},
        {"kitchen write-off",
         normal,
         MovimientoStock::bajaCocina(cod, 1.5),
         {30, 50, 20, 2.5, 2.75},
         {1, 7, 2.75, esp, esp, nulo, "Tonica"},
         1},
        {"kitchen write-off of all of it",
         normal,
         MovimientoStock::bajaCocina(cod, 4),
         {30, 50, 20, 0, 2.75},
         {1, 7, 2.75, esp, esp, nulo, "Tonica"},
         1},
        {"inventory without cost or name",
         QVariantList{30.0, 50.0, 20.0, 4.0, nulo, nulo},
         MovimientoStock::inventario(cod, 12),
         {12, 12, 0, 0, vacia},
         {1, 4, 0.0, esp, esp, 0.0, ""},
         0},
        {"goods received 2,5",
         QVariantList{10.0, 10.0, 3.0, 1.0, 2.75, QStringLiteral("Tonica")},
         MovimientoStock::entradaPedido(8, cod, 2.5, 3.1, QString()),
         {12.5, 12.5, 3, 1, 3.1},
         {},
         0},
    };
    // The lambda captures k by reference; it runs inside filasPorMotor, before the loop variable
    // changes.
    for (const Caso &k : casos)
        filasPorMotor(k.nombre, [&](QTestData &f) {
            f << k.antes << k.m << k.despues << k.fila << k.diario;
        });
}

void tst_RegistroStock::efectosPorTipo()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QVariantList, antes);
    QFETCH(MovimientoStock, movimiento);
    QFETCH(Efecto, despues);
    QFETCH(QVariantList, fila);
    QFETCH(int, diario);
    QVERIFY(abrir(engine));
    // Seeds the product under the movement's own code, so every factory-made movement finds its
    // row.
    producto(*m_c, movimiento.codigo, antes[0], antes[1], antes[2], antes[3], antes[4], antes[5]);
    // A second product with stock 1; after the posting it must still hold 1, which shows the
    // update is limited to the posted code.
    producto(*m_c, QStringLiteral("43"), 1.0, 1.0, 0.0, 1.0);

    RegistroStock registro(*m_c, QStringLiteral("T1"), [] { return kHoy; });
    const ResultadoRegistro r = registro.Registrar(movimiento);
    QVERIFY2(r.registrado(), qPrintable(r.mensaje()));

    // Reads back the five Productos columns in the same order as the Efecto fields.
    const Recordset p = m_c->query(QStringLiteral("select stock, entrada, salida, "
                                                  "stockconsumointerno, Coste from Productos "
                                                  "where Codigo = ?"),
                                   {movimiento.codigo});
    QVERIFY(igual(p.value(0), despues.stock));
    QVERIFY(igual(p.value(1), despues.entrada));
    QVERIFY(igual(p.value(2), despues.salida));
    QVERIFY(igual(p.value(3), despues.interno));
    QVERIFY(igual(p.value(4), despues.coste));
    // The other product is left alone.
    QVERIFY(igual(columna(*m_c,
                          QStringLiteral("select stock from Productos where Codigo = ?"),
                          {QStringLiteral("43")}),
                  1));

    const Recordset h = m_c->query(
        QStringLiteral("select Tipo, DescripcionTipo, Coste, ObservacionR, ObservacionC, "
                       "cantidadBarra, Nombre, Cantidad, Codigo, fecha, Tienda, indice from "
                       "HistoricoStock"));
    // An empty fila means the kind writes no history row, as with goods received.
    if (fila.isEmpty()) {
        QCOMPARE(h.RecordCount(), 0);
    } else {
        QCOMPARE(h.RecordCount(), 1);
        QCOMPARE(h.value(0).toInt(), fila[0].toInt());
        QCOMPARE(h.value(1).toInt(), fila[1].toInt());
        // History cost is the product cost for kinds 4 and 7 and 0 for the others, according to
        // the data rows.
        QVERIFY(igual(h.value(2), fila[2].toDouble()));
        QCOMPARE(h.value(3).toString(), fila[3].toString());
        QCOMPARE(h.value(4).toString(), fila[4].toString());
        // Only inventory is expected to fill cantidadBarra, with 0; every other kind leaves it
        // null.
        if (fila[5].isNull())
            QVERIFY(h.value(5).isNull());
        else
            QVERIFY(igual(h.value(5), fila[5].toDouble()));
        // The name must not be null even when the product's name is; the data row expects an empty
        // string.
        QVERIFY(!h.value(6).isNull());
        QCOMPARE(h.value(6).toString(), fila[6].toString());
        QVERIFY(igual(h.value(7), movimiento.cantidad));
        QCOMPARE(h.value(8).toString(), movimiento.codigo);
        // The history date is kHoy at midnight, taken from the registry's date callback rather
        // than the clock.
        QCOMPARE(h.value(9).toDateTime(), QDateTime(kHoy, QTime(0, 0)));
        QCOMPARE(h.value(10).toString(), QStringLiteral("T1"));
        // The only history row of the day, so its index is 1.
        QCOMPARE(h.value(11).toInt(), 1);
    }

    // The kitchen journal gets a row only for write-offs, as the diario column shows.
    const Recordset d = m_c->query(QStringLiteral(
        "select codigoproducto, cantidadEntrada, tipomovimiento, Fecha from stockconsumointerno"));
    QCOMPARE(d.RecordCount(), diario);
    if (diario) {
        // Compared as integers because the journal keeps the product code as a number.
        QCOMPARE(d.value(0).toLongLong(), movimiento.codigo.toLongLong());
        QVERIFY(igual(d.value(1), movimiento.cantidad));
        // Write-offs are expected to record movement type 2 in the journal.
        QCOMPARE(d.value(2).toInt(), 2);
        QCOMPARE(d.value(3).toDateTime(), QDateTime(kHoy, QTime(0, 0)));
    }
}

void tst_RegistroStock::entradaPedidoEscribeElAlbaran_data()
{
    addEngineRows();
}

void tst_RegistroStock::entradaPedidoEscribeElAlbaran()
{
    TEZ_FETCH_ENGINE(engine);
    QVERIFY(abrir(engine));
    producto(*m_c, QStringLiteral("42"), 10.0, 10.0, 0.0, 0.0);
    producto(*m_c, QStringLiteral("43"), 0.0, 0.0, 0.0, 0.0);
    // Order 8 is dated two days before kHoy, so the check that the header date is kHoy shows the
    // header does not copy the order date.
    m_c->execute(
        QStringLiteral("insert into pedidos (cod, proveedor, fecha, observaciones, "
                       "estado) values (?, ?, ?, ?, ?)"),
        {8, QStringLiteral("3"), kHoy.addDays(-2), QStringLiteral("urgente"), QStringLiteral("1")});
    // An existing note line, cod 41, from another order; the new lines must continue the numbering
    // from it.
    m_c->execute(QStringLiteral("insert into detalle_entrada (cod, pedido, producto, unidades) "
                                "values (?, ?, ?, ?)"),
                 {41, 5, QStringLiteral("43"), 1.0});

    // Captured by reference, so moving dia later changes the date the same registry uses for later
    // postings.
    QDate dia = kHoy;
    RegistroStock registro(*m_c, QStringLiteral("T1"), [&] { return dia; });
    // The first posting on order 8 creates its header and a 2-unit line with cost 3.5 and the
    // remark.
    QVERIFY(registro
                .Registrar(MovimientoStock::entradaPedido(
                    8, QStringLiteral("42"), 2, 3.5, QStringLiteral("caja rota")))
                .registrado());
    // The second day: only the header date check below shows this change has no effect on an
    // existing header.
    dia = kHoy.addDays(1);
    QVERIFY(registro.Registrar(MovimientoStock::entradaPedido(8, QStringLiteral("43"), 1.5, 1, {}))
                .registrado());
    // Nothing received: the product's cost still changes, no note line.
    QVERIFY(registro.Registrar(MovimientoStock::entradaPedido(8, QStringLiteral("43"), 0, 1.25, {}))
                .registrado());

    const Recordset cab = m_c->query(QStringLiteral(
        "select cod, proveedor, fecha, entrega, observaciones, estado from cabecera_entrada"));
    // Three postings, but only one header for order 8.
    QCOMPARE(cab.RecordCount(), 1);
    QCOMPARE(cab.value(0).toInt(), 8);
    QCOMPARE(cab.value(1).toString(), QStringLiteral("3"));
    // The header keeps the day of the order's first posting.
    QCOMPARE(cab.value(2).toDateTime().date(), kHoy);
    // Both fecha and entrega are expected to take the day of the first posting.
    QCOMPARE(cab.value(3).toDateTime().date(), kHoy);
    // The remark and status are copied from the pedidos row of order 8.
    QCOMPARE(cab.value(4).toString(), QStringLiteral("urgente"));
    QCOMPARE(cab.value(5).toString(), QStringLiteral("1"));

    const Recordset det = m_c->query(
        QStringLiteral("select cod, pedido, producto, unidades, coste, estado, observaciones from "
                       "detalle_entrada where pedido = ? order by cod"),
        {8});
    // Two lines: 2 units and 1.5 units. The posting of 0 units adds none.
    QCOMPARE(det.RecordCount(), 2);
    // New lines take cod values after the highest existing one: 41 + 1 = 42, then 43.
    QCOMPARE(det.value(0).toInt(), 42);
    QCOMPARE(det.value(2).toString(), QStringLiteral("42"));
    QVERIFY(igual(det.value(3), 2));
    QVERIFY(igual(det.value(4), 3.5));
    // A line's status is written as an empty string, not left null.
    QVERIFY(!det.value(5).isNull());
    QCOMPARE(det.value(5).toString(), QString());
    QCOMPARE(det.value(6).toString(), QStringLiteral("caja rota"));
    // The second line on order 8 gets cod 43.
    QVERIFY(igual(det.row(1).at(0), 43));
    // The last posting, of 0 units, still sets product 43's cost to 1.25.
    QVERIFY(igual(columna(*m_c,
                          QStringLiteral("select Coste from Productos where Codigo = ?"),
                          {QStringLiteral("43")}),
                  1.25));
    // Goods received never write to the history table.
    QCOMPARE(columna(*m_c, QStringLiteral("select count(*) from HistoricoStock")).toInt(), 0);

    // The first posting of another order, of no units, writes that order's header alone.
    m_c->execute(QStringLiteral("insert into pedidos (cod, proveedor, fecha, observaciones, "
                                "estado) values (?, ?, ?, ?, ?)"),
                 {9, QStringLiteral("4"), kHoy, QStringLiteral("tarde"), QStringLiteral("0")});
    // Posted while dia is kHoy + 1, so the new header for order 9 gets that date.
    QVERIFY(registro.Registrar(MovimientoStock::entradaPedido(9, QStringLiteral("43"), 0, 1.5, {}))
                .registrado());
    const Recordset sinUnidades = m_c->query(
        QStringLiteral("select proveedor, fecha, observaciones, estado from cabecera_entrada "
                       "where cod = ?"),
        {9});
    QCOMPARE(sinUnidades.RecordCount(), 1);
    QCOMPARE(sinUnidades.value(0).toString(), QStringLiteral("4"));
    // This is the date from the callback at the time of posting, not the order date kHoy.
    QCOMPARE(sinUnidades.value(1).toDateTime().date(), dia);
    QCOMPARE(sinUnidades.value(2).toString(), QStringLiteral("tarde"));
    QCOMPARE(sinUnidades.value(3).toString(), QStringLiteral("0"));
    // The zero-unit posting creates order 9's header but no line.
    QCOMPARE(
        columna(*m_c, QStringLiteral("select count(*) from detalle_entrada where pedido = ?"), {9})
            .toInt(),
        0);
}

void tst_RegistroStock::productoNoEncontrado_data()
{
    const QString borrado = QStringLiteral("50");
    const QString ninguno = QStringLiteral("51");
    using E = EstadoRegistro;
    const QList<CasoEstado> casos = {
        {"deleted, direct entry",
         MovimientoStock::entradaDirecta(borrado, 1, {}),
         E::ProductoNoEncontrado},
        {"deleted, regularisation",
         MovimientoStock::regularizacion(borrado, 1, {}),
         E::ProductoNoEncontrado},
        {"deleted, wastage", MovimientoStock::merma(borrado, 1, {}), E::ProductoNoEncontrado},
        {"deleted, return",
         MovimientoStock::devolucionProveedor(borrado, 1, {}),
         E::ProductoNoEncontrado},
        {"deleted, goods received",
         MovimientoStock::entradaPedido(1, borrado, 1, 1, {}),
         E::ProductoNoEncontrado},
        {"deleted, inventory", MovimientoStock::inventario(borrado, 1), E::Registrado},
        {"deleted, write-off", MovimientoStock::bajaCocina(borrado, 1), E::Registrado},
        {"missing, inventory", MovimientoStock::inventario(ninguno, 1), E::ProductoNoEncontrado},
        {"missing, write-off", MovimientoStock::bajaCocina(ninguno, 1), E::ProductoNoEncontrado},
        {"missing, wastage", MovimientoStock::merma(ninguno, 1, {}), E::ProductoNoEncontrado},
    };
    filasDeEstado(casos);
}

void tst_RegistroStock::productoNoEncontrado()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(MovimientoStock, movimiento);
    QFETCH(EstadoRegistro, estado);
    QVERIFY(abrir(engine));
    // Product 50 is flagged deleted through Borrar = -1; code 51 is never inserted.
    producto(*m_c, QStringLiteral("50"), 5.0, 5.0, 0.0, 5.0, 1.0, QStringLiteral("Viejo"), true);
    RegistroStock registro(*m_c, QStringLiteral("T1"), [] { return kHoy; });

    // BuscarProducto must agree with Registrar on whether the product can be posted, for the same
    // code and kind.
    QCOMPARE(registro.BuscarProducto(movimiento.codigo, movimiento.tipo).has_value(),
             estado == EstadoRegistro::Registrado);
    // Snapshot taken after the lookup, so the comparison covers only what Registrar writes.
    const QString antes = foto(*m_c);
    const ResultadoRegistro r = registro.Registrar(movimiento);
    QCOMPARE(r.estado, estado);
    if (estado != EstadoRegistro::Registrado) {
        // A refused posting leaves all five tables unchanged and explains itself with a message.
        QCOMPARE(foto(*m_c), antes);
        QVERIFY(!r.mensaje().isEmpty());
    }
}

void tst_RegistroStock::stockLeidoDentroDeLaTransaccion_data()
{
    const QString cod = QStringLiteral("42");
    using E = EstadoRegistro;
    // The screen saw 10 in both stocks; another terminal has taken them to 3 since.
    const QList<CasoEstado> casos = {
        {"regularisation above", MovimientoStock::regularizacion(cod, 5, {}), E::StockInsuficiente},
        {"regularisation equal", MovimientoStock::regularizacion(cod, 3, {}), E::Registrado},
        {"return above", MovimientoStock::devolucionProveedor(cod, 3.5, {}), E::StockInsuficiente},
        {"write-off above", MovimientoStock::bajaCocina(cod, 4), E::StockInsuficiente},
        {"write-off equal", MovimientoStock::bajaCocina(cod, 3), E::Registrado},
        {"wastage is not checked", MovimientoStock::merma(cod, 5, {}), E::Registrado},
    };
    filasDeEstado(casos);
}

void tst_RegistroStock::stockLeidoDentroDeLaTransaccion()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(MovimientoStock, movimiento);
    QFETCH(EstadoRegistro, estado);
    QVERIFY(abrir(engine));
    // Both stock and kitchen stock start at 10.
    producto(*m_c, movimiento.codigo, 10.0, 10.0, 0.0, 10.0);
    RegistroStock registro(*m_c, QStringLiteral("T1"), [] { return kHoy; });
    // What a screen would have shown: 10, read before the other connection's change.
    const auto visto = registro.BuscarProducto(movimiento.codigo, movimiento.tipo);
    QVERIFY(visto);
    QCOMPARE(visto->stock, 10.0);

    // A separate connection on the same source lowers both stocks to 3 without the registry's
    // knowledge. A refusal then shows that Registrar checks the stock it reads at posting time,
    // not the value returned by the earlier lookup.
    Connection otro;
    QVERIFY(otro.open(QStringLiteral("hosteleria")));
    otro.execute(QStringLiteral("update Productos set stock = ?, stockconsumointerno = ?"),
                 {3.0, 3.0});

    const QString antes = foto(*m_c);
    QCOMPARE(registro.Registrar(movimiento).estado, estado);
    // Only refusals are compared, because accepted cases legitimately change the tables.
    if (estado == EstadoRegistro::StockInsuficiente)
        QCOMPARE(foto(*m_c), antes);
}

void tst_RegistroStock::falloEnCualquierSentenciaNoGuardaNada_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<MovimientoStock>("movimiento");
    const QString cod = QStringLiteral("42");
    // One case per kind; each seeds product 42 and order 8, so every kind reaches its writes.
    const QList<QPair<const char *, MovimientoStock>> casos = {
        {"direct entry", MovimientoStock::entradaDirecta(cod, 1, QStringLiteral("x"))},
        {"regularisation", MovimientoStock::regularizacion(cod, 1, {})},
        {"wastage", MovimientoStock::merma(cod, 1, {})},
        {"supplier return", MovimientoStock::devolucionProveedor(cod, 1, {})},
        {"inventory", MovimientoStock::inventario(cod, 1)},
        {"kitchen write-off", MovimientoStock::bajaCocina(cod, 1)},
        {"goods received", MovimientoStock::entradaPedido(8, cod, 1, 2, {})},
    };
    for (const auto &[nombre, m] : casos)
        filasPorMotor(nombre, [&](QTestData &f) { f << m; });
}

void tst_RegistroStock::falloEnCualquierSentenciaNoGuardaNada()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(MovimientoStock, movimiento);
    QVERIFY(abrir(engine));
    // Stock 10 in every column, enough for the one-unit postings of every kind.
    producto(*m_c, movimiento.codigo, 10.0, 10.0, 0.0, 10.0);
    // Order 8 must exist so the goods-received case reaches its header and line writes.
    m_c->execute(QStringLiteral("insert into pedidos (cod, proveedor, estado) values (?, ?, ?)"),
                 {8, QStringLiteral("3"), QStringLiteral("1")});
    RegistroStock registro(*m_c, QStringLiteral("T1"), [] { return kHoy; });
    // Baseline that every failed attempt must leave intact.
    const QString antes = foto(*m_c);

    // Each statement of the posting in turn fails; every time nothing is kept, and the
    // connection is fit for the next posting.
    int fallos = 0;
    // Round n resets the count and makes the n-th statement of the posting throw. Once n is past
    // the last statement of the posting, the posting succeeds and the loop ends, so the number of
    // failed rounds equals the statements it issued. The bound of 29 only stops a posting that
    // never succeeds.
    for (int n = 1; n < 30; ++n) {
        m_c->cuenta = 0;
        m_c->fallarEn = n;
        const ResultadoRegistro r = registro.Registrar(movimiento);
        // Disarmed before foto runs, so the snapshot's own queries can never be the one that
        // throws.
        m_c->fallarEn = 0;
        if (r.registrado())
            break;
        ++fallos;
        // A thrown DbError is reported as Fallo with its text kept in r.error, and no transaction
        // is left open for the next round.
        QCOMPARE(r.estado, EstadoRegistro::Fallo);
        QVERIFY(r.error.contains(QLatin1String("fallo provocado")));
        QVERIFY(!m_c->inTransaction());
        QCOMPARE(foto(*m_c), antes);
    }
    // At least the product read and every write failed once.
    QVERIFY2(fallos >= 3, qPrintable(QString::number(fallos)));
    // The final successful round really did write, so the unchanged snapshots above were not due
    // to a posting with no effect.
    QVERIFY(foto(*m_c) != antes);
}

void tst_RegistroStock::cantidadNoValida()
{
    // SQLite only, on a local connection, because the checks do not depend on the engine.
    m_inst->addSource(QStringLiteral("hosteleria"), TestEngine::SQLite);
    FailingConnection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    crearTablas(c);
    producto(c, QStringLiteral("42"), 10.0, 10.0, 0.0, 10.0);
    // An empty store; the refusals below happen before any store-specific numbering.
    RegistroStock registro(c, {}, [] { return kHoy; });
    const QString antes = foto(c);
    // A negative quantity, NaN and +infinity are each refused as CantidadNoValida.
    for (double q : {-1.0, std::nan(""), HUGE_VAL})
        QCOMPARE(registro.Registrar(MovimientoStock::merma(QStringLiteral("42"), q, {})).estado,
                 EstadoRegistro::CantidadNoValida);
    // The kitchen journal keeps the product as a number.
    producto(c, QStringLiteral("A7"), 10.0, 10.0, 0.0, 10.0);
    // "A7" exists and has kitchen stock, but it is not numeric and the journal needs a numeric
    // code, so the write-off is refused as ProductoNoEncontrado.
    QCOMPARE(registro.Registrar(MovimientoStock::bajaCocina(QStringLiteral("A7"), 1)).estado,
             EstadoRegistro::ProductoNoEncontrado);
    // The snapshot gains exactly one line, the A7 product row, so none of the four refusals wrote
    // anything.
    QCOMPARE(foto(c).count(QLatin1Char('\n')), antes.count(QLatin1Char('\n')) + 1);
}

void tst_RegistroStock::fueraDeRango_data()
{
    // The limit is 1.000.000.000.000. An entry or goods received of 1 would take stock to that
    // limit, and wastage, regularisation or a return of 1 would take salida to it, so all are
    // FueraDeRango, while 0.999 lands at 999999999999.999 and passes. Quantities at or past the
    // limit themselves are CantidadExcesiva, costs of 1e12 or -1e12 are CosteExcesivo, and
    // non-finite values are reported as not valid.
    const QString cod = QStringLiteral("42");
    using E = EstadoRegistro;
    // The product holds 999.999.999.999 in stock, entrada and salida, one unit below the limit.
    const QList<CasoEstado> casos = {
        {"direct entry", MovimientoStock::entradaDirecta(cod, 1, {}), E::FueraDeRango},
        {"goods received", MovimientoStock::entradaPedido(8, cod, 1, 1, {}), E::FueraDeRango},
        {"wastage", MovimientoStock::merma(cod, 1, {}), E::FueraDeRango},
        {"regularisation", MovimientoStock::regularizacion(cod, 1, {}), E::FueraDeRango},
        {"supplier return", MovimientoStock::devolucionProveedor(cod, 1, {}), E::FueraDeRango},
        {"direct entry below the limit",
         MovimientoStock::entradaDirecta(cod, 0.999, {}),
         E::Registrado},
        {"quantity at the limit", MovimientoStock::inventario(cod, 1e12), E::CantidadExcesiva},
        {"quantity a double cannot hold",
         MovimientoStock::bajaCocina(cod, 9007199254740993.0),
         E::CantidadExcesiva},
        {"quantity of 308 digits", MovimientoStock::merma(cod, 1e308, {}), E::CantidadExcesiva},
        {"count below the limit",
         MovimientoStock::inventario(cod, 999999999999.999),
         E::Registrado},
        {"cost at the limit",
         MovimientoStock::entradaPedido(8, cod, 0, 1e12, {}),
         E::CosteExcesivo},
        {"negative cost past the limit",
         MovimientoStock::entradaPedido(8, cod, 0, -1e12, {}),
         E::CosteExcesivo},
        {"infinite cost",
         MovimientoStock::entradaPedido(8, cod, 1, HUGE_VAL, {}),
         E::CosteNoValido},
        {"cost no number",
         MovimientoStock::entradaPedido(8, cod, 1, std::nan(""), {}),
         E::CosteNoValido},
        {"infinite quantity", MovimientoStock::merma(cod, -HUGE_VAL, {}), E::CantidadNoValida},
    };
    // Every case runs on both engines, so both stores keep 999999999999.999 without loss.
    filasDeEstado(casos);
}

// A quantity or cost at or past the limit, or one whose result would reach it, is refused
// with its own message, which gives the limit, before anything is written, on both engines;
// just below it every decimal is kept.
void tst_RegistroStock::fueraDeRango()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(MovimientoStock, movimiento);
    QFETCH(EstadoRegistro, estado);
    QVERIFY(abrir(engine));
    const double casi = LimiteCantidades - 1;
    // Stock, entrada and salida all start one unit below the limit, so any kind that adds to one
    // of them reaches the limit.
    producto(*m_c, movimiento.codigo, casi, casi, casi, 4.0);
    m_c->execute(QStringLiteral("insert into pedidos (cod, proveedor, estado) values (?, ?, ?)"),
                 {8, QStringLiteral("3"), QStringLiteral("1")});
    RegistroStock registro(*m_c, QStringLiteral("T1"), [] { return kHoy; });
    const QString antes = foto(*m_c);
    const ResultadoRegistro r = registro.Registrar(movimiento);
    QCOMPARE(r.estado, estado);
    if (estado == EstadoRegistro::Registrado) {
        // An inventory replaces the stock with the count; the accepted entry adds to it:
        // 999999999999 + 0.999 = 999999999999.999.
        const double esperado = movimiento.tipo == TipoMovimiento::Inventario
                                    ? movimiento.cantidad
                                    : casi + movimiento.cantidad;
        QCOMPARE(m_c->scalar(QStringLiteral("select stock from Productos where Codigo = ?"),
                             {movimiento.codigo})
                     .toDouble(),
                 esperado);
        // The stored value survives rounding to thousandths unchanged, so all three decimals came
        // back intact.
        QCOMPARE(std::round(esperado * 1000) / 1000, esperado);
        return;
    }
    QCOMPARE(foto(*m_c), antes);
    // Every refusal here ends with the same closing sentence, so the user always sees that nothing
    // was posted.
    QVERIFY(r.mensaje().endsWith(QLatin1String("No se ha registrado el movimiento.")));
    // Range refusals quote the limit formatted with dot separators; invalid NaN or infinite values
    // do not.
    if (estado != EstadoRegistro::CosteNoValido && estado != EstadoRegistro::CantidadNoValida)
        QVERIFY2(r.mensaje().contains(QLatin1String("1.000.000.000.000")), qPrintable(r.mensaje()));
    QVERIFY(!m_c->inTransaction());
}

void tst_RegistroStock::anotacionesSobreLaDemo_data()
{
    addEngineRows();
}

// Every kind of posting on the demo database, each on a product of its own, writes exactly
// the rows and columns its kind calls for and nothing else.
void tst_RegistroStock::anotacionesSobreLaDemo()
{
    TEZ_FETCH_ENGINE(engine);
    // Builds the full shipped schema filled with RESTAURANTE demo data dated kHoy, instead of the
    // bare tables that abrir creates.
    m_inst->addSource(QStringLiteral("hosteleria"), engine);
    m_c = std::make_unique<FailingConnection>();
    QVERIFY(m_c->open(QStringLiteral("hosteleria")));
    createShippedDatabase(*m_c);
    DemoData::fillDemoData(*m_c, QStringLiteral("RESTAURANTE"), kHoy);
    Connection &c = *m_c;

    // The demo's products as they stand, by code.
    struct Fila
    {
        QString nombre;
        QVariant coste, stock, entrada, salida, interno;
    };
    // Snapshot of every product by code, compared before and after to show that only the chosen
    // products change.
    const auto productos = [&] {
        QMap<QString, Fila> out;
        const Recordset rs
            = c.query(QStringLiteral("select Codigo, Nombre, Coste, stock, entrada, salida, "
                                     "stockconsumointerno from Productos"));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            const QVector<QVariant> &f = rs.row(i);
            out.insert(f.at(0).toString(),
                       {f.at(1).toString(), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6)});
        }
        return out;
    };
    const QMap<QString, Fila> antes = productos();
    // Each posting on a product of its own: a kitchen product with kitchen stock, the first
    // line of an order received in part (it has its note header) and of one still waiting
    // (none yet), and sale products with stock enough for the rest.
    const QString k = c.scalar(QStringLiteral("select min(Codigo) from Productos where "
                                              "tipoprod = ? and stockconsumointerno >= ?"),
                               {0, 2.0})
                          .toString();
    QVERIFY(!k.isEmpty());
    // "%1" becomes "in" for the lowest order not in status "2" that already has a header, and "not
    // in" for one that has none yet.
    const QString abierto = QStringLiteral("select min(cod) from pedidos where estado <> ? and cod "
                                           "%1 (select cod from cabecera_entrada)");
    const qint64 enParte
        = c.scalar(abierto.arg(QLatin1String("in")), {QStringLiteral("2")}).toLongLong();
    const qint64 esperando
        = c.scalar(abierto.arg(QLatin1String("not in")), {QStringLiteral("2")}).toLongLong();
    QVERIFY(enParte > 0 && esperando > 0);
    QStringList usados{k};
    // Returns the lowest-coded product on the order's lines that no other posting uses, and
    // records it in usados. An empty result means every line's product is already taken.
    const auto lineaDe = [&](qint64 pedido) {
        const Recordset rs = c.query(
            QStringLiteral("select producto from pedidosdet where pedido = ? order by producto"),
            {pedido});
        for (int i = 0; i < rs.RecordCount(); ++i)
            if (!usados.contains(rs.row(i).at(0).toString())) {
                usados << rs.row(i).at(0).toString();
                return usados.last();
            }
        return QString();
    };
    const QString recibido = lineaDe(enParte);
    const QString sinUnidades = lineaDe(esperando);
    QVERIFY(!recibido.isEmpty() && !sinUnidades.isEmpty());
    // Sale products with at least 5 in stock, which covers the 2, 1.5 and 1 unit outflows below.
    const Recordset venta = c.query(
        QStringLiteral("select Codigo from Productos where tipoprod <> ? and stock >= ? order "
                       "by Codigo"),
        {0, 5.0});
    QStringList v;
    // The first five not already chosen, one per remaining kind, so each product takes a single
    // posting.
    for (int i = 0; i < venta.RecordCount() && v.size() < 5; ++i)
        if (!usados.contains(venta.row(i).at(0).toString()))
            v << venta.row(i).at(0).toString();
    QCOMPARE(v.size(), 5);
    const int historicoAntes
        = c.scalar(QStringLiteral("select count(*) from HistoricoStock")).toInt();
    const int lineasAntes
        = c.scalar(QStringLiteral("select count(*) from detalle_entrada")).toInt();
    // The new note line is expected at ultimaLinea + 1; for example, a highest cod of 40 makes it
    // 41.
    const qint64 ultimaLinea
        = c.scalar(QStringLiteral("select max(cod) from detalle_entrada")).toLongLong();
    // The header row of the partly received order, compared field by field after posting to show
    // it is untouched.
    const Recordset cabeceraParte
        = c.query(QStringLiteral("select * from cabecera_entrada where cod = ?"), {enParte});

    // The RESTAURANTE edition has no store.
    RegistroStock registro(c, QString(), [] { return kHoy; });
    // One posting of each kind, plus two goods-received postings: one with units on the partly
    // received order and one with none on the waiting order.
    const QList<MovimientoStock> movimientos = {
        MovimientoStock::entradaDirecta(v[0], 4, QStringLiteral("regalo")),
        MovimientoStock::regularizacion(v[1], 2, QString()),
        MovimientoStock::merma(v[2], 1.5, QStringLiteral("rotura")),
        MovimientoStock::devolucionProveedor(v[3], 1, QStringLiteral("caducado")),
        MovimientoStock::inventario(v[4], 12),
        MovimientoStock::bajaCocina(k, 2),
        MovimientoStock::entradaPedido(enParte, recibido, 3, 1.25, QStringLiteral("ok")),
        MovimientoStock::entradaPedido(esperando, sinUnidades, 0, 2.5, QString()),
    };
    for (const MovimientoStock &m : movimientos) {
        const ResultadoRegistro r = registro.Registrar(m);
        QVERIFY2(r.registrado(), qPrintable(m.codigo + QStringLiteral(": ") + r.mensaje()));
    }

    // The products: each column as its kind says, every other product as it was.
    const QMap<QString, Fila> despues = productos();
    // Adds the change to a column that has a value and keeps an empty column empty, matching what
    // efectosPorTipo expects for null columns.
    const auto mas = [](const QVariant &x, double d) {
        return x.isNull() ? QVariant() : QVariant(x.toDouble() + d);
    };
    // Starts from the before snapshot and applies each kind's effect to its own product only.
    QMap<QString, Fila> esperado = antes;
    esperado[v[0]].stock = mas(antes[v[0]].stock, 4);
    esperado[v[0]].entrada = mas(antes[v[0]].entrada, 4);
    esperado[v[1]].stock = mas(antes[v[1]].stock, -2);
    esperado[v[1]].salida = mas(antes[v[1]].salida, 2);
    esperado[v[2]].stock = mas(antes[v[2]].stock, -1.5);
    esperado[v[2]].salida = mas(antes[v[2]].salida, 1.5);
    esperado[v[3]].stock = mas(antes[v[3]].stock, -1);
    esperado[v[3]].salida = mas(antes[v[3]].salida, 1);
    // An inventory of 12 sets stock and entrada to 12 and clears salida and kitchen stock,
    // whatever they held.
    esperado[v[4]].stock = 12.0;
    esperado[v[4]].entrada = 12.0;
    esperado[v[4]].salida = 0.0;
    esperado[v[4]].interno = 0.0;
    // Product k was chosen with kitchen stock of at least 2, so it is never null here.
    esperado[k].interno = antes[k].interno.toDouble() - 2;
    esperado[recibido].stock = mas(antes[recibido].stock, 3);
    esperado[recibido].entrada = mas(antes[recibido].entrada, 3);
    esperado[recibido].coste = 1.25;
    esperado[sinUnidades].coste = 2.5;
    // Same codes before and after, so no product was added or removed.
    QCOMPARE(despues.keys(), esperado.keys());
    // Two values match when both are null, or when both are numbers within 1e-9 of each other.
    const auto mismo = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull()
               && (a.isNull() || std::abs(a.toDouble() - b.toDouble()) < 1e-9);
    };
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        const Fila &e = it.value();
        const Fila &d = despues[it.key()];
        QVERIFY2(mismo(d.stock, e.stock) && mismo(d.entrada, e.entrada) && mismo(d.salida, e.salida)
                     && mismo(d.interno, e.interno) && mismo(d.coste, e.coste)
                     && d.nombre == e.nombre,
                 qPrintable(it.key()));
    }

    // The history: the day's rows, numbered per store for kinds 1, 3, 9 and 10 and over
    // every store for 4 and 7, with the values of each kind.
    const Recordset h
        = c.query(QStringLiteral("select Codigo, Nombre, Tipo, DescripcionTipo, Cantidad, Coste, "
                                 "ObservacionR, ObservacionC, Tienda, indice, cantidadBarra from "
                                 "HistoricoStock where fecha = ? order by indice"),
                  {kHoy});
    const QString esp = QStringLiteral(" ");
    const auto coste = [&](const QString &codigo) { return antes[codigo].coste.toDouble(); };
    // Expected in index order: code, Tipo, DescripcionTipo, Cantidad, Coste, ObservacionR,
    // ObservacionC, indice, cantidadBarra. With no store, the per-store and all-store numberings
    // coincide, so indices run from 1 to 6 in posting order, and goods received add no row.
    const QList<QVariantList> filas = {
        {v[0], 1, 1, 4.0, 0.0, "regalo", esp, 1, QVariant()},
        {v[1], 2, 3, 2.0, 0.0, esp, esp, 2, QVariant()},
        {v[2], 2, 10, 1.5, 0.0, "rotura", esp, 3, QVariant()},
        {v[3], 2, 9, 1.0, 0.0, esp, "caducado", 4, QVariant()},
        {v[4], 1, 4, 12.0, coste(v[4]), esp, esp, 5, 0.0},
        {k, 1, 7, 2.0, coste(k), esp, esp, 6, QVariant()},
    };
    QCOMPARE(h.RecordCount(), filas.size());
    for (int i = 0; i < filas.size(); ++i) {
        const QVector<QVariant> &f = h.row(i);
        const QVariantList &e = filas.at(i);
        QCOMPARE(f.at(0).toString(), e.at(0).toString());
        QCOMPARE(f.at(1).toString(), antes[e.at(0).toString()].nombre);
        QCOMPARE(f.at(2).toInt(), e.at(1).toInt());
        QCOMPARE(f.at(3).toInt(), e.at(2).toInt());
        QVERIFY(igual(f.at(4), e.at(3).toDouble()));
        QVERIFY(igual(f.at(5), e.at(4).toDouble()));
        QCOMPARE(f.at(6).toString(), e.at(5).toString());
        QCOMPARE(f.at(7).toString(), e.at(6).toString());
        // With no store, Tienda is written as an empty string, not null.
        QVERIFY(!f.at(8).isNull());
        QCOMPARE(f.at(8).toString(), QString());
        QCOMPARE(f.at(9).toInt(), e.at(7).toInt());
        QVERIFY(e.at(8).isNull() ? f.at(10).isNull() : igual(f.at(10), e.at(8).toDouble()));
    }
    // The history grew by exactly the six rows checked above.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from HistoricoStock")).toInt(),
             historicoAntes + filas.size());

    // The kitchen journal: one write-off row.
    const Recordset diario
        = c.query(QStringLiteral("select codigoproducto, cantidadEntrada, tipomovimiento from "
                                 "stockconsumointerno where Fecha = ?"),
                  {kHoy});
    // Only the write-off goes to the kitchen journal.
    QCOMPARE(diario.RecordCount(), 1);
    QCOMPARE(diario.value(0).toString(), k);
    QVERIFY(igual(diario.value(1), 2));
    QCOMPARE(diario.value(2).toInt(), 2);

    // Goods received: one note line for the units, the existing header untouched, and the
    // waiting order's first header from its posting of no units.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from detalle_entrada")).toInt(),
             lineasAntes + 1);
    const Recordset linea = c.query(
        QStringLiteral("select pedido, producto, unidades, coste, estado, observaciones from "
                       "detalle_entrada where cod = ?"),
        {ultimaLinea + 1});
    QCOMPARE(linea.RecordCount(), 1);
    QCOMPARE(linea.value(0).toLongLong(), enParte);
    QCOMPARE(linea.value(1).toString(), recibido);
    QVERIFY(igual(linea.value(2), 3));
    QVERIFY(igual(linea.value(3), 1.25));
    QCOMPARE(linea.value(4).toString(), QString());
    QCOMPARE(linea.value(5).toString(), QStringLiteral("ok"));
    // The existing header is identical in every column after a new line is added to its order.
    QCOMPARE(
        c.query(QStringLiteral("select * from cabecera_entrada where cod = ?"), {enParte}).row(0),
        cabeceraParte.row(0));
    // Joins the new header with its order, so supplier, remark and status can be compared
    // directly.
    const Recordset nueva = c.query(
        QStringLiteral("select c.proveedor, c.fecha, c.entrega, c.observaciones, c.estado, "
                       "p.proveedor, p.observaciones, p.estado from cabecera_entrada c join "
                       "pedidos p on p.cod = c.cod where c.cod = ?"),
        {esperando});
    QCOMPARE(nueva.RecordCount(), 1);
    QCOMPARE(nueva.value(0).toString(), nueva.value(5).toString());
    // Both header dates come from the posting day, kHoy.
    QCOMPARE(nueva.value(1).toDateTime().date(), kHoy);
    QCOMPARE(nueva.value(2).toDateTime().date(), kHoy);
    QCOMPARE(nueva.value(3).toString(), nueva.value(6).toString());
    QCOMPARE(nueva.value(4).toString(), nueva.value(7).toString());
    // The zero-unit posting created the header but no line.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from detalle_entrada where pedido = ?"),
                      {esperando})
                 .toInt(),
             0);
}

void tst_RegistroStock::fechaSQL()
{
    // Year first, whatever the regional settings: Access reads "#2026-03-04#" one way only.
    for (const QLocale &l : {QLocale(QLocale::Spanish, QLocale::Spain),
                             QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // The same date must format identically under a Spanish and a US locale.
        m_inst->platform().setLocale(l);
        QCOMPARE(FechaSQL(QDate(2026, 3, 4)), QStringLiteral("2026-03-04"));
    }
}

void tst_RegistroStock::variosProcesosALaVez_data()
{
    addEngineRows();
}

void tst_RegistroStock::variosProcesosALaVez()
{
    TEZ_FETCH_ENGINE(engine);
    QVERIFY(abrir(engine));
    // Starts at 100, so 4000 one-unit additions must end at exactly 4100.
    producto(*m_c, QStringLiteral("42"), 100.0, 100.0, 0.0, 0.0);
    // Order 8, on which both goods-received workers post.
    m_c->execute(QStringLiteral("insert into pedidos (cod, proveedor, estado) values (?, ?, ?)"),
                 {8, QStringLiteral("3"), QStringLiteral("1")});

    // Four processes, each 1,000 postings of one unit: two direct entries, two goods received.
    constexpr int Procesos = 4;
    constexpr int Veces = 1000;
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int i = 0; i < Procesos; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Even-numbered workers post direct entries and odd-numbered ones post goods received, so
        // two of each run at once.
        env.insert(QStringLiteral("TEZ_STOCK_WORKER"),
                   i % 2 ? QStringLiteral("pedido") : QStringLiteral("entrada"));
        env.insert(QStringLiteral("TEZ_STOCK_VECES"), QString::number(Veces));
        p->setProcessEnvironment(env);
        // Forwards the workers' qCritical output to this process's stderr, so a failing worker's
        // reason shows up in the test log.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same executable; main sees TEZ_STOCK_WORKER and runs trabajador, which opens
        // "hosteleria" itself.
        p->start(QCoreApplication::applicationFilePath(), {});
        procesos.push_back(std::move(p));
    }
    for (auto &p : procesos) {
        // Each worker has up to 300000 ms (five minutes) to finish. A worker that stopped early or
        // returned non-zero fails the test.
        QVERIFY(p->waitForFinished(300000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    // Both kinds add to stock and entrada, so every one of the 4 × 1000 postings must appear
    // exactly once in the total.
    QVERIFY(igual(columna(*m_c, QStringLiteral("select stock from Productos")), 100 + 4000));
    QVERIFY(igual(columna(*m_c, QStringLiteral("select entrada from Productos")), 100 + 4000));
    // Two workers of each kind, so 2 × 1000 = 2000 history rows from direct entries and 2000 note
    // lines from goods received.
    const int n = Veces * Procesos / 2;
    // In each table, the numbers must be exactly 1 to n, with no duplicate or gap, even though the
    // processes numbered them concurrently.
    for (const auto &[sql, columnaNumero] : {std::pair{"select indice from HistoricoStock", 0},
                                             std::pair{"select cod from detalle_entrada", 0}}) {
        const Recordset rs = m_c->query(QString::fromLatin1(sql));
        QCOMPARE(rs.RecordCount(), n);
        QSet<int> vistos;
        for (int i = 0; i < rs.RecordCount(); ++i)
            vistos.insert(rs.row(i).at(columnaNumero).toInt());
        QCOMPARE(vistos.size(), n);
        QCOMPARE(*std::min_element(vistos.cbegin(), vistos.cend()), 1);
        QCOMPARE(*std::max_element(vistos.cbegin(), vistos.cend()), n);
    }
    // Both goods-received workers raced on order 8's first posting, but only one header may exist.
    QCOMPARE(columna(*m_c, QStringLiteral("select count(*) from cabecera_entrada")).toInt(), 1);
}

namespace {

// A process of variosProcesosALaVez: posts to product 42 through the installation's
// "hosteleria" as many times as it is told.
int trabajador()
{
    // Its own connection, separate from the parent's.
    Connection c;
    if (!c.open(QStringLiteral("hosteleria"))) {
        qCritical("%s", qPrintable(c.lastError()));
        // Exit code 2 means the worker could not open the source; 1 means a posting was refused or
        // failed; 0 means all postings succeeded.
        return 2;
    }
    const bool pedido = qEnvironmentVariable("TEZ_STOCK_WORKER") == QLatin1String("pedido");
    // qEnvironmentVariableIntValue returns 0 for a missing or non-numeric value, and then the loop
    // posts nothing.
    const int veces = qEnvironmentVariableIntValue("TEZ_STOCK_VECES");
    // Store T1 and kHoy, so every worker numbers its history rows in the same store and day
    // sequence.
    RegistroStock registro(c, QStringLiteral("T1"), [] { return kHoy; });
    for (int i = 0; i < veces; ++i) {
        const MovimientoStock m
            = pedido ? MovimientoStock::entradaPedido(8, QStringLiteral("42"), 1, 2, {})
                     : MovimientoStock::entradaDirecta(QStringLiteral("42"), 1, {});
        const ResultadoRegistro r = registro.Registrar(m);
        // Stops at the first failure, with a message naming the posting, so the parent's exit-code
        // check reports it.
        if (!r.registrado()) {
            qCritical("posting %d: %s", i, qPrintable(r.mensaje()));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Worker mode needs no GUI, so it runs on a QCoreApplication and skips the test runner.
    if (qEnvironmentVariableIsSet("TEZ_STOCK_WORKER")) {
        QCoreApplication app(argc, argv);
        return trabajador();
    }
    // Test mode runs a full QApplication, which the screen fixtures the tests include can use.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_RegistroStock tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_registrostock.moc"
