// Passwords under attack. Guessing one costs time that a restart does not give back: every
// try here is a program started afresh (this executable, started with "--intento"), on the
// clock the test gives it. And a password never reaches a server's log, also when the
// statements around it fail under another computer's lock.
#include "ActualizarBaseDatos.h"
#include "ArranqueStock.h"
#include "ButtonPanel.h"
#include "Conexion.h"
#include "Connection.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "GlobalesStock.h"
#include "Identity.h"
#include "Login.h"
#include "MtoVersiones.h"
#include "ProcesoHijo.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "ShippedDatabase.h"
#include "TestSupport.h"
#include "frmClave1024.h"
#include "frmControlUsuarios.h"
#include "frmMenu.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char *const kIntento = "--intento";
const QString kParte1 = QStringLiteral("4660");
const QString kParte2 = QStringLiteral("AB12");
const QDateTime kInicio(QDate(2026, 6, 9), QTime(12, 0));
// The employee who guesses, and the passwords.
constexpr int kEmpleado = 1;
const QString kClaveEmpleado = QStringLiteral("Secreta");
const QString kClaveGerencia = QStringLiteral("4321");

// One try, as a program started afresh: the login (an employee or management mode), the
// security screen asking for the current management password, or the Stock menu's hidden box.
// Prints "ENTRA" when the password opened what it guards.
int intento(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6)
        return 2;
    const QString carpeta = a.at(2), tipo = a.at(3), clave = a.at(4);
    Platform p;
    p.setProgramFolder(carpeta);
    p.setSettingsFolder(carpeta);
    // Every message goes to its standard error, one line each.
    p.setDialogs(std::make_shared<ProcesoHijo::DialogosAlError>());
    p.setClock(std::make_shared<FixedClock>(QDateTime::fromString(a.at(5), Qt::ISODate)));
    p.setScreenSize(QSize(1024, 768));
    p.setIdentity(std::make_shared<FixedIdentity>(4660, QStringLiteral("m")));
    auto programas = std::make_shared<FakeProgramControl>();
    programas->run(QStringLiteral("Principal"));
    p.setProgramControl(programas);
    p.setEndProgram([](int) {});
    Platform::setCurrent(&p);
    InstalarAvisoFallos();
    for (EntornoPantallas *e : {static_cast<EntornoPantallas *>(&Globales()),
                                static_cast<EntornoPantallas *>(&GlobalesDeStock())})
        e->codis = [] { return kParte1; };

    bool entra = false;
    if (tipo == QLatin1String("stock")) {
        if (MainStock() != FinArranqueStock::Menu)
            return 3;
        frmMenu *menu = MenuStock();
        clickControl(*menu, QStringLiteral("Label6"));
        menu->ctl<QLineEdit>(QStringLiteral("txtContraseña"))->setText(clave);
        clickControl(*menu, QStringLiteral("Command1"));
        const auto *editor = menu->findChild<MtoVersiones *>();
        entra = editor && editor->isVisible();
        LiberarStock();
    } else {
        GlobalesPrincipal &g = Globales();
        g.Identificador1 = kParte1;
        g.Identificador2 = kParte2;
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 3;
        AbrirConexion();
        if (!Conexion().isOpen())
            return 3;
        if (tipo == QLatin1String("seguridad")) {
            frmControlUsuarios f;
            f.showModeless();
            clickControl(f, QStringLiteral("cmdCambiaContraseñaDireccion"));
            f.ctl<QLineEdit>(QStringLiteral("txtClave1"))->setText(clave);
            clickControl(f, QStringLiteral("cmdModificarClaveGerencia"));
            entra = f.control(QStringLiteral("cmdGrabarClaveGerencia"))->isVisibleTo(&f);
        } else {
            CargarEmpleados(Conexion(), g);
            frmClave1024 f;
            f.load();
            f.show();
            if (tipo == QLatin1String("gerencia"))
                clickControl(f, QStringLiteral("cmdAdministrador"));
            else
                f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"))->button(0)->click();
            f.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(clave);
            clickControl(f, QStringLiteral("cmd_aceptar"));
            entra = !f.isLoaded();
        }
        ConexionSlot().reset();
    }
    CerrarVentanaError();
    std::printf("%s\n", entra ? "ENTRA" : "NO");
    return 0;
}

// A computer of the venue: the shared database with one employee and a management password,
// the identity cache, and this terminal's employee (3, not management mode).
void prepararEquipo(TestInstallation &inst, TestEngine engine)
{
    const QString informes = inst.addSqliteSource(QStringLiteral("informes"));
    {
        Connection c;
        c.open(informes);
        createReportsDatabase(c);
        c.execute(QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
                  {kParte2, kParte1});
    }
    inst.addSource(QStringLiteral("hosteleria"), engine);
    Connection c;
    c.open(QStringLiteral("hosteleria"));
    createShippedDatabase(c);
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kParte1});
    c.execute(QStringLiteral("insert into empleados (codigo, nombre, apellidos, usuario, clave, "
                             "baja) values (?, ?, ?, ?, ?, ?)"),
              {kEmpleado,
               QStringLiteral("Ana"),
               QStringLiteral("Pruebas"),
               QStringLiteral("ana"),
               kClaveEmpleado,
               false});
    if (c.execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {kClaveGerencia})
        == 0)
        c.execute(QStringLiteral("insert into valores_fijos (ClaveGerencia) values (?)"),
                  {kClaveGerencia});
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, empleado) "
                             "values (?, ?)"),
              {kParte1 + kParte2, 3});
}

struct Resultado
{
    bool entra = false;
    QStringList mensajes;
};

Resultado probar(TestInstallation &inst, const QString &tipo, const QString &clave, int segundos)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QLatin1String(kIntento),
             inst.programFolder(),
             tipo,
             clave,
             kInicio.addSecs(segundos).toString(Qt::ISODate)});
    Resultado r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(2000);
        r.mensajes << QStringLiteral("(el intento no ha terminado bien: %1)\n%2")
                          .arg(p.exitCode())
                          .arg(QString::fromLocal8Bit(p.readAllStandardError()));
        return r;
    }
    r.entra = p.readAllStandardOutput().trimmed() == "ENTRA";
    for (const QByteArray &linea : p.readAllStandardError().split('\n'))
        if (linea.startsWith("DIALOGO"))
            r.mensajes << QString::fromLocal8Bit(linea.mid(linea.indexOf(": ") + 2));
    return r;
}

// One try of a guessing sequence: when, which screen, what is typed, and what follows (the
// message shown, or nothing when the password opened what it guards).
struct Paso
{
    int segundos;
    const char *tipo;
    QString clave;
    QString mensaje;
};

QString espere(int segundos)
{
    return segundos == 1
               ? QStringLiteral("Espere 1 segundo antes de volver a intentarlo.")
               : QStringLiteral("Espere %1 segundos antes de volver a intentarlo.").arg(segundos);
}

// The test's own server, started for the first test that needs it and stopped at the end.
std::unique_ptr<ServidorPg> &servidorPropio()
{
    static std::unique_ptr<ServidorPg> s;
    return s;
}

// Points this computer's shared database at a new database `base` of the test's own server,
// each of whose sessions logs as `ajuste` says (empty: as the server does), and opens the
// program's connection on it with the shipped tables, one employee and this terminal.
void baseEnServidorPropio(const QString &base, const QStringList &ajustes)
{
    ServidorPg &servidor = *servidorPropio();
    QString error;
    QVERIFY2(servidor.administrar(QStringLiteral("create database %1").arg(base), &error),
             qPrintable(error));
    for (const QString &ajuste : ajustes)
        QVERIFY2(servidor.administrar(QStringLiteral("alter database %1 set %2").arg(base, ajuste),
                                      &error),
                 qPrintable(error));
    servidor.registrarOrigen(QStringLiteral("hosteleria"), base);
    AbrirConexion();
    Connection &c = Conexion();
    QVERIFY2(c.isOpen(), qPrintable(c.lastError()));
    createShippedDatabase(c);
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kParte1});
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, empleado) "
                             "values (?, ?)"),
              {kParte1 + kParte2, 3});
    GlobalesPrincipal &g = Globales();
    g.Identificador1 = kParte1;
    g.Identificador2 = kParte2;
    g.codis = [] { return kParte1; };
    g.IdColor = 1;
    g.Idioma = QStringLiteral("CASTELLANO");
}

} // namespace

Q_DECLARE_METATYPE(QList<Paso>)

class tst_Secretos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();
    void adivinarCuestaTiempo_data();
    void adivinarCuestaTiempo();
    void registroDelServidorSinClaves();
    void claveNuevaFueraDelRegistro_data();
    void claveNuevaFueraDelRegistro();
};

void tst_Secretos::init()
{
    const QByteArray funcion = QTest::currentTestFunction();
    if (funcion != "registroDelServidorSinClaves" && funcion != "claveNuevaFueraDelRegistro")
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty()
        || !QFile::exists(QStringLiteral("/usr/lib/postgresql"))) {
        if (qEnvironmentVariableIsSet("TEZ_REQUIRE_PG"))
            QFAIL("PostgreSQL is required (TEZ_REQUIRE_PG) but not installed");
        QSKIP("PostgreSQL server not installed");
    }
    if (servidorPropio())
        return;
    auto servidor = std::make_unique<ServidorPg>();
    QString error;
    QVERIFY2(servidor->arrancar(&error), qPrintable(error));
    servidorPropio() = std::move(servidor);
}

void tst_Secretos::cleanupTestCase()
{
    servidorPropio().reset();
}

void tst_Secretos::adivinarCuestaTiempo_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QList<Paso>>("pasos");

    const QString erronea = QStringLiteral("Contraseña errónea.");
    const QString erroneaGerencia = QStringLiteral("Clave de gerencia errónea.");
    // Wrong tries wait 1, 2, 4 ... seconds; a try too soon is not compared, not even a right
    // one; a right one after the wait opens, and the count starts again.
    const auto secuencia = [&](const char *tipo, const QString &clave, const QString &mal) {
        return QList<Paso>{{0, tipo, QStringLiteral("x1"), mal},
                           {0, tipo, clave, espere(1)},
                           {1, tipo, QStringLiteral("x2"), mal},
                           {2, tipo, clave, espere(1)},
                           {3, tipo, QStringLiteral("x3"), mal},
                           {5, tipo, clave, espere(2)},
                           {7, tipo, clave, {}},
                           {7, tipo, QStringLiteral("x4"), mal},
                           {8, tipo, clave, {}}};
    };
    const auto sqlite = TestEngine::SQLite;
    QTest::newRow("employee") << sqlite << secuencia("empleado", kClaveEmpleado, erronea);
    QTest::newRow("employee, PostgreSQL")
        << TestEngine::PostgreSQL << secuencia("empleado", kClaveEmpleado, erronea);
    QTest::newRow("management mode")
        << sqlite << secuencia("gerencia", kClaveGerencia, erroneaGerencia);
    QTest::newRow("security screen")
        << sqlite << secuencia("seguridad", kClaveGerencia, erroneaGerencia);
    // The box says nothing of a wrong password, only how long to wait.
    QTest::newRow("Stock box") << sqlite << secuencia("stock", kClaveGerencia, {});

    // The wait stops growing at 30 seconds.
    QList<Paso> tope;
    int t = 0;
    for (int n = 0; n < 6; t += std::min(30, 1 << n), ++n)
        tope << Paso{t, "gerencia", QStringLiteral("x"), erroneaGerencia};
    tope << Paso{t - 29, "gerencia", kClaveGerencia, espere(29)};
    QTest::newRow("up to 30 seconds") << sqlite << tope;

    // One management password, one count: guessed at the login, it waits in Stock and on
    // the security screen too; an employee's own password is not held back by it.
    QTest::newRow("management password, every screen")
        << sqlite
        << QList<Paso>{{0, "gerencia", QStringLiteral("x1"), erroneaGerencia},
                       {0, "stock", kClaveGerencia, espere(1)},
                       {1, "stock", QStringLiteral("x2"), {}},
                       {2, "seguridad", kClaveGerencia, espere(1)},
                       {2, "empleado", kClaveEmpleado, {}},
                       {3, "seguridad", kClaveGerencia, {}},
                       {3, "gerencia", kClaveGerencia, {}}};
}

void tst_Secretos::adivinarCuestaTiempo()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QList<Paso>, pasos);
    TestInstallation inst;
    prepararEquipo(inst, engine);
    for (int i = 0; i < pasos.size(); ++i) {
        const Paso &paso = pasos.at(i);
        const Resultado r = probar(inst, QLatin1String(paso.tipo), paso.clave, paso.segundos);
        const QString donde = QStringLiteral("try %1 (%2 s, %3, \"%4\")")
                                  .arg(i)
                                  .arg(paso.segundos)
                                  .arg(QLatin1String(paso.tipo), paso.clave);
        const QStringList esperados
            = paso.mensaje.isEmpty() ? QStringList() : QStringList{paso.mensaje};
        QVERIFY2(r.mensajes == esperados,
                 qPrintable(donde + QStringLiteral(": ") + r.mensajes.join(QStringLiteral(" | "))));
        // Only the right password, at its time, opens.
        const QString correcta = QLatin1String(paso.tipo) == QLatin1String("empleado")
                                     ? kClaveEmpleado
                                     : kClaveGerencia;
        const bool abre = paso.mensaje.isEmpty() && paso.clave == correcta;
        QVERIFY2(r.entra == abre, qPrintable(donde));
    }
}

// Another computer holds what a login or a new password must write: the statements fail
// after the lock's wait, and the server logs each failing statement (the test asks it to),
// but none of the log's lines holds a password that was typed, checked or stored.
void tst_Secretos::registroDelServidorSinClaves()
{
    ServidorPg &servidor = *servidorPropio();
    TestInstallation inst;
    // Each failure logged with its statement, and with its code: the server's words are
    // Spanish.
    baseEnServidorPropio(QStringLiteral("secretos"),
                         {QStringLiteral("log_min_error_statement = 'error'"),
                          QStringLiteral("log_error_verbosity = 'verbose'")});
    Connection &c = Conexion();
    const QString claveEmpleado = QStringLiteral("73310468");
    const QString claveGerencia = QStringLiteral("55119922");
    const QString claveNueva = QStringLiteral("90817263");
    c.execute(QStringLiteral("insert into empleados (codigo, nombre, usuario, clave, baja) "
                             "values (?, ?, ?, ?, ?)"),
              {kEmpleado, QStringLiteral("Ana"), QStringLiteral("ana"), claveEmpleado, false});
    GlobalesPrincipal &g = Globales();
    CargarEmpleados(c, g);

    QSqlDatabase otro = servidor.sesion(QStringLiteral("otro"), QStringLiteral("secretos"));
    QVERIFY2(otro.open(), qPrintable(otro.lastError().text()));
    QSqlQuery bloqueo(otro);
    // Another computer holds a lock while `accion` runs; it lets go afterwards.
    const auto conBloqueo = [&](const char *sentencia, const std::function<void()> &accion) {
        QVERIFY(bloqueo.exec(QStringLiteral("begin")));
        QVERIFY2(bloqueo.exec(QLatin1String(sentencia)), qPrintable(bloqueo.lastError().text()));
        accion();
        QVERIFY(bloqueo.exec(QStringLiteral("rollback")));
    };
    // The login, shown and with its choice made before the lock is taken; what is typed is
    // accepted while it is held, a minute apart.
    const auto login = [&](bool gerencia, const char *sentencia, const QStringList &tecleadas) {
        frmClave1024 f;
        f.load();
        f.show();
        if (gerencia)
            clickControl(f, QStringLiteral("cmdAdministrador"));
        else
            f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"))->button(0)->click();
        conBloqueo(sentencia, [&] {
            for (const QString &t : tecleadas) {
                f.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(t);
                clickControl(f, QStringLiteral("cmd_aceptar"));
                inst.clock().set(inst.clock().now().addSecs(60));
            }
        });
    };
    inst.clock().set(kInicio);
    c.execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {claveGerencia});

    // The employee's password is read by its key: with the table held, the read fails.
    login(false, "lock table empleados in access exclusive mode", {claveEmpleado});
    // Right: the terminal's row cannot take the employee.
    login(false, "select * from opciones_terminal for update", {claveEmpleado});
    // Wrong: the count of wrong tries cannot be written.
    login(true,
          "lock table relaciones_fijas in exclusive mode",
          {claveGerencia + QStringLiteral("0")});
    // A new management password typed twice at the login, and on the security screen, cannot
    // be stored while the row is held.
    c.execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {QString()});
    login(true, "select * from valores_fijos for update", {claveNueva, claveNueva});
    g.EmpleadoActual = 0;
    {
        frmControlUsuarios f;
        f.showModeless();
        clickControl(f, QStringLiteral("Label43"));
        f.ctl<QLineEdit>(QStringLiteral("txtClave1"))->setText(claveNueva);
        f.ctl<QLineEdit>(QStringLiteral("txtClave2"))->setText(claveNueva);
        conBloqueo("select * from valores_fijos for update",
                   [&] { clickControl(f, QStringLiteral("cmdGrabarClaveGerencia")); });
    }
    otro.close();
    CerrarVentanaError();
    ConexionSlot().reset();
    QSqlDatabase::removeDatabase(QStringLiteral("otro"));

    const QString registro = servidor.registro();
    // The statements did fail for the lock (the server's code, whatever its language) and were
    // logged, each with its text (the programs' own SQL) on a line of the same process after it.
    static const QRegularExpression sentencia(
        QStringLiteral(R"(\b(select|update|insert|delete|execute)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression proceso(QStringLiteral(R"(\[(\d+)\])"));
    QStringList errores;
    QSet<QString> sinTexto;
    int fallidas = 0;
    int conTexto = 0;
    for (const QString &linea : registro.split(QLatin1Char('\n'))) {
        const QString pid = proceso.match(linea).captured(1);
        if (linea.contains(QLatin1String("55P03:"))) {
            ++fallidas;
            sinTexto.insert(pid);
        } else if (sinTexto.contains(pid) && sentencia.match(linea).hasMatch()) {
            ++conTexto;
            sinTexto.remove(pid);
        } else {
            continue;
        }
        errores << linea.section(QStringLiteral("UTC "), 1);
    }
    QVERIFY2(fallidas >= 5, qPrintable(errores.join(QLatin1Char('\n'))));
    QVERIFY2(conTexto == fallidas, qPrintable(errores.join(QLatin1Char('\n'))));
    for (const QString &clave :
         {claveEmpleado, claveGerencia, claveGerencia + QStringLiteral("0"), claveNueva})
        QVERIFY2(!registro.contains(clave),
                 qPrintable(QStringLiteral("%1 is in the server's log:\n%2")
                                .arg(clave, errores.join(QLatin1Char('\n')))));
}

void tst_Secretos::claveNuevaFueraDelRegistro_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ajuste");
    // What audits and tuning commonly log: every statement, every change, every duration.
    QTest::newRow("log_statement = all") << "registro_todo"
                                         << "log_statement = 'all'";
    QTest::newRow("log_statement = mod") << "registro_cambios"
                                         << "log_statement = 'mod'";
    QTest::newRow("log_min_duration_statement = 0") << "registro_duracion"
                                                    << "log_min_duration_statement = 0";
}

// A server that logs what its sessions run: the management password typed the first time at
// the login, and changed on the security screen, is stored as typed and never reaches the log,
// though the statements that store it do.
void tst_Secretos::claveNuevaFueraDelRegistro()
{
    QFETCH(QString, base);
    QFETCH(QString, ajuste);
    ServidorPg &servidor = *servidorPropio();
    const qsizetype desde = servidor.registro().size();
    TestInstallation inst;
    baseEnServidorPropio(base, {ajuste});
    Connection &c = Conexion();
    c.execute(QStringLiteral("update valores_fijos set ClaveGerencia = ?"), {QString()});
    GlobalesPrincipal &g = Globales();
    CargarEmpleados(c, g);
    const auto guardada = [&] {
        return c.scalar(QStringLiteral("select ClaveGerencia from valores_fijos")).toString();
    };

    // The first one: typed twice in management mode at the login, which then lets it in.
    const QString primera = QStringLiteral("60719283");
    {
        frmClave1024 f;
        f.load();
        f.show();
        clickControl(f, QStringLiteral("cmdAdministrador"));
        for (int vez = 0; vez < 2; ++vez) {
            f.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(primera);
            clickControl(f, QStringLiteral("cmd_aceptar"));
        }
        QVERIFY(!f.isLoaded());
    }
    QCOMPARE(guardada(), primera);

    // Another one, on the security screen in management mode.
    const QString segunda = QStringLiteral("84736251");
    g.EmpleadoActual = 0;
    {
        frmControlUsuarios f;
        f.showModeless();
        clickControl(f, QStringLiteral("Label43"));
        f.ctl<QLineEdit>(QStringLiteral("txtClave1"))->setText(segunda);
        f.ctl<QLineEdit>(QStringLiteral("txtClave2"))->setText(segunda);
        clickControl(f, QStringLiteral("cmdGrabarClaveGerencia"));
    }
    QCOMPARE(guardada(), segunda);
    ConexionSlot().reset();
    CerrarVentanaError();

    const QString registro = servidor.registro().mid(desde);
    // The server did log the statements that stored them.
    QVERIFY2(registro.contains(QLatin1String("update VALORES_FIJOS set ClaveGerencia")),
             qPrintable(registro.right(4000)));
    for (const QString &clave : {primera, segunda}) {
        const qsizetype donde = registro.indexOf(clave);
        QVERIFY2(
            donde < 0,
            qPrintable(QStringLiteral("%1 is in the server's log:\n%2")
                           .arg(clave, registro.mid(std::max<qsizetype>(0, donde - 600), 800))));
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kIntento) == 0)
        return intento(argc, argv);
    QApplication app(argc, argv);
    tst_Secretos t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_secretos.moc"
