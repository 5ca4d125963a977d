#include "Arranque.h"
#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "DemoData.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Identity.h"
#include "Mantenimiento.h"
#include "PasosEsquema.h"
#include "ProgramControl.h"
#include "ProgramStarter.h"
#include "RegistroTerminal.h"
#include "ShippedDatabase.h"
#include "TableColumns.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"
#include "Version.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWaitCondition>

#include <postgresql/libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>

namespace {

const qint32 kSerial = 12345678;

struct Arranque
{
    TestInstallation inst;
    QString part1;
    QString part2;
    QString terminal;
    QString file;
    int logins = 0;
    int loginData = 0;
    std::unique_ptr<Form> menu;

    // A FASTFOOD (or other) installation with the demo data and this computer in the cache;
    // the shared database on the test server when so asked.
    explicit Arranque(const QString &carpeta = QStringLiteral("FASTFOOD"),
                      bool demo = true,
                      TestEngine motor = TestEngine::SQLite)
    {
        Globales() = {};
        inst.platform().setIdentity(
            std::make_shared<FixedIdentity>(kSerial, QStringLiteral("caja-1")));
        part1 = Identity::serialText(kSerial);
        part2 = Identity::part2From(QStringLiteral("caja-1"));
        terminal = part1 + part2;
        QDir(inst.path()).mkpath(carpeta);
        file = QDir(inst.path()).filePath(carpeta + QStringLiteral("/hosteleria.db"));
        if (motor == TestEngine::SQLite)
            inst.addSqliteSource(QStringLiteral("Hosteleria"), file);
        else
            inst.addSource(QStringLiteral("Hosteleria"), motor);
        Connection c;
        if (!c.open(QStringLiteral("hosteleria")))
            qFatal("%s", qPrintable(c.lastError()));
        createShippedDatabase(c);
        if (demo)
            DemoData::fillDemoData(c,
                                   carpeta.toUpper() == QLatin1String("HOSTELERIA")
                                       ? QStringLiteral("RESTAURANTE")
                                       : carpeta.toUpper(),
                                   QDate(2026, 4, 3));
        inst.addSqliteSource(QStringLiteral("Informes"),
                             QDir(inst.path()).filePath(QStringLiteral("informes.db")));
        Connection informes;
        informes.open(QStringLiteral("informes"));
        createReportsDatabase(informes);
        informes.execute(
            QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
            {part2, part1});
    }
    ~Arranque()
    {
        menu.reset();
        ConexionSlot().reset();
        CerrarVentanaError();
    }

    void addComputer(const QVariantMap &values)
    {
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        QStringList cols{QStringLiteral("identificador")};
        QVariantList vals{part1};
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        c.execute(QStringLiteral("insert into Opciones (%1) values (%2)")
                      .arg(cols.join(QLatin1Char(',')),
                           QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  vals);
    }

    FinArranque run()
    {
        PantallasArranque p;
        p.cargarDatosLogin = [this] { ++loginData; };
        p.login = [this] { ++logins; };
        p.menu = [this] {
            menu = std::make_unique<frmInfo>();
            menu->showModeless();
            return menu.get();
        };
        return Main(p);
    }

    QString log() const { return errorLogText(inst); }
};

// The first-run set-up program: it runs for a while after its start and, when it is told to,
// writes this computer's row as it ends.
class ProgramaConfiguracion : public ProgramStarter, public ProgramControl
{
public:
    ProgramaConfiguracion(QString identificador1, int duracionMs, bool escribeFila)
        : m_identificador1(std::move(identificador1))
        , m_duracionMs(duracionMs)
        , m_escribeFila(escribeFila)
    {}

    bool start(const QString &, const QString &fileName, QString *) override
    {
        if (ProgramControl::programName(fileName).compare(QLatin1String("Tulvena"),
                                                          Qt::CaseInsensitive)
            != 0)
            return false;
        m_activo = true;
        m_reloj.start();
        QTimer::singleShot(m_duracionMs, [this] {
            if (m_escribeFila) {
                Connection c;
                c.open(QStringLiteral("hosteleria"));
                c.execute(QStringLiteral("insert into Opciones (identificador, nombre, "
                                         "tipo_programa, pedircontraseña) "
                                         "values (?, ?, ?, ?)"),
                          {m_identificador1,
                           QStringLiteral("Bar del Puerto"),
                           QStringLiteral("FASTFOOD"),
                           -1});
            }
            m_activo = false;
        });
        return true;
    }
    bool ProgramaActivo(const QString &name) override
    {
        return m_activo && name.compare(QLatin1String("Tulvena"), Qt::CaseInsensitive) == 0;
    }
    void TerminarPrograma(const QString &) override {}

    QElapsedTimer m_reloj;

private:
    QString m_identificador1;
    int m_duracionMs;
    bool m_escribeFila;
    bool m_activo = false;
};

// The start-up's connections, counting the statements that gave up waiting for another
// connection's lock.
class ConexionEsperas : public Connection
{
public:
    explicit ConexionEsperas(std::shared_ptr<int> esperas)
        : m_esperas(std::move(esperas))
    {}
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        return contar([&] { return Connection::execute(sql, params); });
    }
    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        return contar([&] { return Connection::query(sql, params); });
    }

private:
    template<typename F>
    std::invoke_result_t<F> contar(F f)
    {
        try {
            return f();
        } catch (const DbError &e) {
            if (dialect().isLockConflict(e.message()))
                ++*m_esperas;
            throw;
        }
    }

    std::shared_ptr<int> m_esperas;
};

// What the client side of a PostgreSQL session sends, as the driver's library traces it:
// each simple statement and each run of a prepared one (the driver prepares, runs and lets
// go of a statement with as many simple statements).
class TrazaRed
{
public:
    // Goes with the installation's connection factory, after the start's connection has
    // closed.
    ~TrazaRed()
    {
        if (m_archivo)
            std::fclose(m_archivo);
        std::free(m_datos);
    }
    TrazaRed() = default;
    TrazaRed(const TrazaRed &) = delete;
    TrazaRed &operator=(const TrazaRed &) = delete;

    void seguir(const Connection &c)
    {
        const QVariant handle = c.database().driver()->handle();
        // PGconn is the library's name for struct pg_conn.
        if (m_sesion
            || (qstrcmp(handle.typeName(), "PGconn*") != 0
                && qstrcmp(handle.typeName(), "pg_conn*") != 0))
            return;
        m_sesion = *static_cast<PGconn *const *>(handle.constData());
        m_archivo = open_memstream(&m_datos, &m_tamaño);
        PQtrace(m_sesion, m_archivo);
        PQsetTraceFlags(m_sesion, PQTRACE_SUPPRESS_TIMESTAMPS);
    }

    // Ends the trace of the session, which must still be open, and returns what it sent.
    QStringList terminar()
    {
        if (!m_sesion)
            return {};
        PQuntrace(std::exchange(m_sesion, nullptr));
        std::fflush(m_archivo);
        QStringList enviadas;
        const QList<QByteArray> lineas = QByteArray(m_datos, qsizetype(m_tamaño)).split('\n');
        for (const QByteArray &l : lineas) {
            const QList<QByteArray> campos = l.split('\t');
            if (campos.size() > 3 && campos.at(0) == "F"
                && (campos.at(2) == "Query" || campos.at(2) == "Execute"))
                enviadas << QString::fromUtf8(l.left(160));
        }
        return enviadas;
    }

private:
    PGconn *m_sesion = nullptr;
    FILE *m_archivo = nullptr;
    char *m_datos = nullptr;
    size_t m_tamaño = 0;
};

// The start-up's connections, counting the logins to the shared database and the statements
// sent to it (the local reports database is no network's), and tracing the first session.
struct Cuenta
{
    int aperturas = 0;
    QStringList sentencias;
    TrazaRed red;
};

class ConexionContada : public Connection
{
public:
    explicit ConexionContada(std::shared_ptr<Cuenta> cuenta)
        : m_cuenta(std::move(cuenta))
    {}
    bool open(const QString &fuente) override
    {
        if (fuente.compare(NombreOrigenDatos(), Qt::CaseInsensitive) != 0)
            return Connection::open(fuente);
        ++m_cuenta->aperturas;
        const bool abierta = Connection::open(fuente);
        if (abierta)
            m_cuenta->red.seguir(*this);
        return abierta;
    }
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        anotar(sql);
        return Connection::execute(sql, params);
    }
    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        anotar(sql);
        return Connection::query(sql, params);
    }

private:
    void anotar(const QString &sql)
    {
        if (dataSourceName().compare(NombreOrigenDatos(), Qt::CaseInsensitive) == 0)
            m_cuenta->sentencias << sql;
    }

    std::shared_ptr<Cuenta> m_cuenta;
};

// Collects what the start-up writes to the upgrade's log category while it lives.
class AvisosActualizacion
{
public:
    AvisosActualizacion()
    {
        s_avisos.clear();
        s_previo = qInstallMessageHandler(&recoger);
    }
    ~AvisosActualizacion() { qInstallMessageHandler(s_previo); }
    QStringList avisos() const
    {
        QMutexLocker l(&s_mutex);
        return s_avisos;
    }
    // Waits, on any thread, until a notice has come; false when none came in `ms`.
    bool esperar(int ms) const
    {
        QMutexLocker l(&s_mutex);
        const QDeadlineTimer limite(ms);
        while (s_avisos.isEmpty())
            if (!s_llegado.wait(&s_mutex, limite))
                return false;
        return true;
    }

private:
    static void recoger(QtMsgType tipo, const QMessageLogContext &ctx, const QString &texto)
    {
        if (ctx.category && std::strcmp(ctx.category, "tezmarin.actualizacion") == 0) {
            QMutexLocker l(&s_mutex);
            s_avisos << texto;
            s_llegado.wakeAll();
            return;
        }
        s_previo(tipo, ctx, texto);
    }
    static inline QtMessageHandler s_previo = nullptr;
    static inline QStringList s_avisos;
    static inline QMutex s_mutex;
    static inline QWaitCondition s_llegado;
};

} // namespace

class tst_Arranque : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepsAsTheMapNamesThem();
    void editionFromFolder_data();
    void editionFromFolder();
    void databaseName_data();
    void databaseName();
    void startsToTheMenuInManagementMode();
    void loginAskedWhenTheSwitchIsOn();
    void firstRunWithoutTheSetUpProgram();
    void commandInTheBoxIsShownWhole_data();
    void commandInTheBoxIsShownWhole();
    void commandFromTheBoxAddsTheRow_data();
    void commandFromTheBoxAddsTheRow();
    void firstRunWaitsForTheSetUpProgram_data();
    void firstRunWaitsForTheSetUpProgram();
    void eliminarDatosByNumberOfComputers();
    void restaurantSwitchedToFastFood();
    void editionFromOpcionesWhenTheFolderNamesNone();
    void serverDatabaseTakesTheInstallationsEdition();
    void noConnectionEndsTheStart();
    void interruptedCopiesGoAtTheStart();
    void databaseHeldByAnotherComputer();
    void upgradeMeetsALockAndTheStartGoesOn();
    void upToDateStartOnAServerLogsInOnce();
    void badDatabaseFileIsToldAndLeftAlone_data();
    void badDatabaseFileIsToldAndLeftAlone();
    void registrationPerEdition_data();
    void registrationPerEdition();
    void versionChange();
    void updateDateIsTheTerminalRows_data();
    void updateDateIsTheTerminalRows();
    void settingsFromAnIncompleteOpciones_data();
    void settingsFromAnIncompleteOpciones();
};

void tst_Arranque::stepsAsTheMapNamesThem()
{
    // The map names the start-up's steps by the comments of Main: every step from the first
    // to the last it names, each once and in order.
    QFile mapa(QFINDTESTDATA("../../docs/architecture.md"));
    QVERIFY(mapa.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch nombrados
        = QRegularExpression(QStringLiteral("`// (\\d+)\\.` … `// (\\d+)\\.` \\| the start-up's"))
              .match(QString::fromUtf8(mapa.readAll()));
    QVERIFY(nombrados.hasMatch());
    QFile fuente(QFINDTESTDATA("../../principal/Arranque.cpp"));
    QVERIFY(fuente.open(QIODevice::ReadOnly));
    const QString codigo = QString::fromUtf8(fuente.readAll());
    const qsizetype main = codigo.indexOf(QLatin1String("\nFinArranque Main("));
    QVERIFY(main > 0);
    QList<int> pasos;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("\\n\\s*// (\\d+(?:, \\d+)*)\\.(?=\\s)"))
              .globalMatch(codigo.mid(main));
    while (it.hasNext())
        for (const QString &n : it.next().captured(1).split(QStringLiteral(", ")))
            pasos << n.toInt();
    QList<int> esperados;
    for (int n = nombrados.captured(1).toInt(); n <= nombrados.captured(2).toInt(); ++n)
        esperados << n;
    QCOMPARE(pasos, esperados);
}

void tst_Arranque::editionFromFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("edition");
    QTest::newRow("hosteleria") << "/srv/Hosteleria/hosteleria.db"
                                << "RESTAURANTE";
    QTest::newRow("HOSTELERIA") << "/srv/HOSTELERIA/hosteleria.db"
                                << "RESTAURANTE";
    QTest::newRow("fastfood") << "/srv/fastfood/hosteleria.db"
                              << "FASTFOOD";
    QTest::newRow("copas") << "/srv/COPAS/hosteleria.db"
                           << "COPAS";
    QTest::newRow("other") << "/srv/X/hosteleria.db"
                           << "X";
}

void tst_Arranque::editionFromFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, edition);
    QCOMPARE(TipoProgramaPorCarpeta(path), edition);
}

void tst_Arranque::databaseName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("repair");
    QTest::newRow("working") << "/srv/FASTFOOD/hosteleria.db" << false;
    QTest::newRow("capitals") << "/srv/FASTFOOD/Hosteleria.db" << false;
    QTest::newRow("archive") << "/srv/fotos/cierresanuales/hosteleria2025.db" << true;
}

void tst_Arranque::databaseName()
{
    QFETCH(QString, path);
    QFETCH(bool, repair);
    QCOMPARE(ComprobarNombreBaseDatos(path), repair);
}

void tst_Arranque::startsToTheMenuInManagementMode()
{
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("nombre"), QStringLiteral("Bar Prueba")},
                   {QStringLiteral("pedircontraseña"), 0}});
    {
        // Another terminal's current employee is not touched.
        Connection c;
        c.open(QStringLiteral("hosteleria"));
    }
    QCOMPARE(a.run(), FinArranque::Menu);
    QVERIFY2(a.inst.dialogs().shown.isEmpty(),
             qPrintable(a.inst.dialogs().texts().join(QLatin1Char('|'))));
    const GlobalesPrincipal &g = Globales();
    QCOMPARE(g.TipoPrograma, QStringLiteral("FASTFOOD"));
    QCOMPARE(g.Identificador1, a.part1);
    QCOMPARE(g.IdentificadorTerminal, a.terminal);
    QCOMPARE(g.NombreEmpresa, QStringLiteral("Bar Prueba"));
    QCOMPARE(g.Idioma, QStringLiteral("CASTELLANO"));
    QCOMPARE(g.IdColor, 2);
    QCOMPARE(a.loginData, 1);
    QCOMPARE(a.logins, 0);
    QVERIFY(a.menu && a.menu->isVisible());

    Connection &c = Conexion();
    const Recordset t = c.query(
        QStringLiteral("select * from opciones_terminal where identificador = ?"), {a.terminal});
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(t.integer(QStringLiteral("id_color")), 2);
    QCOMPARE(t.number(QStringLiteral("Aumento_X")), 15360.0);
    QCOMPARE(t.number(QStringLiteral("Aumento_Y")), 11170.0);
    QCOMPARE(t.integer(QStringLiteral("Empleado"), -1), 0);
    QCOMPARE(t.text(QStringLiteral("version")), VersionPrograma::actual().guardada());
    QCOMPARE(
        c.scalar(QStringLiteral("select version from opciones where identificador = ?"), {a.part1})
            .toString(),
        VersionPrograma::actual().guardada());
    QCOMPARE(c.scalar(QStringLiteral("select rutaFotos from opciones where identificador = ?"),
                      {a.part1})
                 .toString(),
             QDir(a.inst.programFolder()).filePath(QStringLiteral("fotos")) + QLatin1Char('/'));
    QVERIFY(c.scalar(QStringLiteral("select count(*) from DatosImpresion")).toInt() >= 10);
    QCOMPARE(
        c.scalar(QStringLiteral("select count(*) from listados where nombre = 'Gastos'")).toInt(),
        1);
    QVERIFY(a.log().isEmpty() || !a.log().contains(QLatin1String("Error Nro:  1,")));

    // A second start changes nothing of the terminal and keeps one row.
    c.execute(QStringLiteral(
        "insert into opciones_terminal (identificador, empleado) values ('otro', 7)"));
    ConexionSlot().reset();
    QCOMPARE(a.run(), FinArranque::Menu);
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral(
                             "select count(*) from opciones_terminal where identificador = ?"),
                         {a.terminal})
                 .toInt(),
             1);
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral(
                     "select empleado from opciones_terminal where identificador = 'otro'"))
                 .toInt(),
             7);
}

void tst_Arranque::loginAskedWhenTheSwitchIsOn()
{
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), -1}});
    QCOMPARE(a.run(), FinArranque::Menu);
    QCOMPARE(a.logins, 1);
    QVERIFY(Conexion()
                .scalar(QStringLiteral(
                            "select empleado from opciones_terminal where identificador = ?"),
                        {a.terminal})
                .isNull());
}

void tst_Arranque::firstRunWithoutTheSetUpProgram()
{
    // A computer set up as a venue's technician might, with its data source and no settings
    // row, on a database of another computer that still holds the demo data.
    Arranque a;
    {
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        c.execute(QStringLiteral("insert into Opciones (identificador) values ('otro')"));
    }
    a.inst.platform().setProgramWaitMs(2000);
    QCOMPARE(a.run(), FinArranque::Terminado);
    // The set-up program is not installed: its start is logged.
    QVERIFY2(a.log().startsWith(QLatin1String("**Error Nro:  48, Descripcion: ")),
             qPrintable(a.log()));
    // The user is told what is missing and the command that adds it, and the program ends.
    const QString make = QDir::toNativeSeparators(
        QDir(a.inst.programFolder()).filePath(QStringLiteral("make_database")));
    QCOMPARE(a.inst.dialogs().shown.size(), 1);
    const QString dicho = a.inst.dialogs().texts().value(0);
    for (const QString &parte :
         {QStringLiteral("fila de configuración"),
          a.part1,
          make + QStringLiteral(" --edition FASTFOOD --computer --dsn Hosteleria")})
        QVERIFY2(dicho.contains(parte), qPrintable(dicho));
    QCOMPARE(a.inst.ended, QList<int>{1});
    // No menu, no login, and the terminal is not left in management mode.
    QVERIFY(!a.menu);
    QCOMPARE(a.logins, 0);
    QCOMPARE(a.loginData, 0);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QVERIFY(
        c.scalar(QStringLiteral("select empleado from opciones_terminal where identificador = ?"),
                 {a.terminal})
            .isNull());
    // Nothing of the first run was taken for done: the other computer's demo data stay on offer
    // for the wipe until this one has its row.
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones")).toInt(), 1);
}

namespace {

// The sizes of screen the suite is sold for.
const QList<QSize> kPantallas{
    QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)};

// The running test function's current row, run again by a test program of its own whose headless
// screen has that size: what it found wrong, or "".
QString enPantallaDe(QSize tamano)
{
    if (qEnvironmentVariableIsSet("TEZ_PANTALLA_PEDIDA"))
        return QStringLiteral("the screen is %1x%2, not the one asked for")
            .arg(QGuiApplication::primaryScreen()->size().width())
            .arg(QGuiApplication::primaryScreen()->size().height());
    QTemporaryDir carpeta;
    const QString configuracion = carpeta.filePath(QStringLiteral("pantalla.json"));
    QFile f(configuracion);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    f.write(QStringLiteral(R"({"screens": [{"name": "pantalla", "x": 0, "y": 0, "width": %1, )"
                           R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(tamano.width())
                .arg(tamano.height())
                .toUtf8());
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + configuracion);
    env.insert(QStringLiteral("TEZ_PANTALLA_PEDIDA"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(':')
             + QString::fromLatin1(QTest::currentDataTag())});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("the test program did not end");
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

void tst_Arranque::commandInTheBoxIsShownWhole_data()
{
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QString>("carpeta");
    // Whether the command's path fits a line of the box.
    QTest::addColumn<bool>("cabe");
    const QString usual
        = QStringLiteral("/home/encargado-del-local/.local/share/tezmarin-instalacion-principal");
    // 125 characters: the command's path alone is wider than the smallest screen.
    const QString honda
        = QStringLiteral("/srv/hosteleria/restaurante-el-mirador-del-puerto/terminales-de-la-sala-"
                         "principal-y-la-terraza-cubierta/instalacion-tezmarin2");
    // 200 characters: wider than the widest box.
    const QString masHonda = honda
                             + QStringLiteral("/programas-de-gestion-de-la-temporada-de-"
                                              "verano/copia-principal-tezmar");
    for (const QSize t : kPantallas) {
        // The box is as wide as a 1024-pixel screen, and 1000 pixels on a 1920 one; on a 1366
        // one 886 (its own limit of the screen less 480).
        const bool anchas = t.width() == 1024 || t.width() == 1920;
        const auto fila = [&](const char *nombre, const QString &carpeta, bool cabe) {
            QTest::addRow("%dx%d, %s", t.width(), t.height(), nombre) << t << carpeta << cabe;
        };
        fila("a usual folder", usual, true);
        fila("a deep folder", honda, anchas);
        fila("a deeper folder", masHonda, false);
    }
}

// The box as a technician sees it on each size of screen, with an installation path as long as
// a venue's may be: the command it gives is typed from it, so its lines break at the spaces
// between the command's arguments (never after a slash of the path or a dash of an option) where
// the path fits a line, and nothing of it is cut where it does not; the box with its frame stays
// on the screen.
void tst_Arranque::commandInTheBoxIsShownWhole()
{
    QFETCH(QSize, tamano);
    QFETCH(QString, carpeta);
    QFETCH(bool, cabe);
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    if (pantalla.size() != tamano) {
        const QString fallo = enPantallaDe(tamano);
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        return;
    }
    TestInstallation inst;
    inst.platform().setProgramFolder(carpeta);
    const QString texto
        = TextoSinFilaEquipo(QStringLiteral("12345678"), QStringLiteral("FASTFOOD"));
    const QString comando = QDir(carpeta).filePath(QStringLiteral("make_database"))
                            + QStringLiteral(" --edition FASTFOOD --computer --dsn Hosteleria");
    QVERIFY(texto.contains(comando));
    QString mostrado;
    QString oculto = QStringLiteral("no box");
    QRect caja;
    QString copiado;
    QString comandoCopiado;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QCoreApplication::processEvents();
        caja = box->frameGeometry();
        oculto = unseenOfBox(*box, texto);
        if (const auto *l = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            mostrado = l->text();
        // The technician copies the whole text, or the command alone, from its first slash to
        // the end of its last argument.
        copiado = copiedFromBox(*box, 0, int(mostrado.size()));
        const qsizetype desde = mostrado.indexOf(QLatin1Char('/'));
        const qsizetype hasta = mostrado.lastIndexOf(QLatin1String("Hosteleria")) + 10;
        comandoCopiado = copiedFromBox(*box, int(desde), int(hasta - desde));
        box->done(QMessageBox::Ok);
    });
    QtDialogs qt;
    static_cast<Dialogs &>(qt).error(texto, QStringLiteral("Principal"));

    QVERIFY2(oculto.isEmpty(), qPrintable(oculto + QStringLiteral("\n\n") + mostrado));
    // Where the path fits a line, the text shown is the text given, some of its spaces made line
    // ends; where it does not, the path goes on to the next line.
    const auto enUnaLinea
        = [](QString t) { return t.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QCOMPARE(enUnaLinea(mostrado) == enUnaLinea(texto), cabe);
    // The line ends are the box's own: what is copied is the text, and the command, as given.
    QCOMPARE(copiado, texto);
    QCOMPARE(comandoCopiado, comando);
    // The frame the window system draws around the box is on the screen too.
    QVERIFY2(pantalla.contains(caja),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(caja.x())
                            .arg(caja.y())
                            .arg(caja.width())
                            .arg(caja.height())));
}

void tst_Arranque::commandFromTheBoxAddsTheRow_data()
{
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("a space") << QStringLiteral("Bar de Pepe/Tezmarin");
    QTest::newRow("an apostrophe") << QStringLiteral("L'Escala/Tezmarin");
    QTest::newRow("both, and what a shell expands")
        << QStringLiteral("Bar d'en Pep $HOME `id` *\\/Tezmarin");
}

// Copied from the box and run in a shell as the technician runs it, the command adds this
// computer's settings row, wherever the installation folder is.
void tst_Arranque::commandFromTheBoxAddsTheRow()
{
    QFETCH(QString, carpeta);
    TestInstallation inst;
    const QString programas = QDir(inst.path()).filePath(carpeta);
    QVERIFY(instalarMakeDatabase(programas));
    inst.platform().setProgramFolder(programas);
    const QString base = QDir(inst.path()).filePath(QStringLiteral("hosteleria.db"));
    inst.addSqliteSource(QStringLiteral("Hosteleria"), base);
    {
        Connection c;
        QVERIFY(c.open(QStringLiteral("hosteleria")));
        createShippedDatabase(c);
    }
    const QString equipo = Identity().part1();
    const QString texto = TextoSinFilaEquipo(equipo, QStringLiteral("FASTFOOD"));

    QString comando;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QCoreApplication::processEvents();
        // The line that follows "ejecute en este equipo:", as the box shows it.
        const auto *l = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QString mostrado = l ? l->text() : QString();
        const QString antes = QStringLiteral("ejecute en este equipo:\n\n");
        const qsizetype desde = mostrado.indexOf(antes) + antes.size();
        const qsizetype hasta = mostrado.lastIndexOf(QLatin1String("Hosteleria")) + 10;
        if (desde >= antes.size())
            comando = copiedFromBox(*box, int(desde), int(hasta - desde));
        box->done(QMessageBox::Ok);
    });
    QtDialogs qt;
    static_cast<Dialogs &>(qt).error(texto, QStringLiteral("Principal"));
    QVERIFY2(comando.endsWith(QLatin1String(" --computer --dsn Hosteleria")), qPrintable(comando));

    QProcess sh;
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
    QVERIFY(sh.waitForFinished(120000));
    QVERIFY2(sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0,
             qPrintable(comando + QStringLiteral("\n") + QString::fromLocal8Bit(sh.readAll())));
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QCOMPARE(c.scalar(QStringLiteral("select tipo_programa from Opciones where identificador = ?"),
                      {equipo})
                 .toString(),
             QStringLiteral("FASTFOOD"));
}

void tst_Arranque::firstRunWaitsForTheSetUpProgram_data()
{
    QTest::addColumn<bool>("escribeFila");
    QTest::addColumn<bool>("otroEquipo");
    QTest::addColumn<int>("eliminarDatos");
    QTest::newRow("the first computer") << true << false << 0;
    QTest::newRow("a second computer") << true << true << 1;
    QTest::newRow("ends without it") << false << false << 0;
}

void tst_Arranque::firstRunWaitsForTheSetUpProgram()
{
    QFETCH(bool, escribeFila);
    QFETCH(bool, otroEquipo);
    QFETCH(int, eliminarDatos);
    Arranque a;
    if (otroEquipo) {
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        c.execute(QStringLiteral("insert into Opciones (identificador) values ('otro')"));
    }
    const int duracionMs = 1500;
    auto configuracion = std::make_shared<ProgramaConfiguracion>(a.part1, duracionMs, escribeFila);
    a.inst.platform().setProgramStarter(configuracion);
    a.inst.platform().setProgramControl(configuracion);
    // A bounded wait would give up long before the set-up program ends.
    a.inst.platform().setProgramWaitMs(200);

    QCOMPARE(a.run(), escribeFila ? FinArranque::Menu : FinArranque::Terminado);
    QVERIFY(configuracion->m_reloj.isValid());
    QVERIFY(configuracion->m_reloj.elapsed() >= duracionMs);
    QVERIFY2(!a.log().contains(QLatin1String("Error Nro:  48")), qPrintable(a.log()));
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(),
             eliminarDatos);
    if (escribeFila) {
        // Nothing claims the set-up is still open or finished; the settings are those of the
        // row it wrote, the login asked.
        QVERIFY2(a.inst.dialogs().shown.isEmpty(),
                 qPrintable(a.inst.dialogs().texts().join(QLatin1Char('|'))));
        QCOMPARE(Globales().NombreEmpresa, QStringLiteral("Bar del Puerto"));
        QCOMPARE(a.logins, 1);
    } else {
        // The set-up program ended without writing the row: told, and no menu.
        QCOMPARE(a.inst.dialogs().shown.size(), 1);
        QVERIFY2(a.inst.dialogs().texts().value(0).contains(
                     QLatin1String("make_database --edition FASTFOOD --computer --dsn Hosteleria")),
                 qPrintable(a.inst.dialogs().texts().value(0)));
        QCOMPARE(a.logins, 0);
        QVERIFY(!a.menu);
    }
}

void tst_Arranque::eliminarDatosByNumberOfComputers()
{
    Arranque a;
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    c.execute(QStringLiteral("insert into Opciones (identificador) values ('1')"));
    ActualizarEliminarDatos(c);
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(), 0);
    c.execute(QStringLiteral("insert into Opciones (identificador) values ('2')"));
    ActualizarEliminarDatos(c);
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(), 1);
}

void tst_Arranque::restaurantSwitchedToFastFood()
{
    Arranque a(QStringLiteral("Hosteleria"));
    {
        // A database that already went through the upgrade that added the switch.
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        c.execute(QStringLiteral("alter table Opciones add column CajaFastFood ")
                  + c.dialect().columnType(QStringLiteral("integer")));
    }
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("RESTAURANTE")},
                   {QStringLiteral("CajaFastFood"), 1}});
    {
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        c.execute(QStringLiteral(
            "insert into Opciones (identificador, tipo_programa) values ('otro', 'RESTAURANTE')"));
    }
    QCOMPARE(a.run(), FinArranque::Menu);
    QCOMPARE(Globales().TipoPrograma, QStringLiteral("FASTFOOD"));
    // The screens opened from here on see the switched edition too.
    QCOMPARE(Entorno().TipoPrograma, QStringLiteral("FASTFOOD"));
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral(
                     "select count(*) from opciones where tipo_programa <> 'FASTFOOD'"))
                 .toInt(),
             0);
    // The edition the registration saw was the folder's.
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral(
                             "select id_color from opciones_terminal where identificador = ?"),
                         {a.terminal})
                 .toInt(),
             1);
}

void tst_Arranque::editionFromOpcionesWhenTheFolderNamesNone()
{
    Arranque a(QStringLiteral("X"), false);
    a.addComputer({{QStringLiteral("nombre"), QStringLiteral("Bar Prueba")}});
    {
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        c.execute(QStringLiteral(
            "insert into Opciones (identificador, tipo_programa) values ('otro', null)"));
        c.execute(QStringLiteral(
            "insert into Opciones (identificador, tipo_programa) values ('otro2', 'COPAS')"));
        QCOMPARE(ObtenerTipoPrograma(c), QStringLiteral("COPAS"));
    }
    QCOMPARE(a.run(), FinArranque::Menu);
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral(
                             "select id_color from opciones_terminal where identificador = ?"),
                         {a.terminal})
                 .toInt(),
             4);
}

void tst_Arranque::serverDatabaseTakesTheInstallationsEdition()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    Connection c;
    QVERIFY(c.open(inst.addSource(QStringLiteral("Hosteleria"), TestEngine::PostgreSQL)));
    // The program runs in a folder named after another edition.
    QTemporaryDir carpeta;
    QVERIFY(QDir(carpeta.path()).mkpath(QStringLiteral("COPAS")));
    const QString antes = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QDir(carpeta.path()).filePath(QStringLiteral("COPAS"))));
    const QString edicion = TipoProgramaPorCarpeta(ArchivoBaseDatosEdicion(c));
    QDir::setCurrent(antes);
    QCOMPARE(edicion, QStringLiteral("FASTFOOD"));
}

void tst_Arranque::noConnectionEndsTheStart()
{
    Arranque a;
    QFile::remove(a.file);
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<frmAvisoConexion *>(w); f && f->isVisible())
                f->ctl<QPushButton>(QStringLiteral("Command3"))->click();
    });
    QCOMPARE(a.run(), FinArranque::Terminado);
    QCOMPARE(a.inst.ended, QList<int>{0});
    QCOMPARE(a.inst.dialogs().shown.size(), 1);
    QVERIFY(!a.menu);
}

void tst_Arranque::interruptedCopiesGoAtTheStart()
{
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), 0}});
    const QDir programa(a.inst.programFolder());
    QVERIFY(programa.mkpath(QStringLiteral("fotos")));
    // Left by copies killed half-way (no process has an id this large), and a file of the
    // user's that only looks alike.
    const QStringList restos{QStringLiteral("Hosteleria3.db.copia-2147483647.tmp"),
                             QStringLiteral("fotos/hosteleria3.db.copia-2147483647.tmp")};
    const QString ajeno = QStringLiteral("fotos/hosteleria3.db.tmp");
    for (const QString &nombre : restos + QStringList{ajeno}) {
        QFile f(programa.filePath(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(a.run(), FinArranque::Menu);
    for (const QString &nombre : restos)
        QVERIFY2(!programa.exists(nombre), qPrintable(nombre));
    QVERIFY(programa.exists(ajeno));
}

// Another computer is in the middle of a change: the start says so after one wait for its
// lock, without a word about missing tables, and the next start goes through.
void tst_Arranque::databaseHeldByAnotherComputer()
{
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), 0}});
    const auto esperas = std::make_shared<int>(0);
    a.inst.platform().setConnectionFactory(
        [esperas] { return std::make_unique<ConexionEsperas>(esperas); });
    {
        const AvisosActualizacion avisos;
        Connection otro;
        QVERIFY(otro.open(QStringLiteral("hosteleria")));
        Transaction bloqueo(otro);
        QCOMPARE(a.run(), FinArranque::Terminado);
        QCOMPARE(*esperas, 1);
        // The steps left for the next start are logged once, with the reason.
        QCOMPARE(avisos.avisos().size(), 1);
        QVERIFY2(avisos.avisos().constFirst().contains(QLatin1String("S111")),
                 qPrintable(avisos.avisos().constFirst()));
        QVERIFY2(avisos.avisos().constFirst().contains(QLatin1String("en uso por otro equipo")),
                 qPrintable(avisos.avisos().constFirst()));
    }
    QCOMPARE(a.inst.ended, QList<int>{1});
    QCOMPARE(a.inst.dialogs().texts().size(), 1);
    const QString shown = a.inst.dialogs().texts().constFirst();
    QVERIFY2(shown.contains(QLatin1String("en uso por otro equipo")), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("no such")), qPrintable(shown));
    QVERIFY(!a.menu);

    ConexionSlot().reset();
    a.inst.ended.clear();
    QCOMPARE(a.run(), FinArranque::Menu);
    QVERIFY(a.inst.ended.isEmpty());
}

// On a network every login and statement is a wait: an up-to-date start logs in once (the
// reconnects carry the session on) and asks the database little beyond its settings.
void tst_Arranque::upToDateStartOnAServerLogsInOnce()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    Arranque a(QStringLiteral("FASTFOOD"), true, TestEngine::PostgreSQL);
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), 0}});
    QCOMPARE(a.run(), FinArranque::Menu);
    ConexionSlot().reset();

    const auto cuenta = std::make_shared<Cuenta>();
    a.inst.platform().setConnectionFactory(
        [cuenta] { return std::make_unique<ConexionContada>(cuenta); });
    QCOMPARE(a.run(), FinArranque::Menu);
    QCOMPARE(cuenta->aperturas, 1);
    QVERIFY2(cuenta->sentencias.size() <= 24,
             qPrintable(QString::number(cuenta->sentencias.size()) + QLatin1Char('\n')
                        + cuenta->sentencias.join(QLatin1Char('\n'))));
    // What reached the network after the login, which itself sends six (the driver's own
    // and the session's settings). A read of a row whose columns may grow is prepared, run and
    // let go again: three statements; a read that names its columns stays prepared, and runs
    // again in one.
    const QStringList enRed = cuenta->red.terminar();
    QVERIFY(!enRed.isEmpty()); // the session was traced
    QVERIFY2(enRed.size() <= 35,
             qPrintable(QString::number(enRed.size()) + QLatin1Char('\n')
                        + enRed.join(QLatin1Char('\n'))));
    // The session the run goes on with holds nothing of the start's: the upgrade's lock is free.
    Connection otro;
    QVERIFY(otro.open(QStringLiteral("hosteleria")));
    QVERIFY(otro.scalar(QStringLiteral("select pg_try_advisory_lock(?)"),
                        {QVariant(CerrojoActualizacion::Clave)})
                .toBool());
    QVERIFY(Conexion().scalar(QStringLiteral("select count(*) from opciones")).toInt() > 0);
}

// The upgrade meets another computer's lock on its one pending change, which waits for the
// next start; the start goes on once the other computer is done, without a message, and the
// next start makes the change.
void tst_Arranque::upgradeMeetsALockAndTheStartGoesOn()
{
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), 0}});
    QCOMPARE(a.run(), FinArranque::Menu);
    ConexionSlot().reset();
    {
        Connection c;
        QVERIFY(c.open(QStringLiteral("hosteleria")));
        c.execute(QStringLiteral("drop table FacturaTipoRepDom"));
    }

    const AvisosActualizacion avisos;
    std::latch tomado(1);
    std::atomic<bool> fallo{false};
    // The other computer holds the database until this start has left its change for later.
    std::thread otro([&] {
        Connection c;
        if (!c.open(QStringLiteral("hosteleria"))) {
            fallo = true;
            tomado.count_down();
            return;
        }
        Transaction bloqueo(c);
        tomado.count_down();
        avisos.esperar(60000);
    });
    tomado.wait();
    const FinArranque fin = a.run();
    otro.join();
    QVERIFY(!fallo);
    QCOMPARE(fin, FinArranque::Menu);
    QCOMPARE(a.inst.dialogs().texts(), QStringList());
    QVERIFY(a.inst.ended.isEmpty());
    QCOMPARE(avisos.avisos().size(), 1);
    QVERIFY2(avisos.avisos().constFirst().startsWith(QStringLiteral(
                 "Pasos de la actualización aplazados hasta el próximo inicio:\nS111")),
             qPrintable(avisos.avisos().constFirst()));

    ConexionSlot().reset();
    QCOMPARE(a.run(), FinArranque::Menu);
    QCOMPARE(avisos.avisos().size(), 1);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QVERIFY(!TableColumns::read(c, QStringLiteral("FacturaTipoRepDom")).isEmpty());
}

void tst_Arranque::badDatabaseFileIsToldAndLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("0 bytes") << "empty"
                             << "está vacío";
    QTest::newRow("read-only") << "readonly"
                               << "es de solo lectura";
}

// One message that says what is wrong with the file, then the connection notice; the file is
// as it was (no schema written into an empty file, no upgrade run against a read-only one).
void tst_Arranque::badDatabaseFileIsToldAndLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    Arranque a;
    if (kind == QLatin1String("empty")) {
        QFile f(a.file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else {
        QVERIFY(
            QFile::setPermissions(a.file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    QFile f(a.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *n = qobject_cast<frmAvisoConexion *>(w); n && n->isVisible())
                n->ctl<QPushButton>(QStringLiteral("Command3"))->click();
    });
    QCOMPARE(a.run(), FinArranque::Terminado);
    QCOMPARE(a.inst.ended, QList<int>{0});
    QCOMPARE(a.inst.dialogs().texts().size(), 1);
    const QString shown = a.inst.dialogs().texts().constFirst();
    QVERIFY2(shown.contains(says), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("no such")), qPrintable(shown));
    // The log says the same.
    QVERIFY2(a.log().startsWith(QLatin1String("AbrirConexion, Descripcion: ")),
             qPrintable(a.log()));
    QVERIFY2(a.log().contains(says), qPrintable(a.log()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void tst_Arranque::registrationPerEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("colour");
    QTest::newRow("FASTFOOD") << "FASTFOOD" << 2;
    QTest::newRow("COPAS") << "COPAS" << 4;
    QTest::newRow("RESTAURANTE") << "RESTAURANTE" << 1;
    QTest::newRow("other") << "TIENDA" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_Arranque::registrationPerEdition()
{
    QFETCH(QString, edition);
    QFETCH(int, colour);
    Arranque a(QStringLiteral("FASTFOOD"), false);
    Connection c;
    c.open(QStringLiteral("hosteleria"));
    c.execute(QStringLiteral("create table opciones_terminal (Identificador %1, Id_Color %2, "
                             "Terminal %1, ColorPredefinido %2, "
                             "AnimacionesActivas %2, Tipo_Letra %2, Aumento_X %3, Aumento_Y %3, "
                             "Empleado %2, version %1, "
                             "fechaActualizacion %1, Tienda %1)")
                  .arg(c.dialect().columnType(QStringLiteral("text(50)")),
                       c.dialect().columnType(QStringLiteral("long")),
                       c.dialect().columnType(QStringLiteral("double"))));
    GlobalesPrincipal g;
    g.TipoPrograma = edition;
    g.IdentificadorTerminal = QStringLiteral("T1");
    a.inst.platform().setScreenSize(QSize(1366, 768));
    g.AnimacionesActivas = false;
    // A row just written has no date to hand on: the settings load reads it.
    QCOMPARE(RegistrarTerminal(c, g, {19, 7, 1}), std::nullopt);
    // The run follows the row just written (the menu's switch shows it).
    QVERIFY(g.AnimacionesActivas);
    const Recordset rs = c.query(QStringLiteral("select * from opciones_terminal"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.integer(QStringLiteral("id_color")), colour);
    QCOMPARE(rs.number(QStringLiteral("Aumento_X")), 20490.0);
    QCOMPARE(rs.number(QStringLiteral("Aumento_Y")), 11170.0);
    QCOMPARE(rs.integer(QStringLiteral("ColorPredefinido")), -1);
    QCOMPARE(rs.integer(QStringLiteral("AnimacionesActivas")), -1);
    QCOMPARE(rs.integer(QStringLiteral("Tipo_Letra")), 1);
    QCOMPARE(rs.text(QStringLiteral("version")), QStringLiteral("1971"));
    QCOMPARE(rs.text(QStringLiteral("fechaActualizacion")), QStringLiteral("03/04/2026"));
}

void tst_Arranque::versionChange()
{
    Arranque a(QStringLiteral("FASTFOOD"), false);
    Connection c;
    c.open(QStringLiteral("hosteleria"));
    // The upgrade creates the tables the registration touches.
    {
        GlobalesPrincipal g;
        g.TipoPrograma = QStringLiteral("FASTFOOD");
        g.Identificador1 = QStringLiteral("P1");
        g.IdentificadorTerminal = QStringLiteral("P1X");
        c.execute(QStringLiteral("create table opciones_terminal (Identificador %1, Id_Color %2, "
                                 "AnimacionesActivas %2, "
                                 "version %1, fechaActualizacion %1, Aumento_X %3, Aumento_Y %3, "
                                 "ColorPredefinido %2, Tipo_Letra %2)")
                      .arg(c.dialect().columnType(QStringLiteral("text(50)")),
                           c.dialect().columnType(QStringLiteral("long")),
                           c.dialect().columnType(QStringLiteral("double"))));
        c.execute(QStringLiteral("create table DatosImpresion (NumLinea %1, Contenido %2)")
                      .arg(c.dialect().columnType(QStringLiteral("integer")),
                           c.dialect().columnType(QStringLiteral("text(250)"))));
        c.execute(QStringLiteral(
                      "create table Relaciones_Fijas (Indice %1, DatoN %2, DatoA %1, Otros %1)")
                      .arg(c.dialect().columnType(QStringLiteral("text(50)")),
                           c.dialect().columnType(QStringLiteral("int"))));
        c.execute(QStringLiteral("insert into DatosImpresion values (8, 'propia')"));
        c.execute(QStringLiteral(
            "insert into Relaciones_Fijas (Indice, DatoN, DatoA) values ('TipoCaja', 2, 'P1')"));
        c.execute(QStringLiteral(
            "insert into Relaciones_Fijas (Indice, DatoN, DatoA) values ('TipoCaja', 1, 'P2')"));

        struct Case
        {
            QVariant stored;
            bool update;
        };
        const QList<Case> cases{{QStringLiteral("1971"), false},
                                {QStringLiteral("1981"), false},
                                {QStringLiteral("197"), false},
                                {QVariant(), true},
                                {QStringLiteral("abc"), true},
                                {QStringLiteral("1961"), true}};
        for (const Case &k : cases) {
            c.execute(QStringLiteral("delete from opciones_terminal"));
            c.execute(QStringLiteral("insert into opciones_terminal (Identificador, version, "
                                     "fechaActualizacion, AnimacionesActivas) "
                                     "values ('P1X', ?, '01/01/2020', null)"),
                      {k.stored});
            g.AnimacionesActivas = true;
            // The date it read is handed on only when it did not write a new one.
            QCOMPARE(RegistrarTerminal(c, g, {19, 7, 1}),
                     k.update ? std::nullopt
                              : std::optional<QString>(QStringLiteral("01/01/2020")));
            QVERIFY(!g.AnimacionesActivas); // a Null switch counts as off
            const Recordset rs = c.query(
                QStringLiteral("select version, fechaActualizacion from opciones_terminal"));
            QCOMPARE(rs.text(QStringLiteral("version")),
                     k.update ? QStringLiteral("1971") : k.stored.toString());
            QCOMPARE(rs.text(QStringLiteral("fechaActualizacion")),
                     k.update ? QStringLiteral("03/04/2026") : QStringLiteral("01/01/2020"));
        }
        // The last case updated: line 8 rewritten, this computer's till kind forgotten.
        QCOMPARE(c.scalar(QStringLiteral("select Contenido from DatosImpresion where NumLinea = 8"))
                     .toString(),
                 QStringLiteral("Impuestos: <Impuesto> "));
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from Relaciones_Fijas where DatoA = 'P1'"))
                .toInt(),
            0);
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from Relaciones_Fijas where DatoA = 'P2'"))
                .toInt(),
            1);
    }
}

void tst_Arranque::updateDateIsTheTerminalRows_data()
{
    QTest::addColumn<QString>("version"); // stored in the terminal's row for a second start
    QTest::addColumn<QString>("fecha");
    QTest::newRow("new terminal") << QString() << "03/04/2026";
    QTest::newRow("up to date") << VersionPrograma::actual().guardada() << "01/01/2020";
    QTest::newRow("older program") << "1961"
                                   << "03/04/2026";
}

// The menu's "last update" is the terminal row's date as the start leaves it: the date the
// registration read, or the one it has just written.
void tst_Arranque::updateDateIsTheTerminalRows()
{
    QFETCH(QString, version);
    QFETCH(QString, fecha);
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), 0}});
    QCOMPARE(a.run(), FinArranque::Menu);
    if (!version.isEmpty()) {
        Conexion().execute(QStringLiteral("update opciones_terminal set version = ?, "
                                          "fechaactualizacion = ? where identificador = ?"),
                           {version, QStringLiteral("01/01/2020"), a.terminal});
        ConexionSlot().reset();
        Globales().FechaActualizacion.clear();
        QCOMPARE(a.run(), FinArranque::Menu);
    }
    QCOMPARE(Globales().FechaActualizacion, fecha);
}

void tst_Arranque::settingsFromAnIncompleteOpciones_data()
{
    QTest::addColumn<QString>("tabla"); // "": no Opciones table at all
    QTest::addColumn<bool>("filaPropia");
    QTest::newRow("columns missing") << "identificador %1, nombre %1, pedircontraseña %2, "
                                        "tipo_programa %1, rutafotos %1"
                                     << true;
    QTest::newRow("another computer's row") << "identificador %1, nombre %1, pedircontraseña %2, "
                                               "tipo_programa %1, rutafotos %1"
                                            << false;
    QTest::newRow("no table") << "" << false;
}

// Each setting of the computer's row is taken on its own: a column the row lacks leaves its
// global, and only a row that cannot be read at all is logged, after which the company name
// and login switch, which have no handling of their own, fail the load.
void tst_Arranque::settingsFromAnIncompleteOpciones()
{
    QFETCH(QString, tabla);
    QFETCH(bool, filaPropia);
    // A database the start has brought up to date.
    Arranque a;
    a.addComputer({{QStringLiteral("tipo_programa"), QStringLiteral("FASTFOOD")},
                   {QStringLiteral("pedircontraseña"), 0}});
    QCOMPARE(a.run(), FinArranque::Menu);
    ConexionSlot().reset();
    const QString logAntes = a.log();
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    c.execute(QStringLiteral("drop table opciones"));
    if (!tabla.isEmpty()) {
        c.execute(QStringLiteral("create table opciones (%1)")
                      .arg(tabla.arg(c.dialect().columnType(QStringLiteral("text(50)")),
                                     c.dialect().columnType(QStringLiteral("long")))));
        c.execute(QStringLiteral("insert into opciones (identificador, nombre, pedircontraseña, "
                                 "tipo_programa, rutafotos) values (?, ?, -1, ?, ?)"),
                  {filaPropia ? a.part1 : QStringLiteral("otro"),
                   QStringLiteral("Bar Prueba"),
                   QStringLiteral("COPAS"),
                   QStringLiteral("/fotos/")});
    }
    GlobalesPrincipal g;
    g.Identificador1 = a.part1;
    g.Identificador2 = a.part2;
    g.TipoPrograma = QStringLiteral("FASTFOOD");
    g.Idioma = QStringLiteral("INGLES");
    g.CajaFastFood = 7;
    g.FechaActualizacion = QStringLiteral("antes");

    if (tabla.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DbError, CargarVariablesGlobales(c, g));
        QVERIFY2(a.log().mid(logAntes.size()).contains(QLatin1String("Error Nro:  1")),
                 qPrintable(a.log()));
        return;
    }
    QCOMPARE(CargarVariablesGlobales(c, g, QStringLiteral("02/02/2022")), filaPropia);
    QCOMPARE(a.log(), logAntes);
    QCOMPARE(g.NombreEmpresa, filaPropia ? QStringLiteral("Bar Prueba") : QString());
    QCOMPARE(g.PedirContraseña, filaPropia);
    QCOMPARE(g.TipoPrograma, filaPropia ? QStringLiteral("COPAS") : QStringLiteral("FASTFOOD"));
    QCOMPARE(g.RutaFotos, filaPropia ? QStringLiteral("/fotos/") : QString());
    // Columns the table lacks: their globals as they were.
    QCOMPARE(g.Idioma, QStringLiteral("INGLES"));
    QCOMPARE(g.CajaFastFood, 7);
    // The date handed in is taken as it is.
    QCOMPARE(g.FechaActualizacion, QStringLiteral("02/02/2022"));
}

QTEST_MAIN(tst_Arranque)
#include "tst_arranque.moc"
