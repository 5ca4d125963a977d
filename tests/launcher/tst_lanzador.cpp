/*
 * Exercises the launcher class Lanzador against throwaway installations, both through its whole
 * Main start sequence and through single steps. Each test builds an Equipo or a bare
 * TestInstallation, seeds the shared or reports database with the helpers below, runs the
 * launcher, and then checks the data source, the identity cache, the daily copies, the colour
 * schemes, the registration columns, the dialogs shown, the error log and what the fake starter
 * recorded. The global connection slot and the error window outlive any single test, so cleanup
 * and Equipo's destructor both reset them. Data functions repeat most cases once on SQLite and
 * once on PostgreSQL.
 */
#include "Catalogue.h"
#include "Conexion.h"
#include "CopiaBaseDatos.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Identidad.h"
#include "Identity.h"
#include "Instalacion.h"
#include "Lanzador.h"
#include "ProgramFakes.h"
#include "SingleInstanceLock.h"
#include "TestSupport.h"
#include "frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A connection on which the insert into the identity cache fails, as on a full disk.
class InsercionFallida : public Connection
{
public:
    // Only statements that begin with an insert into the cache table throw. Every other statement
    // goes to the base Connection, so reads and any other writes the launcher makes still work and
    // only the cache insert fails.
    int execute(const QString &sql, const QVariantList &params) override
    {
        // The match is on the prefix and ignores case, so "INSERT INTO ListadosTemporal ..." is
        // caught as well, whatever parameters follow.
        if (sql.startsWith(QLatin1String("insert into listadostemporal"), Qt::CaseInsensitive))
            throw DbError(QStringLiteral("database or disk is full"));
        return Connection::execute(sql, params);
    }
};

// Creates each named table from its catalogue definition in the connection's own SQL dialect. The
// catalogue lookup is dereferenced directly, so every name must exist in the catalogue of the
// chosen database, which defaults to Hosteleria.
void crearTablas(Connection &c,
                 const QStringList &tablas,
                 Catalogue::Database base = Catalogue::Database::Hosteleria)
{
    for (const QString &t : tablas)
        c.execute(Catalogue::createStatement(*Catalogue::table(base, t), c.dialect()));
}

// The tables of the shared database that the launcher reads and writes.
const QStringList tablasLanzador{
    QStringLiteral("Opciones"), QStringLiteral("opciones_terminal"), QStringLiteral("empresas")};

// Opens a named data source. On failure it ends the whole run with qFatal instead of returning
// null, so callers use the pointer without checking it.
std::unique_ptr<Connection> abrir(const QString &origen)
{
    auto c = std::make_unique<Connection>();
    if (!c->open(origen))
        qFatal("cannot open %s: %s", qPrintable(origen), qPrintable(c->lastError()));
    return c;
}

// Same as abrir, but takes a SQLite file path directly. Edition databases and daily copies are
// reached this way because they are not data sources.
std::unique_ptr<Connection> abrirArchivo(const QString &archivo)
{
    auto c = std::make_unique<Connection>();
    if (!c->openSqliteFile(archivo))
        qFatal("cannot open %s: %s", qPrintable(archivo), qPrintable(c->lastError()));
    return c;
}

// Inserts one opciones row per edition value, with identifiers equipo1, equipo2 and so on, so no
// two rows share an identifier. For example, {"COPAS", "FASTFOOD"} gives (equipo1, COPAS) and
// (equipo2, FASTFOOD). A null QVariant becomes a null tipo_programa.
void opciones(Connection &c, const QVariantList &ediciones)
{
    int n = 0;
    for (const QVariant &e : ediciones)
        c.execute(
            QStringLiteral("insert into opciones (identificador, tipo_programa) values (?, ?)"),
            {QStringLiteral("equipo%1").arg(++n), e});
}

// Probes by selecting from the table and treats any DbError as the table being absent, so any
// other failure of that query also reads as false.
bool existeTabla(Connection &c, const QString &tabla)
{
    try {
        c.query(QStringLiteral("select * from %1").arg(tabla));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

// Returns the cache as [list1, list2] pairs, ordered by list2 and then list1, so comparisons do
// not depend on insertion order.
QList<QStringList> filasCache(Connection &informes)
{
    QList<QStringList> out;
    Recordset rs = informes.query(
        QStringLiteral("select list1, list2 from listadostemporal order by list2, list1"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << QStringList{rs.text(QStringLiteral("list1")), rs.text(QStringLiteral("list2"))};
    return out;
}

QString leer(const QString &archivo)
{
    QFile f(archivo);
    // A file that cannot be opened reads as an empty string, so a missing file counts the same as
    // an empty one for the run counts below.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void escribir(const QString &archivo, const QByteArray &contenido)
{
    // Parent folders are created first. A failed open or a short write aborts the run. An empty
    // contenido just creates an empty file.
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
        qFatal("cannot write %s", qPrintable(archivo));
}

frmSplash *splashVisible()
{
    // Only a visible frmSplash counts; a hidden one is treated as no splash at all.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<frmSplash *>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// One computer with the suite installed: the program folder is the installation folder, the
// data sources "Hosteleria" (on the chosen engine) and "Informes", a fixed identity and a
// recording program starter.
struct Equipo
{
    // The order matters. The home variable and the platform's starter, runtime folder and identity
    // are set up before any launcher reads them, then the data sources are added, and last the
    // shared database gets the launcher's tables. Informes can be left out so a test can see the
    // start fail when the reports source is missing.
    explicit Equipo(TestEngine engine = TestEngine::SQLite, bool conInformes = true)
    {
        // Points the program's home variable at this installation's program folder, so paths the
        // launcher computes, such as ArchivoBaseEdicion, fall inside it.
        qputenv("TEZMARIN_HOME", inst.programFolder().toLocal8Bit());
        inst.platform().setProgramStarter(starter);
        // The single-instance lock lives in this runtime folder, which
        // segundoLanzadorTerminaSinSplash uses to take the lock first.
        inst.platform().setRuntimeFolder(QDir(inst.path()).filePath(QStringLiteral("run")));
        // A fixed identity keeps parte1 and parte2 the same on every call, so the expected cache
        // rows and the terminal identifier can be built in advance.
        inst.platform().setIdentity(
            std::make_shared<FixedIdentity>(qint32(0x9ABCDEF0), QStringLiteral("caja-1")));
        inst.addSource(QStringLiteral("Hosteleria"), engine);
        if (conInformes)
            inst.addSqliteSource(QStringLiteral("Informes"));
        auto c = abrir(QStringLiteral("Hosteleria"));
        crearTablas(*c, tablasLanzador);
    }
    // The connection slot, the error window and the environment variable are global, so they are
    // cleared here to keep later tests from inheriting this computer's state.
    ~Equipo()
    {
        ConexionSlot().reset();
        CerrarVentanaError();
        qunsetenv("TEZMARIN_HOME");
    }

    QString carpeta() const { return inst.programFolder(); }
    QString parte1() { return inst.platform().identity().part1(); }
    QString parte2() { return inst.platform().identity().part2(); }
    // The concatenation part1 + part2 is the identificador of this computer's opciones_terminal
    // row, as registroDeControles uses it.
    QString terminal() { return parte1() + parte2(); }
    QString log() const { return errorLogText(inst); }
    QString origenHosteleria() const
    {
        // The lowercase name still finds a source registered as Hosteleria or HOSTELERIA
        // (carpetaDeCadaEdicion checks the latter). The result is dereferenced directly, so the
        // source must exist.
        return DataSource::find(QStringLiteral("hosteleria"))->database();
    }
    QStringList principal() const
    {
        // The exact argument list the fake starter must have recorded when the launcher starts the
        // main program: one entry, Principal.exe in the program folder.
        return {QDir(carpeta()).filePath(QStringLiteral("Principal.exe"))};
    }

    // The database of an edition in its folder of the installation, with the launcher's tables.
    QString baseEdicion(const QString &edicion, const QVariantList &filasOpciones = {})
    {
        // Uses the same path function the launcher uses, so a repointing start finds this file.
        // The file gets only the launcher's tables plus the given opciones rows; for example, it
        // has no colores table until the launcher creates one.
        const QString archivo = ArchivoBaseEdicion(edicion);
        QDir().mkpath(QFileInfo(archivo).absolutePath());
        Connection c;
        c.openSqliteFile(archivo, true);
        crearTablas(c, tablasLanzador);
        opciones(c, filasOpciones);
        return archivo;
    }

    // Declared before starter, but starter's default initialiser still runs before the constructor
    // body, so setProgramStarter receives a live object.
    TestInstallation inst;
    // Records what the launcher starts instead of starting it.
    std::shared_ptr<FakeProgramStarter> starter = std::make_shared<FakeProgramStarter>();
};

} // namespace

// QTest runs these private slots in declaration order. Each foo_data fills the rows that foo runs
// once per row.
class tst_Lanzador : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void edicionDeLaBase_data();
    void edicionDeLaBase();
    void carpetaDeCadaEdicion_data();
    void carpetaDeCadaEdicion();
    void reapuntarSinArchivoNoCambiaNada();
    void conexionFallidaTrasReapuntarDetiene();

    void primerArranqueCreaLaCacheConUnaFila();
    void cacheQuedaConLaFilaDeEsteEquipo_data();
    void cacheQuedaConLaFilaDeEsteEquipo();
    void insercionFallidaConservaLaFilaAnterior();
    void cacheFallidaDetieneSiempre_data();
    void cacheFallidaDetieneSiempre();

    void coloresSinTablaCuatroEsquemas_data();
    void coloresSinTablaCuatroEsquemas();
    void coloresExistentesNoSeTocan_data();
    void coloresExistentesNoSeTocan();

    void copiaDelDia_data();
    void copiaDelDia();
    void unaSolaCopiaPorDiaEnFotos();
    void copiasDelDiaIgualesYPrivadas_data() { addEngineRows(); }
    void copiasDelDiaIgualesYPrivadas();
    void copiaEnFotosFallidaSeAnota();
    void nombreDeLaEmpresaActiva_data();
    void nombreDeLaEmpresaActiva();
    void dosArranquesElMismoDia();
    void copiaFallidaConservaLaDeAyer_data();
    void copiaFallidaConservaLaDeAyer();

    void registroDeControles_data();
    void registroDeControles();

    void fallosSinReapuntarDetienen();
    void fallosTrasReapuntarSeAnotanYSigue();
    void segundoLanzadorTerminaSinSplash();
};

// QTest runs this after every test function. It matters for the tests that open the global
// connection through AbrirConexion on a bare TestInstallation, with no Equipo destructor to reset
// it.
void tst_Lanzador::cleanup()
{
    ConexionSlot().reset();
    CerrarVentanaError();
}

// ---- edition database and data source ----------------------------------------------------

void tst_Lanzador::edicionDeLaBase_data()
{
    // ediciones are the tipo_programa values put into the shared database. propia says whether the
    // launcher must take that database as FASTFOOD's own. The cases show that an empty table, or
    // one that includes FASTFOOD among others, counts as its own. Only other editions, or only
    // empty or null values, do not.
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QVariantList>("ediciones");
    QTest::addColumn<bool>("propia");
    // What a server's database is said to be when it is not this edition's.
    QTest::addColumn<QString>("encontrada");
    // For "solo otras ediciones", the input RESTAURANTE, COPAS, COPAS is expected in the message
    // as "COPAS, RESTAURANTE": sorted, with the duplicate dropped.
    const struct
    {
        const char *nombre;
        QVariantList ediciones;
        bool propia;
        const char *encontrada;
    } casos[] = {
        {"sin equipos", {}, true, ""},
        {"COPAS y FASTFOOD", {QStringLiteral("COPAS"), QStringLiteral("FASTFOOD")}, true, ""},
        {"solo otras ediciones",
         {QStringLiteral("RESTAURANTE"), QStringLiteral("COPAS"), QStringLiteral("COPAS")},
         false,
         "es de las ediciones COPAS, RESTAURANTE, y"},
        {"una sola edicion",
         {QStringLiteral("RESTAURANTE")},
         false,
         "es de la edición RESTAURANTE, y"},
        {"ediciones vacias o nulas",
         {QString(QLatin1String("")), QVariant()},
         false,
         "no es de ninguna edición, y"},
    };
    // Each case appears once per engine, with row names such as "sqlite: sin equipos".
    for (TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL})
        for (const auto &c : casos)
            QTest::addRow(
                "%s: %s", engine == TestEngine::SQLite ? "sqlite" : "postgresql", c.nombre)
                << engine << c.ediciones << c.propia << QString::fromUtf8(c.encontrada);
}

void tst_Lanzador::edicionDeLaBase()
{
    // Each test keeps its own Equipo, so the engine row decides whether Hosteleria is a SQLite
    // file or a server database.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QVariantList, ediciones);
    QFETCH(bool, propia);
    Equipo equipo(engine);
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        opciones(*c, ediciones);
    }
    // Taken before the edition file is made, so it is the shared source's original database.
    const QString antes = equipo.origenHosteleria();
    // The edition file holds a FASTFOOD row, so once the launcher repoints to it, that database
    // counts as FASTFOOD's own.
    const QString archivoEdicion
        = equipo.baseEdicion(QStringLiteral("FASTFOOD"), {QStringLiteral("FASTFOOD")});

    {
        // EsBaseDeLaEdicion works on the global connection, so one is opened just for this check
        // and reset before Main, which must start with no connection held.
        AbrirConexion();
        Lanzador lanzador(QStringLiteral("FASTFOOD"));
        QCOMPARE(lanzador.EsBaseDeLaEdicion(QStringLiteral("FASTFOOD")), propia);
        ConexionSlot().reset();
    }

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    const bool servidor = engine == TestEngine::PostgreSQL;
    // Only a server database that is not this edition's stops the start. A SQLite database that is
    // not its own is repointed to the edition file instead.
    if (!propia && servidor) {
        // The venue's server is never left for a file of this computer's: the user is told
        // what the database is and what this program is, and nothing starts.
        QCOMPARE(lanzador.Main(), 1);
        QVERIFY(!lanzador.reapuntado());
        QCOMPARE(equipo.origenHosteleria(), antes);
        QCOMPARE(DataSource::find(QStringLiteral("hosteleria"))->engine(),
                 DataSourceInfo::Engine::PostgreSQL);
        QVERIFY(equipo.starter->started.isEmpty());
        QVERIFY(!splashVisible());
        const auto &shown = equipo.inst.dialogs().shown;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, Dialogs::Icon::Critical);
        QFETCH(QString, encontrada);
        QVERIFY2(shown.first().text.contains(encontrada), qPrintable(shown.first().text));
        QVERIFY2(
            shown.first().text.contains(QStringLiteral("este programa es de la edición FASTFOOD.")),
            qPrintable(shown.first().text));
        QVERIFY2(
            shown.first().text.contains(DataSource::find(QStringLiteral("hosteleria"))->database()),
            qPrintable(shown.first().text));
        // The log must hold exactly one entry, tagged with the step that failed; a single trailing
        // newline means a single line.
        QVERIFY2(equipo.log().startsWith(QLatin1String("EsBaseDeLaEdicion, Descripcion: ")),
                 qPrintable(equipo.log()));
        QCOMPARE(equipo.log().count(QLatin1Char('\n')), 1);
        return;
    }
    // Every other case starts normally. For example, "sqlite: solo otras ediciones" expects
    // reapuntado true, the source pointing at archivoEdicion, and SQLite as the engine.
    QCOMPARE(lanzador.Main(), 0);
    QCOMPARE(lanzador.reapuntado(), !propia);
    QCOMPARE(equipo.origenHosteleria(), propia ? antes : archivoEdicion);
    // After repointing, the engine is SQLite even when the source began on PostgreSQL, because the
    // edition database is a local file.
    QCOMPARE(DataSource::find(QStringLiteral("hosteleria"))->engine(),
             propia && servidor ? DataSourceInfo::Engine::PostgreSQL
                                : DataSourceInfo::Engine::SQLite);
    // The rest of the start ran on the database the data source names now.
    auto ahora = abrir(QStringLiteral("Hosteleria"));
    // The edition file had no colores table, so finding one proves the later steps of Main ran
    // against whatever database the source names now.
    QVERIFY(existeTabla(*ahora, QStringLiteral("colores")));
    QCOMPARE(equipo.inst.dialogs().shown.size(), 0);
    QCOMPARE(equipo.starter->started, equipo.principal());
}

void tst_Lanzador::carpetaDeCadaEdicion_data()
{
    // edicion is the edition name and carpeta is the folder under the program folder that holds
    // its hosteleria.db. RESTAURANTE is the one edition whose folder differs from its name.
    // sistema makes the existing source a system-scope one.
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<QString>("carpeta");
    QTest::addColumn<bool>("sistema");
    QTest::newRow("restaurante") << "RESTAURANTE"
                                 << "Hosteleria" << false;
    QTest::newRow("copas") << "COPAS"
                           << "COPAS" << false;
    QTest::newRow("fastfood, origen del sistema") << "FASTFOOD"
                                                  << "FASTFOOD" << true;
    QTest::newRow("otra edicion") << "PANADERIA"
                                  << "PANADERIA" << false;
}

void tst_Lanzador::carpetaDeCadaEdicion()
{
    QFETCH(QString, edicion);
    QFETCH(QString, carpeta);
    QFETCH(bool, sistema);
    // No Equipo here, so the only data source is the one under test, and the count check at the
    // end is meaningful.
    TestInstallation inst;
    qputenv("TEZMARIN_HOME", inst.programFolder().toLocal8Bit());
    inst.addSqliteSource(QStringLiteral("HOSTELERIA"), {}, sistema);
    const QString archivo
        = QDir(inst.programFolder()).filePath(carpeta + QStringLiteral("/hosteleria.db"));
    // An empty file is enough for ConfigurarOdbc to succeed.
    escribir(archivo, {});
    QCOMPARE(ArchivoBaseEdicion(edicion), archivo);

    Lanzador lanzador(edicion);
    QString error;
    QVERIFY2(lanzador.ConfigurarOdbc(edicion, &error), qPrintable(error));
    const auto origen = DataSource::find(QStringLiteral("hosteleria"));
    QCOMPARE(origen->database(), archivo);
    // The name keeps its original uppercase, which shows the existing source was rewritten rather
    // than a second one added. The count across both scopes confirms that only one source exists.
    QCOMPARE(origen->name, QStringLiteral("HOSTELERIA")); // the source itself, not a new one
    QCOMPARE(origen->entry(QStringLiteral("Description")),
             QStringLiteral("Conexión Programa Tezmarin"));
    QCOMPARE(DataSource::names(DataSource::Scope::User).size()
                 + DataSource::names(DataSource::Scope::System).size(),
             1);
    qunsetenv("TEZMARIN_HOME");
}

void tst_Lanzador::reapuntarSinArchivoNoCambiaNada()
{
    // The shared database belongs to COPAS, and no FASTFOOD edition file is created, so repointing
    // has nowhere to go.
    Equipo equipo;
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        opciones(*c, {QStringLiteral("COPAS")});
    }
    const QString antes = equipo.origenHosteleria();
    const QString falta = ArchivoBaseEdicion(QStringLiteral("FASTFOOD"));

    Lanzador solo(QStringLiteral("FASTFOOD"));
    QString error;
    // A direct call first: it fails, the error names the missing path, and the data source is left
    // unchanged.
    QVERIFY(!solo.ConfigurarOdbc(QStringLiteral("FASTFOOD"), &error));
    QVERIFY2(error.contains(falta), qPrintable(error));
    QCOMPARE(equipo.origenHosteleria(), antes);

    // In the start: the user is told, Principal is not started on another edition's database.
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    QCOMPARE(lanzador.Main(), 1);
    QCOMPARE(equipo.inst.dialogs().shown.size(), 1);
    QVERIFY(equipo.inst.dialogs().shown.first().text.contains(falta));
    QCOMPARE(equipo.inst.dialogs().shown.first().icon, Dialogs::Icon::Critical);
    QCOMPARE(equipo.origenHosteleria(), antes);
    QVERIFY(equipo.starter->started.isEmpty());
    QVERIFY(!splashVisible());
    // The log entry is tagged with ConfigurarOdbc, the step that failed.
    QVERIFY(equipo.log().startsWith(QLatin1String("ConfigurarOdbc, Descripcion: ")));
}

void tst_Lanzador::conexionFallidaTrasReapuntarDetiene()
{
    // The edition file exists, so repointing succeeds, but the connection that follows cannot open
    // it.
    Equipo equipo;
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        opciones(*c, {QStringLiteral("RESTAURANTE")});
    }
    // The edition's file is there but is no database.
    escribir(ArchivoBaseEdicion(QStringLiteral("FASTFOOD")), "esto no es una base de datos");

    // The connection notice ends the program; here the test's end hook returns instead.
    QTimer cerrarAviso;
    // Finds the visible connection notice among the top-level widgets and presses its Command3
    // button, which here leads to the installation's end hook.
    QObject::connect(&cerrarAviso, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<frmAvisoConexion *>(w); f && f->isVisible())
                f->ctl<QPushButton>(QStringLiteral("Command3"))->click();
    });
    // A repeating 20 ms timer keeps polling while Main runs its modal loops, so it catches the
    // notice whenever it appears. It stops only when cerrarAviso is destroyed at the end of the
    // test.
    cerrarAviso.start(20);

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    QCOMPARE(lanzador.Main(), 1);
    QVERIFY(lanzador.reapuntado());
    // The end hook was called exactly once, with 0.
    QCOMPARE(equipo.inst.ended, QList<int>{0});
    const auto &shown = equipo.inst.dialogs().shown;
    // At least two dialogs appear; only the last one, the connection error, is checked word for
    // word.
    QVERIFY(shown.size() >= 2);
    QCOMPARE(shown.last().text,
             QStringLiteral("El programa detecta que ha habido algun cambio en la conexion de la "
                            "base de datos si este problema persiste llame a nuestro numero de "
                            "asistencia tecnica."));
    QCOMPARE(shown.last().title, QStringLiteral("Error conexion"));
    QCOMPARE(shown.last().icon, Dialogs::Icon::Critical);
    QVERIFY(equipo.starter->started.isEmpty());
    // No identity was written on the way.
    auto informes = abrir(QStringLiteral("Informes"));
    // No ListadosTemporal table means the identity step was never reached.
    QVERIFY(!existeTabla(*informes, QStringLiteral("ListadosTemporal")));
}

// ---- identity cache ------------------------------------------------------------------------

void tst_Lanzador::primerArranqueCreaLaCacheConUnaFila()
{
    Equipo equipo;
    // The cache stores the identity crosswise: list1 holds part2 and list2 holds part1.
    const QList<QStringList> esperada{{equipo.parte2(), equipo.parte1()}};
    QVERIFY(!equipo.parte1().isEmpty() && !equipo.parte2().isEmpty());
    // Two starts in a row must both leave exactly one row, so a second start replaces the row
    // instead of adding another.
    for (int arranque = 1; arranque <= 2; ++arranque) {
        Lanzador lanzador(QStringLiteral("FASTFOOD"));
        QCOMPARE(lanzador.Main(), 0);
        auto informes = abrir(QStringLiteral("Informes"));
        QCOMPARE(filasCache(*informes), esperada);
    }
    // What the other programs read back.
    QCOMPARE(ObtenerList2(), equipo.parte1());
    QCOMPARE(ObtenerList1(), equipo.parte2());
}

void tst_Lanzador::cacheQuedaConLaFilaDeEsteEquipo_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QList<QVariantList>>("antes");
    // nuestra is this computer's row in (list1, list2) order, which is (Identificador2,
    // Identificador1).
    const QVariantList nuestra{QStringLiteral("PROPIA2"), QStringLiteral("PROPIA1")};
    const struct
    {
        const char *nombre;
        QList<QVariantList> antes;
    } casos[] = {
        {"vacia", {}},
        {"otro equipo", {{QStringLiteral("AB12"), QStringLiteral("777")}}},
        {"la nuestra y otra", {nuestra, {QStringLiteral("AB12"), QStringLiteral("777")}}},
        {"la nuestra repetida", {nuestra, nuestra}},
        {"filas nulas",
         {{QVariant(), QStringLiteral("PROPIA1")}, {QStringLiteral("PROPIA2"), QVariant()}}},
    };
    for (TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL})
        for (const auto &c : casos)
            QTest::addRow(
                "%s: %s", engine == TestEngine::SQLite ? "sqlite" : "postgresql", c.nombre)
                << engine << c.antes;
}

// Uses only an Informes source and calls the two cache steps directly. The table already exists,
// and whatever it held before, only this computer's single row must remain: other computers' rows,
// duplicates and half-null rows all go.
void tst_Lanzador::cacheQuedaConLaFilaDeEsteEquipo()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QList<QVariantList>, antes);
    TestInstallation inst;
    inst.addSource(QStringLiteral("Informes"), engine);
    auto informes = abrir(QStringLiteral("Informes"));
    crearTablas(*informes, {QStringLiteral("ListadosTemporal")}, Catalogue::Database::Informes);
    for (const QVariantList &fila : antes)
        informes->execute(
            QStringLiteral("insert into listadostemporal (list1, list2) values (?, ?)"), fila);

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    // Set by hand, so the expected row does not depend on the platform identity.
    lanzador.Identificador1 = QStringLiteral("PROPIA1");
    lanzador.Identificador2 = QStringLiteral("PROPIA2");
    lanzador.CrearListadosTemporal();
    lanzador.GuardarIdentidadTerminal();
    QCOMPARE(filasCache(*informes),
             (QList<QStringList>{{QStringLiteral("PROPIA2"), QStringLiteral("PROPIA1")}}));
}

// The failing-connection factory is installed after the test opened its own plain connection, so
// only connections the launcher opens fail on the insert. The exception must reach the caller, and
// the old row must survive, so the replacement is all-or-nothing.
void tst_Lanzador::insercionFallidaConservaLaFilaAnterior()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("Informes"));
    auto informes = abrir(QStringLiteral("Informes"));
    crearTablas(*informes, {QStringLiteral("ListadosTemporal")}, Catalogue::Database::Informes);
    informes->execute(QStringLiteral("insert into listadostemporal (list1, list2) values (?, ?)"),
                      {QStringLiteral("VIEJA2"), QStringLiteral("VIEJA1")});
    inst.platform().setConnectionFactory([] { return std::make_unique<InsercionFallida>(); });

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.Identificador1 = QStringLiteral("NUEVA1");
    lanzador.Identificador2 = QStringLiteral("NUEVA2");
    QVERIFY_THROWS_EXCEPTION(DbError, lanzador.GuardarIdentidadTerminal());
    QCOMPARE(filasCache(*informes),
             (QList<QStringList>{{QStringLiteral("VIEJA2"), QStringLiteral("VIEJA1")}}));
}

void tst_Lanzador::cacheFallidaDetieneSiempre_data()
{
    QTest::addColumn<bool>("reapuntar");
    QTest::newRow("base de la edicion") << false;
    QTest::newRow("tras reapuntar") << true;
}

// With no Informes source, the identity step fails both on the edition's own database and after
// repointing. Either way Main returns 1, shows one dialog with the not-found text, starts nothing
// and logs under GuardarIdentidadTerminal.
void tst_Lanzador::cacheFallidaDetieneSiempre()
{
    QFETCH(bool, reapuntar);
    Equipo equipo(TestEngine::SQLite, false); // no reports data source
    if (reapuntar) {
        auto c = abrir(QStringLiteral("Hosteleria"));
        opciones(*c, {QStringLiteral("COPAS")});
        // The edition file has no opciones rows; it is only there so the launcher can repoint to
        // it.
        equipo.baseEdicion(QStringLiteral("FASTFOOD"));
    }

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    QCOMPARE(lanzador.Main(), 1);
    QCOMPARE(lanzador.reapuntado(), reapuntar);
    QCOMPARE(equipo.inst.dialogs().shown.size(), 1);
    QVERIFY(equipo.inst.dialogs().shown.first().text.contains(DataSource::notFoundText()));
    QVERIFY(equipo.starter->started.isEmpty());
    QVERIFY(!splashVisible());
    QVERIFY(equipo.log().startsWith(QLatin1String("GuardarIdentidadTerminal, Descripcion: ")));
}

// ---- colour schemes ------------------------------------------------------------------------

void tst_Lanzador::coloresSinTablaCuatroEsquemas_data()
{
    addEngineRows();
}

// No colores table exists beforehand. CrearColores must create it with 15 fields and fill four
// schemes, with ids 1 to 4.
void tst_Lanzador::coloresSinTablaCuatroEsquemas()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("Hosteleria"), engine);
    AbrirConexion();
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.CrearColores();

    Recordset rs = Conexion().query(QStringLiteral("select * from colores order by id_color"));
    // 15 = id_color plus the 14 colour columns listed below.
    QCOMPARE(rs.fieldCount(), 15);
    QCOMPARE(rs.RecordCount(), 4);
    // Colours are stored and compared as text in "&H" hex form.
    const QStringList columnas{"Color_Padre",
                               "Color_Hijo",
                               "Color_Nieto",
                               "Color_BisNieto",
                               "Color_Boton",
                               "Color_Letra",
                               "Color_TextBox",
                               "Color_Zoom1",
                               "Color_Zoom2",
                               "Color_Zoom3",
                               "Color_Zoom4",
                               "Color_barras",
                               "Color_Foco",
                               "Color_Resalto"};
    const QList<QStringList> esperados{
        {"&HEBF5EC",
         "&HCDE7D2",
         "&HEBF5EC",
         "&HCDE7D2",
         "&HFFFFFF",
         "&H000000",
         "&HFFFFFF",
         "&H66AF43",
         "&H9FCD8B",
         "&HE1F3D3",
         "&HEFF8EF",
         "&H3F9255",
         "&HFFFF",
         "&HEBF5EC"},
        {"&HF7E7D9",
         "&HE3D9C6",
         "&HEEE3DD",
         "&HE3D9C6",
         "&HFFFFFF",
         "&H000000",
         "&HFFFFFF",
         "&HBB9D6C",
         "&HC8B088",
         "&HD6C5A7",
         "&HEEE3DD",
         "&HA79585",
         "&HFFFF",
         "&HF7E7D9"},
        {"&HE0E0E0",
         "&HD6D3CD",
         "&HEEEDEA",
         "&HC0C0C0",
         "&HFFFFFF",
         "&H000000",
         "&HFFFFFF",
         "&H646362",
         "&H808080",
         "&HC0C0C0",
         "&HDDDDDD",
         "&H767367",
         "&HC2E7E7",
         "&HC2E7E7"},
        // Scheme 4 at its first colours: white text on grey boxes.
        {"&HC1C0B9",
         "&H9E9C92",
         "&HC1C0B9",
         "&HD7D7D2",
         "&HFFFFFF",
         "&HFFFFFF",
         "&H808080",
         "&H404040",
         "&H767367",
         "&H404040",
         "&H404040",
         "&H767367",
         "&H8080",
         "&HEBF5EC"},
    };
    // The loop steps the recordset along with i, so the rows must come back with ids 1, 2, 3 and 4
    // in that order.
    for (int i = 0; i < 4; ++i, rs.moveNext()) {
        QCOMPARE(rs.integer(QStringLiteral("id_color")), i + 1);
        QStringList fila;
        for (const QString &c : columnas)
            fila << rs.text(c);
        QCOMPARE(fila, esperados.at(i));
    }
}

void tst_Lanzador::coloresExistentesNoSeTocan_data()
{
    addEngineRows();
}

void tst_Lanzador::coloresExistentesNoSeTocan()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("Hosteleria"), engine);
    AbrirConexion();
    // The table exists but is empty. CrearColores must not fill it, so the default schemes are
    // written only when the table is missing.
    crearTablas(Conexion(), {QStringLiteral("colores")});
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.CrearColores();
    QCOMPARE(Conexion().scalar(QStringLiteral("select count(*) from colores")).toInt(), 0);

    // An edited scheme stays as it was.
    Conexion().execute(QStringLiteral("insert into colores (id_color, Color_Padre) values (?, ?)"),
                       {7, QStringLiteral("&H123456")});
    // A second call leaves the edited row with id 7 alone and adds nothing: exactly one row
    // remains, with its colour unchanged.
    lanzador.CrearColores();
    Recordset rs = Conexion().query(QStringLiteral("select id_color, Color_Padre from colores"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("Color_Padre")), QStringLiteral("&H123456"));
}

// ---- daily copy ----------------------------------------------------------------------------

void tst_Lanzador::copiaDelDia_data()
{
    // hoy is the clock's date. antes lists the copies already in both the program folder and
    // "fotos". despues is the program folder afterwards, sorted by name. On April 3,
    // Hosteleria2.db (yesterday) is deleted, Hosteleria17.db stays and Hosteleria3.db is added. On
    // May 1, Hosteleria30.db stays, because a first of the month has no earlier day number to
    // delete.
    QTest::addColumn<QDate>("hoy");
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<QStringList>("despues");
    QTest::newRow("la de ayer se borra")
        << QDate(2026, 4, 3) << QStringList{"Hosteleria2.db", "Hosteleria17.db"}
        << QStringList{"Hosteleria17.db", "Hosteleria3.db"};
    QTest::newRow("primer dia del mes: la del mes pasado se queda")
        << QDate(2026, 5, 1) << QStringList{"Hosteleria30.db"}
        << QStringList{"Hosteleria1.db", "Hosteleria30.db"};
    QTest::newRow("dia 12") << QDate(2026, 4, 12) << QStringList{}
                            << QStringList{"Hosteleria12.db"};
}

void tst_Lanzador::copiaDelDia()
{
    QFETCH(QDate, hoy);
    QFETCH(QStringList, antes);
    QFETCH(QStringList, despues);
    Equipo equipo;
    equipo.inst.clock().set(QDateTime(hoy, QTime(9, 0)));
    const QDir carpeta(equipo.carpeta());
    const QDir fotos(carpeta.filePath(QStringLiteral("fotos")));
    // The same old copies are placed in both folders, so the program folder's rotation and "fotos"
    // keeping every day can be told apart.
    for (const QString &a : antes) {
        escribir(carpeta.filePath(a), "copia antigua");
        escribir(fotos.filePath(a), "copia antigua");
    }

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.CopiaDiariaBase();
    // The daily copy must not leave the global connection open.
    QVERIFY(!ConexionSlot());
    QCOMPARE(carpeta.entryList({QStringLiteral("Hosteleria*")}, QDir::Files, QDir::Name), despues);
    const QString copia = QStringLiteral("Hosteleria%1.db").arg(hoy.day());
    // "fotos" keeps a copy of every day of the month.
    QStringList enFotos = antes;
    enFotos << copia;
    enFotos.sort();
    QCOMPARE(fotos.entryList(QDir::Files, QDir::Name), enFotos);
    // A real copy of the database, not a stray file.
    auto c = abrirArchivo(carpeta.filePath(copia));
    QVERIFY(existeTabla(*c, QStringLiteral("empresas")));
}

void tst_Lanzador::unaSolaCopiaPorDiaEnFotos()
{
    Equipo equipo;
    equipo.inst.clock().set(QDateTime(QDate(2026, 4, 14), QTime(9, 0)));
    const QDir fotos(QDir(equipo.carpeta()).filePath(QStringLiteral("fotos")));

    // Two starts of the launcher, then the main menu's exit, all on the 14th.
    for (int inicio = 0; inicio < 2; ++inicio) {
        Lanzador lanzador(QStringLiteral("FASTFOOD"));
        lanzador.CopiaDiariaBase();
    }
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        c->execute(QStringLiteral("create table al_salir (n integer)"));
        QVERIFY(CopiarBaseDatos(
            *c, fotos.filePath(QStringLiteral("hosteleria14") + ExtensionCopia(*c))));
    }

    const QStringList copias = fotos.entryList(QDir::Files);
    // Exactly one file is expected in "fotos", so the lowercase exit copy takes the place of that
    // day's launcher copy instead of sitting next to it.
    QCOMPARE(copias.size(), 1);
    // The one copy is the latest.
    auto copia = abrirArchivo(fotos.filePath(copias.first()));
    QVERIFY(existeTabla(*copia, QStringLiteral("al_salir")));
}

namespace {

// The usual umask, and a pg_dump on PATH that notes each run before the real one works; both
// given back when the object goes.
struct DumpsContados
{
    // Sets umask to 022 and remembers the previous umask and PATH. It puts a shell wrapper named
    // pg_dump first on PATH; each run appends an "x" to nota and then hands every argument to the
    // real pg_dump. The destructor puts PATH and the umask back.
    explicit DumpsContados(const QString &carpeta)
        : nota(QDir(carpeta).filePath(QStringLiteral("dumps.txt")))
        , m_path(qgetenv("PATH"))
        , m_umask(::umask(022))
    {
        // Looked up before PATH is changed, so the wrapper never executes itself.
        const QString real = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        QDir().mkpath(carpeta);
        const QString guion = QDir(carpeta).filePath(QStringLiteral("pg_dump"));
        escribir(guion,
                 QStringLiteral("#!/bin/sh\necho x >> '%1'\nexec '%2' \"$@\"\n")
                     .arg(nota, real)
                     .toUtf8());
        // The owner may only read and execute the wrapper, which is all the shell needs.
        QFile::setPermissions(guion, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", carpeta.toLocal8Bit() + ':' + m_path);
    }
    ~DumpsContados()
    {
        qputenv("PATH", m_path);
        ::umask(m_umask);
    }
    // One "x" per run. A missing note reads as empty, so it counts as zero runs.
    int corridas() const { return int(leer(nota).count(QLatin1Char('x'))); }

    const QString nota;

private:
    QByteArray m_path;
    mode_t m_umask;
};

// Returns the permission bits, with the file-type bits masked off by 07777. Returns 0 when stat
// fails, so a missing path never equals 0600 or 0700.
mode_t modo(const QString &ruta)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// One copy per start, in two places: "fotos" gets the program folder's file byte for byte (a
// server's whole database is dumped once), owner-only whatever the umask, and it replaces that
// day's copy of either letter case there.
void tst_Lanzador::copiasDelDiaIgualesYPrivadas()
{
    // The extension is .db for SQLite and .dump for a server. A lowercase-named copy readable by
    // group and others sits in "fotos" first. Afterwards "fotos" holds only the launcher's name,
    // and both copies are identical and more than 100 bytes long. The files are 0600 and "fotos"
    // is 0700, even though umask 022 would give 0644 and 0755.
    TEZ_FETCH_ENGINE(engine);
    Equipo equipo(engine);
    DumpsContados dumps(QDir(equipo.inst.path()).filePath(QStringLiteral("bin")));
    const QDir carpeta(equipo.carpeta());
    const QString extension
        = engine == TestEngine::SQLite ? QStringLiteral(".db") : QStringLiteral(".dump");
    const QString nombre
        = QStringLiteral("Hosteleria%1").arg(equipo.inst.clock().today().day()) + extension;
    // What the main program wrote on leaving a month ago, as others could read it then.
    const QString alSalir = carpeta.filePath(QStringLiteral("fotos/") + nombre.toLower());
    escribir(alSalir, "copia al salir");
    QFile::setPermissions(alSalir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.CopiaDiariaBase();
    // The whole copy succeeded with nothing logged.
    QCOMPARE(equipo.log(), QString());
    if (engine == TestEngine::PostgreSQL)
        QCOMPARE(dumps.corridas(), 1);

    const QString copia = carpeta.filePath(nombre);
    const QString enFotos = carpeta.filePath(QStringLiteral("fotos/") + nombre);
    QCOMPARE(QDir(carpeta.filePath(QStringLiteral("fotos"))).entryList(QDir::Files),
             QStringList{nombre});
    QFile a(copia), b(enFotos);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    QVERIFY(bytes.size() > 100);
    QVERIFY(bytes == b.readAll());
    QCOMPARE(modo(copia), mode_t(0600));
    QCOMPARE(modo(enFotos), mode_t(0600));
    QCOMPARE(modo(carpeta.filePath(QStringLiteral("fotos"))), mode_t(0700));
}

// The copy in "fotos" cannot be made: it is logged, and the day's copy in the program folder
// takes the place of yesterday's as always.
void tst_Lanzador::copiaEnFotosFallidaSeAnota()
{
    Equipo equipo;
    const QDir carpeta(equipo.carpeta());
    escribir(carpeta.filePath(QStringLiteral("Hosteleria2.db")), "la de ayer");
    // A plain file named "fotos" blocks creating the folder, so the second copy fails.
    escribir(carpeta.filePath(QStringLiteral("fotos")), "un archivo, no una carpeta");

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.CopiaDiariaBase();
    // The failure is logged under CopiaDiariaBase, yet Hosteleria3.db still replaces
    // Hosteleria2.db. The blocking file is left untouched and no .tmp file is left behind.
    QVERIFY(equipo.log().startsWith(QLatin1String("CopiaDiariaBase, Descripcion: ")));
    QCOMPARE(carpeta.entryList({QStringLiteral("Hosteleria*")}, QDir::Files),
             QStringList{QStringLiteral("Hosteleria3.db")});
    QCOMPARE(leer(carpeta.filePath(QStringLiteral("fotos"))),
             QStringLiteral("un archivo, no una carpeta"));
    QCOMPARE(carpeta.entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

void tst_Lanzador::nombreDeLaEmpresaActiva_data()
{
    // The row is (BaseDatos, estado). The copy takes the active company's BaseDatos as its name.
    // An inactive company, a relative path that climbs out, an absolute path, or an empty or null
    // value falls back to "Hosteleria". The expected names carry day 3, the day the Equipo's clock
    // gives throughout these tests.
    QTest::addColumn<QVariantList>("empresa");
    QTest::addColumn<QString>("copia");
    QTest::newRow("activa") << QVariantList{QStringLiteral("Bar Pepe"), QStringLiteral("Activo")}
                            << "Bar Pepe3.db";
    QTest::newRow("sin activa") << QVariantList{QStringLiteral("Bar Pepe"), QStringLiteral("Baja")}
                                << "Hosteleria3.db";
    QTest::newRow("ruta fuera") << QVariantList{QStringLiteral("../../fuera"),
                                                QStringLiteral("Activo")}
                                << "Hosteleria3.db";
    QTest::newRow("ruta absoluta")
        << QVariantList{QStringLiteral("/tmp/copia"), QStringLiteral("Activo")} << "Hosteleria3.db";
    QTest::newRow("vacio") << QVariantList{QString(QLatin1String("")), QStringLiteral("Activo")}
                           << "Hosteleria3.db";
    QTest::newRow("nulo") << QVariantList{QVariant(), QStringLiteral("Activo")} << "Hosteleria3.db";
}

void tst_Lanzador::nombreDeLaEmpresaActiva()
{
    QFETCH(QVariantList, empresa);
    QFETCH(QString, copia);
    Equipo equipo;
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        c->execute(QStringLiteral("insert into empresas (BaseDatos, estado) values (?, ?)"),
                   empresa);
    }
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    lanzador.CopiaDiariaBase();
    QCOMPARE(QDir(equipo.carpeta()).entryList({QStringLiteral("*3.db")}, QDir::Files),
             QStringList{copia});
    // Neither the climbing name nor the absolute one may produce a file outside the program
    // folder.
    QVERIFY(!QFile::exists(QDir(equipo.carpeta()).filePath(QStringLiteral("../../fuera3.db"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/copia3.db")));
}

void tst_Lanzador::dosArranquesElMismoDia()
{
    Equipo equipo;
    const QString copia = QDir(equipo.carpeta()).filePath(QStringLiteral("Hosteleria3.db"));
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    // The first copy is made before the opciones row exists. The second copy the same day must
    // overwrite it with the current contents.
    lanzador.CopiaDiariaBase();
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        opciones(*c, {QStringLiteral("FASTFOOD")});
    }
    lanzador.CopiaDiariaBase();
    auto c = abrirArchivo(copia);
    QCOMPARE(c->scalar(QStringLiteral("select tipo_programa from opciones")).toString(),
             QStringLiteral("FASTFOOD"));
}

void tst_Lanzador::copiaFallidaConservaLaDeAyer_data()
{
    QTest::addColumn<bool>("carpetaEnSuNombre");
    QTest::addColumn<bool>("noLlegaAlDisco");
    // Today's name is taken by a folder: the copy cannot be put in place.
    QTest::newRow("su nombre es una carpeta") << true << false;
    // The disk does not take the copy: it would not survive a power cut.
    QTest::newRow("no llega al disco") << false << true;
}

void tst_Lanzador::copiaFallidaConservaLaDeAyer()
{
    QFETCH(bool, carpetaEnSuNombre);
    QFETCH(bool, noLlegaAlDisco);
    Equipo equipo;
    const QDir carpeta(equipo.carpeta());
    escribir(carpeta.filePath(QStringLiteral("Hosteleria2.db")), "la de ayer");
    if (carpetaEnSuNombre)
        QVERIFY(carpeta.mkpath(QStringLiteral("Hosteleria3.db")));
    // pasos.fail picks the durable step that fails while pasos lives. Here that is the file flush,
    // the case where the disk does not take the copy.
    DurableStepLog pasos;
    if (noLlegaAlDisco)
        pasos.fail = DurableStep::FlushFile;

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    // For both kinds of failure: yesterday's copy keeps its contents, no file stands under today's
    // name, "fotos" gets nothing, no temp files remain, and the log names today's target path.
    lanzador.CopiaDiariaBase();
    QCOMPARE(leer(carpeta.filePath(QStringLiteral("Hosteleria2.db"))),
             QStringLiteral("la de ayer"));
    QVERIFY(!QFileInfo(carpeta.filePath(QStringLiteral("Hosteleria3.db"))).isFile());
    QVERIFY(!QFile::exists(carpeta.filePath(QStringLiteral("fotos/Hosteleria3.db"))));
    QCOMPARE(carpeta.entryList({QStringLiteral("*.tmp*")}, QDir::Files), QStringList());
    QVERIFY2(equipo.log().startsWith(
                 QStringLiteral("CopiaDiariaBase, Descripcion: No se puede guardar la copia %1")
                     .arg(carpeta.filePath(QStringLiteral("Hosteleria3.db")))),
             qPrintable(equipo.log()));
}

// ---- control registration ------------------------------------------------------------------

void tst_Lanzador::registroDeControles_data()
{
    // columnas says whether RegOcx and version_OCX exist beforehand, and fila whether this
    // terminal has a row. marca and version are the starting values. salidaLote is the exit code
    // of the registration batch, and corridas is how many times it must run. The last two columns
    // are the values expected afterwards. For example, "sin columnas" runs the batch twice and
    // ends with RegOcx -1 and version_OCX 2. "sin registrar, registro fallido" runs it twice with
    // exit 3, and the values stay 0 and 1.
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("columnas");
    QTest::addColumn<bool>("fila");
    QTest::addColumn<QVariant>("marca");
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<int>("salidaLote"); // -1: no registration file
    QTest::addColumn<int>("corridas");
    QTest::addColumn<QVariant>("marcaDespues");
    QTest::addColumn<QVariant>("versionDespues");
    // A null QVariant; in the table it stands for a null column value, and in the salida column
    // position it is never used.
    const QVariant nulo;
    const struct
    {
        const char *nombre;
        bool columnas;
        bool fila;
        QVariant marca, version;
        int salida, corridas;
        QVariant marcaDespues, versionDespues;
    } casos[] = {
        {"sin columnas", false, true, nulo, nulo, 0, 2, -1, 2},
        {"sin columnas ni archivo de registro", false, true, nulo, nulo, -1, 0, nulo, nulo},
        {"sin columnas, registro fallido", false, true, nulo, nulo, 1, 2, nulo, nulo},
        {"registrado en la version 2", true, true, -1, 2, 0, 0, -1, 2},
        {"registrado, version nula", true, true, -1, nulo, 0, 1, -1, 2},
        {"sin registrar, version 2", true, true, 0, 2, 0, 1, -1, 2},
        {"sin registrar, registro fallido", true, true, 0, 1, 3, 2, 0, 1},
        {"marca nula, version 1", true, true, nulo, 1, 0, 1, nulo, 2},
        {"terminal sin fila", true, false, nulo, nulo, 0, 0, nulo, nulo},
    };
    for (TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL})
        for (const auto &c : casos)
            QTest::addRow(
                "%s: %s", engine == TestEngine::SQLite ? "sqlite" : "postgresql", c.nombre)
                << engine << c.columnas << c.fila << c.marca << c.version << c.salida << c.corridas
                << c.marcaDespues << c.versionDespues;
}

void tst_Lanzador::registroDeControles()
{
    // One connection serves setup and checks. The OTRO row is inserted before this terminal's row
    // and must keep null registration columns throughout.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, columnas);
    QFETCH(bool, fila);
    QFETCH(QVariant, marca);
    QFETCH(QVariant, version);
    QFETCH(int, salidaLote);
    QFETCH(int, corridas);
    QFETCH(QVariant, marcaDespues);
    QFETCH(QVariant, versionDespues);
    Equipo equipo(engine);
    const QString terminal = equipo.terminal();
    AbrirConexion();
    Connection &c = Conexion();
    const Catalogue::Table &t
        = *Catalogue::table(Catalogue::Database::Hosteleria, QStringLiteral("opciones_terminal"));
    if (columnas)
        for (const char *col : {"RegOcx", "version_OCX"})
            c.execute(Catalogue::addColumnStatement(t, *t.column(QLatin1String(col)), c.dialect()));
    // Another terminal of the same database, which this one must leave alone.
    c.execute(QStringLiteral("insert into opciones_terminal (identificador) values (?)"),
              {QStringLiteral("OTRO")});
    if (fila) {
        c.execute(QStringLiteral("insert into opciones_terminal (identificador) values (?)"),
                  {terminal});
        if (columnas)
            c.execute(QStringLiteral("update opciones_terminal set RegOcx = ?, version_OCX = ? "
                                     "where identificador = ?"),
                      {marca, version, terminal});
    }
    const QDir carpeta(equipo.carpeta());
    // The batch appends its working folder to corridas.txt and then exits with the row's code, so
    // each line is one run and shows where it ran.
    if (salidaLote >= 0)
        // Not executable on purpose: it is run through the shell, never looked up through PATH.
        escribir(carpeta.filePath(Lanzador::ArchivoLoteOcx()),
                 QStringLiteral("pwd >> corridas.txt\nexit %1\n").arg(salidaLote).toUtf8());

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    // Taken from the Equipo's identity, so they match the terminal identifier the rows were
    // written under.
    lanzador.Identificador1 = equipo.parte1();
    lanzador.Identificador2 = equipo.parte2();
    lanzador.RegistrarOcx();

    // SkipEmptyParts plus leer's empty string for a missing file give zero runs when the batch
    // never ran.
    const QStringList lineas = leer(carpeta.filePath(QStringLiteral("corridas.txt")))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lineas.size(), corridas);
    for (const QString &l : lineas)
        QCOMPARE(QDir(l), QDir(carpeta));
    // This query also needs both columns to exist, so even the rows that began without them show
    // that RegistrarOcx added them.
    Recordset rs = c.query(
        QStringLiteral("select RegOcx, version_OCX from opciones_terminal where identificador = ?"),
        {terminal});
    if (fila) {
        QCOMPARE(rs.value(QStringLiteral("RegOcx")).isNull(), marcaDespues.isNull());
        if (!marcaDespues.isNull())
            QCOMPARE(rs.integer(QStringLiteral("RegOcx")), marcaDespues.toInt());
        QCOMPARE(rs.value(QStringLiteral("version_OCX")).isNull(), versionDespues.isNull());
        if (!versionDespues.isNull())
            QCOMPARE(rs.integer(QStringLiteral("version_OCX")), versionDespues.toInt());
    } else {
        // With no row for this terminal, none may have been created.
        QVERIFY(rs.isEmpty());
    }
    rs = c.query(
        QStringLiteral("select RegOcx, version_OCX from opciones_terminal where identificador = ?"),
        {QStringLiteral("OTRO")});
    QVERIFY(rs.isNull(QStringLiteral("RegOcx")));
    QVERIFY(rs.isNull(QStringLiteral("version_OCX")));
}

// ---- the start sequence ----------------------------------------------------------------------

void tst_Lanzador::fallosSinReapuntarDetienen()
{
    // Without the empresas table in the shared database, the daily copy fails. Since the launcher
    // did not repoint, the start stops: exit 1, a single dialog naming the table and Principal,
    // nothing started and no connection held.
    Equipo equipo;
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        c->execute(QStringLiteral("drop table empresas"));
    }
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    QCOMPARE(lanzador.Main(), 1);
    QCOMPARE(equipo.inst.dialogs().shown.size(), 1);
    const auto mensaje = equipo.inst.dialogs().shown.first();
    QVERIFY2(mensaje.text.contains(QLatin1String("empresas")), qPrintable(mensaje.text));
    QVERIFY(mensaje.text.contains(QLatin1String("Principal")));
    QCOMPARE(mensaje.icon, Dialogs::Icon::Critical);
    QVERIFY(equipo.starter->started.isEmpty());
    QVERIFY(!splashVisible());
    QVERIFY(!ConexionSlot());
    QVERIFY(equipo.log().startsWith(QLatin1String("CopiaDiariaBase, Descripcion: ")));
    // The steps before it did their work.
    auto informes = abrir(QStringLiteral("Informes"));
    // The identity cache still holds one row, so the steps before the copy finished their work.
    QCOMPARE(filasCache(*informes).size(), 1);
}

void tst_Lanzador::fallosTrasReapuntarSeAnotanYSigue()
{
    // The same empresas failure, this time in the edition file after repointing. It is only
    // logged, Principal is started and the splash stays visible.
    Equipo equipo;
    {
        auto c = abrir(QStringLiteral("Hosteleria"));
        opciones(*c, {QStringLiteral("COPAS")});
    }
    const QString archivo = equipo.baseEdicion(QStringLiteral("FASTFOOD"));
    {
        auto c = abrirArchivo(archivo);
        c->execute(QStringLiteral("drop table empresas"));
    }
    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    QCOMPARE(lanzador.Main(), 0);
    QVERIFY(lanzador.reapuntado());
    QVERIFY(equipo.inst.dialogs().shown.isEmpty());
    QVERIFY(equipo.log().startsWith(QLatin1String("CopiaDiariaBase, Descripcion: ")));
    QCOMPARE(equipo.starter->started, equipo.principal());
    QVERIFY(splashVisible());
    QVERIFY(!ConexionSlot()); // Principal starts while the launcher holds no connection
    // The steps after the failing one ran: the registration columns are there.
    auto c = abrirArchivo(archivo);
    // Throws, and so fails the test, unless the registration step that follows the copy added its
    // columns to the edition file.
    c->query(QStringLiteral("select RegOcx, version_OCX from opciones_terminal"));
}

void tst_Lanzador::segundoLanzadorTerminaSinSplash()
{
    // Another holder takes the single-instance lock for this edition first. Main then returns 0
    // without a splash, a start, a dialog or the identity cache.
    Equipo equipo;
    SingleInstanceLock otro(equipo.inst.platform().runtimeFolder(),
                            QStringLiteral("Merlux_FASTFOOD"));
    QVERIFY(otro.tryLock());

    Lanzador lanzador(QStringLiteral("FASTFOOD"));
    QCOMPARE(lanzador.Main(), 0);
    QVERIFY(!lanzador.splash());
    QVERIFY(!splashVisible());
    QVERIFY(equipo.starter->started.isEmpty());
    QVERIFY(equipo.inst.dialogs().shown.isEmpty());
    auto informes = abrir(QStringLiteral("Informes"));
    QVERIFY(!existeTabla(*informes, QStringLiteral("ListadosTemporal")));

    // Once the first has gone, the next one runs.
    otro.unlock();
    Lanzador siguiente(QStringLiteral("FASTFOOD"));
    QCOMPARE(siguiente.Main(), 0);
    QVERIFY(splashVisible());
    QCOMPARE(equipo.starter->started, equipo.principal());
}

QTEST_MAIN(tst_Lanzador)
#include "tst_lanzador.moc"
