/*
 * Tests ModeloClientes, the customer record model, against a Base database on each engine:
 * proposing new codes, moving through records and the list table it keeps, the order of checks on
 * save, what a save writes, rights per employee, deletion rules, and the sales shown with a
 * record. Each test builds the model from a connection, an employee number and hoy as its date
 * source, then calls Abrir before any other method. Saves are steered by the public fields
 * AltaEnCurso (insert or change) and CodigoActual (the record being changed), which the tests set
 * directly. ConexionQueFalla turns writes into DbError exceptions so the failure path can be
 * checked.
 */
#include "DbError.h"
#include "ModeloClientes.h"
#include "PruebasClientes.h"

#include <QTest>

using namespace PruebasClientes;
using R = ModeloClientes::Resultado;

// Needed so Resultado can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(ModeloClientes::Resultado)

class tst_ModeloClientes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newCodes_data();
    void newCodes();
    void recordSetAndList_data() { addEngineRows(); }
    void recordSetAndList();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void textsAreStoredAsTyped_data();
    void textsAreStoredAsTyped();
    void newAndChangedCustomer_data() { addEngineRows(); }
    void newAndChangedCustomer();
    void changeOfACustomerDeletedElsewhere_data() { addEngineRows(); }
    void changeOfACustomerDeletedElsewhere();
    void failedWriteLeavesListAndState_data() { addEngineRows(); }
    void failedWriteLeavesListAndState();
    void rights_data();
    void rights();
    void deletion_data() { addEngineRows(); }
    void deletion();
    void salesLookUps_data() { addEngineRows(); }
    void salesLookUps();
};

namespace {

FichaCliente fichaNueva(const QString &codigo, const QString &nombre)
{
    // A blank record from LimpiarFicha for the given code, with only the name filled in.
    FichaCliente f = ModeloClientes::LimpiarFicha(codigo);
    f.Nombre = nombre;
    return f;
}

QString *campoDe(FichaCliente &f, const QString &campo)
{
    // The names double as column names of the clientes table, since textsAreStoredAsTyped puts
    // them into a select.
    const QList<std::pair<const char *, QString *>> campos{{"Nombre", &f.Nombre},
                                                           {"Apellidos", &f.Apellidos},
                                                           {"Direccion", &f.Direccion},
                                                           {"Poblacion", &f.Poblacion},
                                                           {"Provincia", &f.Provincia},
                                                           {"Telefono", &f.Telefono},
                                                           {"Fax", &f.Fax},
                                                           {"CIF", &f.CIF},
                                                           {"codigo_postal", &f.codigo_postal},
                                                           {"E_mail", &f.E_mail},
                                                           {"numero", &f.numero},
                                                           {"piso", &f.piso},
                                                           {"puerta", &f.puerta}};
    for (const auto &[nombre, p] : campos)
        if (campo == QLatin1String(nombre))
            return p;
    // Unknown names give nullptr, which the caller checks with QVERIFY before writing through it.
    return nullptr;
}

QDate hoy()
{
    // Passed to the model as its date source, so a new customer's registration date is the fixed
    // kHoy.
    return kHoy;
}

// A connection whose updates of the customer table fail, as a lost server would.
class ConexionQueFalla : public Connection
{
public:
    // Only statements starting with "insert into" or "update" throw, in any case; selects and
    // deletes go through, so Abrir and reads work while every save fails.
    int execute(const QString &sql, const QVariantList &params) override
    {
        if (sql.startsWith(QLatin1String("insert into"), Qt::CaseInsensitive)
            || sql.startsWith(QLatin1String("update"), Qt::CaseInsensitive))
            throw DbError(QStringLiteral("conexión perdida"));
        return Connection::execute(sql, params);
    }
};

} // namespace

void tst_ModeloClientes::newCodes_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QList<qint64>>("clientes");
    QTest::addColumn<QList<qint64>>("ventas");
    QTest::addColumn<QList<qint64>>("abiertas");
    QTest::addColumn<QString>("nuevo");
    for (auto [nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"pg", TestEngine::PostgreSQL}}) {
        const QByteArray n(nombre);
        // The proposed code is one above the highest code found in customers, closed sales and
        // open sales, and 1 when none is above 0: customers 1 and 4 with a sale naming 9 give 10.
        QTest::newRow(n + " empty")
            << engine << QList<qint64>{} << QList<qint64>{} << QList<qint64>{} << "1";
        QTest::newRow(n + " -3 0 5")
            << engine << QList<qint64>{-3, 0, 5} << QList<qint64>{} << QList<qint64>{} << "6";
        QTest::newRow(n + " only negative")
            << engine << QList<qint64>{-3} << QList<qint64>{} << QList<qint64>{} << "1";
        // Customer 9 was deleted; its sales still name it.
        QTest::newRow(n + " deleted top with sales")
            << engine << QList<qint64>{1, 4} << QList<qint64>{9, 2} << QList<qint64>{} << "10";
        QTest::newRow(n + " open sale above")
            << engine << QList<qint64>{1} << QList<qint64>{} << QList<qint64>{12} << "13";
    }
}

void tst_ModeloClientes::newCodes()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QList<qint64>, clientes);
    QFETCH(QList<qint64>, ventas);
    QFETCH(QList<qint64>, abiertas);
    QFETCH(QString, nuevo);
    Base b(engine);
    for (qint64 codigo : clientes)
        b.cliente(codigo, QStringLiteral("C%1").arg(codigo));
    // Closed and open sales share one numbering from 1, so their numbers never clash.
    qint64 numero = 1;
    for (qint64 codigo : ventas)
        b.venta(numero++, codigo, QStringLiteral("Ana"), QDate(2025, 1, 1));
    for (qint64 codigo : abiertas)
        b.ventaAbierta(numero++, codigo);
    // Employee 0 is management mode, with no denied rights.
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();
    QCOMPARE(m.NuevoCodigoCliente(), nuevo);
}

void tst_ModeloClientes::recordSetAndList()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.cliente(7, QStringLiteral("Eva"), QStringLiteral("Sanz"));
    b.cliente(-2, QStringLiteral("Interno"));
    b.cliente(0, QStringLiteral("Contado"));
    b.cliente(3, QStringLiteral("Luis"), QStringLiteral("Mora"), QStringLiteral("911"), QVariant());
    b.cliente(5, QStringLiteral("Ana"), QStringLiteral("Ruiz"));
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();

    // Codes above 0, in code order.
    QCOMPARE(m.RecordCount(), 3);
    QCOMPARE(m.codigoFilaActual(), 3);
    QVERIFY(m.moveNext());
    QVERIFY(m.moveNext());
    QCOMPARE(m.codigoFilaActual(), 7);
    // At the last record moveNext returns false and the current record stays 7.
    QVERIFY(!m.moveNext()); // passed the last: stays on it
    QCOMPARE(m.codigoFilaActual(), 7);
    m.moveFirst();
    QVERIFY(!m.movePrevious());
    QCOMPARE(m.codigoFilaActual(), 3);
    QVERIFY(m.IrACodigo(5));
    // Code 0 is not in the set, so the jump fails and 5 stays current.
    QVERIFY(!m.IrACodigo(0)); // not in the set: the row stays
    QCOMPARE(m.codigoFilaActual(), 5);

    const FichaCliente f = m.MostrarCliente();
    QCOMPARE(f.Codigo, QStringLiteral("5"));
    QCOMPARE(f.Nombre, QStringLiteral("Ana"));
    // The fax and discount were not passed to Base::cliente here, so these are the values it
    // stores by default; the discount is shown as text.
    QCOMPARE(f.Fax, QStringLiteral("65"));
    QCOMPARE(f.Descuento, QStringLiteral("5.5"));

    // The list: the same customers, a null registration date as 1 January 2000.
    TablaClientes &t = m.tabla();
    QCOMPARE(t.count(), 3);
    const int luis = t.indiceDe(3);
    QVERIFY(luis >= 0);
    // Luis was inserted with a null registration date.
    QCOMPARE(t.entrada(luis).ingreso, QDate(2000, 1, 1));
    QCOMPARE(t.data(t.index(luis, TablaClientes::Nombre)).toString(), QStringLiteral("Luis Mora"));
    QCOMPARE(t.data(t.index(luis, TablaClientes::FechaAlta)).toString(),
             QStringLiteral("01/01/2000"));
    // The user role on the code column gives the code as a number rather than display text.
    QCOMPARE(t.data(t.index(luis, TablaClientes::CodCliente), Qt::UserRole).toLongLong(), 3);
    QCOMPARE(t.headerData(TablaClientes::Nombre, Qt::Horizontal).toString(),
             QStringLiteral("Nombre del Cliente"));
}

void tst_ModeloClientes::saveChecksInOrder_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("alta");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<ModeloClientes::Resultado>("resultado");
    for (auto [nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"pg", TestEngine::PostgreSQL}}) {
        const QByteArray n(nombre);
        // Code 2 was taken by another terminal after "Nuevo Cliente" proposed it: said before the
        // name.
        QTest::newRow(n + " code taken, empty name") << engine << true << "2"
                                                     << ""
                                                     << "" << R::CodigoExiste;
        QTest::newRow(n + " empty name") << engine << true << "3"
                                         << ""
                                         << "" << R::FaltaNombre;
        QTest::newRow(n + " equals sign") << engine << true << "3"
                                          << "Ana"
                                          << "a=b" << R::CaracteresNoPermitidos;
        QTest::newRow(n + " bar") << engine << true << "3"
                                  << "x|y"
                                  << "" << R::CaracteresNoPermitidos;
        QTest::newRow(n + " change, empty name") << engine << false << "1"
                                                 << ""
                                                 << "" << R::FaltaNombre;
        QTest::newRow(n + " new ok") << engine << true << "3"
                                     << "Ana"
                                     << "" << R::Hecho;
    }
}

void tst_ModeloClientes::saveChecksInOrder()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, alta);
    QFETCH(QString, codigo);
    QFETCH(QString, nombre);
    QFETCH(QString, direccion);
    QFETCH(ModeloClientes::Resultado, resultado);
    Base b(engine);
    b.cliente(1, QStringLiteral("Luis"));
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();
    // For an insert CodigoActual is left on existing record 1 while the record carries the new
    // code; for a change it is the code being changed.
    m.CodigoActual = alta ? QStringLiteral("1") : codigo;
    m.AltaEnCurso = alta;
    // Inserted after Abrir, so the model's set and list do not know code 2, as when another
    // terminal saves it.
    b.cliente(2, QStringLiteral("Otro puesto"));
    // Snapshot of the list's only entry, to check a refused save leaves it unchanged.
    const QList<EntradaCliente> antes{m.tabla().entrada(0)};

    FichaCliente f = fichaNueva(codigo, nombre);
    f.Direccion = direccion;
    QCOMPARE(m.GuardarCliente(f).resultado, resultado);
    // A successful insert writes code 3, clears AltaEnCurso, adds one entry to the list (which
    // still lacks the other terminal's 2) and makes 3 current.
    if (resultado == R::Hecho) {
        QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes where codigo = ?"), {3}),
                 1);
        QVERIFY(!m.AltaEnCurso);
        QCOMPARE(m.tabla().count(), 2);
        QCOMPARE(m.codigoFilaActual(), 3);
        return;
    }
    // Nothing written, nothing changed here.
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes")), 2);
    QCOMPARE(
        b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 1")).toString(),
        QStringLiteral("Luis"));
    QCOMPARE(m.tabla().count(), 1);
    QCOMPARE(m.tabla().entrada(0), antes.first());
    QCOMPARE(m.AltaEnCurso, alta);
}

void tst_ModeloClientes::textsAreStoredAsTyped_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("guardado");
    for (auto [nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"pg", TestEngine::PostgreSQL}}) {
        const QByteArray n(nombre);
        // The name and address fields keep the backquote other programs read; the others store
        // what was typed.
        for (const char *c : {"Nombre", "Apellidos", "Direccion", "Poblacion", "Provincia"})
            QTest::newRow(n + " " + c) << engine << c << "O'Neill d'Or"
                                       << "O`Neill d`Or";
        for (const char *c :
             {"Telefono", "Fax", "CIF", "codigo_postal", "E_mail", "numero", "piso", "puerta"})
            QTest::newRow(n + " " + c) << engine << c << "a'b"
                                       << "a'b";
        // Percent sign, double quotes, semicolon and "--" are all stored exactly as typed.
        QTest::newRow(n + " percent and quotes") << engine << "E_mail"
                                                 << "100%\"x\";--"
                                                 << "100%\"x\";--";
    }
}

void tst_ModeloClientes::textsAreStoredAsTyped()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, campo);
    QFETCH(QString, tecleado);
    QFETCH(QString, guardado);
    Base b(engine);
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();
    FichaCliente f = fichaNueva(QStringLiteral("1"), QStringLiteral("Nombre"));
    QString *destino = campoDe(f, campo);
    QVERIFY(destino);
    *destino = tecleado;
    // An insert of code 1 into an empty table, so only the field under test differs from a plain
    // new record.
    m.AltaEnCurso = true;
    QCOMPARE(m.GuardarCliente(f).resultado, R::Hecho);
    QCOMPARE(b.c()
                 .scalar(QStringLiteral("select %1 from clientes where codigo = 1").arg(campo))
                 .toString(),
             guardado);
    // And shown as stored.
    FichaCliente mostrada = m.MostrarCliente();
    QCOMPARE(*campoDe(mostrada, campo), guardado);
}

void tst_ModeloClientes::newAndChangedCustomer()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.cliente(1,
              QStringLiteral("Luis"),
              QStringLiteral("Mora"),
              QStringLiteral("911"),
              QDate(2020, 3, 4));
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();

    // A new one: registered today, discount 0.
    m.AltaEnCurso = true;
    // Code 1 exists, so the proposed code is 2.
    FichaCliente f = fichaNueva(m.NuevoCodigoCliente(), QStringLiteral("Ana"));
    f.Telefono = QStringLiteral("600");
    QCOMPARE(m.GuardarCliente(f).resultado, R::Hecho);
    Recordset rs
        = b.c().query(QStringLiteral("select ingreso, descuento from clientes where codigo = 2"));
    // The new customer's registration date comes from hoy and its discount is 0.
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDate(), kHoy);
    QCOMPARE(rs.number(QStringLiteral("descuento")), 0.0);
    const int ana = m.tabla().indiceDe(2);
    QCOMPARE(m.tabla().entrada(ana).ingreso, kHoy);
    // After an insert CodigoActual points at the new customer.
    QCOMPARE(m.CodigoActual, QStringLiteral("2"));

    // A change keeps the registration date and the discount.
    QVERIFY(m.IrACodigo(1));
    f = m.MostrarCliente();
    m.CodigoActual = f.Codigo;
    f.Nombre = QStringLiteral("Luisa");
    // Moves the instance clock forward, so a change that took its date from that clock would show
    // a different date.
    b.inst.clock().set(QDateTime(kHoy.addDays(3), QTime(9, 0)));
    QCOMPARE(m.GuardarCliente(f).resultado, R::Hecho);
    rs = b.c().query(
        QStringLiteral("select nombre, ingreso, descuento from clientes where codigo = 1"));
    QCOMPARE(rs.text(QStringLiteral("nombre")), QStringLiteral("Luisa"));
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDate(), QDate(2020, 3, 4));
    // The discount stays at the value Base::cliente stored, not 0 as for a new customer.
    QCOMPARE(rs.number(QStringLiteral("descuento")), 5.5);
    const int luis = m.tabla().indiceDe(1);
    QCOMPARE(m.tabla().entrada(luis).nombre, QStringLiteral("Luisa"));
    QCOMPARE(m.tabla().entrada(luis).ingreso, QDate(2020, 3, 4));
    QCOMPARE(m.codigoFilaActual(), 1);
}

void tst_ModeloClientes::changeOfACustomerDeletedElsewhere()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.cliente(1, QStringLiteral("Luis"));
    b.cliente(2, QStringLiteral("Eva"));
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();
    m.IrACodigo(2);
    FichaCliente f = m.MostrarCliente();
    m.CodigoActual = f.Codigo;
    // Deleted behind the model's back, so the model still shows Eva in its list.
    b.c().execute(QStringLiteral("delete from clientes where codigo = 2"));
    f.Nombre = QStringLiteral("Eva María");
    // The change is refused rather than turned into an insert: one row remains and the list keeps
    // the old name.
    QCOMPARE(m.GuardarCliente(f).resultado, R::YaNoExiste);
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes")), 1);
    QCOMPARE(m.tabla().entrada(m.tabla().indiceDe(2)).nombre, QStringLiteral("Eva"));
}

void tst_ModeloClientes::failedWriteLeavesListAndState()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.cliente(1, QStringLiteral("Luis"));
    // The same database through a connection that loses its writes.
    ConexionQueFalla c;
    // Opens the same database by name through the failing connection.
    QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    ModeloClientes m(c, 0, hoy);
    m.Abrir();
    m.AltaEnCurso = true;
    const ModeloClientes::Respuesta r
        = m.GuardarCliente(fichaNueva(QStringLiteral("2"), QStringLiteral("Ana")));
    // The DbError message reaches the caller in detalle, AltaEnCurso stays set so the insert can
    // be retried, and neither the list nor the table gains a row.
    QCOMPARE(r.resultado, R::Fallo);
    QVERIFY(r.detalle.contains(QStringLiteral("conexión perdida")));
    QVERIFY(m.AltaEnCurso);
    QCOMPARE(m.tabla().count(), 1);
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes")), 1);

    // The change path fails the same way and the list keeps the old name.
    m.AltaEnCurso = false;
    m.CodigoActual = QStringLiteral("1");
    QCOMPARE(m.GuardarCliente(fichaNueva(QStringLiteral("1"), QStringLiteral("Luisa"))).resultado,
             R::Fallo);
    QCOMPARE(m.tabla().entrada(0).nombre, QStringLiteral("Luis"));
}

void tst_ModeloClientes::rights_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<long>("empleado");
    QTest::addColumn<int>("denegado");
    QTest::addColumn<bool>("nuevo");
    QTest::addColumn<bool>("cambio");
    QTest::addColumn<bool>("borrado");
    for (auto [nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"pg", TestEngine::PostgreSQL}}) {
        const QByteArray n(nombre);
        // Management ignores a denial row; an unknown employee (-1) is refused everything; for
        // employee 4, each "denied" row blocks only the operation its name gives.
        QTest::newRow(n + " management") << engine << 0L << 18 << true << true << true;
        QTest::newRow(n + " nobody known") << engine << -1L << 0 << false << false << false;
        QTest::newRow(n + " denied new") << engine << 4L << 17 << false << true << true;
        QTest::newRow(n + " denied change") << engine << 4L << 18 << true << false << true;
        QTest::newRow(n + " denied delete") << engine << 4L << 19 << true << true << false;
    }
}

void tst_ModeloClientes::rights()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(long, empleado);
    QFETCH(int, denegado);
    QFETCH(bool, nuevo);
    QFETCH(bool, cambio);
    QFETCH(bool, borrado);
    Base b(engine);
    b.cliente(1, QStringLiteral("Luis"));
    b.cliente(2, QStringLiteral("Eva"));
    // Management mode has no denials, even when a row says otherwise.
    if (denegado)
        b.denegar(empleado, denegado);
    ModeloClientes m(b.c(), empleado, hoy);
    m.Abrir();
    m.AltaEnCurso = true;
    // Insert, change and delete run in this order on one model, each checked against the rights.
    QCOMPARE(m.GuardarCliente(fichaNueva(QStringLiteral("3"), QStringLiteral("Ana"))).resultado,
             nuevo ? R::Hecho : R::SinPermiso);
    m.AltaEnCurso = false;
    m.CodigoActual = QStringLiteral("1");
    QCOMPARE(m.GuardarCliente(fichaNueva(QStringLiteral("1"), QStringLiteral("Luisa"))).resultado,
             cambio ? R::Hecho : R::SinPermiso);
    QCOMPARE(m.Borrar_Datos(2).resultado, borrado ? R::Hecho : R::SinPermiso);
    // A refused delete leaves customer 2 in the table.
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes where codigo = 2")),
             borrado ? 0 : 1);
}

void tst_ModeloClientes::deletion()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.cliente(1, QStringLiteral("Luis"));
    b.cliente(2, QStringLiteral("Eva"));
    b.cliente(3, QStringLiteral("Ana"));
    b.venta(1, 2, QStringLiteral("Pepe"), QDate(2025, 1, 1));
    // Customer 2 has a closed sale and customer 3 an open one.
    b.ventaAbierta(8, 3);
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();

    // An open sale names customer 3.
    m.IrACodigo(3);
    // Refused while an open sale names the customer: nothing is deleted and 3 stays current.
    QCOMPARE(m.Borrar_Datos(3).resultado, R::TieneVentas);
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes")), 3);
    QCOMPARE(m.codigoFilaActual(), 3);

    // Closed sales stay with the deleted customer; the first customer is current afterwards.
    m.IrACodigo(2);
    QCOMPARE(m.Borrar_Datos(2).resultado, R::Hecho);
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from clientes where codigo = 2")), 0);
    QCOMPARE(b.cuenta(QStringLiteral("select count(*) from cabecera_factura where cliente = 2")),
             1);
    // After the delete two records remain, the first becomes current and the list drops code 2.
    QCOMPARE(m.RecordCount(), 2);
    QCOMPARE(m.codigoFilaActual(), 1);
    QCOMPARE(m.tabla().indiceDe(2), -1);
    QCOMPARE(m.tabla().count(), 2);
    // The closed sale still names 2, but the highest code is now 3, so 4 is proposed.
    QCOMPARE(m.NuevoCodigoCliente(), QStringLiteral("4"));
}

void tst_ModeloClientes::salesLookUps()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    b.cliente(1, QStringLiteral("Luis"));
    b.cliente(2, QStringLiteral("Eva"));
    b.venta(10, 1, QStringLiteral("Marta"), QDate(2025, 2, 1));
    b.venta(12, 1, QStringLiteral("Pablo"), QDate(2025, 3, 9));
    b.venta(11, 1, QStringLiteral("Rosa"), QDate(2025, 4, 1));
    ModeloClientes m(b.c(), 0, hoy);
    m.Abrir();
    // The latest sale by number.
    FichaCliente f = m.MostrarCliente();
    // Sale 11 has the latest date but 12 the highest number, so Pablo and sale 12's date are
    // shown.
    QCOMPARE(f.Atendido, QStringLiteral("Pablo"));
    QCOMPARE(f.UltimaVisita, QStringLiteral("09/03/2025"));
    m.moveNext();
    f = m.MostrarCliente();
    // Customer 2 has no sales, so both fields are empty.
    QCOMPARE(f.Atendido, QString());
    QCOMPARE(f.UltimaVisita, QString());
}

QTEST_MAIN(tst_ModeloClientes)
#include "tst_modeloclientes.moc"
