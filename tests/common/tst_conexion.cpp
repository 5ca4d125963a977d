#include "CambioEnCamino.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "ProxyCorte.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A connection whose open fails the way the driver would, or that reports when it goes.
class ScriptedConnection : public Connection
{
public:
    ScriptedConnection(bool fail, bool *destroyed = nullptr)
        : m_fail(fail)
        , m_destroyed(destroyed)
    {}
    ~ScriptedConnection() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    bool open(const QString &dsn) override
    {
        ++opens;
        if (m_fail)
            return Connection::open(QStringLiteral("no_such_source_") + dsn);
        return Connection::open(dsn);
    }
    int opens = 0;

private:
    bool m_fail;
    bool *m_destroyed;
};

frmAvisoConexion *shownNotice()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmAvisoConexion *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

class tst_Conexion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ConexionSlot().reset(); }
    void firstOpenFailsSecondSucceeds();
    void bothFailShowDriverTextThenNotice();
    void callWhileOpenReplacesTheConnection();
    void opensTheDataSourceWhateverItsCase();
    void noticeBlinksAndCannotBeClosedByKeyboard();
    void lostConnection_data();
    void lostConnection();
    void lostConnectionInsideATransaction();
    void innerHandlerLossUnderOuterTransaction();
    void eachTouchOnAModalScreenIsItsOwn();
    void newConnectionEndsTheSessionTheOldOneLost_data();
    void newConnectionEndsTheSessionTheOldOneLost();
    void refusedEndingIsLoggedAndWaitedOut_data();
    void refusedEndingIsLoggedAndWaitedOut();
};

void tst_Conexion::firstOpenFailsSecondSucceeds()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("Hosteleria"));
    int made = 0;
    inst.platform().setConnectionFactory([&made]() -> std::unique_ptr<Connection> {
        return std::make_unique<ScriptedConnection>(made++ == 0);
    });
    AbrirConexion();
    QCOMPARE(made, 2);
    QVERIFY(Conexion().isOpen());
    QVERIFY(inst.dialogs().shown.isEmpty());
    QVERIFY(!shownNotice());
    QVERIFY(inst.ended.isEmpty());
}

void tst_Conexion::bothFailShowDriverTextThenNotice()
{
    TestInstallation inst; // no data source at all
    bool noticeSeen = false;
    bool boxBeforeNotice = false;
    QTimer::singleShot(0, [&] {
        frmAvisoConexion *notice = shownNotice();
        noticeSeen = notice != nullptr;
        boxBeforeNotice = inst.dialogs().shown.size() == 1;
        if (notice)
            notice->ctl<QPushButton>(QStringLiteral("Command3"))->click();
    });
    AbrirConexion();
    QVERIFY(noticeSeen);
    QVERIFY(boxBeforeNotice);
    QCOMPARE(inst.dialogs().shown.size(), 1);
    const auto box = inst.dialogs().shown.first();
    QCOMPARE(box.text, DataSource::notFoundText());
    QCOMPARE(box.title, QString());
    QCOMPARE(box.icon, Dialogs::Icon::None);
    QCOMPARE(inst.ended, QList<int>{0});
    QVERIFY(!Conexion().isOpen());
}

void tst_Conexion::callWhileOpenReplacesTheConnection()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("hosteleria"));
    bool firstGone = false;
    int made = 0;
    inst.platform().setConnectionFactory([&]() -> std::unique_ptr<Connection> {
        return std::make_unique<ScriptedConnection>(false, made++ == 0 ? &firstGone : nullptr);
    });
    AbrirConexion();
    Connection *first = &Conexion();
    QVERIFY(first->isOpen());
    AbrirConexion();
    QVERIFY(firstGone);
    QVERIFY(&Conexion() != first);
    QVERIFY(Conexion().isOpen());
    QCOMPARE(made, 2);
}

void tst_Conexion::opensTheDataSourceWhateverItsCase()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("HOSTELERIA"));
    AbrirConexion();
    QVERIFY(Conexion().isOpen());
    QCOMPARE(Conexion().dataSourceName(), QStringLiteral("HOSTELERIA"));
    QVERIFY(inst.dialogs().shown.isEmpty());
}

void tst_Conexion::noticeBlinksAndCannotBeClosedByKeyboard()
{
    TestInstallation inst;
    frmAvisoConexion notice;
    QCOMPARE(notice.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    auto *label = notice.ctl<QLabel>(QStringLiteral("Label3"));
    QCOMPARE(label->text(), QStringLiteral("** Peligro de conexion **"));
    QCOMPARE(notice.ctl<QLabel>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Aviso de Conexion"));
    QVERIFY(notice.ctl<QLabel>(QStringLiteral("Label8"))
                ->text()
                .startsWith(QLatin1String("CASO  1 = Esto le puede estar  pasando")));
    QVERIFY(notice.ctl<QLabel>(QStringLiteral("Label2"))
                ->text()
                .endsWith(QLatin1String("al correo ") + frmAvisoConexion::correoSoporte()));
    QTimer *blink = notice.timer(QStringLiteral("tmrAlerta2"));
    QCOMPARE(blink->interval(), 300);

    notice.showModeless();
    QVERIFY(blink->isActive());
    QList<qint64> colours;
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(blink, "timeout", Qt::DirectConnection);
        colours << label->property("foreColor").toLongLong();
    }
    QCOMPARE(colours, (QList<qint64>{0, 255, 0}));
    // What the label shows, not only what it remembers.
    QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::black));

    QTest::keyClick(&notice, Qt::Key_Escape);
    notice.close();
    QVERIFY(notice.isVisible());
    QVERIFY(inst.ended.isEmpty());

    notice.ctl<QPushButton>(QStringLiteral("Command3"))->click();
    QCOMPARE(inst.ended, QList<int>{0});
}

namespace {

// The program's connection, on a database of the server with an empty table `prueba`; its next
// statement can be let go out on a session the server has just ended. Null when it cannot open.
ConexionConCorte *abrirConexionDePrueba(TestInstallation &inst)
{
    inst.addSource(QStringLiteral("hosteleria"), TestEngine::PostgreSQL);
    ConexionSlot() = std::make_unique<ConexionConCorte>();
    if (!Conexion().open(QStringLiteral("hosteleria")))
        return nullptr;
    createTable(
        Conexion(), QStringLiteral("prueba"), {{QStringLiteral("n"), QStringLiteral("long")}});
    return static_cast<ConexionConCorte *>(&Conexion());
}

// Ends the program's session from another one, as a restart of the server does, and returns
// once the server has let it go (its farewell and the end of the socket wait to be read).
void terminarSesion()
{
    Connection killer;
    QVERIFY(killer.open(QStringLiteral("hosteleria")));
    const QVariant pid = Conexion().scalar(QStringLiteral("select pg_backend_pid()"));
    killer.query(QStringLiteral("select pg_terminate_backend(?)"), {pid});
    QTRY_COMPARE(
        killer.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid})
            .toInt(),
        0);
}

// A screen with a button and a label, whose load reads into the label in two steps with
// failures kept, as the screens' loads do.
class PantallaDePrueba : public Form
{
public:
    PantallaDePrueba()
    {
        build(testFormSpec(QStringLiteral("frmPrueba"), 6000, 3000),
              {{.name = "cmdAceptar",
                .kind = ControlKind::CommandButton,
                .left = 300,
                .top = 300,
                .width = 1200,
                .height = 600},
               {.name = "lblValor",
                .kind = ControlKind::Label,
                .caption = "sin leer",
                .left = 300,
                .top = 1200,
                .width = 3000,
                .height = 300},
               {.name = "tmrLeer", .kind = ControlKind::Timer, .interval = 0}});
    }
    std::function<void()> alCargar;
    int cargas = 0;

protected:
    void Form_Load() override
    {
        ++cargas;
        if (alCargar)
            alCargar();
        ErrorTrap trap;
        trap.run([this] {
            const int n = Conexion().scalar(QStringLiteral("select count(*) from prueba")).toInt();
            ctl<QLabel>(QStringLiteral("lblValor"))->setText(QString::number(n));
        });
        trap.run([this] {
            Conexion().query(QStringLiteral("select 1"));
            setWindowTitle(QStringLiteral("cargada"));
        });
        trap.logIfPending(formName() + QStringLiteral("_Load"));
    }
};

} // namespace

void tst_Conexion::lostConnection_data()
{
    QTest::addColumn<QString>("donde");
    QTest::addColumn<bool>("enCamino");
    QTest::addColumn<int>("perdido");
    // The server ended the session while the program sat idle: the next statement, wherever it
    // runs, finds it first, so nothing fails and nothing is lost.
    for (const char *donde : {"suelto", "manejador", "manejador interior", "carga", "temporizador"})
        QTest::newRow(qPrintable(QStringLiteral("hallada antes: %1").arg(QLatin1String(donde))))
            << QString::fromLatin1(donde) << false << int(QueSePerdio::Nada);
    // The session went while the statement was on its way: that statement fails, and the
    // connection is open again before the next one, at any depth of handlers. What the user is
    // told follows what became of the work: a read that failed lost nothing, but did not read
    // what it was for; a load runs again; a handler that let the failed read pass and then saved
    // something may have saved it from what it could not read.
    const std::pair<const char *, QueSePerdio> enCamino[] = {
        {"manejador", QueSePerdio::Lectura},
        {"manejador interior", QueSePerdio::Lectura},
        {"temporizador", QueSePerdio::Lectura},
        {"carga", QueSePerdio::Nada},
        {"manejador que sigue", QueSePerdio::Lectura},
        {"manejador que sigue y guarda", QueSePerdio::QuizaLaUltimaAccion},
    };
    for (const auto &[donde, perdido] : enCamino)
        QTest::newRow(qPrintable(QStringLiteral("en camino: %1").arg(QLatin1String(donde))))
            << QString::fromLatin1(donde) << true << int(perdido);
}

// The program's connection, lost to the server, is open again on the same object before the
// next statement; the user is told once what was lost; a screen whose load met the loss loads
// again and shows what the database holds.
void tst_Conexion::lostConnection()
{
    QFETCH(QString, donde);
    QFETCH(bool, enCamino);
    QFETCH(int, perdido);
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    ConexionConCorte *c = abrirConexionDePrueba(inst);
    QVERIFY2(c, qPrintable(Conexion().lastError()));
    c->execute(QStringLiteral("insert into prueba (n) values (1), (2), (3)"));

    PantallaDePrueba f;
    // What the user's touch runs: the statement, or a handler inside the handler running it.
    int leido = -1;
    bool perdidaTrasInterior = false;
    bool pasoFallido = false;
    const auto leer
        = [&] { leido = Conexion().scalar(QStringLiteral("select count(*) from prueba")).toInt(); };
    f.onClick(QStringLiteral("cmdAceptar"), [&] {
        if (donde == QLatin1String("manejador interior")) {
            f.guard(QStringLiteral("Interior"), leer);
            perdidaTrasInterior = ConexionPerdida();
        } else if (donde.startsWith(QLatin1String("manejador que sigue"))) {
            // A step whose failure is passed over, as the old procedures do.
            ErrorTrap trap;
            trap.run(leer);
            pasoFallido = trap.pending();
            if (donde.endsWith(QLatin1String("guarda")) && leido < 0)
                Conexion().execute(QStringLiteral("update prueba set n = n where n = 1"));
        }
        leer();
    });
    f.onTimer(QStringLiteral("tmrLeer"), leer);
    const bool carga = donde == QLatin1String("carga");
    if (!carga && donde != QLatin1String("suelto"))
        f.showModeless();
    terminarSesion();
    c->ciega = enCamino;

    if (donde == QLatin1String("suelto")) {
        leer();
    } else if (donde == QLatin1String("temporizador")) {
        QMetaObject::invokeMethod(f.timer(QStringLiteral("tmrLeer")), "timeout");
        QCOMPARE(leido, enCamino ? -1 : 3);
        // Its next tick reads.
        QMetaObject::invokeMethod(f.timer(QStringLiteral("tmrLeer")), "timeout");
        QCOMPARE(leido, 3);
    } else if (carga) {
        f.showModeless();
        QCOMPARE(f.cargas, enCamino ? 2 : 1);
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblValor"))->text(), QStringLiteral("3"));
        QCOMPARE(f.windowTitle(), QStringLiteral("cargada"));
    } else {
        clickControl(f, QStringLiteral("cmdAceptar"));
        // The outer handler's next statement ran on the connection opened again; a statement
        // that met the loss itself failed with it.
        QVERIFY(!perdidaTrasInterior);
        QCOMPARE(pasoFallido, donde.startsWith(QLatin1String("manejador que sigue")));
        QCOMPARE(leido, enCamino && donde == QLatin1String("manejador") ? -1 : 3);
        // The next touch works, and is not told anything more.
        leido = -1;
        clickControl(f, QStringLiteral("cmdAceptar"));
        QCOMPARE(leido, 3);
    }
    if (donde == QLatin1String("suelto"))
        QCOMPARE(leido, 3);
    const QString dondeFallo = donde == QLatin1String("temporizador")
                                   ? QStringLiteral("frmPrueba_tmrLeer_Timer")
                                   : QStringLiteral("frmPrueba_cmdAceptar_Click");

    QCOMPARE(&Conexion(), c);
    QVERIFY(Conexion().isOpen());
    QCOMPARE(inst.dialogs().texts(), QStringList{TextoConexionRecuperada(QueSePerdio(perdido))});
    QCOMPARE(inst.dialogs().shown.first().icon, Dialogs::Icon::Warning);
    // A failure is logged where it happened (a step passed over logs nothing); a loss found in
    // time is no failure.
    const QString log = errorLogText(inst);
    if (!enCamino || donde.startsWith(QLatin1String("manejador que sigue")))
        QVERIFY2(log.isEmpty(), qPrintable(log));
    else if (donde == QLatin1String("carga"))
        QVERIFY2(log.startsWith(QLatin1String("frmPrueba_Load, Descripcion: ")), qPrintable(log));
    else if (donde == QLatin1String("manejador interior"))
        QVERIFY2(log.startsWith(QLatin1String("frmPrueba_Interior, Descripcion: ")),
                 qPrintable(log));
    else
        QVERIFY2(log.startsWith(dondeFallo + QLatin1String(", Descripcion: ")), qPrintable(log));
    CerrarVentanaError();
}

// The loss met inside a transaction: its statements fail and it is undone whole; the session
// does not change under it. The connection is open again once the transaction has ended.
void tst_Conexion::lostConnectionInsideATransaction()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    QVERIFY2(abrirConexionDePrueba(inst), qPrintable(Conexion().lastError()));

    PantallaDePrueba f;
    bool abiertaDentro = true;
    f.onClick(QStringLiteral("cmdAceptar"), [&] {
        Transaction t(Conexion());
        Conexion().execute(QStringLiteral("insert into prueba (n) values (1)"));
        terminarSesion();
        try {
            Conexion().execute(QStringLiteral("insert into prueba (n) values (2)"));
        } catch (const DbError &) {
            // Another statement of the transaction is refused, not run on a new session.
            try {
                Conexion().execute(QStringLiteral("insert into prueba (n) values (3)"));
            } catch (const DbError &) {
            }
            abiertaDentro = Conexion().isOpen();
            throw;
        }
        t.commit();
    });
    f.showModeless();
    clickControl(f, QStringLiteral("cmdAceptar"));
    QVERIFY(!abiertaDentro);
    QVERIFY(Conexion().isOpen());
    QCOMPARE(Conexion().scalar(QStringLiteral("select count(*) from prueba")).toInt(), 0);
    QCOMPARE(inst.dialogs().texts(),
             QStringList{TextoConexionRecuperada(QueSePerdio::UltimaAccion)});
    QVERIFY(
        errorLogText(inst).startsWith(QLatin1String("frmPrueba_cmdAceptar_Click, Descripcion: ")));
    CerrarVentanaError();
}

// An inner handler meets the loss while an outer one holds a transaction: the connection is not
// opened again under the transaction, so the outer handler's next change is refused rather than
// saved alone on a new session, and the whole change is undone and told once.
void tst_Conexion::innerHandlerLossUnderOuterTransaction()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    ConexionConCorte *c = abrirConexionDePrueba(inst);
    QVERIFY2(c, qPrintable(Conexion().lastError()));

    PantallaDePrueba f;
    bool abiertaTrasInterior = true;
    f.onClick(QStringLiteral("cmdAceptar"), [&] {
        Transaction t(Conexion());
        Conexion().execute(QStringLiteral("insert into prueba (n) values (1)"));
        f.guard(QStringLiteral("Interior"), [&] {
            terminarSesion();
            c->ciega = true;
            Conexion().scalar(QStringLiteral("select count(*) from prueba"));
        });
        abiertaTrasInterior = Conexion().isOpen();
        Conexion().execute(QStringLiteral("insert into prueba (n) values (2)"));
        t.commit();
    });
    f.showModeless();
    clickControl(f, QStringLiteral("cmdAceptar"));
    QVERIFY(!abiertaTrasInterior);
    QVERIFY(Conexion().isOpen());
    QCOMPARE(Conexion().scalar(QStringLiteral("select count(*) from prueba")).toInt(), 0);
    QCOMPARE(inst.dialogs().texts(),
             QStringList{TextoConexionRecuperada(QueSePerdio::UltimaAccion)});
    CerrarVentanaError();
}

// A screen shown modally from a menu's handler (as Stock's screens are) is where the user's
// touches now are: each touch there that meets a loss is told, although the menu's handler that
// opened the screen is still running.
void tst_Conexion::eachTouchOnAModalScreenIsItsOwn()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    QVERIFY2(abrirConexionDePrueba(inst), qPrintable(Conexion().lastError()));

    PantallaDePrueba menu;
    PantallaDePrueba pantalla;
    int leidos = 0;
    pantalla.onClick(QStringLiteral("cmdAceptar"), [&] {
        Conexion().scalar(QStringLiteral("select count(*) from prueba"));
        ++leidos;
    });
    menu.onClick(QStringLiteral("cmdAceptar"), [&] {
        QTimer::singleShot(0, &pantalla, [&] {
            for (int toque = 0; toque < 2; ++toque) {
                terminarSesion();
                clickControl(pantalla, QStringLiteral("cmdAceptar"));
            }
            pantalla.close();
        });
        pantalla.showModal();
    });
    menu.showModeless();
    clickControl(menu, QStringLiteral("cmdAceptar"));
    QCOMPARE(leidos, 2);
    QCOMPARE(inst.dialogs().texts(), QStringList(2, TextoConexionRecuperada(QueSePerdio::Nada)));
}

QTEST_MAIN(tst_Conexion)
void tst_Conexion::newConnectionEndsTheSessionTheOldOneLost_data()
{
    QTest::addColumn<bool>("firstOpenFails");
    QTest::newRow("the new connection opens") << false;
    // The second attempt is made on yet another object.
    QTest::newRow("its first open fails") << true;
}

// Opening the program's connection again makes a new object (the start opens it more than once):
// a session the old one lost with a change on its way, still waiting on the server for a lock,
// is ended by the new one before it reads, or the change would land after the screen read that
// it was not made.
void tst_Conexion::newConnectionEndsTheSessionTheOldOneLost()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(bool, firstOpenFails);
    TestInstallation inst;
    inst.addSource(QStringLiteral("directo"), TestEngine::PostgreSQL);
    Connection other;
    QVERIFY2(other.open(QStringLiteral("directo")), qPrintable(other.lastError()));
    other.execute(QStringLiteral("create table t (n integer)"));
    const auto direct = DataSource::find(QStringLiteral("directo"));
    QVERIFY(direct);
    ProxyCorte proxy(direct->entry(QStringLiteral("Servername")),
                     direct->entry(QStringLiteral("Port")).toInt());
    QString error;
    QVERIFY2(proxy.arrancar(&error), qPrintable(error));
    escribirOrigenPorProxy(QStringLiteral("hosteleria"), *direct, proxy);
    AbrirConexion();
    QVERIFY(Conexion().isOpen());
    std::unique_ptr<Transaction> holder;
    const QVariant lost = perderCambioEsperandoCerrojo(Conexion(), other, proxy, holder);
    if (QTest::currentTestFailed())
        return;

    int made = 0;
    inst.platform().setConnectionFactory([&]() -> std::unique_ptr<Connection> {
        return std::make_unique<ScriptedConnection>(firstOpenFails && made++ == 0);
    });
    AbrirConexion();
    QVERIFY(Conexion().isOpen());
    const auto numbers = [](Connection &c) {
        QList<int> out;
        for (Recordset rs = c.query(QStringLiteral("select n from t order by n")); !rs.eof();
             rs.moveNext())
            out << rs.integer(QStringLiteral("n"));
        return out;
    };
    const QList<int> read = numbers(Conexion());
    holder->commit();
    holder.reset();
    // Whatever the lost session had left would have gone on as soon as the lock went.
    QTest::qWait(300);
    QCOMPARE(numbers(other), read);
    QCOMPARE(
        other.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {lost})
            .toInt(),
        0);
}

void tst_Conexion::refusedEndingIsLoggedAndWaitedOut_data()
{
    filasFinalRehusado();
}

// The program's role may not end the session it lost with a change on its way: reopened, the
// program reads nothing until the server has settled that change by itself, and its log says
// which right the role lacks, where it was met.
void tst_Conexion::refusedEndingIsLoggedAndWaitedOut()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(QString, revocado);
    QFETCH(QString, falta);
    TestInstallation inst;
    inst.addSource(QStringLiteral("directo"), TestEngine::PostgreSQL);
    Connection other;
    QVERIFY2(other.open(QStringLiteral("directo")), qPrintable(other.lastError()));
    other.execute(QStringLiteral("create table t (n integer)"));
    const auto direct = DataSource::find(QStringLiteral("directo"));
    QVERIFY(direct);
    ProxyCorte proxy(direct->entry(QStringLiteral("Servername")),
                     direct->entry(QStringLiteral("Port")).toInt());
    QString error;
    QVERIFY2(proxy.arrancar(&error), qPrintable(error));
    RolOrdinario rol(other, NombreOrigenDatos(), *direct, proxy);
    other.execute(revocado);
    AbrirConexion();
    QVERIFY(Conexion().isOpen());
    std::unique_ptr<Transaction> holder;
    perderCambioEsperandoCerrojo(Conexion(), other, proxy, holder);
    if (QTest::currentTestFailed())
        return;

    RecuperarConexion();
    QVERIFY(Conexion().isOpen());
    const QString log = errorLogText(inst);
    QVERIFY2(log.startsWith(QStringLiteral("RecuperarConexion, Descripcion: El servidor no deja "
                                           "terminar la sesión que se perdió"))
                 && log.contains(falta),
             qPrintable(log));
    QList<int> read;
    for (Recordset rs = Conexion().query(QStringLiteral("select n from t order by n")); !rs.eof();
         rs.moveNext())
        read << rs.integer(QStringLiteral("n"));
    holder->commit();
    holder.reset();
    // Whatever the lost session had left would have gone on as soon as the lock went.
    QTest::qWait(300);
    QCOMPARE(other.scalar(QStringLiteral("select count(*) from t")).toInt(), read.size());
    ConexionSlot().reset();
}

#include "tst_conexion.moc"
