// Two computers of a venue on one PostgreSQL server, set up as the README's "Several
// computers on one server" says: the database made once with make_database --dsn, the other
// computer's settings row with make_database --computer, each computer with its own odbc.ini,
// installation folder, settings and identity. Both take the launcher's daily copy, start
// Principal (upgrade and login with a demo employee), post stock, see each other's postings and
// leave as "Salir" does, with its copy; each keeps the copies the README lists. This executable
// plays a computer when started with "--equipo", and the launcher's identity step with
// "--identidad".

#include "Arranque.h"
#include "Conexion.h"
#include "DataSource.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Identidad.h"
#include "Identity.h"
#include "Index21024.h"
#include "Instalacion.h"
#include "Lanzador.h"
#include "ProgramStarter.h"
#include "ProgramasDePrueba.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmClave1024.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

const char *const kEquipoArg = "--equipo";
const char *const kIdentidadArg = "--identidad";
const QString kEdicion = QStringLiteral("FASTFOOD");
const int kEmpleado = 2; // a demo employee: user name and password alike

// Messages go to standard error, where the test reads them.
class DialogosAlError : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override
    {
        std::fprintf(stderr, "DIALOGO: %s\n", qPrintable(text));
    }
    bool question(const QString &text, const QString &, QWidget *) override
    {
        std::fprintf(stderr, "PREGUNTA: %s\n", qPrintable(text));
        return false;
    }
};

// The suite's programs outside this system (the first-run set-up among them) are not
// installed: a start asked for is told on standard error, where the test reads it.
class SinProgramas : public ProgramStarter
{
public:
    bool start(const QString &, const QString &fileName, QString *) override
    {
        std::fprintf(stderr, "PROGRAMA: %s\n", qPrintable(fileName));
        return false;
    }
};

// Identity and the platform of a computer: the identity is given, as no two computers of
// the test differ in their system volume.
void plataforma(Platform &platform, const QStringList &args)
{
    platform.setProgramFolder(CarpetaInstalacion());
    QDir().mkpath(platform.programFolder());
    platform.setDialogs(std::make_shared<DialogosAlError>());
    platform.setIdentity(std::make_shared<FixedIdentity>(args.at(2).toInt(), args.at(3)));
    platform.setProgramStarter(std::make_shared<SinProgramas>());
    platform.setEndProgram([](int code) { std::fprintf(stderr, "FIN: %d\n", code); });
    Platform::setCurrent(&platform);
}

// What the launcher does first at every start: this computer's identity into its cache.
void identidadAlCache()
{
    const IdentidadPrograma id = IdentidadLanzador();
    Lanzador lanzador(kEdicion);
    lanzador.Identificador1 = id.Identificador1;
    lanzador.Identificador2 = id.Identificador2;
    lanzador.CrearListadosTemporal();
    lanzador.GuardarIdentidadTerminal();
}

// A computer of the venue, in the environment the test gives it (its own HOME, odbc.ini,
// installation folder, settings):
//   --equipo <volume serial> <machine> <units>
// The launcher's identity steps and daily copy, then Principal's start with the login, then one
// direct entry of <units> of product 1 remarked with the machine's name, and the copy "Salir"
// takes. Prints "empleado <code>", then "visto <remark>" for every direct entry of today.
//   --identidad <volume serial> <machine>
// The launcher's identity steps alone.
int equipo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool soloIdentidad = args.value(1) == QLatin1String(kIdentidadArg);
    if (args.size() < (soloIdentidad ? 4 : 5))
        return 64;
    Platform platform;
    plataforma(platform, args);
    InstalarAvisoFallos();
    identidadAlCache();
    if (soloIdentidad) {
        ConexionSlot().reset();
        Platform::setCurrent(nullptr);
        return 0;
    }
    Lanzador(kEdicion).CopiaDiariaBase();

    Globales() = {};
    PantallasArranque pantallas = PantallasArranque::Principal();
    pantallas.login = [] {
        frmClave1024 login;
        QTimer::singleShot(0, &login, [&login] { entrarComoEmpleado(login, kEmpleado); });
        login.showModal();
    };
    std::unique_ptr<Form> menu;
    pantallas.menu = [&menu]() -> Form * {
        menu = std::make_unique<frmInfo>();
        menu->showModeless();
        return menu.get();
    };
    if (Main(pantallas) != FinArranque::Menu)
        return 2;
    std::printf("empleado %ld\n", Globales().EmpleadoActual);
    std::printf("terminal %s\n", qPrintable(Globales().IdentificadorTerminal));

    RegistroStock registro(Conexion(), QString());
    const ResultadoRegistro r = registro.Registrar(
        MovimientoStock::entradaDirecta(QStringLiteral("1"), args.at(4).toDouble(), args.at(3)));
    if (!r.registrado()) {
        std::fprintf(stderr, "DIALOGO: %s\n", qPrintable(r.mensaje()));
        return 3;
    }
    const Recordset vistos = Conexion().query(
        QStringLiteral("select ObservacionR from HistoricoStock where DescripcionTipo = 1 and "
                       "fecha = ? order by indice"),
        {platform.clock().today()});
    for (int i = 0; i < vistos.RecordCount(); ++i)
        std::printf("visto %s\n", qPrintable(vistos.row(i).at(0).toString()));
    Index21024::CopiaDiaria();
    menu.reset();
    LiberarPantallasArranque();
    ConexionSlot().reset();
    CerrarVentanaError();
    Platform::setCurrent(nullptr);
    return 0;
}

// One computer of the venue: a home folder with the files the README lists.
struct Equipo
{
    QString nombre;
    qint32 serie;
    QString casa;

    QProcessEnvironment entorno() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), casa);
        e.insert(QStringLiteral("ODBCINI"), QDir(casa).filePath(QStringLiteral(".odbc.ini")));
        e.insert(QStringLiteral("ODBCSYSINI"), QDir(casa).filePath(QStringLiteral("sistema")));
        e.insert(QStringLiteral("TEZMARIN_HOME"), instalacion());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(casa).filePath(QStringLiteral(".config")));
        e.insert(QStringLiteral("XDG_DATA_HOME"),
                 QDir(casa).filePath(QStringLiteral(".local/share")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(casa).filePath(QStringLiteral("run")));
        return e;
    }
    QString instalacion() const { return QDir(casa).filePath(QStringLiteral("tezmarin")); }

    // The computer's data sources: the shared database on the server, its own reports
    // database beside its programs.
    void preparar(const QMap<QString, QString> &servidor)
    {
        for (const char *d : {"sistema", "run", ".config", "tezmarin"})
            QDir(casa).mkpath(QString::fromLatin1(d));
        QFile::setPermissions(QDir(casa).filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        QFile ini(QDir(casa).filePath(QStringLiteral(".odbc.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Hosteleria]\n"
                                 "Driver = PostgreSQL Unicode\n"
                                 "Servername = %1\n"
                                 "Port = %2\n"
                                 "Database = %3\n"
                                 "Username = %4\n"
                                 "Password = %5\n"
                                 "\n"
                                 "[Informes]\n"
                                 "Driver = SQLite3\n"
                                 "Database = %6\n")
                      .arg(servidor.value(QStringLiteral("Servername")),
                           servidor.value(QStringLiteral("Port")),
                           servidor.value(QStringLiteral("Database")),
                           servidor.value(QStringLiteral("Username")),
                           servidor.value(QStringLiteral("Password")),
                           QDir(instalacion()).filePath(QStringLiteral("informes.db")))
                      .toUtf8());
    }

    // Runs a program of the build (or this test as the computer) in the computer's
    // environment; its standard output, and its errors after a "--" line.
    QString correr(const QString &programa, const QStringList &args, int *codigo)
    {
        QProcess p;
        p.setProcessEnvironment(entorno());
        p.start(programa, args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAllStandardOutput()) + QStringLiteral("--\n")
               + QString::fromLocal8Bit(p.readAllStandardError());
    }

    // The launcher's first start: the computer's identity into its reports database.
    QString identificar(int *codigo)
    {
        return correr(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kIdentidadArg), QString::number(serie), nombre},
                      codigo);
    }

    QString arrancar(double unidades, int *codigo)
    {
        return correr(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kEquipoArg),
                       QString::number(serie),
                       nombre,
                       QString::number(unidades)},
                      codigo);
    }
};

mode_t modo(const QString &ruta)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList lineas(const QString &salida, const QString &clave)
{
    QStringList out;
    for (const QString &l : salida.section(QStringLiteral("--\n"), 0, 0).split(QLatin1Char('\n')))
        if (l.startsWith(clave + QLatin1Char(' ')))
            out << l.mid(clave.size() + 1);
    return out;
}

} // namespace

class tst_Equipos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoComputersShareOneServer();
};

// A throw-away database on the test server; the venue's database made once through a data
// source; two computers with their own folders and identities start, log in, post and see
// each other's postings.
void tst_Equipos::twoComputersShareOneServer()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    const QString bin = qEnvironmentVariable("TEZ_PROGRAM_BIN");
    const QString make = QDir(bin).filePath(QStringLiteral("make_database"));
    QVERIFY2(QFile::exists(make), qPrintable(make));

    // The server's database: made empty here (the test server's template has citext), its
    // connection entries read back from the data source the test support wrote.
    TestInstallation inst;
    inst.addSource(QStringLiteral("servidor"), TestEngine::PostgreSQL);
    const std::optional<DataSourceInfo> fuente = DataSource::find(QStringLiteral("servidor"));
    QVERIFY(fuente);
    QMap<QString, QString> servidor;
    for (const char *clave : {"Servername", "Port", "Database", "Username", "Password"})
        servidor.insert(QString::fromLatin1(clave), fuente->entry(QString::fromLatin1(clave)));

    Equipo caja{QStringLiteral("CAJA"), 1111, QDir(inst.path()).filePath(QStringLiteral("caja"))};
    Equipo barra{
        QStringLiteral("BARRA"), 2222, QDir(inst.path()).filePath(QStringLiteral("barra"))};
    // Each computer's reports database, as the run command makes it, and the identity the
    // programs will run with (the computers' real system volume is one and the same here, so
    // the launcher's identity step stands in for it).
    for (Equipo *e : {&caja, &barra}) {
        e->preparar(servidor);
        int codigo = -1;
        QString salida = e->correr(make,
                                   {QStringLiteral("--reports"),
                                    QDir(e->instalacion()).filePath(QStringLiteral("informes.db"))},
                                   &codigo);
        QVERIFY2(codigo == 0, qPrintable(salida));
        salida = e->identificar(&codigo);
        QVERIFY2(codigo == 0, qPrintable(salida));
    }
    // The venue's database from the first computer, with that computer's settings row; the
    // second one adds its own.
    int codigo = -1;
    QString salida = caja.correr(make,
                                 {QStringLiteral("--edition"),
                                  kEdicion,
                                  QStringLiteral("--demo"),
                                  QStringLiteral("--dsn"),
                                  QStringLiteral("Hosteleria")},
                                 &codigo);
    QVERIFY2(codigo == 0, qPrintable(salida));
    salida = barra.correr(make,
                          {QStringLiteral("--edition"),
                           kEdicion,
                           QStringLiteral("--computer"),
                           QStringLiteral("--dsn"),
                           QStringLiteral("Hosteleria")},
                          &codigo);
    QVERIFY2(codigo == 0, qPrintable(salida));

    // The first computer starts, logs in and posts; it sees its own posting. Neither computer
    // asks for the first-run set-up: each has its row.
    salida = caja.arrancar(3, &codigo);
    QVERIFY2(codigo == 0, qPrintable(salida));
    QVERIFY2(!salida.contains(QLatin1String("DIALOGO")), qPrintable(salida));
    QVERIFY2(!salida.contains(QLatin1String("Tulvena")), qPrintable(salida));
    QCOMPARE(lineas(salida, QStringLiteral("empleado")), QStringList{QString::number(kEmpleado)});
    const QStringList terminalCaja = lineas(salida, QStringLiteral("terminal"));
    QCOMPARE(lineas(salida, QStringLiteral("visto")), QStringList{QStringLiteral("CAJA")});

    // The second one does the same and sees both.
    salida = barra.arrancar(2, &codigo);
    QVERIFY2(codigo == 0, qPrintable(salida));
    QVERIFY2(!salida.contains(QLatin1String("DIALOGO")), qPrintable(salida));
    QVERIFY2(!salida.contains(QLatin1String("Tulvena")), qPrintable(salida));
    QCOMPARE(lineas(salida, QStringLiteral("empleado")), QStringList{QString::number(kEmpleado)});
    const QStringList terminalBarra = lineas(salida, QStringLiteral("terminal"));
    QVERIFY(terminalBarra != terminalCaja);
    QCOMPARE(lineas(salida, QStringLiteral("visto")),
             (QStringList{QStringLiteral("CAJA"), QStringLiteral("BARRA")}));

    // The first one again sees the second one's posting.
    salida = caja.arrancar(1, &codigo);
    QVERIFY2(codigo == 0, qPrintable(salida));
    QCOMPARE(lineas(salida, QStringLiteral("terminal")), terminalCaja);
    QCOMPARE(
        lineas(salida, QStringLiteral("visto")),
        (QStringList{QStringLiteral("CAJA"), QStringLiteral("BARRA"), QStringLiteral("CAJA")}));

    // Each computer has its own settings row and terminal row, and the stock holds all three.
    Connection c;
    QVERIFY(c.open(QStringLiteral("servidor")));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones where identificador in (?, ?)"),
                      {QString::number(caja.serie), QString::number(barra.serie)})
                 .toInt(),
             2);
    for (const QStringList &t : {terminalCaja, terminalBarra})
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal where "
                                         "identificador = ?"),
                          {t.value(0)})
                     .toInt(),
                 1);
    // A database of two computers offers no demo-data wipe, as if the second had been set up
    // by its first run in Principal.
    QCOMPARE(c.scalar(QStringLiteral("select EliminarDatos from valores_fijos")).toInt(), 1);

    // The copies each computer keeps, its user's alone: the day's in the installation folder;
    // in fotos/ the day's as leaving wrote it last (the launcher's, named alike but for the
    // letter case, is gone), and on the computer whose start upgraded the database the copy
    // from before that.
    const int dia = QDate::currentDate().day();
    for (const Equipo *e : {&caja, &barra}) {
        const QDir instalacion(e->instalacion());
        const QDir fotos(instalacion.filePath(QStringLiteral("fotos")));
        QVERIFY2(!instalacion.exists(QStringLiteral("Errores.log")), qPrintable(e->nombre));
        QCOMPARE(instalacion.entryList({QStringLiteral("*.dump")}, QDir::Files),
                 QStringList{QStringLiteral("Hosteleria%1.dump").arg(dia)});
        QStringList enFotos = fotos.entryList({QStringLiteral("*.dump")}, QDir::Files);
        QVERIFY(enFotos.removeOne(QStringLiteral("hosteleria%1.dump").arg(dia)));
        if (e == &caja) {
            QCOMPARE(enFotos.size(), 1);
            QVERIFY2(enFotos.first().startsWith(servidor.value(QStringLiteral("Database"))
                                                + QStringLiteral("_antes_de_actualizar_")),
                     qPrintable(enFotos.first()));
        } else {
            QCOMPARE(enFotos, QStringList());
        }
        QCOMPARE(modo(fotos.path()), mode_t(0700));
        for (const QString &f : fotos.entryList({QStringLiteral("*.dump")}, QDir::Files)
                                    + QStringList{QStringLiteral("../Hosteleria%1.dump").arg(dia)})
            QCOMPARE(modo(fotos.filePath(f)), mode_t(0600));
    }
}

int main(int argc, char **argv)
{
    if (argc > 1
        && (std::strcmp(argv[1], kEquipoArg) == 0 || std::strcmp(argv[1], kIdentidadArg) == 0))
        return equipo(argc, argv);
    QApplication app(argc, argv);
    tst_Equipos t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_equipos.moc"
