/*
 * Tests the maintenance routines against a freshly built shared database: the ticket print
 * template, report list entries, printer sequences, the demo-data wipe and its confirmation
 * screen, archive path mapping and pointing the data source back to the working file. Each test
 * builds its own installation through demoDatabase. Tests then call one routine and read the
 * tables back through plantilla and count. The `_data` slots that call addEngineRows run the same
 * test once per engine, read back by TEZ_FETCH_ENGINE. cleanup resets the shared connection slot
 * after every test, so a connection opened through AbrirConexion does not reach the next test.
 */
#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "FrmConfirmarEliminarDatos.h"
#include "Mantenimiento.h"
#include "ShippedDatabase.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <array>

namespace {

// The shared database as a computer finds it after its first start: shipped tables, the
// edition's demo data and the upgrade.
Connection &demoDatabase(TestInstallation &inst, TestEngine engine, Connection &c, bool demo = true)
{
    // The source must be registered in the test installation before open can find it by name.
    // qFatal stops the whole run, because no test can go on without its database.
    inst.addSource(QStringLiteral("hosteleria"), engine);
    if (!c.open(QStringLiteral("hosteleria")))
        qFatal("%s", qPrintable(c.lastError()));
    // The order matters: the shipped tables first, then the edition's demo rows, then the upgrade.
    // This matches how a computer finds the database, so the routines under test see the upgraded
    // schema. With demo false, the upgrade runs on the bare shipped tables.
    createShippedDatabase(c);
    if (demo)
        DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate(2026, 4, 3));
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), QStringLiteral("1234567")});
    return c;
}

QStringList plantilla(Connection &c)
{
    QStringList out;
    Recordset rs = c.query(
        QStringLiteral("select NumLinea, Contenido from DatosImpresion order by NumLinea"));
    for (; !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1:%2")
                   .arg(rs.integer(QStringLiteral("NumLinea")))
                   .arg(rs.text(QStringLiteral("Contenido")));
    return out;
}

// Builds "select count(*) from <table>" and appends " where <where>" only when a condition is
// given, with its placeholders bound from values. For example, count(c, "listados", "nombre = ?",
// {"Gastos"}) runs "select count(*) from listados where nombre = ?". The table and condition are
// concatenated into the SQL, so they are fixed strings in these tests.
int count(Connection &c,
          const QString &table,
          const QString &where = {},
          const QVariantList &values = {})
{
    return c
        .scalar(QStringLiteral("select count(*) from ") + table
                    + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                values)
        .toInt();
}

// Tables that wipeEmptiesTheDemoData expects to be empty after EliminarDatosPrueba. clientes and
// salones are left out on purpose; that test checks that their row counts do not change.
const QStringList kVaciadas{"AperturaCaja",
                            "AuxHistoricoStock",
                            "Cabecera_Entrada",
                            "Cabecera_Factura",
                            "Cabecera_Factura_Anulaciones",
                            "Cabecera_Factura_temp",
                            "Cabecera_Precio",
                            "Cierre_Caja",
                            "Detalle_entrada",
                            "Detalle_Factura",
                            "Detalle_Factura_Anulaciones",
                            "Detalle_Factura_temp",
                            "Empleados",
                            "Entradas1",
                            "Gastos",
                            "HistoricoStock",
                            "Menu_Productos",
                            "Pedidos",
                            "PedidosDet",
                            "Perfiles",
                            "Precios",
                            "ProductoElaborado_Producto",
                            "ProductoProveedor",
                            "Productos",
                            "Proveedores",
                            "Reservas",
                            "Retiradas",
                            "Seccion",
                            "Stock",
                            "StockConsumoInterno",
                            "TerminalEmpleado"};

} // namespace

class tst_Mantenimiento : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function, including after each data row.
    void cleanup() { ConexionSlot().reset(); }
    void templateFromCompanyData_data() { addEngineRows(); }
    void templateFromCompanyData();
    void templateRebuiltOnlyWhenEmpty();
    void reportListEntries_data() { addEngineRows(); }
    void reportListEntries();
    void printerSequences_data() { addEngineRows(); }
    void printerSequences();
    void wipeEmptiesTheDemoData_data() { addEngineRows(); }
    void wipeEmptiesTheDemoData();
    void wipeFailingHalfwayChangesNothing();
    void wipeScreen();
    void wipeOfferedOnlyWithDemoData();
    void archivePaths_data();
    void archivePaths();
    void repairPointsTheSourceBack();
};

// CrearDatosImpresion builds the template from the single Opciones row and from
// valores_fijos.observacionesticket. The test covers null company fields, an empty remark and a
// missing company row.
void tst_Mantenimiento::templateFromCompanyData()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, engine, c);
    c.execute(QStringLiteral("delete from Opciones"));
    c.execute(
        QStringLiteral(
            "insert into Opciones (identificador, nombre, Direccion, Poblacion, CIF, telefono) "
            "values (?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("1"),
         QStringLiteral("Bar O'Donnell"),
         QVariant(),
         QVariant(),
         QVariant(),
         QVariant()});
    c.execute(QStringLiteral("update valores_fijos set observacionesticket = ?"), {QVariant()});
    CrearDatosImpresion(c);
    QCOMPARE(plantilla(c),
             (QStringList{"0:Bar O'Donnell",
                          "1:-",
                          "2:",
                          "3:-",
                          "4:-",
                          "5:Nro. Ticket: <Nro Venta>  <Mesa>",
                          "6:Empleado:  <Empleado que le atendio> <Fecha>",
                          "7:",
                          "8:Impuestos: <Impuesto> ",
                          "9:",
                          "10:",
                          "11:",
                          "12:    Forma de Pago: <Forma de Pago>",
                          "13:        Impuestos Incluidos",
                          "14:     ** Gracias por su Visita **"}));

    c.execute(QStringLiteral("update valores_fijos set observacionesticket = ?"), {QString("")});
    c.execute(QStringLiteral("update Opciones set Direccion = ?, Poblacion = ?"),
              {QStringLiteral("C/ Mayor, 1"), QStringLiteral("Teruel")});
    CrearDatosImpresion(c);
    const QStringList lines = plantilla(c);
    QCOMPARE(lines.value(1), QStringLiteral("1:C/ Mayor, 1"));
    QCOMPARE(lines.value(2), QStringLiteral("2:Teruel"));
    QCOMPARE(lines.value(14), QStringLiteral("14:"));

    // No company row: lines 5 to 14 only.
    c.execute(QStringLiteral("delete from Opciones"));
    CrearDatosImpresion(c);
    QCOMPARE(plantilla(c).size(), 10);
    QVERIFY(plantilla(c).first().startsWith(QLatin1String("5:")));
}

// ComprobarDatosImpresion keeps any existing template, even one holding a single line numbered 3.
// It rebuilds only when DatosImpresion is empty.
void tst_Mantenimiento::templateRebuiltOnlyWhenEmpty()
{
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, TestEngine::SQLite, c);
    c.execute(QStringLiteral("delete from DatosImpresion"));
    c.execute(QStringLiteral("insert into DatosImpresion (NumLinea, Contenido) values (3, ?)"),
              {QStringLiteral("propia")});
    ComprobarDatosImpresion(c);
    QCOMPARE(plantilla(c), QStringList{"3:propia"});
    c.execute(QStringLiteral("delete from DatosImpresion"));
    c.execute(QStringLiteral("update valores_fijos set observacionesticket = null"));
    ComprobarDatosImpresion(c);
    // The rebuilt template has at least the ten fixed lines. The company lines depend on the demo
    // Opciones row.
    QCOMPARE(plantilla(c).size() >= 10, true);
    QCOMPARE(plantilla(c).last(), QStringLiteral("14:     ** Gracias por su Visita **"));
}

void tst_Mantenimiento::reportListEntries()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, engine, c);
    c.execute(QStringLiteral("delete from listados"));

    // An empty list starts at code 1.
    AñadirListadoGastos(c);
    QCOMPARE(c.scalar(QStringLiteral("select codigo from listados where nombre = ?"),
                      {QStringLiteral("Gastos")})
                 .toInt(),
             1);
    // Present under any code, in any case: no second row.
    c.execute(QStringLiteral("update listados set codigo = 40, nombre = 'GASTOS'"));
    // The existing row has been renamed to upper case and moved to code 40. Finding it anyway
    // shows the check matches by name, ignoring case and code.
    AñadirListadoGastos(c);
    QCOMPARE(count(c, QStringLiteral("listados")), 1);

    // The second call must find the first call's row and add nothing.
    AñadirListadoPedidosCocina(c);
    AñadirListadoPedidosCocina(c);
    QCOMPARE(count(c,
                   QStringLiteral("listados"),
                   QStringLiteral("nombre = ?"),
                   {QStringLiteral("Relacion Pedidos Cocina contra Ventas")}),
             1);
    // The only other row holds code 40, so the new entry takes 41, the number after the highest
    // code.
    QCOMPARE(c.scalar(QStringLiteral("select codigo from listados where nombre = ?"),
                      {QStringLiteral("Relacion Pedidos Cocina contra Ventas")})
                 .toInt(),
             41);
    const QVariantList row = {QStringLiteral("Relacion Pedidos Cocina contra Ventas")};
    // The new entry is stored inactive (0), per employee (-1) and in zone 1. The promotions check
    // below counts zone 1.
    QCOMPARE(c.scalar(QStringLiteral("select activo from listados where nombre = ?"), row).toInt(),
             0);
    QCOMPARE(
        c.scalar(QStringLiteral("select porempleado from listados where nombre = ?"), row).toInt(),
        -1);
    QCOMPARE(c.scalar(QStringLiteral("select zona from listados where nombre = ?"), row).toInt(),
             1);

    // Promotions: added once while the sales zone holds fewer than 20 entries.
    AñadirListadoPromociones(c);
    AñadirListadoPromociones(c);
    QCOMPARE(count(c,
                   QStringLiteral("listados"),
                   QStringLiteral("nombre = ?"),
                   {QStringLiteral("Ventas con Promociones")}),
             1);
    // The promotions entry is removed again so the next call decides afresh. Eighteen more zone 1
    // rows on top of those already there make the call add nothing.
    c.execute(QStringLiteral("delete from listados where nombre = ?"),
              {QStringLiteral("Ventas con Promociones")});
    for (int i = 0; i < 18; ++i)
        c.execute(QStringLiteral("insert into listados (codigo, nombre, activo, porempleado, zona) "
                                 "values (?, ?, 0, -1, 1)"),
                  {100 + i, QStringLiteral("Listado %1").arg(i)});
    AñadirListadoPromociones(c);
    QCOMPARE(count(c,
                   QStringLiteral("listados"),
                   QStringLiteral("nombre = ?"),
                   {QStringLiteral("Ventas con Promociones")}),
             0);
}

// CorregirSecuenciaImpresoras rewrites sequences written in the chr(27) style, in any letter case
// and with or without $, into the pipe form "27|112|0|9|9". Null sequences, sequences already in
// pipe form and unrecognised text such as "ch" are left as they are.
void tst_Mantenimiento::printerSequences()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, engine, c);
    c.execute(QStringLiteral("delete from impresoras"));
    // codigo, secuencia before, secuencia after. A printer without a code is fixed too, and
    // rows are fixed by their own sequence, not by their neighbours'.
    const QList<std::array<QVariant, 3>> cases{
        {1, QStringLiteral("chr(27)"), QStringLiteral("27|112|0|9|9")},
        {QVariant(), QStringLiteral("CHR(27)+CHR(112)"), QStringLiteral("27|112|0|9|9")},
        {2, QVariant(), QVariant()},
        {3, QStringLiteral("CHR$(27)"), QStringLiteral("27|112|0|9|9")},
        {4, QStringLiteral("27|112|0|50|250"), QStringLiteral("27|112|0|50|250")},
        {5, QStringLiteral("ch"), QStringLiteral("ch")},
        {QVariant(), QStringLiteral("27|112|0|25|250"), QStringLiteral("27|112|0|25|250")}};
    // The structured binding unpacks each std::array into code, sequence before and sequence
    // after; only the first two are inserted.
    for (const auto &[codigo, antes, despues] : cases)
        c.execute(QStringLiteral("insert into impresoras (codigo, secuencia) values (?, ?)"),
                  {codigo, antes});
    CorregirSecuenciaImpresoras(c);

    // Renders a row as "code=sequence", with Null for SQL null. Two rows without a code can then
    // still be told apart by their sequences.
    const auto fila = [](const QVariant &codigo, const QVariant &secuencia) {
        return QStringLiteral("%1=%2").arg(
            codigo.isNull() ? QStringLiteral("Null") : QString::number(codigo.toInt()),
            secuencia.isNull() ? QStringLiteral("Null") : secuencia.toString());
    };
    QStringList esperado;
    for (const auto &[codigo, antes, despues] : cases)
        esperado << fila(codigo, despues);
    QStringList ahora;
    Recordset rs = c.query(QStringLiteral("select codigo, secuencia from impresoras"));
    for (; !rs.eof(); rs.moveNext())
        ahora << fila(rs.value(QStringLiteral("codigo")), rs.value(QStringLiteral("secuencia")));
    // The select has no order by, and two rows share a null code, so both lists are sorted and
    // compared as multisets.
    esperado.sort();
    ahora.sort();
    QCOMPARE(ahora, esperado);
}

void tst_Mantenimiento::wipeEmptiesTheDemoData()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, engine, c);
    QVERIFY(count(c, QStringLiteral("Productos")) > 0);
    QVERIFY(count(c, QStringLiteral("Empleados")) > 0);
    const int clientes = count(c, QStringLiteral("clientes"));
    QVERIFY(clientes > 0);
    const int salones = count(c, QStringLiteral("salones"));
    // Non-zero counters and filled settings, so the test can see the wipe resetting each of them.
    c.execute(QStringLiteral(
        "update valores_fijos set Num_factura = 15, Num_facturaReal = 9, cod_cliente = 4, "
        "ObservacionesTicket = 'Adios', EmailInformes = 'a@b.example', VerFacturacionTotal = -1, "
        "ActivadoVisor = -1"));
    // One attribute for employee 0 and one for employee 3. The wipe must keep the first and drop
    // the second.
    c.execute(QStringLiteral("insert into EmpleadosAtributos (CodEmpleado, CodAtributo, Tienda) "
                             "values (0, 22, 'Tienda')"));
    c.execute(QStringLiteral("insert into EmpleadosAtributos (CodEmpleado, CodAtributo, Tienda) "
                             "values (3, 22, 'Tienda')"));

    const QString carpeta = QDir(inst.programFolder()).filePath(QStringLiteral("fotos"));
    QString error, copia;
    // copia receives the path of a file the wipe writes. It must exist afterwards.
    QVERIFY2(EliminarDatosPrueba(c, carpeta, &error, &copia), qPrintable(error));
    QVERIFY(QFile::exists(copia));
    for (const QString &t : kVaciadas)
        QVERIFY2(count(c, t) == 0, qPrintable(t));
    QCOMPARE(count(c, QStringLiteral("clientes")), clientes);
    QCOMPARE(count(c, QStringLiteral("salones")), salones);
    const Recordset v = c.query(QStringLiteral("select * from valores_fijos"));
    QCOMPARE(v.integer(QStringLiteral("Num_factura")), 0);
    QCOMPARE(v.integer(QStringLiteral("Num_facturaReal")), 0);
    QCOMPARE(v.integer(QStringLiteral("cod_cliente")), 0);
    QCOMPARE(v.text(QStringLiteral("ObservacionesTicket")), QString());
    QCOMPARE(v.text(QStringLiteral("EmailInformes")), QString());
    QCOMPARE(v.integer(QStringLiteral("VerFacturacionTotal")), 0);
    QCOMPARE(v.integer(QStringLiteral("ActivadoVisor")), 0);
    // The wipe sets EliminarDatos. ComprobarEliminarDatos uses that flag to stop offering the wipe
    // again.
    QVERIFY(v.integer(QStringLiteral("EliminarDatos")) != 0);
    // Restrictions of employees that are gone go with them; management keeps its own.
    QCOMPARE(count(c, QStringLiteral("EmpleadosAtributos"), QStringLiteral("CodEmpleado = 3")), 0);
    QCOMPARE(count(c,
                   QStringLiteral("EmpleadosAtributos"),
                   QStringLiteral("CodEmpleado = 0 and CodAtributo = 22")),
             1);

    // A second wipe finds the tables empty and succeeds.
    QVERIFY2(EliminarDatosPrueba(c, carpeta, &error, &copia), qPrintable(error));
}

void tst_Mantenimiento::wipeFailingHalfwayChangesNothing()
{
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, TestEngine::SQLite, c);
    const int productos = count(c, QStringLiteral("Productos"));
    QVERIFY(productos > 0);
    c.execute(QStringLiteral("drop table Retiradas")); // statement 27 fails
    QString error;
    // The Productos count and the unset EliminarDatos flag below show that the earlier statements
    // were undone too, not only the failing one.
    QVERIFY(!EliminarDatosPrueba(
        c, QDir(inst.programFolder()).filePath(QStringLiteral("fotos")), &error));
    // The error text names the table that failed, in any letter case.
    QVERIFY(error.contains(QLatin1String("Retiradas"), Qt::CaseInsensitive));
    QCOMPARE(count(c, QStringLiteral("Productos")), productos);
    QVERIFY(count(c, QStringLiteral("Empleados")) > 0);
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(), 0);
}

void tst_Mantenimiento::wipeScreen()
{
    TestInstallation inst;
    // The setup connection is closed before AbrirConexion, so the screen works on the shared
    // connection returned by Conexion().
    Connection setup;
    demoDatabase(inst, TestEngine::SQLite, setup);
    setup.close();
    AbrirConexion();
    Connection &c = Conexion();
    const int productos = count(c, QStringLiteral("Productos"));

    {
        FrmConfirmarEliminarDatos screen;
        screen.showModeless();
        // The success frame is hidden at first and sits at the same twips position as Frame1,
        // which it covers once shown.
        QVERIFY(!screen.control(QStringLiteral("frOK"))->isVisible());
        QCOMPARE(Form::twipsGeometry(screen.control(QStringLiteral("frOK"))).topLeft(),
                 Form::twipsGeometry(screen.control(QStringLiteral("Frame1"))).topLeft());
        // Cancel closes the screen without wiping. The counts and flag checked next are unchanged.
        screen.ctl<QPushButton>(QStringLiteral("cmdCancelar"))->click();
        QVERIFY(!screen.isVisible());
    }
    QCOMPARE(count(c, QStringLiteral("Productos")), productos);
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(), 0);

    // A failure says so and keeps the buttons.
    c.execute(QStringLiteral("drop table Retiradas"));
    {
        FrmConfirmarEliminarDatos screen;
        screen.showModeless();
        // With Retiradas dropped, accepting fails. The screen shows exactly one dialog and keeps
        // Aceptar visible so the user can try again. The success frame stays hidden.
        screen.ctl<QPushButton>(QStringLiteral("cmdAceptar"))->click();
        QCOMPARE(inst.dialogs().shown.size(), 1);
        QVERIFY(inst.dialogs().shown.first().text.startsWith(
            QLatin1String("No se han podido eliminar los datos de prueba")));
        QVERIFY(!screen.control(QStringLiteral("frOK"))->isVisible());
        QVERIFY(screen.control(QStringLiteral("cmdAceptar"))->isVisible());
        screen.unload();
    }
    QCOMPARE(count(c, QStringLiteral("Productos")), productos);

    // A one-column Retiradas is enough for the wipe to get past that table again.
    c.execute(QStringLiteral("create table Retiradas (codigo integer)"));
    FrmConfirmarEliminarDatos screen;
    screen.showModeless();
    screen.ctl<QPushButton>(QStringLiteral("cmdAceptar"))->click();
    // The dialog count is still one after this successful run.
    QCOMPARE(inst.dialogs().shown.size(), 1);
    QVERIFY(screen.control(QStringLiteral("frOK"))->isVisible());
    QVERIFY(!screen.control(QStringLiteral("cmdAceptar"))->isVisible());
    QVERIFY(!screen.control(QStringLiteral("cmdCancelar"))->isVisible());
    QVERIFY(screen.control(QStringLiteral("cmdSalir"))->isVisible());
    QCOMPARE(count(c, QStringLiteral("Productos")), 0);
    // After a successful run, the fotos folder under the program folder is not empty.
    QVERIFY(!QDir(QDir(inst.programFolder()).filePath(QStringLiteral("fotos"))).isEmpty());
    screen.ctl<QPushButton>(QStringLiteral("cmdSalir"))->click();
    QVERIFY(!screen.isVisible());
}

// ComprobarEliminarDatos shows the button only while valores_fijos has a row whose EliminarDatos
// is 0. The parent is shown so that isVisible reflects the button's own state.
void tst_Mantenimiento::wipeOfferedOnlyWithDemoData()
{
    TestInstallation inst;
    Connection c;
    demoDatabase(inst, TestEngine::SQLite, c);
    QWidget parent;
    QPushButton button(&parent);
    parent.show();
    ComprobarEliminarDatos(&button, c);
    QVERIFY(button.isVisible());
    c.execute(QStringLiteral("update valores_fijos set EliminarDatos = 1"));
    ComprobarEliminarDatos(&button, c);
    QVERIFY(!button.isVisible());
    c.execute(QStringLiteral("delete from valores_fijos"));
    // The button is shown again by hand before the check, so the hidden state afterwards comes
    // from ComprobarEliminarDatos.
    button.show();
    ComprobarEliminarDatos(&button, c);
    QVERIFY(!button.isVisible());
}

// BaseDatosDeTrabajo maps a file below fotos/cierresanuales to hosteleria.db in the folder holding
// fotos, and returns an empty string otherwise. cierresanuales matches in any case, but fotos only
// in lower case. For example, /a/fotos/b/fotos/cierresanuales/h.db cuts at the first fotos and
// gives /a/hosteleria.db. A relative path gives a relative result.
void tst_Mantenimiento::archivePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("working");
    QTest::newRow("archive") << "/srv/tez/fotos/cierresanuales/2025/hosteleria2025.db"
                             << "/srv/tez/hosteleria.db";
    QTest::newRow("capitals") << "/srv/tez/fotos/CierresAnuales/h.db"
                              << "/srv/tez/hosteleria.db";
    QTest::newRow("fotos first") << "fotos/cierresanuales/h.db"
                                 << "hosteleria.db";
    QTest::newRow("first fotos counts") << "/a/fotos/b/fotos/cierresanuales/h.db"
                                        << "/a/hosteleria.db";
    QTest::newRow("no fotos") << "/srv/cierresanuales/h.db"
                              << "";
    QTest::newRow("Fotos in capitals only") << "/srv/Fotos/cierresanuales/h.db"
                                            << "";
    QTest::newRow("not an archive") << "/srv/tez/FASTFOOD/otra.db"
                                    << "";
}

void tst_Mantenimiento::archivePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, working);
    QCOMPARE(BaseDatosDeTrabajo(path), working);
}

// The working file and the archive each get a table cual holding 1 or 2025. Reading cual shows
// which file a connection has open.
void tst_Mantenimiento::repairPointsTheSourceBack()
{
    TestInstallation inst;
    const QString root = inst.path() + QStringLiteral("/FASTFOOD");
    QDir().mkpath(root + QStringLiteral("/fotos/cierresanuales/2025"));
    const QString working = root + QStringLiteral("/hosteleria.db");
    const QString archive = root + QStringLiteral("/fotos/cierresanuales/2025/hosteleria2025.db");
    {
        // Scoped so both connections are destroyed before the source is pointed at the archive.
        Connection w, a;
        QVERIFY(w.openSqliteFile(working, true));
        w.execute(QStringLiteral("create table cual (n integer)"));
        w.execute(QStringLiteral("insert into cual values (1)"));
        QVERIFY(a.openSqliteFile(archive, true));
        a.execute(QStringLiteral("create table cual (n integer)"));
        a.execute(QStringLiteral("insert into cual values (2025)"));
    }
    // The source starts out pointing at the archive and carries a system-scope password. Both must
    // survive the repair.
    inst.addSqliteSource(QStringLiteral("Hosteleria"), archive, true);
    DataSource::write(QStringLiteral("Hosteleria"),
                      {{QStringLiteral("Password"), QStringLiteral("secreta")}},
                      DataSource::Scope::System);

    // The working file missing: reported, nothing changed.
    QFile::rename(working, working + QStringLiteral(".x"));
    // The source was registered as "Hosteleria" and is opened here as "hosteleria", so names are
    // matched without regard to case.
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QString error;
    // With the working file moved away, ModificarDSN fails. The error names the missing path, and
    // the source still points at the archive.
    QVERIFY(!ModificarDSN(c, &error));
    QVERIFY(error.contains(working));
    QCOMPARE(DataSource::find(QStringLiteral("hosteleria"))->database(), archive);
    QFile::rename(working + QStringLiteral(".x"), working);

    QVERIFY(c.open(QStringLiteral("hosteleria")));
    // On success the source points at the working file, keeps its password and gets its
    // description. The connection stays open and reads 1, so it is now on the working file.
    QVERIFY2(ModificarDSN(c, &error), qPrintable(error));
    QVERIFY(c.isOpen());
    QCOMPARE(c.scalar(QStringLiteral("select n from cual")).toInt(), 1);
    const auto info = DataSource::find(QStringLiteral("Hosteleria"));
    QCOMPARE(info->database(), working);
    QCOMPARE(info->password(), QStringLiteral("secreta"));
    QCOMPARE(info->entry(QStringLiteral("Description")),
             QStringLiteral("Conexión Programa Tezmarin"));

    // On the working database nothing is done.
    QVERIFY(ModificarDSN(c, &error));
    QCOMPARE(DataSource::find(QStringLiteral("Hosteleria"))->database(), working);
}

QTEST_MAIN(tst_Mantenimiento)
#include "tst_mantenimiento.moc"
