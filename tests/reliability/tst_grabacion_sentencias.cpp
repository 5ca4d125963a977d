// What the proxy writes down of its sessions (ProxyCorte::grabar), which the sweeps cut one by
// one, is what the server saw them run, as its own log tells: every kind of statement the
// programs send, through Qt's driver (simple queries; statements prepared, run and let go;
// transactions and savepoints), through libpq's extended protocol (rows read one at a time) and
// as COPY (a secret's values). A proxy that misses a kind fails here by name.

#include "Connection.h"
#include "DbError.h"
#include "ProxyCorte.h"
#include "RegistroSentencias.h"
#include "ServidorPg.h"
#include "TestSupport.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// What a row does on two sessions through the proxy.
using Pasos = std::function<void(Connection &una, Connection &otra)>;

const QString kSecreto = QStringLiteral("clave-7319-secreta");

// `f` fails with the server's refusal.
void rechazada(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &) {
        return;
    }
    QFAIL("the server took a statement it must refuse");
}

} // namespace

Q_DECLARE_METATYPE(Pasos)

class tst_GrabacionSentencias : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cadaClaseDeSentencia_data();
    void cadaClaseDeSentencia();

private:
    std::unique_ptr<ServidorPg> m_servidor;
    std::unique_ptr<TestInstallation> m_inst;
    std::unique_ptr<ProxyCorte> m_proxy;
    std::unique_ptr<Connection> m_una;
    std::unique_ptr<Connection> m_otra;
    // The log's size before the sessions began.
    qint64 m_alEmpezar = 0;
};

void tst_GrabacionSentencias::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    // A server of the test's own: its logging is set for it.
    m_servidor = std::make_unique<ServidorPg>();
    QString error;
    QVERIFY2(m_servidor->arrancar(&error), qPrintable(error));
    QVERIFY2(m_servidor->administrar(QStringLiteral("create database grabacion"), &error),
             qPrintable(error));
    QVERIFY2(m_servidor->registrarSentencias(&error), qPrintable(error));
}

void tst_GrabacionSentencias::init()
{
    if (!m_servidor)
        QSKIP("no server of the test's own");
    m_inst = std::make_unique<TestInstallation>();
    m_servidor->registrarOrigen(QStringLiteral("directa"), QStringLiteral("grabacion"));
    Connection directa;
    QVERIFY2(directa.open(QStringLiteral("directa")), qPrintable(directa.lastError()));
    directa.execute(QStringLiteral("drop table if exists t"));
    directa.execute(QStringLiteral("create table t (n integer primary key, texto text)"));
    directa.execute(QStringLiteral("insert into t (n, texto) values (1, 'uno')"));

    QMap<QString, QString> ajustes = m_servidor->ajustes();
    m_proxy = std::make_unique<ProxyCorte>(ajustes.value(QStringLiteral("host")),
                                           ajustes.value(QStringLiteral("port")).toInt());
    QString error;
    QVERIFY2(m_proxy->arrancar(&error), qPrintable(error));
    ajustes.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    ajustes.insert(QStringLiteral("port"), QString::number(m_proxy->puerto()));
    writePgSource(QStringLiteral("cortada"), ajustes, QStringLiteral("grabacion"));
    m_alEmpezar = m_servidor->largoRegistro();
    m_una = std::make_unique<Connection>();
    m_otra = std::make_unique<Connection>();
    for (Connection *c : {m_una.get(), m_otra.get()})
        QVERIFY2(c->open(QStringLiteral("cortada")), qPrintable(c->lastError()));
    // The proxy knows each session by the process the server serves it with.
    const QList<int> procesos{
        m_una->scalar(QStringLiteral("select pg_backend_pid()")).toInt(),
        m_otra->scalar(QStringLiteral("select pg_backend_pid()")).toInt(),
    };
    QCOMPARE(m_proxy->procesos(), procesos);
}

void tst_GrabacionSentencias::cleanup()
{
    m_una.reset();
    m_otra.reset();
    m_proxy.reset();
    m_inst.reset();
}

void tst_GrabacionSentencias::cadaClaseDeSentencia_data()
{
    QTest::addColumn<Pasos>("antes");
    QTest::addColumn<Pasos>("pasos");
    // Among what the proxy writes down, so that the row is known to send its kind through it.
    QTest::addColumn<QStringList>("grabadas");
    const auto fila = [](const char *nombre, Pasos antes, Pasos pasos, QStringList grabadas) {
        QTest::newRow(nombre) << antes << pasos << grabadas;
    };
    const auto todas = [](const QueryRow &) { return true; };
    const QString insertar = QStringLiteral("insert into t (n, texto) values (?, ?)");

    fila("simple query",
         {},
         [](Connection &c, Connection &) {
             c.execute(QStringLiteral("update t set texto = 'uno' where n = 1"));
             c.query(QStringLiteral("select n, texto from t order by n"));
         },
         {QStringLiteral("update t set texto = 'uno' where n = 1"),
          QStringLiteral("select n, texto from t order by n")});
    fila("prepared, then run twice",
         {},
         [insertar](Connection &c, Connection &) {
             c.execute(insertar, {2, QStringLiteral("dos")});
             c.execute(insertar, {3, QStringLiteral("tres")});
         },
         {QStringLiteral("PREPARE insert into t (n, texto) values ($1, $2)"),
          QStringLiteral("insert into t (n, texto) values ($1, $2)")});
    // The server logs its EXECUTE by name, prepared before the writing down began.
    fila(
        "run, prepared earlier",
        [](Connection &c, Connection &) {
            c.query(QStringLiteral("select texto from t where n = ?"), {1});
        },
        [](Connection &c, Connection &) {
            c.query(QStringLiteral("select texto from t where n = ?"), {2});
        },
        {QStringLiteral("select texto from t where n = $1")});
    // A text whose columns follow the table is prepared and let go at each run.
    fila("prepared, run and let go",
         {},
         [](Connection &c, Connection &) {
             c.query(QStringLiteral("select * from t where n = ?"), {1});
         },
         {QStringLiteral("PREPARE select * from t where n = $1"),
          QStringLiteral("select * from t where n = $1"),
          QStringLiteral("DEALLOCATE select * from t where n = $1")});
    fila("transactions and savepoints",
         {},
         [insertar](Connection &c, Connection &) {
             {
                 Transaction t(c);
                 c.execute(insertar, {4, QStringLiteral("cuatro")});
                 {
                     Transaction dentro(c);
                     c.execute(QStringLiteral("update t set texto = ? where n = ?"),
                               {QStringLiteral("deshecho"), 4});
                 }
                 t.commit();
             }
             Transaction deshecha(c);
             c.execute(QStringLiteral("delete from t where n = ?"), {4});
         },
         {QStringLiteral("BEGIN"),
          QStringLiteral("SAVEPOINT tez_nivel_2"),
          QStringLiteral("ROLLBACK TO SAVEPOINT tez_nivel_2"),
          QStringLiteral("RELEASE SAVEPOINT tez_nivel_2"),
          QStringLiteral("COMMIT"),
          QStringLiteral("ROLLBACK")});
    fila("rows one at a time (extended protocol)",
         {},
         [todas](Connection &c, Connection &) {
             c.forEachRow(
                 QStringLiteral("select n, texto from t where n >= ? order by n"), {0}, todas);
         },
         {QStringLiteral("select n, texto from t where n >= $1 order by n")});
    // A secret's values go as COPY data, which the log never holds.
    fila(
        "secret (COPY)",
        {},
        [](Connection &c, Connection &) {
            c.executeSecret(QStringLiteral("update t set texto = ? where n = ?"), {kSecreto, 1});
        },
        {QStringLiteral("copy pg_temp.tez_valores_secretos from stdin"), QStringLiteral("COMMIT")});
    // The log writes a statement's later lines after a tab.
    fila("several lines",
         {},
         [todas](Connection &c, Connection &) {
             c.query(QStringLiteral("select n,\n\ttexto\nfrom t"));
             c.forEachRow(QStringLiteral("select n\nfrom t\nwhere n >= ?"), {0}, todas);
         },
         {QStringLiteral("select n,\n\ttexto\nfrom t"),
          QStringLiteral("select n\nfrom t\nwhere n >= $1")});
    // Refused before the server logs them (a syntax error, a value its parameter's type
    // refuses), or after (a key that clashes): each is in the log once.
    fila("refused",
         {},
         [insertar, todas](Connection &c, Connection &) {
             rechazada([&] { c.query(QStringLiteral("select from t where")); });
             rechazada([&] { c.query(QStringLiteral("select texto from t wher n = ?"), {1}); });
             rechazada([&] {
                 c.forEachRow(QStringLiteral("select texto from t where n = ?"),
                              {QStringLiteral("uno")},
                              todas);
             });
             rechazada([&] { c.execute(insertar, {1, QStringLiteral("otra vez")}); });
             c.query(QStringLiteral("select texto from t where n = ?"), {1});
         },
         {QStringLiteral("select from t where"),
          QStringLiteral("PREPARE select texto from t wher n = $1"),
          QStringLiteral("select texto from t where n = $1"),
          QStringLiteral("insert into t (n, texto) values ($1, $2)")});
    fila("two sessions in turn",
         {},
         [](Connection &una, Connection &otra) {
             una.execute(QStringLiteral("update t set texto = ? where n = ?"),
                         {QStringLiteral("a"), 1});
             otra.query(QStringLiteral("select texto from t where n = ?"), {1});
             una.query(QStringLiteral("select n from t"));
             otra.execute(QStringLiteral("update t set texto = 'b' where n = 1"));
         },
         {QStringLiteral("update t set texto = $1 where n = $2"),
          QStringLiteral("select texto from t where n = $1")});
}

void tst_GrabacionSentencias::cadaClaseDeSentencia()
{
    QFETCH(Pasos, antes);
    QFETCH(Pasos, pasos);
    QFETCH(QStringList, grabadas);
    if (antes)
        antes(*m_una, *m_otra);
    const qint64 alGrabar = m_servidor->largoRegistro();
    m_proxy->grabar(true);
    pasos(*m_una, *m_otra);
    m_proxy->grabar(false);
    if (QTest::currentTestFailed())
        return;

    const QList<int> procesos = m_proxy->procesos();
    const QByteArray registro = m_servidor->registroDesde(m_alEmpezar);
    const QString distinto = RegistroSentencias::diferencias(
        m_proxy->grabadasConProceso(),
        RegistroSentencias::sentencias(
            registro, alGrabar - m_alEmpezar, QSet<int>(procesos.cbegin(), procesos.cend())));
    // Both lists whole: a failure's own message is cut short.
    if (!distinto.isEmpty())
        qWarning("%s", qPrintable(distinto));
    QVERIFY2(distinto.isEmpty(), "what the proxy wrote down is not what the server logged");
    const QStringList textos = m_proxy->grabadas();
    for (const QString &s : grabadas)
        QVERIFY2(textos.contains(s),
                 qPrintable(QStringLiteral("\"%1\" is not among what was written down:\n%2")
                                .arg(s, textos.join(QLatin1Char('\n')))));
    QVERIFY2(!registro.contains(kSecreto.toUtf8()), "a secret's value is in the server's log");
}

QTEST_MAIN(tst_GrabacionSentencias)

#include "tst_grabacion_sentencias.moc"
