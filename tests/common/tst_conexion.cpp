#include "Conexion.h"
#include "DataSource.h"
#include "DbError.h"
#include "ErrorLog.h"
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
    void lostConnectionReopenedAfterTheHandler();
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

void tst_Conexion::lostConnectionReopenedAfterTheHandler()
{
    // The server ends the session while no screen's handler runs (a step of the start, say):
    // the next handler, which finds it lost, reopens it when it ends; a handler it runs inside
    // itself meanwhile leaves that to it. The same object, told once, nothing else shown.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), TestEngine::PostgreSQL);
    AbrirConexion();
    Connection *c = &Conexion();
    TestForm f(testFormSpec(QStringLiteral("frmPrueba"), 6000, 3000),
               {{.name = "cmdAceptar",
                 .kind = ControlKind::CommandButton,
                 .left = 300,
                 .top = 300,
                 .width = 1200,
                 .height = 600}});
    bool lostAfterInner = false;
    f.onClick(QStringLiteral("cmdAceptar"), [&] {
        f.guard(QStringLiteral("Interior"), [&] { Conexion().query(QStringLiteral("select 1")); });
        lostAfterInner = ConexionPerdida();
    });
    f.showModeless();
    {
        Connection killer;
        QVERIFY(killer.open(QStringLiteral("hosteleria")));
        killer.query(QStringLiteral("select pg_terminate_backend(?)"),
                     {c->scalar(QStringLiteral("select pg_backend_pid()"))});
    }
    QVERIFY_THROWS_EXCEPTION(DbError, c->query(QStringLiteral("select 1")));
    QVERIFY(ConexionPerdida());
    QVERIFY(inst.dialogs().shown.isEmpty());

    clickControl(f, QStringLiteral("cmdAceptar"));
    QVERIFY(lostAfterInner);
    QCOMPARE(inst.dialogs().texts(), QStringList{TextoConexionRecuperada(false)});
    QCOMPARE(&Conexion(), c);
    QCOMPARE(Conexion().scalar(QStringLiteral("select 1")).toInt(), 1);
    // The inner handler's failure is logged; the user is only told of the reopening.
    QVERIFY(errorLogText(inst).startsWith(QLatin1String("frmPrueba_Interior, Descripcion: ")));
    CerrarVentanaError();
}

QTEST_MAIN(tst_Conexion)
#include "tst_conexion.moc"
