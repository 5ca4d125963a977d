// A failure of the database met through a program's screen is told with its cause in Spanish,
// whichever engine met it and in whatever language a server answers: another computer's lock,
// a full disk (a real one: a small memory file system in a mount namespace of this test's
// own), the server ending the session, a print system that is not there. Where the program
// logs the failure, the log's line says the same cause as the message.

#include "ActualizarBaseDatos.h"
#include "ButtonPanel.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "Dialect.h"
#include "DiscoPropio.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "FRMALMACENINTERNO.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "Identity.h"
#include "ImpresionListados.h"
#include "Login.h"
#include "PanelBusquedaProducto.h"
#include "ProgramFakes.h"
#include "ReportPreview.h"
#include "ScreenFixtures.h"
#include "ShippedDatabase.h"
#include "TestPrintServer.h"
#include "TestSupport.h"
#include "frmClave1024.h"
#include "frmClientes.h"
#include "frmRegularizacionStock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace {

enum class Caso {
    RegistroStock,    // a direct entry posted from Stock's movement screen
    ClienteNuevo,     // a new customer saved in Clientes
    ListadoImpreso,   // the kitchen stock valuation printed from its preview
    ListadoPreparado, // the same listing, its lines staged in the reports database
    ClaveComprobada,  // an employee's password checked at Principal's login
};

enum class Estado {
    BaseBloqueada,   // another computer holds what the action writes or reads
    DiscoLleno,      // no room left on the disk of the databases
    SesionTerminada, // the server's operator ends this computer's session
    SinImpresion,    // no print system on the computer
};

const QString kProducto = QStringLiteral("990001");
const QString kNombreProducto = QStringLiteral("Producto de las causas");
const QString kParte1 = QStringLiteral("4660");
const QString kParte2 = QStringLiteral("AB12");
const QString kClave = QStringLiteral("Secreta");

// Every connection the programs open waits little for another's lock: the engine's own
// condition, sooner. The session can be ended before a chosen statement.
class ConexionImpaciente : public ConexionConCorte
{
public:
    bool open(const QString &origen) override
    {
        if (!Connection::open(origen))
            return false;
        execute(dialect().engine() == Dialect::Engine::SQLite
                    ? QStringLiteral("pragma busy_timeout = 300")
                    : QStringLiteral("set lock_timeout = 300"));
        return true;
    }
};

// A computer of the venue: the shared database (a file of its data folder, or on the test's
// server) brought up to date, with a product and an employee; its reports database a file of
// the data folder. The data folder may be a small disk of its own (the log stays on another).
struct Puesto
{
    TestInstallation inst;
    QString carpeta = QDir(inst.programFolder()).filePath(QStringLiteral("datos"));
    std::optional<DiscoPequeno> disco;

    Puesto(TestEngine motor, bool discoPropio)
    {
        QDir().mkpath(carpeta);
        if (discoPropio)
            disco.emplace(carpeta, 8);
        inst.clock().set(QDateTime(QDate(2026, 4, 3), QTime(10, 30)));
        inst.platform().setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        inst.platform().setIdentity(std::make_shared<FixedIdentity>(4660, QStringLiteral("m")));
        inst.platform().setConnectionFactory([] { return std::make_unique<ConexionImpaciente>(); });
        const QString informes = inst.addSqliteSource(
            QStringLiteral("informes"), QDir(carpeta).filePath(QStringLiteral("informes.db")));
        {
            Connection c;
            c.open(informes);
            createReportsDatabase(c);
        }
        if (motor == TestEngine::SQLite)
            inst.addSqliteSource(QStringLiteral("hosteleria"),
                                 QDir(carpeta).filePath(QStringLiteral("hosteleria.db")));
        else
            inst.addSource(QStringLiteral("hosteleria"), motor);
        {
            Connection c;
            c.open(QStringLiteral("hosteleria"));
            createShippedDatabase(c);
            ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kParte1});
            c.execute(
                QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, "
                               "salida, stockconsumointerno, Borrar) values (?, ?, 1.5, 10, "
                               "10, 0, 2, 0)"),
                {kProducto, kNombreProducto});
            c.execute(QStringLiteral("insert into empleados (codigo, nombre, usuario, clave, baja) "
                                     "values (?, ?, ?, ?, ?)"),
                      {1, QStringLiteral("Ana"), QStringLiteral("ana"), kClave, false});
            c.execute(QStringLiteral("insert into clientes (codigo, nombre) values (?, ?)"),
                      {1, QStringLiteral("Cliente 1")});
        }
        AbrirConexion();
    }
    ~Puesto()
    {
        CerrarVentanaError();
        ConexionSlot().reset();
        RestablecerImpresion();
        Globales() = {};
        GlobalesDeStock() = {};
        VariablesClientes() = {};
    }

    ConexionImpaciente &conexion() { return static_cast<ConexionImpaciente &>(Conexion()); }

    // Another computer's connection to the shared or the reports database.
    Connection &otro(const QString &origen = QStringLiteral("hosteleria"))
    {
        m_otro = std::make_unique<Connection>();
        if (!m_otro->open(origen))
            qFatal("%s", qPrintable(m_otro->lastError()));
        return *m_otro;
    }

    // Whatever the program has logged: its one line, or "".
    QString registro() const { return errorLogText(inst); }

private:
    std::unique_ptr<Connection> m_otro;
};

} // namespace

Q_DECLARE_METATYPE(Caso)
Q_DECLARE_METATYPE(Estado)

class tst_CausasFallos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void causaEnElMensajeYEnElRegistro_data();
    void causaEnElMensajeYEnElRegistro();

private:
    // Runs `accion` while the state holds (another computer's lock on `tabla`).
    void
    conEstado(Puesto &p, Estado estado, const QString &tabla, const std::function<void()> &accion);
};

void tst_CausasFallos::init()
{
    Globales() = {};
    GlobalesDeStock() = {};
    VariablesClientes() = {};
}

void tst_CausasFallos::causaEnElMensajeYEnElRegistro_data()
{
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<Estado>("estado");
    // The code the line is logged under; empty when the program logs nothing.
    QTest::addColumn<QString>("codigo");
    const auto sqlite = TestEngine::SQLite;
    const auto servidor = TestEngine::PostgreSQL;
    const QString registro = QStringLiteral("frmRegularizacionStock_Aceptar");
    QTest::newRow("SQLite locked by another computer, Stock posting")
        << Caso::RegistroStock << sqlite << Estado::BaseBloqueada << registro;
    QTest::newRow("server row locked, Stock posting")
        << Caso::RegistroStock << servidor << Estado::BaseBloqueada << registro;
    QTest::newRow("SQLite on a full disk, Stock posting")
        << Caso::RegistroStock << sqlite << Estado::DiscoLleno << registro;
    QTest::newRow("server ends the session, Stock posting")
        << Caso::RegistroStock << servidor << Estado::SesionTerminada << registro;
    QTest::newRow("SQLite locked by another computer, Clientes new customer")
        << Caso::ClienteNuevo << sqlite << Estado::BaseBloqueada << QString();
    QTest::newRow("SQLite on a full disk, Clientes new customer")
        << Caso::ClienteNuevo << sqlite << Estado::DiscoLleno << QString();
    // The check of the new code meets the lock, outside the save's own handling: the screens'
    // failure net logs and tells it.
    QTest::newRow("server table locked, Clientes new customer")
        << Caso::ClienteNuevo << servidor << Estado::BaseBloqueada
        << QStringLiteral("frmClientes_cmdAceptar_Click");
    QTest::newRow("no print system, a listing printed from its preview")
        << Caso::ListadoImpreso << sqlite << Estado::SinImpresion << QString();
    // The lines are staged as they are read, before the report opens.
    const QString impresion = QStringLiteral("FRMALMACENINTERNO_bt_imprimir_Click");
    QTest::newRow("reports database locked by another computer, a listing printed")
        << Caso::ListadoPreparado << sqlite << Estado::BaseBloqueada << impresion;
    QTest::newRow("SQLite on a full disk, a listing printed")
        << Caso::ListadoPreparado << sqlite << Estado::DiscoLleno << impresion;
    QTest::newRow("server table locked, password at the login")
        << Caso::ClaveComprobada << servidor << Estado::BaseBloqueada << QString();
}

void tst_CausasFallos::conEstado(Puesto &p,
                                 Estado estado,
                                 const QString &tabla,
                                 const std::function<void()> &accion)
{
    switch (estado) {
    case Estado::BaseBloqueada: {
        // The reports database for a listing, the shared one otherwise.
        const bool informes = tabla == QLatin1String("informes");
        Connection &otro
            = p.otro(informes ? QStringLiteral("informes") : QStringLiteral("hosteleria"));
        Transaction t(otro);
        if (otro.dialect().engine() == Dialect::Engine::SQLite)
            otro.execute(informes ? QStringLiteral("delete from ListadosTemporal")
                                  : QStringLiteral("update Productos set Coste = Coste"));
        else if (tabla == QLatin1String("productos"))
            otro.query(QStringLiteral("select stock from Productos where Codigo = ? for update"),
                       {kProducto});
        else
            otro.execute(QStringLiteral("lock table %1 in access exclusive mode").arg(tabla));
        accion();
        break;
    }
    case Estado::DiscoLleno:
        p.disco->llenar();
        accion();
        p.disco->vaciar();
        break;
    case Estado::SesionTerminada: {
        Connection &otro = p.otro();
        const QVariant sesion = Conexion().scalar(QStringLiteral("select pg_backend_pid()"));
        p.conexion().cortarAntesDe(QStringLiteral("update Productos"), [&] {
            QVERIFY(
                otro.scalar(QStringLiteral("select pg_terminate_backend(?)"), {sesion}).toBool());
            // Gone before the next statement goes out.
            const QString viva
                = QStringLiteral("select count(*) from pg_stat_activity where pid = ?");
            for (int vez = 0; vez < 1000 && otro.scalar(viva, {sesion}).toInt() > 0; ++vez)
                QThread::msleep(10);
        });
        accion();
        break;
    }
    case Estado::SinImpresion: {
        NoPrintSystem apagado;
        accion();
        break;
    }
    }
}

// Each place, each state: one message, which names the cause and holds none of the engine's
// words; the log's one line, where the program logs, says the same.
void tst_CausasFallos::causaEnElMensajeYEnElRegistro()
{
    QFETCH(Caso, caso);
    QFETCH(TestEngine, motor);
    QFETCH(Estado, estado);
    QFETCH(QString, codigo);
    if (motor == TestEngine::PostgreSQL && TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    const bool lleno = estado == Estado::DiscoLleno;
    if (lleno && !sinEspacioPropio().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no mount namespace of its own: ") + sinEspacioPropio()));
    Puesto p(motor, lleno);
    QVERIFY2(ConexionSlot() && Conexion().isOpen(),
             qPrintable(p.inst.dialogs().texts().join(QLatin1Char('|'))));

    QString causa;
    switch (estado) {
    case Estado::BaseBloqueada:
        causa = TextoBaseOcupada();
        break;
    case Estado::DiscoLleno:
        causa = QStringLiteral("No queda espacio en el disco donde está %1")
                    .arg(QDir(p.carpeta).absolutePath());
        break;
    case Estado::SesionTerminada:
        causa = TextoConexionServidorPerdida();
        break;
    case Estado::SinImpresion:
        causa = QStringLiteral("No se puede conectar con el sistema de impresión");
        break;
    }

    // What the user does, and what must not have been stored.
    std::function<void()> accion;
    std::function<int()> guardados;
    QString tabla;
    std::unique_ptr<Form> pantalla;
    switch (caso) {
    case Caso::RegistroStock: {
        GlobalesStock &g = GlobalesDeStock();
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.CodigoTienda = QStringLiteral("T1");
        g.NumeroDecimales = 2;
        RegistrarEntornoStock();
        auto f = std::make_unique<frmRegularizacionStock>();
        f->modo = 1;
        f->showModeless();
        QLineEdit *nombre = f->ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2);
        nombre->setFocus();
        QTest::keyClicks(nombre, kNombreProducto);
        pressEnter(nombre);
        QCOMPARE(f->panel().codigoElegido(), kProducto);
        QLineEdit *cantidad = f->ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
        cantidad->setFocus();
        QTest::keyClicks(cantidad, QStringLiteral("5"));
        accion = [cantidad] {
            ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
            pressEnter(cantidad);
            QCOMPARE(si.seen, 1);
        };
        guardados = [] {
            return Conexion()
                .scalar(QStringLiteral("select count(*) from HistoricoStock where Codigo = ?"),
                        {kProducto})
                .toInt();
        };
        tabla = QStringLiteral("productos");
        pantalla = std::move(f);
        break;
    }
    case Caso::ClienteNuevo: {
        GlobalesClientes &g = VariablesClientes();
        RegistrarEntorno(g);
        g.Identificador1 = Identity::serialText(4660);
        g.Identificador2 = Identity::part2From(QStringLiteral("m"));
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 0;
        auto f = std::make_unique<frmClientes>();
        f->showModeless();
        clickControl(*f, QStringLiteral("cmdNuevo"));
        typeInto(*f, QStringLiteral("txtNombre"), QStringLiteral("Nueva clienta"));
        frmClientes *clientes = f.get();
        accion = [clientes] { clickControl(*clientes, QStringLiteral("cmdAceptar")); };
        guardados = [] {
            return Conexion()
                .scalar(QStringLiteral("select count(*) from clientes where nombre = ?"),
                        {QStringLiteral("Nueva clienta")})
                .toInt();
        };
        tabla = QStringLiteral("clientes");
        pantalla = std::move(f);
        break;
    }
    case Caso::ListadoImpreso:
    case Caso::ListadoPreparado: {
        GlobalesStock &g = GlobalesDeStock();
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        RegistrarEntornoStock();
        Conexion().execute(QStringLiteral("delete from opciones"));
        Conexion().execute(QStringLiteral("insert into opciones (nombre, direccion) values (?, ?)"),
                           {QStringLiteral("Bar Sol"), QStringLiteral("Calle Mayor 1")});
        Impresion().progreso = [](QWidget *) {};
        Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_REPORTS_DIR); };
        Impresion().visor = [](const Report &informe, QWidget *padre) {
            ReportPreview preview(informe, padre);
            preview.choosePrinter = [](QPrinter &, QWidget *) { return true; };
            preview.show();
            preview.findChild<QAbstractButton *>(QStringLiteral("imprimir"))->click();
        };
        auto f = std::make_unique<FRMALMACENINTERNO>();
        f->showModeless();
        FRMALMACENINTERNO *almacen = f.get();
        accion = [almacen] { clickControl(*almacen, QStringLiteral("bt_imprimir")); };
        tabla = QStringLiteral("informes");
        pantalla = std::move(f);
        break;
    }
    case Caso::ClaveComprobada: {
        GlobalesPrincipal &g = Globales();
        g.Identificador1 = kParte1;
        g.Identificador2 = kParte2;
        g.IdentificadorTerminal = kParte1 + kParte2;
        g.codis = [] { return kParte1; };
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        RegistrarEntorno(g);
        CargarEmpleados(Conexion(), g);
        auto f = std::make_unique<frmClave1024>();
        f->load();
        f->show();
        f->ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"))->button(0)->click();
        f->ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(kClave);
        frmClave1024 *login = f.get();
        accion = [login] { clickControl(*login, QStringLiteral("cmd_aceptar")); };
        tabla = QStringLiteral("empleados");
        pantalla = std::move(f);
        break;
    }
    }
    QVERIFY(p.inst.dialogs().shown.isEmpty());
    QVERIFY(p.registro().isEmpty());
    const int antes = guardados ? guardados() : 0;

    conEstado(p, estado, tabla, accion);

    QStringList textos = p.inst.dialogs().texts();
    if (estado == Estado::SesionTerminada) {
        // Told by the connection's reopening, which says what was not saved.
        QCOMPARE(textos, QStringList{TextoConexionRecuperada(QueSePerdio::UltimaAccion)});
        QVERIFY(Conexion().isOpen());
    } else {
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos.first().contains(causa), qPrintable(textos.first()));
    }
    // None of the engine's words are left for the user to read.
    const Dialect cualquiera(Dialect::Engine::Odbc);
    for (const QString &t : std::as_const(textos))
        QVERIFY2(!cualquiera.isLockConflict(t) && !cualquiera.isSessionEnd(t)
                     && cualquiera.diskFailure(t) == Dialect::DiskFailure::None,
                 qPrintable(t));
    if (guardados)
        QCOMPARE(guardados(), antes);

    const QString linea = p.registro();
    if (codigo.isEmpty()) {
        QCOMPARE(linea, QString());
        return;
    }
    static const QRegularExpression forma(QStringLiteral(R"(^(.*), Descripcion: (.*)\r\n$)"));
    const QRegularExpressionMatch m = forma.match(linea);
    QVERIFY2(m.hasMatch(), qPrintable(linea));
    QCOMPARE(m.captured(1), codigo);
    const QString descripcion = m.captured(2);
    QVERIFY2(descripcion.startsWith(causa) || descripcion.contains(QStringLiteral(": ") + causa),
             qPrintable(descripcion));
    // The message says what the line says (the line on one line).
    if (estado != Estado::SesionTerminada)
        QVERIFY2(QString(textos.first())
                     .replace(QLatin1Char('\n'), QLatin1Char(' '))
                     .contains(descripcion),
                 qPrintable(textos.first() + QStringLiteral(" / ") + descripcion));
}

int main(int argc, char **argv)
{
    entrarEnEspacioPropio();
    QApplication app(argc, argv);
    tst_CausasFallos t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_causas_fallos.moc"
