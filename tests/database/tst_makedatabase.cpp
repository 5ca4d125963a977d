/*
 * Tests the make_database tool by running the built executable as a separate process, then opening
 * what it made, either a SQLite file or a named data source, through Connection to check tables
 * and rows. makeDatabase finds the binary, merges its standard output and error, and returns the
 * exit code with that text; digest hashes a file so a refused run can be shown to have left every
 * byte as it was. Each test makes its own TestInstallation, and most run the tool several times in
 * order: create, then be refused without --replace, then replace. The tests expect code 0 on
 * success, 1 for rejected arguments, 2 for a refusal to overwrite or to add a computer twice, and
 * 3 when the target database or data source is not there.
 */
#include "Connection.h"
#include "Identity.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// The make_database tool, run as the built executable.
class tst_MakeDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileIsRefusedOrReplacedWhole();
    // The _data slots filled by addEngineRows supply the engine value that the matching test reads
    // with TEZ_FETCH_ENGINE, so that test runs once per engine row.
    void dataSourceIsRefusedOrReplacedWhole_data() { addEngineRows(); }
    void dataSourceIsRefusedOrReplacedWhole();
    void whatIsNoDatabaseIsLeftUnlessReplaced();
    void emptyDatabaseFileIsFilled();
    void shippedDatabaseWithoutDemoData();
    void largeDataComesWithDemoData();
    void reportsDatabase();
    void computerGetsItsSettingsRowOnce_data() { addEngineRows(); }
    void computerGetsItsSettingsRowOnce();
    void computerWithoutCacheIsThisVolume();
    void wrongArgumentsChangeNothing_data();
    void wrongArgumentsChangeNothing();
    void unknownDataSourceFails();
};

namespace {

// Outcome of one tool run. code is the process's exit code, or -1 when it did not exit normally (a
// crash), and output is its standard output and error interleaved.
struct Result
{
    int code = -1;
    QString output;
};

Result makeDatabase(const QStringList &args)
{
    // TEZ_PROGRAM_BIN, when set and not empty, says where the tool is. Otherwise bin is taken as a
    // sibling of the test's folder, e.g. /build/tests gives /build/tests/../bin.
    QString bin = qEnvironmentVariable("TEZ_PROGRAM_BIN");
    if (bin.isEmpty())
        bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    QProcess p;
    // With the channels merged, readAll below returns error text too, which the tests print on
    // failure and search for words such as --replace or the computer's identity.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QDir(bin).filePath(QStringLiteral("make_database")), args);
    // After two minutes the whole test run stops with qFatal, not just the current test.
    if (!p.waitForFinished(120000))
        qFatal("make_database did not finish: %s", qPrintable(p.errorString()));
    // A crash maps to -1, so no check expecting 0, 1, 2 or 3 can be met by a crashed process's
    // exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAll())};
}

// SHA-256 of the whole file. A missing or unreadable file gives an empty array, which still
// compares equal to another empty result.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs sql with params bound to its ? placeholders in order and turns the value scalar returns
// into an int. It is used here for count(*) and for single-column selects.
int count(Connection &c, const QString &sql, const QVariantList &params = {})
{
    return c.scalar(sql, params).toInt();
}

// A customer and a table of our own, which no build of the tool makes.
void addMarkers(Connection &c)
{
    // Customer code 999 is the marker that checkRebuilt and the data-source test look for to tell
    // whether the old contents survived a run.
    c.execute(QStringLiteral("insert into clientes (codigo, Nombre) values (?, ?)"),
              {999, QStringLiteral("Marcador")});
    // The column type is asked of the connection's dialect, so the same create statement works on
    // every engine the data-source test runs on.
    c.execute(QStringLiteral("create table notas (texto %1)")
                  .arg(c.dialect().columnType(QStringLiteral("text(20)"))));
}

bool hasTable(Connection &c, const QString &table)
{
    // The compare ignores case because the tests mix names such as Productos and clientes, and an
    // engine may report a table name in a different case.
    for (const QString &t : c.database().tables(QSql::Tables))
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The database holds the given edition's demo data and nothing of ours.
void checkRebuilt(Connection &c, const QString &product, const QString &otherProduct)
{
    // The notas table and customer 999 come from addMarkers; finding either means the old database
    // was kept rather than rebuilt.
    QVERIFY(!hasTable(c, QStringLiteral("notas")));
    QCOMPARE(count(c, QStringLiteral("select count(*) from clientes where codigo = 999")), 0);
    // product belongs to the new edition's demo data and must appear once, while otherProduct
    // comes from the edition built before and must be gone.
    QCOMPARE(count(c, QStringLiteral("select count(*) from Productos where Nombre = ?"), {product}),
             1);
    QCOMPARE(
        count(c, QStringLiteral("select count(*) from Productos where Nombre = ?"), {otherProduct}),
        0);
    // The demo data gives exactly four employees; eight would mean the new rows were added beside
    // the old ones.
    QCOMPARE(count(c, QStringLiteral("select count(*) from Empleados")), 4);
}

} // namespace

void tst_MakeDatabase::fileIsRefusedOrReplacedWhole()
{
    TestInstallation inst;
    const QString folder = QDir(inst.path()).filePath(QStringLiteral("FASTFOOD"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("hosteleria.db"));

    // The first run is on a path where no file exists yet, so no --replace is needed.
    Result r = makeDatabase(
        {QStringLiteral("--edition"), QStringLiteral("FASTFOOD"), QStringLiteral("--demo"), file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    {
        Connection c;
        QVERIFY(c.openSqliteFile(file));
        QCOMPARE(count(c,
                       QStringLiteral("select count(*) from Productos where Nombre = ?"),
                       {QStringLiteral("Hamburguesa clásica")}),
                 1);
        // The computer it was made on has its settings row, keyed as the start-up looks it up.
        const Recordset computer = c.query(QStringLiteral("select * from Opciones"));
        // Exactly one settings row: only the computer that ran the tool, identified by
        // Identity().part1().
        QCOMPARE(computer.RecordCount(), 1);
        QCOMPARE(computer.text(QStringLiteral("identificador")), Identity().part1());
        QCOMPARE(computer.text(QStringLiteral("tipo_programa")), QStringLiteral("FASTFOOD"));
        QCOMPARE(computer.text(QStringLiteral("Idioma")), QStringLiteral("CASTELLANO"));
        QCOMPARE(computer.integer(QStringLiteral("pedircontraseña")), -1);
        QVERIFY(!computer.text(QStringLiteral("nombre")).isEmpty());
        // And its Entradas row beside it, with nothing set yet.
        const Recordset entradas = c.query(
            QStringLiteral("select identificador, horaapertura, horacierrecocina from Entradas"));
        QCOMPARE(entradas.RecordCount(), 1);
        QCOMPARE(entradas.text(QStringLiteral("identificador")), Identity().part1());
        QVERIFY(entradas.isNull(QStringLiteral("horaapertura")));
        QVERIFY(entradas.isNull(QStringLiteral("horacierrecocina")));
        // The markers go in after the checks, so the refused run below must keep them and the
        // replacing run must drop them.
        addMarkers(c);
    }
    // The hash is taken after the markers are written, so it is the marked file that the refused
    // run must leave unchanged.
    const QByteArray before = digest(file);

    // Again, without --replace: refused, not a byte changed.
    r = makeDatabase(
        {QStringLiteral("--edition"), QStringLiteral("COPAS"), QStringLiteral("--demo"), file});
    // Code 2 means refused, and the output must name --replace as the way forward.
    QVERIFY2(r.code == 2, qPrintable(r.output));
    QVERIFY(r.output.contains(QLatin1String("--replace")));
    QCOMPARE(digest(file), before);

    // With --replace: the old database is gone whole, the new one is all there.
    r = makeDatabase({QStringLiteral("--edition"),
                      QStringLiteral("COPAS"),
                      QStringLiteral("--demo"),
                      QStringLiteral("--replace"),
                      file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    {
        Connection c;
        QVERIFY(c.openSqliteFile(file));
        checkRebuilt(c, QStringLiteral("Ron con cola"), QStringLiteral("Hamburguesa clásica"));
    }
    // Nothing of the build is left beside the database.
    QCOMPARE(QDir(folder).entryList(QDir::Files).filter(QStringLiteral(".new")), QStringList());
}

void tst_MakeDatabase::dataSourceIsRefusedOrReplacedWhole()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    // addSource gives the data-source name that --dsn takes in place of a file path.
    const QString dsn = inst.addSource(QStringLiteral("hosteleria"), engine);
    const QStringList restaurante = {QStringLiteral("--edition"),
                                     QStringLiteral("RESTAURANTE"),
                                     QStringLiteral("--demo"),
                                     QStringLiteral("--dsn"),
                                     dsn};

    Result r = makeDatabase(restaurante);
    QVERIFY2(r.code == 0, qPrintable(r.output));
    {
        Connection c;
        QVERIFY(c.open(dsn));
        QCOMPARE(count(c,
                       QStringLiteral("select count(*) from Productos where Nombre = ?"),
                       {QStringLiteral("Pollo asado")}),
                 1);
        addMarkers(c);
    }

    // The same arguments a second time: refused with code 2.
    r = makeDatabase(restaurante);
    QVERIFY2(r.code == 2, qPrintable(r.output));
    {
        Connection c;
        QVERIFY(c.open(dsn));
        // The markers survive the refused run.
        QVERIFY(hasTable(c, QStringLiteral("notas")));
        QCOMPARE(count(c, QStringLiteral("select count(*) from clientes where codigo = 999")), 1);
        // Still four employees, not eight, so no demo data was added a second time.
        QCOMPARE(count(c, QStringLiteral("select count(*) from Empleados")), 4);
    }

    r = makeDatabase({QStringLiteral("--edition"),
                      QStringLiteral("COPAS"),
                      QStringLiteral("--demo"),
                      QStringLiteral("--replace"),
                      QStringLiteral("--dsn"),
                      dsn});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    Connection c;
    QVERIFY(c.open(dsn));
    // After --replace the marked database is rebuilt with the other edition, COPAS.
    checkRebuilt(c, QStringLiteral("Ginebra con tónica"), QStringLiteral("Pollo asado"));
}

// A file that is not a database at all is still protected unless --replace is given.
void tst_MakeDatabase::whatIsNoDatabaseIsLeftUnlessReplaced()
{
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("notas.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Lista de la compra: pan, leche.\n");
    }
    const QByteArray before = digest(file);
    // No --demo here, so the replacing run below makes the schema only.
    Result r = makeDatabase({QStringLiteral("--edition"), QStringLiteral("FASTFOOD"), file});
    QVERIFY2(r.code == 2, qPrintable(r.output));
    // The text file is byte for byte as it was after the refusal.
    QCOMPARE(digest(file), before);

    r = makeDatabase({QStringLiteral("--edition"),
                      QStringLiteral("FASTFOOD"),
                      QStringLiteral("--replace"),
                      file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    Connection c;
    QVERIFY(c.openSqliteFile(file));
    // Productos exists after the replace, showing that the text file became a SQLite database with
    // the schema.
    QVERIFY(hasTable(c, QStringLiteral("Productos")));
}

void tst_MakeDatabase::emptyDatabaseFileIsFilled()
{
    // A data source's file made empty beforehand (as an installer or a test leaves it) is no
    // database to protect.
    TestInstallation inst;
    const QString dsn = inst.addSqliteSource(QStringLiteral("hosteleria"));
    Result r = makeDatabase(
        {QStringLiteral("--edition"), QStringLiteral("FASTFOOD"), QStringLiteral("--dsn"), dsn});
    // Code 0 without --replace, because an empty file counts as no database.
    QVERIFY2(r.code == 0, qPrintable(r.output));
    Connection c;
    QVERIFY(c.open(dsn));
    QVERIFY(hasTable(c, QStringLiteral("Productos")));
}

void tst_MakeDatabase::shippedDatabaseWithoutDemoData()
{
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("vacia.db"));
    // The edition is given in lower case here, and the run still succeeds.
    Result r = makeDatabase({QStringLiteral("--edition"), QStringLiteral("restaurante"), file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    Connection c;
    QVERIFY(c.openSqliteFile(file));
    // Without --demo every one of these data tables is made but left empty.
    for (const char *table :
         {"Productos", "Empleados", "Salones", "clientes", "Cabecera_factura", "pedidos"})
        QCOMPARE(count(c, QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))),
                 0);
    // VALORES_FIJOS is the exception: it holds exactly one row even without demo data.
    QCOMPARE(count(c, QStringLiteral("select count(*) from VALORES_FIJOS")), 1);
}

void tst_MakeDatabase::largeDataComesWithDemoData()
{
    // "--size large" implies "--demo": the first start finds this computer's settings row and
    // asks for the login, as after a demo installation.
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("grande.db"));
    Result r = makeDatabase({QStringLiteral("--edition"),
                             QStringLiteral("FASTFOOD"),
                             QStringLiteral("--size"),
                             QStringLiteral("large"),
                             file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    Connection c;
    QVERIFY(c.openSqliteFile(file));
    QCOMPARE(count(c, QStringLiteral("select count(*) from Empleados")), 4);
    // The large size fills clientes with at least 100000 rows.
    QVERIFY(count(c, QStringLiteral("select count(*) from clientes")) >= 100000);
    // The settings and Entradas rows for this computer are there, as with --demo.
    const Recordset computer = c.query(
        QStringLiteral("select identificador, tipo_programa, pedircontraseña from Opciones"));
    QCOMPARE(computer.RecordCount(), 1);
    QCOMPARE(computer.text(QStringLiteral("identificador")), Identity().part1());
    QCOMPARE(computer.text(QStringLiteral("tipo_programa")), QStringLiteral("FASTFOOD"));
    QCOMPARE(computer.integer(QStringLiteral("pedircontraseña")), -1);
    QCOMPARE(count(c,
                   QStringLiteral("select count(*) from Entradas where identificador = ?"),
                   {Identity().part1()}),
             1);
}

void tst_MakeDatabase::reportsDatabase()
{
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("informes.db"));
    // --reports needs no edition and makes the reports database instead of the main one.
    Result r = makeDatabase({QStringLiteral("--reports"), file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    {
        Connection c;
        QVERIFY(c.openSqliteFile(file));
        QVERIFY(hasTable(c, QStringLiteral("informes")));
        QVERIFY(hasTable(c, QStringLiteral("ListadosTemporal")));
        // The reports database has none of the main database's tables.
        QVERIFY(!hasTable(c, QStringLiteral("Productos")));
    }
    // A second run on the same file is refused with code 2, so an existing reports database is
    // protected like a main one.
    r = makeDatabase({QStringLiteral("--reports"), file});
    QVERIFY2(r.code == 2, qPrintable(r.output));
}

void tst_MakeDatabase::computerGetsItsSettingsRowOnce()
{
    // A venue's shared database, made from another computer; this one has started once, so
    // the launcher keeps its identity in its own reports database.
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    const QString dsn = inst.addSource(QStringLiteral("hosteleria"), engine);
    Result r = makeDatabase({QStringLiteral("--edition"),
                             QStringLiteral("COPAS"),
                             QStringLiteral("--demo"),
                             QStringLiteral("--dsn"),
                             dsn});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    // The reports database is a separate data source, filled by the next run.
    const QString informes = inst.addSqliteSource(QStringLiteral("informes"));
    r = makeDatabase({QStringLiteral("--reports"), QStringLiteral("--dsn"), informes});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    {
        Connection c;
        QVERIFY(c.open(informes));
        // The computer's identity is kept in this cached row: the checks below expect 4242, the
        // List2 value, to become the new computer's identificador.
        c.execute(QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
                  {QStringLiteral("0A1B2C3D4E"), QStringLiteral("4242")});
    }
    const QStringList computer = {QStringLiteral("--edition"),
                                  QStringLiteral("COPAS"),
                                  QStringLiteral("--computer"),
                                  QStringLiteral("--dsn"),
                                  dsn};
    r = makeDatabase(computer);
    QVERIFY2(r.code == 0, qPrintable(r.output));
    // The output names the identity taken from the cache.
    QVERIFY2(r.output.contains(QLatin1String("4242")), qPrintable(r.output));
    Connection c;
    QVERIFY(c.open(dsn));
    const Recordset row = c.query(QStringLiteral("select * from Opciones where identificador = ?"),
                                  {QStringLiteral("4242")});
    QCOMPARE(row.RecordCount(), 1);
    QCOMPARE(row.text(QStringLiteral("tipo_programa")), QStringLiteral("COPAS"));
    QCOMPARE(row.text(QStringLiteral("Idioma")), QStringLiteral("CASTELLANO"));
    QCOMPARE(row.integer(QStringLiteral("pedircontraseña")), -1);
    QCOMPARE(count(c,
                   QStringLiteral("select count(*) from Entradas where identificador = ?"),
                   {QStringLiteral("4242")}),
             1);
    // The database's other contents are left alone: the demo data and the first computer.
    QCOMPARE(count(c, QStringLiteral("select count(*) from Opciones")), 2);
    // Still four employees: adding a computer leaves the demo data as it was.
    QCOMPARE(count(c, QStringLiteral("select count(*) from Empleados")), 4);
    // As a second computer's first run in Principal leaves it: no demo-data wipe on offer in
    // a database of more than one computer.
    QCOMPARE(count(c, QStringLiteral("select EliminarDatos from VALORES_FIJOS")), 1);

    // A second time changes nothing, and says so.
    c.execute(QStringLiteral("update Opciones set nombre = ? where identificador = ?"),
              {QStringLiteral("Bar Central"), QStringLiteral("4242")});
    // The name was changed just before this run, so a rewrite of the row would show. The run
    // returns code 2, and the row count and the changed name stay the same.
    r = makeDatabase(computer);
    QVERIFY2(r.code == 2, qPrintable(r.output));
    QCOMPARE(count(c, QStringLiteral("select count(*) from Opciones")), 2);
    QCOMPARE(c.scalar(QStringLiteral("select nombre from Opciones where identificador = ?"),
                      {QStringLiteral("4242")})
                 .toString(),
             QStringLiteral("Bar Central"));
}

void tst_MakeDatabase::computerWithoutCacheIsThisVolume()
{
    // Before the launcher's first start: the identity is worked out from this computer.
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("hosteleria.db"));
    const QStringList computer = {QStringLiteral("--edition"),
                                  QStringLiteral("FASTFOOD"),
                                  QStringLiteral("--computer"),
                                  file};
    // There is no database to add to yet.
    Result r = makeDatabase(computer);
    // Code 3, and the missing database is not created by a --computer run.
    QVERIFY2(r.code == 3, qPrintable(r.output));
    QVERIFY(!QFile::exists(file));

    // Creating the database first, without demo data, so there is no computer row in it yet.
    r = makeDatabase({QStringLiteral("--edition"), QStringLiteral("FASTFOOD"), file});
    QVERIFY2(r.code == 0, qPrintable(r.output));
    // This time --computer succeeds and adds this computer.
    r = makeDatabase(computer);
    QVERIFY2(r.code == 0, qPrintable(r.output));
    Connection c;
    QVERIFY(c.openSqliteFile(file));
    // With no cached reports database, both tables get rows keyed by Identity().part1().
    for (const char *table : {"Opciones", "Entradas"})
        QCOMPARE(count(c,
                       QStringLiteral("select count(*) from %1 where identificador = ?")
                           .arg(QLatin1String(table)),
                       {Identity().part1()}),
                 1);
}

void tst_MakeDatabase::wrongArgumentsChangeNothing_data()
{
    QTest::addColumn<QStringList>("args");
    // FILE is a placeholder: the _data slot has no installation yet, so the test puts a real path
    // in its place.
    const QString file = QStringLiteral("FILE");
    QTest::newRow("unknown edition")
        << QStringList{QStringLiteral("--edition"), QStringLiteral("TAPAS"), file};
    QTest::newRow("no edition") << QStringList{QStringLiteral("--demo"), file};
    QTest::newRow("unknown size") << QStringList{QStringLiteral("--edition"),
                                                 QStringLiteral("COPAS"),
                                                 QStringLiteral("--size"),
                                                 QStringLiteral("huge"),
                                                 file};
    // Rejected because it names both a data source and a file, which are two targets at once.
    QTest::newRow("file and data source") << QStringList{QStringLiteral("--edition"),
                                                         QStringLiteral("COPAS"),
                                                         QStringLiteral("--dsn"),
                                                         QStringLiteral("hosteleria"),
                                                         file};
    // Rejected because it gives neither a file nor a data source.
    QTest::newRow("neither file nor data source")
        << QStringList{QStringLiteral("--edition"), QStringLiteral("COPAS")};
    QTest::newRow("reports with demo data")
        << QStringList{QStringLiteral("--reports"), QStringLiteral("--demo"), file};
    QTest::newRow("computer with demo data") << QStringList{QStringLiteral("--edition"),
                                                            QStringLiteral("COPAS"),
                                                            QStringLiteral("--computer"),
                                                            QStringLiteral("--demo"),
                                                            file};
    QTest::newRow("computer without edition") << QStringList{QStringLiteral("--computer"), file};
}

void tst_MakeDatabase::wrongArgumentsChangeNothing()
{
    QFETCH(QStringList, args);
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("base.db"));
    args.replaceInStrings(QStringLiteral("FILE"), file);
    const Result r = makeDatabase(args);
    // Every row must give code 1 and leave no file behind at the path.
    QVERIFY2(r.code == 1, qPrintable(r.output));
    QVERIFY(!QFile::exists(file));
}

void tst_MakeDatabase::unknownDataSourceFails()
{
    TestInstallation inst;
    const Result r = makeDatabase({QStringLiteral("--edition"),
                                   QStringLiteral("COPAS"),
                                   QStringLiteral("--dsn"),
                                   QStringLiteral("ninguna")});
    // A data-source name that does not exist gives code 3, the same code as --computer with no
    // database.
    QVERIFY2(r.code == 3, qPrintable(r.output));
}

// QTEST_MAIN supplies main, creating the application object and running every private slot of
// tst_MakeDatabase.
QTEST_MAIN(tst_MakeDatabase)
#include "tst_makedatabase.moc"
