/*
 * Runs the database upgrade, ActualizarBaseDatos, and for the RESTAURANTE edition the mobile-order
 * upgrade, ActualizarTablasAndroid, on SQLite and PostgreSQL, and checks what they leave behind.
 * Most tests build an Entorno: a test installation with the shipped database on "hosteleria" and
 * usually an empty "informes", opened through ConexionPrueba, which records every query and
 * statement and can make chosen SQL fail or reword the engine's errors. A test upgrades, often
 * more than once, then compares tables, columns, seed and settings rows, the copies left in the
 * fotos folder, and the postponed steps (aplazados) and their reasons in ResultadoActualizacion.
 * The lock tests hold a second connection's transaction or its CerrojoActualizacion, or run two
 * threads that each upgrade on their own connection.
 */
#include "ActualizarBaseDatos.h"
#include "Catalogue.h"
#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "EsquemaPruebas.h"
#include "PasosEsquema.h"
#include "Semillas.h"
#include "ShippedDatabase.h"
#include "TablasAndroid.h"
#include "TablasCliente.h"
#include "TableColumns.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The computer's identifier given to each upgrade; the shipped-database checks expect the TipoCaja
// row written with it in datoa.
const QString kIdentificador = QStringLiteral("1234567890");

// A connection that records what it runs and can make chosen statements fail, as a locked or
// unreachable database makes them fail.
class ConexionPrueba : public Connection
{
public:
    // Asked with each statement's text before it reaches the engine: text returned makes the
    // statement fail with that message, nullopt lets it run. A statement failed this way never
    // reaches the database, so it changes nothing there.
    std::function<std::optional<QString>(const QString &sql)> fallo;
    // Every failure of the engine comes with this text instead of its own, as from a driver
    // whose wording nothing here knows.
    QString textoAjeno;
    // Every query's text in order, recorded before fallo is asked, so the ones made to fail are
    // listed too.
    QStringList consultas;
    // Every execute's text; tests clear it before an upgrade and compare it with an empty list to
    // show nothing was written.
    QStringList sentencias;
    // Statements the engine gave up on after waiting for another connection's lock.
    int esperasBloqueo = 0;

    // Records the text, lets fallo fail it, then runs the real query, passing any engine failure
    // through ajeno.
    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        consultas << sql;
        falla(sql);
        return ajeno([&] { return Connection::query(sql, params); });
    }
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        sentencias << sql;
        falla(sql);
        return ajeno([&] { return Connection::execute(sql, params); });
    }

private:
    // Runs the real call. On an engine failure it first asks the dialect whether the engine's own
    // message is a lock conflict, before any rewording, then rethrows it unchanged, or as a
    // DbError with textoAjeno when that is set. Failures thrown by falla happen before this try
    // and are neither counted nor reworded.
    template<typename F>
    std::invoke_result_t<F> ajeno(F f)
    {
        try {
            return f();
        } catch (const DbError &e) {
            if (dialect().isLockConflict(e.message()))
                ++esperasBloqueo;
            if (textoAjeno.isEmpty())
                throw;
            throw DbError(textoAjeno);
        }
    }
    // With fallo unset, every statement runs.
    void falla(const QString &sql)
    {
        if (fallo)
            if (const auto texto = fallo(sql))
                throw DbError(*texto);
    }
};

// What the engine says when another connection holds the lock.
QString textoBloqueo(TestEngine engine)
{
    // Fed through fallo to make a statement fail the way a held lock does, so the upgrade's lock
    // check meets the engine's real wording.
    return engine == TestEngine::SQLite
               ? QStringLiteral("database is locked")
               : QStringLiteral("ERROR:  cancelando la sentencia debido a que se agotó el tiempo "
                                "de espera de candados (locks)\n(55P03)");
}

// An installation with the shipped database on "hosteleria" and, unless told otherwise, an
// empty reports database on "informes".
struct Entorno
{
    // inst is declared before c, so the installation exists when c opens and, members being
    // destroyed in reverse order, c goes before the installation.
    TestInstallation inst;
    ConexionPrueba c;

    // The source is added before c opens it. enviado false skips the shipped database; informes
    // false leaves the reports source out, as reportsDatabaseAbsent needs. A failed open ends the
    // whole run through qFatal, since no test can go on without the database.
    explicit Entorno(TestEngine engine, bool informes = true, bool enviado = true)
    {
        inst.addSource(QStringLiteral("hosteleria"), engine);
        if (!c.open(QStringLiteral("hosteleria")))
            qFatal("open failed: %s", qPrintable(c.lastError()));
        if (enviado)
            createShippedDatabase(c);
        if (informes)
            inst.addSource(QStringLiteral("informes"), engine);
    }

    // One CopiaPrevia serves the main upgrade and, for RESTAURANTE, the mobile-order one, so both
    // share it; copyBeforeTheFirstChange expects a single copy for the two. The mobile steps run
    // only for that edition, and their postponed steps are appended to the main ones.
    ResultadoActualizacion actualizar(const QString &edicion = QStringLiteral("FASTFOOD"),
                                      const QString &identificador = kIdentificador)
    {
        CopiaPrevia copia;
        ResultadoActualizacion r = ActualizarBaseDatos(c, {edicion, identificador}, &copia);
        if (edicion == QLatin1String("RESTAURANTE"))
            r.aplazados << ActualizarTablasAndroid(c, &copia).aplazados;
        return r;
    }

    // The first value of the query as an int, as for count(*).
    int cuenta(const QString &sql, const QVariantList &valores = {})
    {
        return c.scalar(sql, valores).toInt();
    }

    QString log() const { return errorLogText(inst); }

    // Copies are kept in "fotos" inside the program folder.
    QString fotos() const { return QDir(inst.programFolder()).filePath(QStringLiteral("fotos")); }

    // Only names holding "_antes_de_actualizar_" and ending ".db" (a copy of the SQLite file) or
    // ".dump" (the server's dump) count, so other files in the folder do not.
    QStringList copias() const
    {
        return QDir(fotos()).entryList({QStringLiteral("*_antes_de_actualizar_*.db"),
                                        QStringLiteral("*_antes_de_actualizar_*.dump")},
                                       QDir::Files);
    }
};

// A table counts as present when reading its columns gives any.
bool existeTabla(Connection &c, const QString &tabla)
{
    return !TableColumns::read(c, tabla).isEmpty();
}

bool existeColumna(Connection &c, const QString &tabla, const QString &columna)
{
    const auto cols = TableColumns::read(c, tabla);
    return TableColumns::find(cols, columna) != nullptr;
}

// Columns of the catalogue that the upgrade of an edition does not add.
bool columnaDeLaEdicion(const QString &tabla, const QString &columna, const QString &edicion)
{
    // Whether a catalogue column is expected after upgrading the given edition. RegOcx and
    // version_OCX never are; ImprimirEntrada and ImprimirValeRopero only with COPAS;
    // ProductoEspecial with COPAS or RESTAURANTE; Android in the two temporary invoice tables only
    // with RESTAURANTE; any other column that reaches the end is expected. ("Productos",
    // "ProductoEspecial", "FASTFOOD") gives false.
    const auto es = [&](const char *t, const char *c) {
        return tabla.compare(QLatin1String(t), Qt::CaseInsensitive) == 0
               && columna.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
    };
    // Added by the edition launcher, not by the upgrade.
    if (es("opciones_terminal", "RegOcx") || es("opciones_terminal", "version_OCX"))
        return false;
    if (es("opciones_terminal", "ImprimirEntrada") || es("opciones_terminal", "ImprimirValeRopero"))
        return edicion == QLatin1String("COPAS");
    if (es("Productos", "ProductoEspecial"))
        return edicion == QLatin1String("COPAS") || edicion == QLatin1String("RESTAURANTE");
    // A Promociones column the catalogue marks as added comes only with FASTFOOD; a column of the
    // table's first layout is expected for every edition.
    if (tabla.compare(QLatin1String("Promociones"), Qt::CaseInsensitive) == 0) {
        const Catalogue::Column *c
            = Catalogue::table(Catalogue::Database::Hosteleria, tabla)->column(columna);
        if (c->added)
            return edicion == QLatin1String("FASTFOOD");
    }
    if (es("cabecera_factura_temp", "Android") || es("detalle_factura_temp", "Android"))
        return edicion == QLatin1String("RESTAURANTE");
    return true;
}

} // namespace

// Slots whose _data calls addEngineRows run once for each engine; the others build their own rows
// or pick an engine themselves. There is no cleanup slot, so a test that opens an error window
// closes it itself.
class tst_Actualizar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shippedDatabaseOfEachEdition_data();
    void shippedDatabaseOfEachEdition();
    void secondRunWritesNothing_data();
    void secondRunWritesNothing();
    void repeatedStepsActAgain_data() { addEngineRows(); }
    void repeatedStepsActAgain();
    void newColumnDefaultsOnlyWhenAdded_data() { addEngineRows(); }
    void newColumnDefaultsOnlyWhenAdded();
    void salesRowsThereGetTheirValuesLaterRowsNull_data() { addEngineRows(); }
    void salesRowsThereGetTheirValuesLaterRowsNull();
    void settingsRowsKeepTheUsersValues_data() { addEngineRows(); }
    void settingsRowsKeepTheUsersValues();
    void entryProductsGetConsecutiveCodesOnce_data();
    void entryProductsGetConsecutiveCodesOnce();
    void nextProductCode_data();
    void nextProductCode();
    void columnStepsOfEachEdition();
    void familyValueCopySkipsNullFamilies_data() { addEngineRows(); }
    void familyValueCopySkipsNullFamilies();
    void partlyMissingColumnsAreAddedOneByOne_data() { addEngineRows(); }
    void partlyMissingColumnsAreAddedOneByOne();
    void anyDriverIsAskedItsCatalogue_data() { addEngineRows(); }
    void anyDriverIsAskedItsCatalogue();
    void sameSchemaOnEveryEngine_data();
    void sameSchemaOnEveryEngine();
    void odbcDriverGivesTheNativeSchema_data();
    void odbcDriverGivesTheNativeSchema();
    void paymentMethodsKeepStoredValues_data();
    void paymentMethodsKeepStoredValues();
    void lockedProbesChangeNothing_data() { addEngineRows(); }
    void lockedProbesChangeNothing();
    void lockHeldByAnotherComputer();
    void twoComputersUpgradeOneServerDatabase();
    void anotherComputersUpgradeIsWaitedForBriefly();
    void heldDatabaseIsLeftForTheNextStart_data() { addEngineRows(); }
    void heldDatabaseIsLeftForTheNextStart();
    void failedCreateLeavesNoSeedAndIsRetried_data() { addEngineRows(); }
    void failedCreateLeavesNoSeedAndIsRetried();
    void loggedStepsLogAndGoOn_data() { addEngineRows(); }
    void loggedStepsLogAndGoOn();
    void reportsDatabaseAbsent_data();
    void reportsDatabaseAbsent();
    void ecuadorGetsItsInvoiceTable_data() { addEngineRows(); }
    void ecuadorGetsItsInvoiceTable();
    void copyBeforeTheFirstChange_data() { addEngineRows(); }
    void copyBeforeTheFirstChange();
    void copyOnlyBeforeSchemaOrValueChanges_data();
    void copyOnlyBeforeSchemaOrValueChanges();
    void onlyTheThreeNewestCopiesStay_data() { addEngineRows(); }
    void onlyTheThreeNewestCopiesStay();
    void mobileDevicesEmptiedOnlyWhenAltered_data() { addEngineRows(); }
    void mobileDevicesEmptiedOnlyWhenAltered();
    void clientComputerTables_data() { addEngineRows(); }
    void clientComputerTables();
    void clientComputerWithoutReportsDatabase();
    void launcherSeedIsTheUpgradesSeed();
    void searchIndexesReachOlderDatabases_data();
    void searchIndexesReachOlderDatabases();
    void stockHistoryProductIndexReachesOlderDatabases_data() { addEngineRows(); }
    void stockHistoryProductIndexReachesOlderDatabases();
};

// Each engine with each of four edition names; "OTRA" is none of the three editions the checks
// single out, so it gets only what every edition gets.
void tst_Actualizar::shippedDatabaseOfEachEdition_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("edicion");
    for (const auto &[nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"postgresql", TestEngine::PostgreSQL}})
        for (const char *edicion : {"RESTAURANTE", "COPAS", "FASTFOOD", "OTRA"})
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2").arg(QLatin1String(nombre), QLatin1String(edicion))))
                << engine << QString::fromLatin1(edicion);
}

// Upgrades the shipped database once and checks the whole outcome: every catalogue table and
// column, the reports table, and the seed and settings rows with their counts and values.
void tst_Actualizar::shippedDatabaseOfEachEdition()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, edicion);
    Entorno e(engine);
    const ResultadoActualizacion r = e.actualizar(edicion);
    // An upgrade with nothing in the way postpones no step and logs nothing.
    QVERIFY2(r.aplazados.isEmpty(), qPrintable(r.aplazados.join(QLatin1Char(' '))));
    QCOMPARE(e.log(), QString());

    // Every table and column of the steps, as the catalogue has them after an upgrade.
    for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Hosteleria)) {
        if (t->name == QLatin1String("FacturaEcuador"))
            continue; // only for a database of Ecuador
        // Tables of the mobile-order upgrade exist only for RESTAURANTE, the one edition for which
        // actualizar runs it.
        const bool movil = t->origin == Catalogue::Origin::MobileUpgrade;
        QVERIFY2(existeTabla(e.c, t->name) == (!movil || edicion == QLatin1String("RESTAURANTE")),
                 qPrintable(t->name));
        // Columns of a table that is rightly missing are not checked.
        if (movil && edicion != QLatin1String("RESTAURANTE"))
            continue;
        for (const Catalogue::Column &col : t->columns)
            QVERIFY2(existeColumna(e.c, t->name, col.name)
                         == columnaDeLaEdicion(t->name, col.name, edicion),
                     qPrintable(t->name + QLatin1Char('.') + col.name));
    }
    QVERIFY(!existeTabla(e.c, QStringLiteral("FacturaEcuador")));
    {
        // In its own scope, so this connection closes before the test moves on.
        Connection informes;
        QVERIFY(informes.open(QStringLiteral("informes")));
        QVERIFY(
            existeColumna(informes, QStringLiteral("ListadosTemporal"), QStringLiteral("List2")));
    }

    // Colour schemes: four, scheme 4 at its newer colours.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from colores")), 4);
    const Recordset esquema4
        = e.c.query(QStringLiteral("select * from colores where id_color = ?"), {4});
    // The fourteen colours scheme 4 ends with, in column order after the first column of select *.
    const QStringList finales{"&HE1E0DC",
                              "&HE9E9E7",
                              "&HEEEEED",
                              "&HD7D7D2",
                              "&HFFFFFF",
                              "&H000000",
                              "&HB6B6B5",
                              "&H404040",
                              "&HA9A9A8",
                              "&H404040",
                              "&H404040",
                              "&HA9A9A8",
                              "&H8080",
                              "&HEBF5EC"};
    // value(i + 1) skips the first column, so the list starts at the scheme's first colour.
    for (int i = 0; i < finales.size(); ++i)
        QCOMPARE(esquema4.value(i + 1).toString(), finales.at(i));
    QCOMPARE(e.c.scalar(QStringLiteral("select color_foco from colores where id_color = ?"), {1})
                 .toString(),
             QStringLiteral("&HFFFF"));

    // Flags: 23, prefixes as text, '' where none is given.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from banderas")), 23);
    QCOMPARE(e.c.scalar(QStringLiteral("select prefijo from banderas where nombre = ?"),
                        {QStringLiteral("Andorra")})
                 .toString(),
             QStringLiteral("376"));
    // A flag with no prefix given stores empty text, not Null.
    const QVariant bolivia
        = e.c.scalar(QStringLiteral("select prefijo from banderas where nombre = ?"),
                     {QStringLiteral("Bolivia")});
    QVERIFY(!bolivia.isNull());
    QCOMPARE(bolivia.toString(), QString());
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from banderas where nombre = ?"),
                      {QStringLiteral("España")}),
             1);

    // Permission catalogue: 110 entries; 22 renamed; 57, 58 not administered; 108 hides nothing.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from atributos")), 110);
    // Codes 20, 82 and 107 are not among the entries.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from atributos where codigo in (?, ?, ?)"),
                      {20, 82, 107}),
             0);
    QCOMPARE(e.c.scalar(QStringLiteral("select boton_desc from atributos where codigo = ?"), {22})
                 .toString(),
             QStringLiteral("Borrar venta (enviada a cocina y ya cobrada)"));
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from atributos where administrar = ?"), {0}),
             2);
    // -1 is the stored yes, as EliminarDatos reads below; 108 of the 110 entries hold it.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from atributos where administrar = ?"), {-1}),
             108);
    QCOMPARE(
        e.c.scalar(QStringLiteral("select boton_auxiliar from atributos where codigo = ?"), {108})
            .toString(),
        QString());
    QCOMPARE(
        e.c.scalar(QStringLiteral("select boton_auxiliar from atributos where codigo = ?"), {32})
            .toString(),
        QStringLiteral("cmdCierre"));
    QCOMPARE(e.c.scalar(QStringLiteral("select boton from atributos where codigo = ?"), {113})
                 .toString(),
             QStringLiteral("cmdPropinas"));

    // The default profile of employee 0.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from perfiles where empleado = ?"), {0}), 35);
    QCOMPARE(
        e.cuenta(QStringLiteral("select count(*) from perfiles where boton is null and estado = ?"),
                 {-1}),
        9);
    QCOMPARE(e.c.scalar(QStringLiteral("select label from perfiles where boton = ?"),
                        {QStringLiteral("cmd_Stock")})
                 .toString(),
             QStringLiteral("lbl_Stock"));

    // Settings rows, with this computer's TipoCaja.
    const Recordset tipoCaja
        = e.c.query(QStringLiteral("select daton, datoa from relaciones_fijas where indice = ?"),
                    {QStringLiteral("TipoCaja")});
    // Exactly one TipoCaja row for this computer, datoa holding its identifier and daton 0; with
    // -9 as the fallback, a Null daton would not read as 0.
    QCOMPARE(tipoCaja.RecordCount(), 1);
    QCOMPARE(tipoCaja.text(QStringLiteral("datoa")), kIdentificador);
    QCOMPARE(tipoCaja.integer(QStringLiteral("daton"), -9), 0);
    const Recordset pedido = e.c.query(
        QStringLiteral("select daton, datoa, otros from relaciones_fijas where indice = ?"),
        {QStringLiteral("Pedido_Fast")});
    QCOMPARE(pedido.integer(QStringLiteral("daton")), 70101);
    QCOMPARE(pedido.text(QStringLiteral("datoa")), QStringLiteral("0"));
    QCOMPARE(pedido.text(QStringLiteral("otros")), QString());
    // Otros is stored as empty text, not left Null.
    QVERIFY(!pedido.isNull(QStringLiteral("otros")));
    // Each tuple names a settings row, the column read and the text expected from it.
    for (const auto &[indice, columna, valor] : {std::tuple{"FormatoFactura", "datoa", "10cm"},
                                                 std::tuple{"IdentificadorFiscal", "datoa", "CIF"},
                                                 std::tuple{"Cotizacion_Dolar", "otros", "0,75"},
                                                 std::tuple{"PropinasActivadas", "datoa", "SI"},
                                                 std::tuple{"NumCierreCaja", "daton", "0"}})
        QCOMPARE(e.c.scalar(QStringLiteral("select %1 from relaciones_fijas where indice = ?")
                                .arg(QLatin1String(columna)),
                            {QString::fromLatin1(indice)})
                     .toString(),
                 QString::fromLatin1(valor));
    // Ten settings rows in all after one computer's upgrade.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from relaciones_fijas")), 10);

    // The new EliminarDatos column reads yes on the one VALORES_FIJOS row.
    QCOMPARE(e.c.scalar(QStringLiteral("select eliminardatos from valores_fijos")).toInt(), -1);

    // Edition rows.
    const bool copas = edicion == QLatin1String("COPAS");
    // COPAS seeds five promotions, six predefined notes and four products; RESTAURANTE one product
    // and eight notes; the others eight notes, no promotions and no products.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from promociones")), copas ? 5 : 0);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from obspredefinidas")), copas ? 6 : 8);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from productos")),
             copas                                     ? 4
             : edicion == QLatin1String("RESTAURANTE") ? 1
                                                       : 0);
}

// The same engine and edition rows as shippedDatabaseOfEachEdition.
void tst_Actualizar::secondRunWritesNothing_data()
{
    shippedDatabaseOfEachEdition_data();
}

// After a first upgrade, a second one in the same session and a third after reopening the
// connection must write nothing, take no copy and leave the dump as it was; the number of queries
// shows how much each one reads.
void tst_Actualizar::secondRunWritesNothing()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, edicion);
    Entorno e(engine);
    e.actualizar(edicion);
    const QStringList antes = volcado(e.c);
    const QStringList copias = e.copias();
    // Cleared so only the second upgrade's traffic is recorded.
    e.c.sentencias.clear();
    e.c.consultas.clear();

    const ResultadoActualizacion r = e.actualizar(edicion);
    QVERIFY(r.aplazados.isEmpty());
    // An up-to-date database is only looked at: not a statement is written, nor a copy taken.
    QCOMPARE(e.c.sentencias, QStringList());
    // And it is looked at once, whatever the edition: its tables, columns and indexes in one
    // statement (read by the first start's upgrade and kept while the session changed nothing),
    // the rows the steps look up in another; no table is probed.
    QStringList vistas = e.c.consultas;
    // Queries naming pg_advisory are PostgreSQL's alone and are left out, so one count holds on
    // both engines.
    vistas.removeIf([](const QString &q) { return q.contains(QLatin1String("pg_advisory")); });
    QVERIFY2(vistas.size() == 1, qPrintable(vistas.join(QLatin1Char('\n'))));
    // Reopening drops what the session kept from the first read, so the next upgrade reads the
    // schema again: two queries instead of one.
    e.c.close();
    QVERIFY(e.c.open(QStringLiteral("hosteleria")));
    e.c.consultas.clear();
    e.c.sentencias.clear();
    e.actualizar(edicion);
    vistas = e.c.consultas;
    vistas.removeIf([](const QString &q) { return q.contains(QLatin1String("pg_advisory")); });
    QVERIFY2(vistas.size() == 2, qPrintable(vistas.join(QLatin1Char('\n'))));
    QCOMPARE(e.c.sentencias, QStringList());
    QCOMPARE(volcado(e.c), antes);
    QCOMPARE(e.copias(), copias);
}

// Some steps check values on every start, not only when their columns are added: a Null
// numdecimales becomes 2, attribute 57 is taken from employees, attributes 58 and 108 get their
// settings back and scheme 4 its colours.
void tst_Actualizar::repeatedStepsActAgain()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    // Row A exists before the first upgrade and gets 2 from it, so the step runs there too.
    e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                {QStringLiteral("A")});
    e.actualizar();
    QCOMPARE(e.c.scalar(QStringLiteral("select numdecimales from opciones where identificador = ?"),
                        {QStringLiteral("A")})
                 .toInt(),
             2);

    // What the other programs do between two starts, and what the next start repairs.
    e.c.execute(QStringLiteral("update opciones set numdecimales = ? where identificador = ?"),
                {0, QStringLiteral("A")});
    // B and C start with numdecimales Null; C is then set to 3.
    for (const char *id : {"B", "C"})
        e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                    {QString::fromLatin1(id)});
    e.c.execute(QStringLiteral("update opciones set numdecimales = ? where identificador = ?"),
                {3, QStringLiteral("C")});
    e.c.execute(
        QStringLiteral(
            "insert into empleadosatributos (codempleado, codatributo, tienda) values (?, ?, ?)"),
        {5, 57, QStringLiteral("Tienda")});
    e.c.execute(
        QStringLiteral(
            "insert into empleadosatributos (codempleado, codatributo, tienda) values (?, ?, ?)"),
        {5, 40, QStringLiteral("Tienda")});
    e.c.execute(
        QStringLiteral("update atributos set administrar = ?, boton_auxiliar = ? where codigo = ?"),
        {-1, QStringLiteral("cmdMenuEntradas"), 108});
    e.c.execute(QStringLiteral("update atributos set administrar = ? where codigo = ?"), {-1, 58});
    e.c.execute(
        QStringLiteral("update colores set color_padre = ?, color_hijo = ? where id_color = ?"),
        {QStringLiteral("&HC1C0B9"), QStringLiteral("&H9E9C92"), 4});
    // Scheme 5 holds the same old colours scheme 4 was given, to show the recolouring picks scheme
    // 4 by its id.
    e.c.execute(
        QStringLiteral("insert into colores (id_color, color_padre, color_hijo) values (?, ?, ?)"),
        {5, QStringLiteral("&HC1C0B9"), QStringLiteral("&H9E9C92")});

    e.actualizar();
    const Recordset dec = e.c.query(
        QStringLiteral("select identificador, numdecimales from opciones order by identificador"));
    QCOMPARE(dec.RecordCount(), 3);
    const int esperado[] = {0, 2, 3}; // a 0 stays, Null becomes 2
    // Ordered A, B, C, so B is the row that was Null and C keeps its 3.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dec.row(i).at(1).toInt(), esperado[i]);
    QCOMPARE(
        e.cuenta(QStringLiteral("select count(*) from empleadosatributos where codatributo = ?"),
                 {57}),
        0);
    // A grant of another attribute, such as 40, stays.
    QCOMPARE(
        e.cuenta(QStringLiteral("select count(*) from empleadosatributos where codatributo = ?"),
                 {40}),
        1);
    QCOMPARE(
        e.c.scalar(QStringLiteral("select boton_auxiliar from atributos where codigo = ?"), {108})
            .toString(),
        QString());
    // administrar of 58 goes back to 0 while 108 keeps the -1 set here; only 108's auxiliary
    // button is cleared.
    QCOMPARE(e.c.scalar(QStringLiteral("select administrar from atributos where codigo = ?"), {58})
                 .toInt(),
             0);
    QCOMPARE(e.c.scalar(QStringLiteral("select administrar from atributos where codigo = ?"), {108})
                 .toInt(),
             -1);
    // Scheme 4 is recoloured again; a second row with the first colours is left alone.
    QCOMPARE(e.c.scalar(QStringLiteral("select color_padre from colores where id_color = ?"), {4})
                 .toString(),
             QStringLiteral("&HE1E0DC"));
    QCOMPARE(e.c.scalar(QStringLiteral("select color_padre from colores where id_color = ?"), {5})
                 .toString(),
             QStringLiteral("&HC1C0B9"));
}

// Defaults are written only by the start that adds a column; later starts leave whatever the users
// set.
void tst_Actualizar::newColumnDefaultsOnlyWhenAdded()
{
    TEZ_FETCH_ENGINE(engine);
    // A database from before EliminarDatos and CajaFastFood: the new columns get their
    // defaults on the existing rows.
    {
        Entorno e(engine);
        e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                    {QStringLiteral("A")});
        e.c.execute(QStringLiteral("insert into seccion (codigo, nombre) values (?, ?)"),
                    {QStringLiteral("1"), QStringLiteral("Bebidas")});
        e.actualizar();
        QCOMPARE(e.c.scalar(QStringLiteral("select eliminardatos from valores_fijos")).toInt(), -1);
        QCOMPARE(e.c.scalar(QStringLiteral("select cajafastfood from opciones")).toInt(), 0);
        QCOMPARE(e.c.scalar(QStringLiteral("select pedirpwborrarventa from opciones")).toInt(), 0);
        QCOMPARE(e.c.scalar(QStringLiteral("select fastfood from seccion")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(e.c.scalar(QStringLiteral("select maximootros from seccion")).toInt(), 0);
        // basexmenu is added without a value, so the existing section reads Null.
        QVERIFY(e.c.scalar(QStringLiteral("select basexmenu from seccion")).isNull());

        // Values set since then survive every later start.
        e.c.execute(QStringLiteral("update valores_fijos set eliminardatos = ?"), {0});
        e.c.execute(QStringLiteral("update opciones set cajafastfood = ?"), {1});
        e.c.execute(QStringLiteral("update seccion set fastfood = ?"), {QStringLiteral("1")});
        e.actualizar();
        QCOMPARE(e.c.scalar(QStringLiteral("select eliminardatos from valores_fijos")).toInt(), 0);
        QCOMPARE(e.c.scalar(QStringLiteral("select cajafastfood from opciones")).toInt(), 1);
        QCOMPARE(e.c.scalar(QStringLiteral("select fastfood from seccion")).toString(),
                 QStringLiteral("1"));
    }
}

// The sales tables' new columns: the rows there when they are added read their values, and a
// row written afterwards without naming them reads Null, as after a column added without a
// value, whichever way the engine keeps the value of the rows there.
void tst_Actualizar::salesRowsThereGetTheirValuesLaterRowsNull()
{
    // Each table with its key column, the new columns checked and the value the rows already there
    // must read; Cabecera_factura's Nombre reads empty text, not Null.
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    struct Tabla
    {
        const char *nombre;
        const char *clave;
        QStringList columnas;
        QVariantList valores;
    };
    const Tabla tablas[] = {
        {"Detalle_factura",
         "num_factura",
         {"orden", "Indice", "Promocion", "UnidadesPromocion"},
         {0, 0, 0, 0}},
        {"Cabecera_factura", "numero", {"numPedido", "Nombre", "ModoVenta"}, {0, QString(""), 0}},
        {"detalle_factura_temp",
         "Num_Factura",
         {"orden", "Indice", "Promocion", "UnidadesPromocion"},
         {0, 0, 0, 0}},
        {"cabecera_factura_temp", "Numero", {"EnviadoCocina", "ModoVenta"}, {0, 0}},
        {"Detalle_factura_anulaciones", "num_factura", {"orden", "Indice"}, {0, 0}},
    };
    // Two rows per table before the upgrade, naming only the key, so every other column is the
    // engine's to fill.
    for (const Tabla &t : tablas)
        for (int n : {1, 2})
            e.c.execute(QStringLiteral("insert into %1 (%2) values (?)")
                            .arg(QLatin1String(t.nombre), QLatin1String(t.clave)),
                        {n});
    e.actualizar();
    for (const Tabla &t : tablas) {
        // A row written after the upgrade, again naming only the key, must read Null in each new
        // column.
        e.c.execute(QStringLiteral("insert into %1 (%2) values (?)")
                        .arg(QLatin1String(t.nombre), QLatin1String(t.clave)),
                    {3});
        for (int i = 0; i < t.columnas.size(); ++i) {
            // Ordered by the key, so rows 0 and 1 are those from before the upgrade and row 2 the
            // later one.
            const QString lista
                = QStringLiteral("select %1 from %2 order by %3")
                      .arg(t.columnas.at(i), QLatin1String(t.nombre), QLatin1String(t.clave));
            const Recordset rs = e.c.query(lista);
            const QString donde
                = QStringLiteral("%1.%2").arg(QLatin1String(t.nombre), t.columnas.at(i));
            QCOMPARE(rs.RecordCount(), 3);
            for (int fila : {0, 1}) {
                QVERIFY2(!rs.row(fila).at(0).isNull(), qPrintable(donde));
                QCOMPARE(rs.row(fila).at(0).toString(), t.valores.at(i).toString());
            }
            QVERIFY2(rs.row(2).at(0).isNull(), qPrintable(donde));
        }
    }
}

// Values the users changed survive a later upgrade, except FormatoFactura set to blanks, which
// gets its default back; a deleted flag row is seeded again.
void tst_Actualizar::settingsRowsKeepTheUsersValues()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    e.actualizar();
    // Three blanks: after the next upgrade the row reads "10cm" again.
    e.c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                {QStringLiteral("   "), QStringLiteral("FormatoFactura")});
    e.c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                {QStringLiteral("RUC"), QStringLiteral("IdentificadorFiscal")});
    e.c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                {QStringLiteral("NO"), QStringLiteral("PropinasActivadas")});
    e.c.execute(QStringLiteral("update relaciones_fijas set otros = ? where indice = ?"),
                {QStringLiteral("0,9"), QStringLiteral("Cotizacion_Dolar")});
    e.c.execute(QStringLiteral("delete from banderas where nombre = ?"),
                {QStringLiteral("Panama")});

    // A different identifier, as from a second computer.
    e.actualizar(QStringLiteral("FASTFOOD"), QStringLiteral("2222"));
    // Each matching row as "datoa/otros", a Null reading as empty: "10cm/" is datoa 10cm with
    // otros empty.
    const auto valor = [&](const char *indice) {
        const Recordset rs = e.c.query(
            QStringLiteral("select datoa, otros from relaciones_fijas where indice = ?"),
            {QString::fromLatin1(indice)});
        QStringList out;
        for (int i = 0; i < rs.RecordCount(); ++i)
            out << rs.row(i).at(0).toString() + QLatin1Char('/') + rs.row(i).at(1).toString();
        return out;
    };
    QCOMPARE(valor("FormatoFactura"), QStringList{"10cm/"});
    QCOMPARE(valor("IdentificadorFiscal"), QStringList{"RUC/"});
    QCOMPARE(valor("PropinasActivadas"), QStringList{"NO/"});
    QCOMPARE(valor("Cotizacion_Dolar"), QStringList{"/0,9"});
    // A second computer gets its own TipoCaja row beside the first one's.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from relaciones_fijas where indice = ?"),
                      {QStringLiteral("TipoCaja")}),
             2);
    // The deleted Panama row is back with prefix 507, and the count is 23 again.
    QCOMPARE(
        e.cuenta(QStringLiteral("select count(*) from banderas where nombre = ? and prefijo = ?"),
                 {QStringLiteral("Panama"), QStringLiteral("507")}),
        1);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from banderas")), 23);
}

// codigos are the products before the upgrade, esperados the codes of those it adds, in numeric
// order. Codes count by number, not text: after "2", "10", "9" the next is 11. A code without a
// number counts as 0, and one past 32767 is kept whole: 40000 gives 40001.
void tst_Actualizar::entryProductsGetConsecutiveCodesOnce_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<QStringList>("codigos");   // products there before the upgrade
    QTest::addColumn<QStringList>("esperados"); // codes of the products added, in order
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        const QString n = QLatin1String(nombre);
        QTest::newRow(qPrintable(n + QStringLiteral(" copas, no products")))
            << engine << QStringLiteral("COPAS") << QStringList()
            << QStringList{"1", "2", "3", "4"};
        QTest::newRow(qPrintable(n + QStringLiteral(" copas, numeric order")))
            << engine << QStringLiteral("COPAS") << QStringList{"2", "10", "9"}
            << QStringList{"11", "12", "13", "14"};
        QTest::newRow(
            qPrintable(n + QStringLiteral(" restaurante, codes past 32767 and no number")))
            << engine << QStringLiteral("RESTAURANTE") << QStringList{"40000", "CAFE", "7"}
            << QStringList{"40001"};
        QTest::newRow(qPrintable(n + QStringLiteral(" restaurante, only codes without a number")))
            << engine << QStringLiteral("RESTAURANTE") << QStringList{"CAFE", "TE"}
            << QStringList{"1"};
    }
}

// Each code is inserted as both code and name.
void tst_Actualizar::entryProductsGetConsecutiveCodesOnce()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, edicion);
    QFETCH(QStringList, codigos);
    QFETCH(QStringList, esperados);
    Entorno e(engine);
    for (const QString &codigo : codigos)
        e.c.execute(QStringLiteral("insert into productos (codigo, nombre) values (?, ?)"),
                    {codigo, codigo});
    e.actualizar(edicion);
    // The added products are those with productoespecial -1; the inserted ones do not set it.
    const Recordset rs = e.c.query(
        QStringLiteral("select codigo, nombre, precio, fechaalta, productoespecial, hechoen "
                       "from productos where productoespecial = ?"),
        {-1});
    QStringList añadidos;
    for (int i = 0; i < rs.RecordCount(); ++i)
        añadidos << rs.row(i).at(0).toString();
    // The query's order is not fixed, so codes are sorted by number before comparing.
    std::sort(añadidos.begin(), añadidos.end(), [](const QString &a, const QString &b) {
        return a.toLongLong() < b.toLongLong();
    });
    QCOMPARE(añadidos, esperados);
    // The last added product is "Ticket Ropero", priced 1 with a fixed date of entry.
    QCOMPARE(e.c.scalar(QStringLiteral("select nombre from productos where codigo = ?"),
                        {esperados.last()})
                 .toString(),
             QStringLiteral("Ticket Ropero"));
    QCOMPARE(e.c.scalar(QStringLiteral("select fechaalta from productos where codigo = ?"),
                        {esperados.last()})
                 .toDate(),
             QDate(2010, 5, 6));
    QCOMPARE(e.c.scalar(QStringLiteral("select precio from productos where codigo = ?"),
                        {esperados.last()})
                 .toDouble(),
             1.0);

    // A second upgrade adds no product again: the count is what was there plus what the first
    // added.
    e.actualizar(edicion);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from productos")),
             int(codigos.size() + esperados.size()));
}

// SiguienteCodigoProducto takes each code's leading number, blanks inside it skipped, and returns
// the largest plus one: " 1 2" reads 12 and "7kg" 7, so 13 comes next. Codes with no leading
// number count as 0: "ABC" and "X1" give 1.
void tst_Actualizar::nextProductCode_data()
{
    QTest::addColumn<QStringList>("codigos");
    QTest::addColumn<qint64>("siguiente");
    QTest::newRow("none") << QStringList() << qint64(1);
    QTest::newRow("numeric, not text order") << QStringList{"1", "2", "10"} << qint64(11);
    QTest::newRow("past 16 bits") << QStringList{"32767", "5"} << qint64(32768);
    QTest::newRow("no number counts as 0") << QStringList{"ABC", "X1"} << qint64(1);
    QTest::newRow("leading number, blanks") << QStringList{" 1 2", "7kg"} << qint64(13);
}

// Called on the shipped database alone, with no upgrade before it.
void tst_Actualizar::nextProductCode()
{
    QFETCH(QStringList, codigos);
    QFETCH(qint64, siguiente);
    TestInstallation inst;
    Connection c;
    inst.addSource(QStringLiteral("hosteleria"), TestEngine::SQLite);
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    createShippedDatabase(c);
    for (const QString &codigo : codigos)
        c.execute(QStringLiteral("insert into productos (codigo) values (?)"), {codigo});
    QCOMPARE(SiguienteCodigoProducto(c), siguiente);
}

// A column step brings the later columns of its table that its edition gets; a step added
// without its line among the column steps fails in every build, naming the step, rather than
// taking whatever lies past the table's end.
void tst_Actualizar::columnStepsOfEachEdition()
{
    // ColumnasDelPaso gives, for a step name and an edition, the table and the columns that step
    // brings. S53 brings none for RESTAURANTE and two for COPAS. Unknown names, "s1" in lower case
    // among them, throw std::logic_error whose text names the step.
    const QString restaurante = QStringLiteral("RESTAURANTE");
    const ColumnasDePaso terminal = ColumnasDelPaso("S50", restaurante);
    QCOMPARE(terminal.tabla, QStringLiteral("Opciones_Terminal"));
    QCOMPARE(terminal.columnas, QStringList({"ImprimirTicket", "AbrirCajetin", "EnvioCocina"}));
    QVERIFY(ColumnasDelPaso("S53", restaurante).columnas.isEmpty());
    QCOMPARE(ColumnasDelPaso("S53", QStringLiteral("COPAS")).columnas,
             QStringList({"ImprimirEntrada", "ImprimirValeRopero"}));

    for (const char *desconocido : {"S113", "S21", "s1"}) {
        try {
            ColumnasDelPaso(desconocido, restaurante);
            QFAIL(qPrintable(QStringLiteral("%1 gave columns").arg(QLatin1String(desconocido))));
        } catch (const std::logic_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String(desconocido)), e.what());
        }
    }
}

// The upgrade copies hechoen from each product's family into the product when it adds the column:
// families with 2 and 3 pass them on, while the family holding Null leaves its product Null.
void tst_Actualizar::familyValueCopySkipsNullFamilies()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    const QVariant nulo;
    const std::tuple<const char *, QVariant> familias[] = {{"1", 2}, {"2", nulo}, {"3", 3}};
    for (const auto &[codigo, hechoEn] : familias) {
        e.c.execute(QStringLiteral("insert into seccion (codigo, hechoen) values (?, ?)"),
                    {QString::fromLatin1(codigo), hechoEn});
        e.c.execute(QStringLiteral("insert into productos (codigo, seccion) values (?, ?)"),
                    {QStringLiteral("P") + QLatin1String(codigo), QString::fromLatin1(codigo)});
    }
    e.actualizar();
    QCOMPARE(e.c.scalar(QStringLiteral("select hechoen from productos where seccion = ?"),
                        {QStringLiteral("1")})
                 .toInt(),
             2);
    QVERIFY(e.c.scalar(QStringLiteral("select hechoen from productos where seccion = ?"),
                       {QStringLiteral("2")})
                .isNull());
    QCOMPARE(e.c.scalar(QStringLiteral("select hechoen from productos where seccion = ?"),
                        {QStringLiteral("3")})
                 .toInt(),
             3);

    // Only in the start that adds the column.
    e.c.execute(QStringLiteral("update seccion set hechoen = ?"), {9});
    // Changed after the column exists: no product may read 9 after the next start.
    e.actualizar();
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from productos where hechoen = ?"), {9}), 0);
}

// Tables an earlier version left with some columns: the upgrade adds each missing column and keeps
// the rows. opciones_terminal starts with three columns, formapago with two of its new ones,
// Promociones with three.
void tst_Actualizar::partlyMissingColumnsAreAddedOneByOne()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    const Dialect &d = e.c.dialect();
    // Tables left by an earlier version with some of their columns.
    e.c.execute(QStringLiteral(
                    "create table opciones_terminal (Identificador %1, Id_Color %2, Terminal %3)")
                    .arg(d.columnType("text(20)"), d.columnType("long"), d.columnType("text(10)")));
    e.c.execute(
        QStringLiteral("insert into opciones_terminal (identificador, id_color) values (?, ?)"),
        {QStringLiteral("T1"), 3});
    // Two of formapago's new columns, one holding the row's own customer code.
    e.c.execute(QStringLiteral("alter table formapago add column CodigoCliente %1")
                    .arg(d.columnType("string(50)")));
    e.c.execute(QStringLiteral("alter table formapago add column tienda %1")
                    .arg(d.columnType("string(50)")));
    // borrar is stored as 0; after the upgrade it reads -1.
    e.c.execute(
        QStringLiteral(
            "insert into formapago (codigo, nombre, borrar, codigocliente) values (?, ?, ?, ?)"),
        {1, QStringLiteral("Efectivo"), 0, QStringLiteral("C-77")});
    e.c.execute(QStringLiteral("create table Promociones (Numero %1, Descripcion %2, Desde %3)")
                    .arg(d.columnType("int"), d.columnType("text(50)"), d.columnType("date")));

    e.actualizar(QStringLiteral("FASTFOOD"));
    // Every column the catalogue creates for opciones_terminal must be there afterwards, and the
    // old row keeps its colour.
    for (const Catalogue::Column &c :
         Catalogue::table(Catalogue::Database::Hosteleria, "opciones_terminal")->createdColumns())
        QVERIFY2(existeColumna(e.c, QStringLiteral("opciones_terminal"), c.name),
                 qPrintable(c.name));
    QCOMPARE(
        e.c.scalar(QStringLiteral("select id_color from opciones_terminal where identificador = ?"),
                   {QStringLiteral("T1")})
            .toInt(),
        3);
    for (const char *col : {"FormaPagoTexto1", "Observaciones", "fpa_color", "posicion"})
        QVERIFY2(existeColumna(e.c, QStringLiteral("formapago"), QLatin1String(col)), col);
    // Its own customer code was there already; the other default applies to the upgraded rows.
    QCOMPARE(e.c.scalar(QStringLiteral("select codigocliente from formapago")).toString(),
             QStringLiteral("C-77"));
    QCOMPARE(e.c.scalar(QStringLiteral("select borrar from formapago")).toInt(), -1);
    for (const char *col : {"Desde", "Hasta", "ModoVenta", "Tipo_Promo", "Prod_Regalo", "Producto"})
        QVERIFY2(existeColumna(e.c, QStringLiteral("promociones"), QLatin1String(col)), col);
    // The table's own step probes all its columns at once and finds it: the columns of its
    // first layout that an earlier version lacked are not this upgrade's to add.
    QVERIFY(!existeColumna(e.c, QStringLiteral("promociones"), QStringLiteral("Activo")));
}

// A driver whose failures read like nothing we know: the catalogue still tells a missing
// table or column from any other failure, so every step runs and none waits for ever.
void tst_Actualizar::anyDriverIsAskedItsCatalogue()
{
    // The same upgrade with the engine's own messages, as the state to compare with.
    TEZ_FETCH_ENGINE(engine);
    Entorno propio(engine);
    propio.actualizar(QStringLiteral("RESTAURANTE"));

    Entorno e(engine);
    // Every engine failure now carries this text instead of its own, so no step can tell a missing
    // table or column by the message.
    e.c.textoAjeno = QStringLiteral("[Proveedor][Controlador ODBC] Error general HY000");
    const ResultadoActualizacion r = e.actualizar(QStringLiteral("RESTAURANTE"));
    QVERIFY2(r.aplazados.isEmpty(), qPrintable(r.aplazados.join(QLatin1Char(' '))));
    QCOMPARE(volcado(e.c), volcado(propio.c));

    // Where the engine's catalogue cannot be read in one go, every step probes. A probe that
    // fails on a table and columns that are all there is no missing object: the step waits for
    // the next start, and says why.
    const QString catalogo = e.c.dialect().catalogueQuery();
    // The catalogue query fails, so every step probes its own table; probes naming ModoCaja fail
    // with a communication error while that column exists.
    e.c.fallo = [&](const QString &sql) -> std::optional<QString> {
        if (sql == catalogo)
            return QStringLiteral("[Proveedor] Catálogo no disponible");
        if (sql.contains(QLatin1String("ModoCaja"), Qt::CaseInsensitive))
            return QStringLiteral("[Proveedor] Error de comunicación 08S01");
        return std::nullopt;
    };
    // Reopening drops the catalogue the session read, so the failing catalogue query is asked
    // again.
    e.c.close();
    QVERIFY(e.c.open(QStringLiteral("hosteleria")));
    e.c.sentencias.clear();
    const ResultadoActualizacion otra = e.actualizar(QStringLiteral("RESTAURANTE"));
    // Only S1 is postponed, with the probe's message as its reason, and nothing is written.
    QCOMPARE(otra.aplazados, QStringList{QStringLiteral("S1")});
    QCOMPARE(otra.motivos, QStringList{QStringLiteral("[Proveedor] Error de comunicación 08S01")});
    QCOMPARE(e.c.sentencias, QStringList());
}

void tst_Actualizar::sameSchemaOnEveryEngine_data()
{
    QTest::addColumn<QString>("edicion");
    for (const char *edicion : {"RESTAURANTE", "COPAS", "FASTFOOD"})
        QTest::newRow(edicion) << QString::fromLatin1(edicion);
}

// The upgraded schema of an edition is the same on SQLite and PostgreSQL: the same tables,
// each with the same columns, each column of the same kind.
void tst_Actualizar::sameSchemaOnEveryEngine()
{
    // Upgrades the same edition on SQLite and then PostgreSQL and compares the schemas esquema
    // reads, the reports database's, and the row counts of seven seeded tables. esquema lists a
    // column as "name:kind", so promociones holds "tipo_promo:entero" on both engines only after a
    // FASTFOOD upgrade.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(QString, edicion);
    // Index 0 holds SQLite's results, 1 PostgreSQL's.
    QMap<QString, QStringList> esquemas[2];
    QMap<QString, QStringList> informes[2];
    QStringList filas[2];
    for (const TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const int i = engine == TestEngine::SQLite ? 0 : 1;
        Entorno e(engine);
        const ResultadoActualizacion r = e.actualizar(edicion);
        QVERIFY2(r.aplazados.isEmpty(), qPrintable(r.aplazados.join(QLatin1Char(' '))));
        esquemas[i] = esquema(e.c);
        Connection c;
        QVERIFY(c.open(QStringLiteral("informes")));
        informes[i] = esquema(c);
        for (const QString &t : {QStringLiteral("relaciones_fijas"),
                                 QStringLiteral("atributos"),
                                 QStringLiteral("perfiles"),
                                 QStringLiteral("colores"),
                                 QStringLiteral("banderas"),
                                 QStringLiteral("promociones"),
                                 QStringLiteral("obspredefinidas")})
            filas[i] << t + QLatin1Char(' ')
                            + QString::number(
                                e.cuenta(QStringLiteral("select count(*) from %1").arg(t)));
    }
    // Same tables first, then each table's columns.
    QCOMPARE(esquemas[1].keys(), esquemas[0].keys());
    for (auto it = esquemas[0].cbegin(); it != esquemas[0].cend(); ++it) {
        const QString tabla = it.key();
        // Table by table, so that a difference names its table.
        QCOMPARE(tabla + QLatin1String(": ") + esquemas[1].value(tabla).join(QLatin1Char(' ')),
                 tabla + QLatin1String(": ") + it.value().join(QLatin1Char(' ')));
    }
    QCOMPARE(informes[1], informes[0]);
    QCOMPARE(filas[1], filas[0]);
    // The fast-food edition's promotion columns are there on both.
    for (const auto &e : esquemas)
        QCOMPARE(
            e.value(QStringLiteral("promociones")).contains(QStringLiteral("tipo_promo:entero")),
            edicion == QLatin1String("FASTFOOD"));
}

void tst_Actualizar::odbcDriverGivesTheNativeSchema_data()
{
    sameSchemaOnEveryEngine_data();
}

// The upgrade through unixODBC's SQLite driver (the path of any driver other than SQLite's and
// PostgreSQL's own) leaves the file exactly as Qt's own SQLite driver does: the same declared
// columns and the same rows.
void tst_Actualizar::odbcDriverGivesTheNativeSchema()
{
    // Two copies of the shipped database are made; one is opened by Qt's SQLite driver, the other
    // through unixODBC's, and both are upgraded. Both files are then read by Qt's driver, so any
    // difference comes from the upgrade.
    QFETCH(QString, edicion);
    TestInstallation inst;
    inst.addSource(QStringLiteral("informes"), TestEngine::SQLite);
    const QString archivos[2] = {QDir(inst.path()).filePath(QStringLiteral("propio.db")),
                                 QDir(inst.path()).filePath(QStringLiteral("odbc.db"))};
    for (const QString &archivo : archivos) {
        Connection c;
        QVERIFY(c.openSqliteFile(archivo, true));
        createShippedDatabase(c);
    }
    inst.addSqliteSource(QStringLiteral("propio"), archivos[0]);
    inst.addOdbcSqliteSource(QStringLiteral("porodbc"), archivos[1]);
    for (const QString &fuente : {QStringLiteral("propio"), QStringLiteral("porodbc")}) {
        Connection c;
        QVERIFY2(c.open(fuente), qPrintable(c.lastError()));
        // Only the "porodbc" source must go through the Odbc dialect, or both files would take the
        // same path.
        QCOMPARE(c.dialect().engine() == Dialect::Engine::Odbc, fuente == QLatin1String("porodbc"));
        CopiaPrevia copia;
        const ResultadoActualizacion r = ActualizarBaseDatos(c, {edicion, kIdentificador}, &copia);
        QVERIFY2(r.aplazados.isEmpty(), qPrintable(r.aplazados.join(QLatin1Char(' '))));
        if (edicion == QLatin1String("RESTAURANTE"))
            QVERIFY(ActualizarTablasAndroid(c, &copia).aplazados.isEmpty());
    }
    QCOMPARE(errorLogText(inst), QString());

    // Both files read through the same driver, columns with their declared types.
    QStringList columnas[2];
    QStringList filas[2];
    for (int i = 0; i < 2; ++i) {
        Connection c;
        QVERIFY(c.openSqliteFile(archivos[i], false));
        for (const QString &t : tablas(c))
            for (const TableColumn &col : TableColumns::read(c, t))
                columnas[i] << t + QLatin1Char('.') + col.name + QLatin1Char(' ')
                                   + col.declaredType;
        filas[i] = volcado(c);
    }
    QCOMPARE(columnas[1], columnas[0]);
    QCOMPARE(filas[1], filas[0]);
}

void tst_Actualizar::paymentMethodsKeepStoredValues_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QStringList>("yaEstan");
    const QStringList todas{"FormaPagoTexto1",
                            "FormaPagoTexto2",
                            "FormaPagoNumerico1",
                            "Observaciones",
                            "CodigoCliente",
                            "color",
                            "posicion",
                            "fpa_color",
                            "tienda"};
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        const auto fila = [&](const char *caso, const QStringList &cols) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(nombre), QLatin1String(caso))))
                << engine << cols;
        };
        fila("none", {});
        fila("customer code only", {"CodigoCliente"});
        fila("some without the customer code", {"color", "posicion", "tienda", "Observaciones"});
        fila("all but one", todas.mid(1));
        fila("all nine", todas);
    }
}

// A payment-method table that an earlier version left with some of the new columns: what is
// stored in them stays, the customer code is filled from the code only when this start adds
// the column, and a table with all nine is not written at all.
void tst_Actualizar::paymentMethodsKeepStoredValues()
{
    // Adds the chosen columns through the catalogue's own statements and stores a value in each: a
    // number, 40 plus the count of values stored before it, or the text "propio " and the column's
    // name. A row with code 97 and borrar 0 is then upgraded.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QStringList, yaEstan);
    Entorno e(engine);
    const Catalogue::Table *t = Catalogue::table(Catalogue::Database::Hosteleria, "FormaPago");
    QVariantMap guardados;
    for (const QString &nombre : yaEstan) {
        const Catalogue::Column *col = t->column(nombre);
        QVERIFY(col);
        e.c.execute(Catalogue::addColumnStatement(*t, *col, e.c.dialect()));
        // A type starting with long or int gets a number, any other type text.
        const bool numero = col->type.startsWith(QLatin1String("long"), Qt::CaseInsensitive)
                            || col->type.startsWith(QLatin1String("int"), Qt::CaseInsensitive);
        guardados.insert(nombre,
                         numero ? QVariant(40 + int(guardados.size()))
                                : QVariant(QStringLiteral("propio ") + nombre));
    }
    e.c.execute(QStringLiteral("insert into formapago (codigo, nombre, borrar) values (?, ?, ?)"),
                {97, QStringLiteral("Tarjeta"), 0});
    // No where clause: the update writes the one row just inserted.
    for (auto it = guardados.cbegin(); it != guardados.cend(); ++it)
        e.c.execute(QStringLiteral("update formapago set %1 = ?").arg(it.key()), {it.value()});

    e.c.sentencias.clear();
    e.actualizar();
    const Recordset rs
        = e.c.query(QStringLiteral("select * from formapago where codigo = ?"), {97});
    QCOMPARE(rs.RecordCount(), 1);
    for (const Catalogue::Column &col : t->columns)
        QVERIFY2(rs.fields().contains(col.name, Qt::CaseInsensitive), qPrintable(col.name));
    for (auto it = guardados.cbegin(); it != guardados.cend(); ++it)
        QCOMPARE(rs.value(it.key()).toString(), it.value().toString());
    // With all nine columns the table is left as it is and borrar stays 0; otherwise the upgrade
    // writes -1 into it.
    const bool todas = yaEstan.size() == 9;
    QCOMPARE(rs.value(QStringLiteral("borrar")).toInt(), todas ? 0 : -1);
    // The customer code is filled from the row's code, "97", only when this start adds the column.
    if (!yaEstan.contains(QStringLiteral("CodigoCliente")))
        QCOMPARE(rs.value(QStringLiteral("codigocliente")).toString(), QStringLiteral("97"));
    // Any recorded statement naming formapago counts as writing the table.
    bool tocada = false;
    for (const QString &s : std::as_const(e.c.sentencias))
        tocada = tocada || s.contains(QLatin1String("formapago"), Qt::CaseInsensitive);
    QCOMPARE(tocada, !todas);
}

// Values the upgrade would repair are set up, then every select fails as under a lock: the upgrade
// must write nothing and take no copy. Once selects work again, the repairs happen.
void tst_Actualizar::lockedProbesChangeNothing()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                {QStringLiteral("A")});
    e.actualizar(QStringLiteral("RESTAURANTE"));
    // A Null numdecimales to repair and a cajafastfood of 1 to keep.
    e.c.execute(QStringLiteral("update opciones set cajafastfood = ?, numdecimales = ?"),
                {1, QVariant()});
    e.c.execute(QStringLiteral("update valores_fijos set eliminardatos = ?"), {0});
    e.c.execute(
        QStringLiteral("insert into dispositivosmoviles (identificador, email) values (?, ?)"),
        {QStringLiteral("D1"), QStringLiteral("a@b.c")});
    e.c.execute(
        QStringLiteral("insert into empleadosatributos (codempleado, codatributo) values (?, ?)"),
        {3, 57});
    e.c.execute(
        QStringLiteral("update colores set color_padre = ?, color_hijo = ? where id_color = ?"),
        {QStringLiteral("&HC1C0B9"), QStringLiteral("&H9E9C92"), 4});
    const QStringList antes = volcado(e.c);
    const QStringList copias = e.copias();

    // Every probe and look-up fails as it does while another computer holds a lock.
    e.c.fallo = [&](const QString &sql) -> std::optional<QString> {
        // Only text starting with select fails; other statements would run, yet none is sent.
        if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            return textoBloqueo(engine);
        return std::nullopt;
    };
    e.c.sentencias.clear();
    const ResultadoActualizacion r = e.actualizar(QStringLiteral("RESTAURANTE"));
    // Cleared before the checks, whose own selects would fail otherwise.
    e.c.fallo = nullptr;
    QCOMPARE(e.c.sentencias, QStringList());
    QCOMPARE(volcado(e.c), antes);
    QCOMPARE(e.copias(), copias);
    // The main upgrade meets the lock at its first look-up and leaves every step; the
    // mobile-order steps find their tables and columns in what the first start read.
    for (const char *paso : {"S2", "S38", "S44", "S67", "S84", "S92", "S106"})
        QVERIFY2(r.aplazados.contains(QLatin1String(paso)), paso);

    // Once the lock is gone, the steps that had work to do do it.
    const ResultadoActualizacion despues = e.actualizar(QStringLiteral("RESTAURANTE"));
    QVERIFY(despues.aplazados.isEmpty());
    // numdecimales is repaired, cajafastfood keeps the user's 1, the device row stays and the
    // grant of attribute 57 is removed.
    QCOMPARE(e.c.scalar(QStringLiteral("select numdecimales from opciones")).toInt(), 2);
    QCOMPARE(e.c.scalar(QStringLiteral("select cajafastfood from opciones")).toInt(), 1);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from dispositivosmoviles")), 1);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from empleadosatributos")), 0);
}

void tst_Actualizar::lockHeldByAnotherComputer()
{
    // A real lock: another connection alters Opciones and has not committed yet.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    // Only the server lets another connection hold a table lock here; the user's values are set
    // after the first upgrade so the checks can show they survive.
    Entorno e(TestEngine::PostgreSQL);
    e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                {QStringLiteral("A")});
    e.actualizar();
    e.c.execute(QStringLiteral("update opciones set cajafastfood = ?, quitarpunitarioticket = ?"),
                {1, -1});

    Connection otro;
    QVERIFY(otro.open(QStringLiteral("hosteleria")));
    // Held through a pointer so it can end right after the upgrade, before the checks read
    // opciones.
    auto bloqueo = std::make_unique<Transaction>(otro);
    otro.execute(QStringLiteral("lock table opciones in access exclusive mode"));
    // Statements on opciones give up after 150 ms instead of waiting for the other transaction.
    e.c.execute(QStringLiteral("set lock_timeout = '150ms'"));
    const ResultadoActualizacion r = e.actualizar();
    bloqueo.reset();
    QVERIFY(r.enUso);
    QVERIFY(r.aplazados.contains(QStringLiteral("S2")));
    QVERIFY(r.aplazados.contains(QStringLiteral("S79")));
    // Nothing after the lock waits for it again in this start.
    QVERIFY(r.aplazados.contains(QStringLiteral("S3")));
    // The values set before the lock remain, since the postponed steps wrote nothing.
    QCOMPARE(e.c.scalar(QStringLiteral("select cajafastfood from opciones")).toInt(), 1);
    QCOMPARE(e.c.scalar(QStringLiteral("select quitarpunitarioticket from opciones")).toInt(), -1);
}

// Two computers start on a fresh server database at the same moment, each on its own
// connection: one upgrades, the other waits and finds nothing left to do. Every settings and
// seed row is there once, as after two starts one after the other.
void tst_Actualizar::twoComputersUpgradeOneServerDatabase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    // Two identifiers, so each computer writes its own TipoCaja row.
    const QString identificadores[2] = {QStringLiteral("1111111111"), QStringLiteral("2222222222")};

    Entorno e(TestEngine::PostgreSQL);
    ResultadoActualizacion resultados[2];
    QString fallos[2];
    // Both threads open their connection first and meet here, so their upgrades start together.
    std::latch salida(2);
    const auto equipo = [&](int i) {
        Connection c;
        const bool abierta = c.open(QStringLiteral("hosteleria"));
        // Reached even when the open failed, since a thread returning without arriving would leave
        // the other waiting for ever.
        salida.arrive_and_wait();
        if (!abierta) {
            fallos[i] = c.lastError();
            return;
        }
        try {
            // The second computer waits as long as the first one's upgrade takes: how long
            // that is on a loaded machine is not what is tested here.
            c.execute(QStringLiteral("set lock_timeout = '10min'"));
            // Each computer keeps its copies in its own program folder.
            CopiaPrevia copia(QDir(e.inst.path()).filePath(QStringLiteral("fotos%1").arg(i)));
            // Failures are stored per thread and checked on the main thread once both have joined.
            resultados[i]
                = ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), identificadores[i]}, &copia);
        } catch (const DbError &error) {
            fallos[i] = error.message();
        }
    };
    std::thread uno(equipo, 0);
    std::thread otro(equipo, 1);
    uno.join();
    otro.join();

    for (int i = 0; i < 2; ++i) {
        QVERIFY2(fallos[i].isEmpty(), qPrintable(fallos[i]));
        QVERIFY(!resultados[i].enUso);
        QCOMPARE(resultados[i].aplazados, QStringList());
    }
    QVERIFY2(e.log().isEmpty(), qPrintable(e.log()));

    // A second database upgraded for the two identifiers one after the other gives the state to
    // compare with.
    Entorno seguidos(TestEngine::PostgreSQL);
    for (const QString &id : identificadores)
        seguidos.actualizar(QStringLiteral("FASTFOOD"), id);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from perfiles")),
             seguidos.cuenta(QStringLiteral("select count(*) from perfiles")));
    // Each permission code from 109 to 113 is there once, not once per computer.
    for (int codigo = 109; codigo <= 113; ++codigo)
        QCOMPARE(
            e.cuenta(QStringLiteral("select count(*) from atributos where codigo = ?"), {codigo}),
            1);
    QCOMPARE(volcado(e.c), volcado(seguidos.c));
}

// Another computer is upgrading (it holds the upgrade's lock) for longer than a lock is waited
// for: this start changes nothing, copies nothing and says the database is in use; the next
// start does it all.
void tst_Actualizar::anotherComputersUpgradeIsWaitedForBriefly()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    Entorno e(TestEngine::PostgreSQL);
    const QStringList antes = tablas(e.c);
    {
        Connection otro;
        QVERIFY(otro.open(QStringLiteral("hosteleria")));
        // suyo takes the upgrade's lock on the other connection; enUso false shows it got it.
        const CerrojoActualizacion suyo(otro);
        QVERIFY(!suyo.enUso());
        // The upgrade waits 150 ms for the lock, then gives up.
        e.c.execute(QStringLiteral("set lock_timeout = '150ms'"));
        const ResultadoActualizacion r = e.actualizar(QStringLiteral("RESTAURANTE"));
        QVERIFY(r.enUso);
        QVERIFY(r.aplazados.contains(QStringLiteral("S1")));
        QVERIFY(r.aplazados.contains(QStringLiteral("S111")));
        QVERIFY(r.aplazados.contains(QStringLiteral("A1")));
    }
    // With the other connection closed, the tables are as before: this start created nothing.
    QCOMPARE(tablas(e.c), antes);
    QCOMPARE(e.copias(), QStringList());
    QVERIFY2(e.log().isEmpty(), qPrintable(e.log()));

    // Once the other computer is done, the next start upgrades.
    const ResultadoActualizacion despues = e.actualizar(QStringLiteral("RESTAURANTE"));
    QVERIFY(!despues.enUso);
    QCOMPARE(despues.aplazados, QStringList());
    QVERIFY(existeTabla(e.c, QStringLiteral("opciones_terminal")));
}

// Another computer holds the database in an open transaction (SQLite: a writer's lock; the
// server: a table lock), with the waits the programs really use. The upgrade gives up after one
// wait, leaves every change for the next start and says so; the next start does them all.
void tst_Actualizar::heldDatabaseIsLeftForTheNextStart()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    const QStringList antes = tablas(e.c);
    {
        Connection otro;
        QVERIFY(otro.open(QStringLiteral("hosteleria")));
        // The open transaction holds the other connection's lock until it leaves the scope.
        Transaction bloqueo(otro);
        if (engine == TestEngine::PostgreSQL)
            otro.execute(QStringLiteral("lock table opciones in access exclusive mode"));
        const ResultadoActualizacion r = e.actualizar();
        // One wait on the lock, counted by ajeno from the engine's own message; every later step
        // is left without waiting again.
        QCOMPARE(e.c.esperasBloqueo, 1);
        QVERIFY(r.enUso);
        QVERIFY(r.aplazados.contains(QStringLiteral("S111")));
    }
    QCOMPARE(tablas(e.c), antes);
    QVERIFY2(e.log().isEmpty(), qPrintable(e.log()));

    const ResultadoActualizacion despues = e.actualizar();
    QVERIFY(!despues.enUso);
    QVERIFY(despues.aplazados.isEmpty());
    QVERIFY(existeTabla(e.c, QStringLiteral("opciones_terminal")));
    QVERIFY(existeColumna(e.c, QStringLiteral("opciones"), QStringLiteral("ModoCaja")));
}

// The flag table's seed fails after the table was made: the step leaves no table behind, the steps
// after it run, and nothing is logged or postponed; the next start makes the table with its 23
// rows.
void tst_Actualizar::failedCreateLeavesNoSeedAndIsRetried()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    // The flag table's seed fails after the table was made: nothing of the step stays.
    e.c.fallo = [&](const QString &sql) -> std::optional<QString> {
        if (sql.startsWith(QLatin1String("insert into banderas")))
            return QStringLiteral("disk I/O error");
        return std::nullopt;
    };
    const ResultadoActualizacion r = e.actualizar();
    e.c.fallo = nullptr;
    QVERIFY(r.aplazados.isEmpty());
    QVERIFY(!existeTabla(e.c, QStringLiteral("banderas")));
    QVERIFY(existeTabla(e.c, QStringLiteral("configuracionregional"))); // the steps after it ran
    QCOMPARE(e.log(), QString());

    e.actualizar();
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from banderas")), 23);
}

// Creating Atributos fails, so the steps that keep that table fail one after another, each
// logging; the steps after them still run.
void tst_Actualizar::loggedStepsLogAndGoOn()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    // Without the permission catalogue, its upkeep steps fail one after the other.
    e.c.fallo = [](const QString &sql) -> std::optional<QString> {
        if (sql.contains(QLatin1String("create table Atributos")))
            return QStringLiteral("permission denied");
        return std::nullopt;
    };
    e.actualizar();
    e.c.fallo = nullptr;
    QVERIFY(!existeTabla(e.c, QStringLiteral("atributos")));
    // The log keeps the last failure; the steps after the failing ones ran.
    QVERIFY2(e.log().startsWith(QStringLiteral("**Error Nro:  109, Descripcion: ")),
             qPrintable(e.log()));
    QVERIFY(VentanaError());
    for (const char *tabla : {"Propinas", "FacturaRepDom", "FacturaTipoRepDom"})
        QVERIFY2(existeTabla(e.c, QLatin1String(tabla)), tabla);
    QVERIFY(existeColumna(e.c, QStringLiteral("retiradas"), QStringLiteral("terminal")));
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from relaciones_fijas where indice = ?"),
                      {QStringLiteral("PropinasActivadas")}),
             1);
    // Closed here, since the class has no cleanup slot.
    CerrarVentanaError();
}

// "sin origen" registers no reports source; "sin archivo" registers one pointing at a file in a
// folder that does not exist.
void tst_Actualizar::reportsDatabaseAbsent_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("como");
    for (const auto &[nombre, engine] : {std::pair{"sqlite", TestEngine::SQLite},
                                         std::pair{"postgresql", TestEngine::PostgreSQL}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 no data source").arg(QLatin1String(nombre))))
            << engine << QStringLiteral("sin origen");
        QTest::newRow(qPrintable(QStringLiteral("%1 file missing").arg(QLatin1String(nombre))))
            << engine << QStringLiteral("sin archivo");
    }
}

// With no reachable reports database the upgrade of hosteleria goes on and says nothing: no file
// is made, no dialog shown, nothing logged.
void tst_Actualizar::reportsDatabaseAbsent()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, como);
    Entorno e(engine, false);
    const QString archivo = QDir(e.inst.path()).filePath(QStringLiteral("no/informes.db"));
    if (como == QLatin1String("sin archivo"))
        DataSource::write(QStringLiteral("informes"),
                          {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                           {QStringLiteral("Database"), archivo}},
                          DataSource::Scope::User);
    const ResultadoActualizacion r = e.actualizar();
    QVERIFY(r.aplazados.isEmpty());
    QVERIFY(!QFile::exists(archivo));
    // ListadosTemporal is not put into hosteleria in place of the missing reports database.
    QVERIFY(!existeTabla(e.c, QStringLiteral("ListadosTemporal")));
    QCOMPARE(e.log(), QString());
    QVERIFY(e.inst.dialogs().shown.isEmpty());
    // The main upgrade still completed, as its 110 permission entries show.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from atributos")), 110);
}

// The invoice table of Ecuador comes only when the first configuracionregional row names Ecuador,
// in any case.
void tst_Actualizar::ecuadorGetsItsInvoiceTable()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    e.actualizar();
    e.c.execute(QStringLiteral("insert into configuracionregional (nombre) values (?)"),
                {QStringLiteral("Panama")});
    e.c.execute(QStringLiteral("insert into configuracionregional (nombre) values (?)"),
                {QStringLiteral("Ecuador")});
    e.actualizar();
    QVERIFY(!existeTabla(e.c, QStringLiteral("FacturaEcuador"))); // only the first row counts
    e.c.execute(QStringLiteral("delete from configuracionregional"));
    // Written in lower case, and it still counts.
    e.c.execute(QStringLiteral("insert into configuracionregional (nombre) values (?)"),
                {QStringLiteral("ecuador")});
    e.actualizar();
    QVERIFY(existeColumna(e.c, QStringLiteral("FacturaEcuador"), QStringLiteral("Mensaje")));
}

// The first upgrade copies the database as it was before changing it, once for the main and
// mobile-order upgrades together.
void tst_Actualizar::copyBeforeTheFirstChange()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                {QStringLiteral("A")});
    e.actualizar(QStringLiteral("RESTAURANTE"));
    const QStringList copias = e.copias();
    // One copy for the main and the mobile-order upgrade together, as the database was.
    QCOMPARE(copias.size(), 1);
    QCOMPARE(e.log(), QString());
    // On SQLite the copy is the database file: no colores table, no ModoCaja column, and the one
    // opciones row put in before.
    if (engine == TestEngine::SQLite) {
        Connection copia;
        QVERIFY(copia.openSqliteFile(
            QDir(e.inst.programFolder()).filePath(QStringLiteral("fotos/") + copias.first())));
        QVERIFY(copias.first().startsWith(QStringLiteral("hosteleria_antes_de_actualizar_")));
        QVERIFY(!existeTabla(copia, QStringLiteral("colores")));
        QVERIFY(!existeColumna(copia, QStringLiteral("opciones"), QStringLiteral("ModoCaja")));
        QCOMPARE(copia.scalar(QStringLiteral("select count(*) from opciones")).toInt(), 1);
    } else {
        // The server's own dump of the database.
        QVERIFY(copias.first().endsWith(QStringLiteral(".dump")));
        QVERIFY(
            QFileInfo(
                QDir(e.inst.programFolder()).filePath(QStringLiteral("fotos/") + copias.first()))
                .size()
            > 0);
    }

    // A later start that only repairs a value keeps a copy of its own.
    e.c.execute(QStringLiteral("update opciones set numdecimales = ?"), {QVariant()});
    // A Null numdecimales to repair makes this start rewrite a value, so it takes a second copy.
    e.actualizar(QStringLiteral("RESTAURANTE"));
    QCOMPARE(e.copias().size(), 2);

    // Only the mobile-order tables missing: the copy is taken all the same.
    e.c.execute(QStringLiteral("drop table cierre_pedidos_android"));
    // The mobile-order upgrade run on its own still takes a copy before recreating the dropped
    // table.
    ActualizarTablasAndroid(e.c);
    QCOMPARE(e.copias().size(), 3);
}

// copias is the number of copies the second start takes. Changes that only need missing rows added
// take none; a dropped table or a value to rewrite takes one.
void tst_Actualizar::copyOnlyBeforeSchemaOrValueChanges_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QVariantList>("valores");
    QTest::addColumn<int>("copias");
    struct Caso
    {
        const char *nombre;
        QString cambio;
        QVariantList valores;
        int copias;
    };
    const Caso casos[] = {
        {"up to date", {}, {}, 0},
        {"settings row missing",
         QStringLiteral("delete from relaciones_fijas where indice = ?"),
         {QStringLiteral("CompartirVentasRed")},
         0},
        {"profile seed missing", QStringLiteral("delete from perfiles where empleado = ?"), {0}, 0},
        {"logged permission entry missing",
         QStringLiteral("delete from atributos where codigo = ?"),
         {112},
         0},
        {"table missing", QStringLiteral("drop table propinas"), {}, 1},
        {"stored value repaired",
         QStringLiteral("update opciones set numdecimales = ?"),
         {QVariant()},
         1},
        {"settings value repaired",
         QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
         {QVariant(), QStringLiteral("FormatoFactura")},
         1},
    };
    for (const auto &[nombre, engine] :
         {std::pair{"sqlite", TestEngine::SQLite}, std::pair{"postgresql", TestEngine::PostgreSQL}})
        for (const Caso &c : casos)
            QTest::addRow("%s/%s", nombre, c.nombre) << engine << c.cambio << c.valores << c.copias;
}

// A start copies the database only when it alters or creates a table or rewrites stored
// values; a row added where none was needs no copy to be undone.
void tst_Actualizar::copyOnlyBeforeSchemaOrValueChanges()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, cambio);
    QFETCH(QVariantList, valores);
    QFETCH(int, copias);
    Entorno e(engine);
    e.c.execute(QStringLiteral("insert into opciones (identificador) values (?)"),
                {QStringLiteral("A")});
    e.actualizar();
    QCOMPARE(e.copias().size(), 1);
    // The first upgrade's copy is removed, so the count after the next start starts from 0.
    QVERIFY(QDir(e.fotos()).removeRecursively());

    if (!cambio.isEmpty())
        e.c.execute(cambio, valores);
    const ResultadoActualizacion r = e.actualizar();
    QVERIFY(r.aplazados.isEmpty());
    QCOMPARE(e.copias().size(), copias);
    QCOMPARE(e.log(), QString());
    // The change was made all the same.
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from relaciones_fijas where indice = ?"),
                      {QStringLiteral("CompartirVentasRed")}),
             1);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from atributos where codigo = ?"), {112}), 1);
    QVERIFY(existeTabla(e.c, QStringLiteral("propinas")));
}

// The fourth copy removes the oldest; files of other names, and another database's copies,
// stay.
void tst_Actualizar::onlyTheThreeNewestCopiesStay()
{
    // Copies are ordered by the stamp in their names, not by when the files were written: the
    // made-up ones are written after the first real copy yet count as older.
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    e.actualizar();
    QCOMPARE(e.copias().size(), 1);
    const QString primera = e.copias().first();
    // The database's name: its file's on SQLite, the server's on PostgreSQL.
    const QString marca = QStringLiteral("_antes_de_actualizar_");
    QVERIFY(primera.contains(marca));
    // Runs up to and including the marker: the database's name followed by
    // "_antes_de_actualizar_".
    const QString prefijo = primera.left(primera.indexOf(marca) + marca.size());
    const QString ext = QLatin1Char('.') + QFileInfo(primera).suffix();

    // Made-up copies whose names sort before the real one.
    const QStringList viejas{prefijo + QStringLiteral("20240101_080000_000") + ext,
                             prefijo + QStringLiteral("20240101_090000_000") + ext,
                             prefijo + QStringLiteral("20240101_100000_000") + ext};
    // Files that are not this database's copies: a wrong extension, another database's name, no
    // marker.
    const QStringList ajenas{prefijo + QStringLiteral("notas.txt"),
                             QStringLiteral("otra_antes_de_actualizar_20200101_000000_000") + ext,
                             QStringLiteral("hosteleria20240101") + ext};
    for (const QString &f : viejas + ajenas) {
        QFile file(QDir(e.fotos()).filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Three copies and a change that takes none: nothing goes.
    e.c.execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                {QStringLiteral("CompartirVentasRed")});
    e.actualizar();
    // One real copy, three made-up ones and three other files: seven.
    QCOMPARE(QDir(e.fotos()).entryList(QDir::Files).size(), 7);

    e.c.execute(QStringLiteral("drop table propinas"));
    // A dropped table takes another copy, the fifth of this database, so the two oldest made-up
    // ones go and the count falls from eight to six.
    e.actualizar();
    QStringList quedan = QDir(e.fotos()).entryList(QDir::Files);
    QCOMPARE(quedan.size(), 6);
    for (const QString &f : ajenas + QStringList{primera, viejas.at(2)})
        QVERIFY2(quedan.removeOne(f), qPrintable(f));
    QCOMPARE(quedan.size(), 1);
    QVERIFY(quedan.first().startsWith(prefijo));
    // The new copy's name sorts after the first one's.
    QVERIFY(quedan.first() > primera);
}

// An earlier DispositivosMoviles layout with a registered device: the table is emptied only by a
// start that adds its columns, and only once.
void tst_Actualizar::mobileDevicesEmptiedOnlyWhenAltered()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    const Dialect &d = e.c.dialect();
    // An earlier layout: the first three columns and registered devices.
    e.c.execute(
        QStringLiteral(
            "create table DispositivosMoviles (Identificador %1, num_factura %2, fecha %3)")
            .arg(d.columnType("text(255)"), d.columnType("long"), d.columnType("text(255)")));
    e.c.execute(QStringLiteral("insert into dispositivosmoviles (identificador) values (?)"),
                {QStringLiteral("D1")});

    // While the database is locked, the devices stay; nothing after the lock is tried.
    e.c.fallo = [&](const QString &sql) -> std::optional<QString> {
        if (sql.contains(QLatin1String("from DispositivosMoviles"), Qt::CaseInsensitive))
            return textoBloqueo(engine);
        return std::nullopt;
    };
    // The mobile-order upgrade alone, without the main one.
    ResultadoActualizacion r = ActualizarTablasAndroid(e.c);
    e.c.fallo = nullptr;
    // The table is there (the catalogue says so without a statement); its first missing
    // column meets the lock.
    QCOMPARE(r.aplazados, (QStringList{"A6", "A7", "A8", "A9", "A10", "A11"}));
    QVERIFY(r.enUso);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from dispositivosmoviles")), 1);

    // An alter that fails empties nothing.
    e.c.fallo = [](const QString &sql) -> std::optional<QString> {
        if (sql.contains(QLatin1String("add column Email")))
            return QStringLiteral("disk I/O error");
        return std::nullopt;
    };
    ActualizarTablasAndroid(e.c);
    e.c.fallo = nullptr;
    QVERIFY(!existeColumna(e.c, QStringLiteral("dispositivosmoviles"), QStringLiteral("Email")));
    QVERIFY(existeColumna(
        e.c, QStringLiteral("dispositivosmoviles"), QStringLiteral("NomDispositivo")));
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from dispositivosmoviles")),
             0); // idMovil was added
    e.c.execute(QStringLiteral("insert into dispositivosmoviles (identificador) values (?)"),
                {QStringLiteral("D2")});

    // The last missing column empties the table once; then the devices stay.
    r = ActualizarTablasAndroid(e.c);
    // The last missing column, Email, is added and the table emptied again; D3, added afterwards,
    // survives the next run.
    QVERIFY(r.aplazados.isEmpty());
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from dispositivosmoviles")), 0);
    e.c.execute(QStringLiteral("insert into dispositivosmoviles (identificador) values (?)"),
                {QStringLiteral("D3")});
    ActualizarTablasAndroid(e.c);
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from dispositivosmoviles")), 1);
    QVERIFY(
        existeColumna(e.c, QStringLiteral("detalle_factura_temp_android"), QStringLiteral("mesa")));
    QVERIFY(
        existeColumna(e.c, QStringLiteral("cierre_pedidos_android"), QStringLiteral("Enviado")));
}

// CrearTablasTemporalesLocales makes the client computer's temporary tables in the reports
// database: the header with the catalogue's columns, the detail with 22.
void tst_Actualizar::clientComputerTables()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("informes"), engine);
    Connection informes;
    QVERIFY(informes.open(QStringLiteral("informes")));
    createReportsDatabase(informes);
    QVERIFY(CrearTablasTemporalesLocales());
    const Catalogue::Table *cabecera
        = Catalogue::table(Catalogue::Database::Informes, "cabecera_factura_temp");
    QCOMPARE(TableColumns::read(informes, QStringLiteral("cabecera_factura_temp")).size(),
             cabecera->columns.size());
    QCOMPARE(TableColumns::read(informes, QStringLiteral("detalle_factura_temp")).size(), 22);

    // Both tables there, TerminalActivo not: only that column is added, the rows stay.
    informes.execute(QStringLiteral("drop table cabecera_factura_temp"));
    // The catalogue's create statement gives the header without TerminalActivo, which the later
    // call adds.
    informes.execute(Catalogue::createStatement(*cabecera, informes.dialect()));
    informes.execute(QStringLiteral("insert into cabecera_factura_temp (numero) values (?)"), {7});
    QVERIFY(CrearTablasTemporalesLocales());
    QVERIFY(existeColumna(
        informes, QStringLiteral("cabecera_factura_temp"), QStringLiteral("TerminalActivo")));
    QCOMPARE(informes.scalar(QStringLiteral("select numero from cabecera_factura_temp")).toInt(),
             7);
    // No error log file is written.
    QCOMPARE(QFile::exists(QDir(inst.programFolder()).filePath(QStringLiteral("Errores.log"))),
             false);
}

// Without a reports source it returns false, logs an entry and shows an error window, which is
// closed here.
void tst_Actualizar::clientComputerWithoutReportsDatabase()
{
    TestInstallation inst;
    QVERIFY(!CrearTablasTemporalesLocales());
    QVERIFY(errorLogBytes(inst).startsWith("**Error Nro:  121, Descripcion: "));
    CerrarVentanaError();
}

void tst_Actualizar::launcherSeedIsTheUpgradesSeed()
{
    // The launcher creates colores the same way: the upgrade then only recolours scheme 4.
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), TestEngine::SQLite);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    createShippedDatabase(c);
    c.execute(Catalogue::createStatement(
        *Catalogue::table(Catalogue::Database::Hosteleria, "colores"), c.dialect()));
    InsertarEsquemasColor(c);
    QCOMPARE(c.scalar(QStringLiteral("select color_letra from colores where id_color = ?"), {4})
                 .toString(),
             QStringLiteral("&HFFFFFF"));
    // Upgraded without a CopiaPrevia.
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kIdentificador});
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from colores")).toInt(), 4);
    // Scheme 4's colours are replaced; the four rows stay four.
    QCOMPARE(c.scalar(QStringLiteral("select color_letra from colores where id_color = ?"), {4})
                 .toString(),
             QStringLiteral("&H000000"));
    QCOMPARE(c.scalar(QStringLiteral("select color_bisnieto from colores where id_color = ?"), {4})
                 .toString(),
             QStringLiteral("&HD7D7D2"));
}

// busqueda is the index a name-prefix search uses; on PostgreSQL its name ends in "_prefix".
void tst_Actualizar::searchIndexesReachOlderDatabases_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("busqueda"); // an index that serves a prefix search
    for (const auto &[engine, motor] :
         {std::pair{TestEngine::SQLite, "sqlite"}, std::pair{TestEngine::PostgreSQL, "postgresql"}})
        for (const auto &[tabla, busqueda] : {std::pair{"clientes", "ix_clientes_nombre"},
                                              std::pair{"Productos", "ix_productos_nombre"},
                                              std::pair{"proveedores", "ix_proveedores_nombre"},
                                              std::pair{"seccion", "ix_seccion_nombre"}})
            QTest::addRow("%s: %s", motor, tabla)
                << engine << QString::fromLatin1(tabla)
                << QString::fromLatin1(busqueda)
                       + (engine == TestEngine::PostgreSQL ? QStringLiteral("_prefix") : QString());
}

// The tables the screens search by the beginning of a name get their indexes on a database
// made before them.
void tst_Actualizar::searchIndexesReachOlderDatabases()
{
    // Every index statement the catalogue gives for the table is made. After the indexes are
    // dropped and a code is repeated, the next start makes all but the unique index on codigo,
    // postpones nothing and takes no copy.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, tabla);
    QFETCH(QString, busqueda);
    Entorno e(engine);
    e.actualizar();
    const Catalogue::Table *t = Catalogue::table(Catalogue::Database::Hosteleria, tabla);
    const QList<Catalogue::IndexStatement> indices
        = Catalogue::allIndexStatements(*t, e.c.dialect());
    const auto existe = [&](const QString &nombre) {
        return !e.c.query(e.c.dialect().indexLookup(), {nombre}).isEmpty();
    };
    QStringList nombres;
    for (const Catalogue::IndexStatement &ix : indices) {
        QVERIFY2(existe(ix.name), qPrintable(ix.name));
        nombres << ix.name;
    }
    QVERIFY(nombres.contains(busqueda));

    // A database from before the indexes, whose codes repeat: the unique one cannot be made,
    // the others still are, without a copy of the database.
    for (const QString &n : nombres)
        e.c.execute(QStringLiteral("drop index %1").arg(n));
    // A long codigo gets the number 7, other types the text "7".
    const QVariant codigo = t->column(QStringLiteral("codigo"))->type == QLatin1String("long")
                                ? QVariant(7)
                                : QVariant(QStringLiteral("7"));
    for (int i = 0; i < 2; ++i)
        e.c.execute(QStringLiteral("insert into %1 (codigo, nombre) values (?, ?)").arg(tabla),
                    {codigo, QStringLiteral("Repetido")});
    const QStringList copias = e.copias();
    const ResultadoActualizacion r = e.actualizar();
    QVERIFY(r.aplazados.isEmpty());
    QCOMPARE(e.copias(), copias);
    const QString unico = QStringLiteral("ix_%1_codigo").arg(tabla.toLower());
    // Only ix_<table>_codigo, which the repeated codes block, is missing.
    for (const QString &n : nombres)
        QCOMPARE(existe(n), n != unico);
}

// The stock-history index on product, kind and date is made again on a database that lacks it,
// without a copy and leaving the rows as they were.
void tst_Actualizar::stockHistoryProductIndexReachesOlderDatabases()
{
    TEZ_FETCH_ENGINE(engine);
    Entorno e(engine);
    e.actualizar();
    const QString indice = QStringLiteral("ix_historicostock_codigo_descripciontipo_fecha");
    const auto existe = [&] { return !e.c.query(e.c.dialect().indexLookup(), {indice}).isEmpty(); };
    QVERIFY(existe());

    // A database from before the index, with rows of one product: the step makes it again
    // without a copy of the database and without touching the rows.
    e.c.execute(QStringLiteral("drop index %1").arg(indice));
    const QString insertar = QStringLiteral(
        "insert into HistoricoStock (fecha, indice, Tienda, Codigo, DescripcionTipo, Cantidad) "
        "values (?, ?, ?, ?, ?, ?)");
    // Three rows of one product and kind on consecutive days.
    for (int i = 0; i < 3; ++i)
        e.c.execute(insertar,
                    {QDate(2026, 3, 1 + i), i, QStringLiteral("1"), QStringLiteral("77"), 3, 2.5});
    const QStringList copias = e.copias();
    const ResultadoActualizacion r = e.actualizar();
    QVERIFY(r.aplazados.isEmpty());
    QCOMPARE(e.copias(), copias);
    QVERIFY(existe());
    QCOMPARE(e.cuenta(QStringLiteral("select count(*) from HistoricoStock where Codigo = ? and "
                                     "DescripcionTipo = ? and Cantidad = ?"),
                      {QStringLiteral("77"), 3, 2.5}),
             3);

    // On SQLite each plan row's last column is its description, and one of them must name this
    // index.
    if (engine == TestEngine::SQLite) {
        // One product's rows of one kind over a span are reached through it, not a whole
        // kind's span.
        const Recordset rs = e.c.query(
            QStringLiteral("explain query plan select Codigo, Cantidad, fecha from HistoricoStock "
                           "where DescripcionTipo = ? and fecha >= ? and fecha < ? and Codigo = ? "
                           "order by fecha desc"),
            {3, QDate(2026, 1, 1), QDate(2027, 1, 1), QStringLiteral("77")});
        QString plan;
        for (int i = 0; i < rs.RecordCount(); ++i)
            plan += rs.row(i).last().toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(indice), qPrintable(plan));
    }
}

// Creates the application object and runs each private slot with its data rows.
QTEST_MAIN(tst_Actualizar)
#include "tst_actualizar.moc"
