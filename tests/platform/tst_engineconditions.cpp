// The engine's conditions the programs act on (a missing table or column, another computer's
// lock, a key already taken, a full disk, the server's end of the session) told from a failing
// statement's text: a server's by its SQLSTATE, whichever language it answers in, SQLite's by
// its own words.
#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "TestSupport.h"

#include <QTest>

namespace {

enum class Kind { None, Missing, Lock, KeyClash, DiskFull, DiskWrite, SessionEnd };

// Every condition the text says on `dialect`.
QList<Kind> kindsOf(const Dialect &d, const QString &text)
{
    QList<Kind> out;
    if (d.isMissingObject(text))
        out << Kind::Missing;
    if (d.isLockConflict(text))
        out << Kind::Lock;
    if (d.isKeyClash(text))
        out << Kind::KeyClash;
    switch (d.diskFailure(text)) {
    case Dialect::DiskFailure::Full:
        out << Kind::DiskFull;
        break;
    case Dialect::DiskFailure::Write:
        out << Kind::DiskWrite;
        break;
    case Dialect::DiskFailure::None:
        break;
    }
    if (d.isSessionEnd(text))
        out << Kind::SessionEnd;
    return out;
}

QList<Kind> expected(Kind k)
{
    return k == Kind::None ? QList<Kind>() : QList<Kind>{k};
}

// What the test server's driver gives after a server's text: the client's own lines, then the
// code.
QString servidor(const QString &text, const char *state)
{
    return text + QStringLiteral("\n(%1)").arg(QLatin1String(state));
}

// The text without the code that ends it (an empty one too: the client library's own failure).
QString sinCodigo(const QString &text)
{
    const QString code = QLatin1Char('(') + Dialect::sqlState(text) + QLatin1Char(')');
    const qsizetype at = text.lastIndexOf(code);
    return at < 0 ? text : text.left(at) + text.mid(at + code.size());
}

const QString kCerrada = QStringLiteral("\nserver closed the connection unexpectedly\n\tThis "
                                        "probably means the server terminated abnormally\n\t"
                                        "before or while processing the request.");

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Dialect::Engine)

class tst_EngineConditions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toldFromEitherServersText_data();
    void toldFromEitherServersText();
    void codeIsTheOneThatEndsTheText_data();
    void codeIsTheOneThatEndsTheText();
    void realFailuresAreTold_data() { addEngineRows(); }
    void realFailuresAreTold();
};

// Each condition as a server installed in English and one installed in Spanish give it (the
// same code), as SQLite gives it, and texts that say none of them.
void tst_EngineConditions::toldFromEitherServersText_data()
{
    QTest::addColumn<Dialect::Engine>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    const auto pg = Dialect::Engine::PostgreSQL;
    const auto sqlite = Dialect::Engine::SQLite;
    struct Par
    {
        const char *name;
        const char *state;
        QString english;
        QString spanish;
        Kind kind;
    };
    const QList<Par> pares{
        {"missing table",
         "42P01",
         QStringLiteral("ERROR:  relation \"colores\" does not exist\nLINE 1: select * from "
                        "colores\n                      ^"),
         QStringLiteral("ERROR:  no existe la relación «colores»\nLINE 1: select * from "
                        "colores\n                      ^"),
         Kind::Missing},
        {"missing column",
         "42703",
         QStringLiteral("ERROR:  column \"regocx\" does not exist"),
         QStringLiteral("ERROR:  no existe la columna «regocx»"),
         Kind::Missing},
        {"missing column of a table",
         "42703",
         QStringLiteral("ERROR:  column t.x does not exist"),
         QStringLiteral("ERROR:  no existe la columna t.x"),
         Kind::Missing},
        {"lock time-out",
         "55P03",
         QStringLiteral("ERROR:  canceling statement due to lock timeout\nCONTEXT:  while "
                        "updating tuple (0,1) in relation \"productos\""),
         QStringLiteral("ERROR:  cancelando la sentencia debido a que se agotó el tiempo de "
                        "espera de candados (locks)\nCONTEXT:  mientras se actualizaba la tupla "
                        "(0,1) en la relación «productos»"),
         Kind::Lock},
        {"row lock not obtained",
         "55P03",
         QStringLiteral("ERROR:  could not obtain lock on row in relation \"opciones\""),
         QStringLiteral("ERROR:  no se pudo bloquear un candado en la fila de la relación "
                        "«opciones»"),
         Kind::Lock},
        {"key clash",
         "23505",
         QStringLiteral("ERROR:  duplicate key value violates unique constraint "
                        "\"clientes_pkey\"\nDETAIL:  Key (codigo)=(7) already exists."),
         QStringLiteral("ERROR:  llave duplicada viola restricción de unicidad "
                        "«clientes_pkey»\nDETAIL:  Ya existe la llave (codigo)=(7)."),
         Kind::KeyClash},
        {"disk full",
         "53100",
         QStringLiteral("ERROR:  could not extend file \"base/16384/2619\": No space left on "
                        "device\nHINT:  Check free disk space."),
         QStringLiteral("ERROR:  no se pudo extender el archivo «base/16384/2619»: No queda "
                        "espacio en el dispositivo\nHINT:  Verifique el espacio libre en disco."),
         Kind::DiskFull},
        {"operator's shutdown",
         "57P01",
         QStringLiteral("FATAL:  terminating connection due to administrator command") + kCerrada,
         QStringLiteral("FATAL:  terminando la conexión debido a una orden del administrador")
             + kCerrada,
         Kind::SessionEnd},
        {"server shutting down",
         "57P03",
         QStringLiteral("FATAL:  the database system is shutting down"),
         QStringLiteral("FATAL:  el sistema de base de datos está apagándose"),
         Kind::SessionEnd},
        {"idle transaction timed out",
         "25P03",
         QStringLiteral("FATAL:  terminating connection due to idle-in-transaction timeout"),
         QStringLiteral("FATAL:  terminando la conexión debido a que se agotó el tiempo de "
                        "espera para transacciones abiertas inactivas"),
         Kind::SessionEnd},
        {"connection failure",
         "08006",
         QStringLiteral("could not receive data from server: Connection reset by peer"),
         QStringLiteral("no se pudo recibir datos del servidor: Conexión reiniciada por la "
                        "máquina remota"),
         Kind::SessionEnd},
        {"syntax error",
         "42601",
         QStringLiteral("ERROR:  syntax error at or near \"selec\""),
         QStringLiteral("ERROR:  error de sintaxis en o cerca de «selec»"),
         Kind::None},
    };
    for (const Par &p : pares) {
        QTest::addRow("server, %s, English", p.name)
            << pg << servidor(p.english, p.state) << p.kind;
        QTest::addRow("server, %s, Spanish", p.name)
            << pg << servidor(p.spanish, p.state) << p.kind;
    }
    // The server's farewell read together with the closed connection: the client library's
    // failure, without a code.
    QTest::newRow("server, farewell and closed connection, English")
        << pg
        << QStringLiteral("FATAL:  terminating connection due to administrator command") + kCerrada
               + QStringLiteral("\n()")
        << Kind::SessionEnd;
    QTest::newRow("server, farewell and closed connection, Spanish")
        << pg
        << QStringLiteral("FATAL:  terminando la conexión debido a una orden del administrador")
               + kCerrada + QStringLiteral("\n()")
        << Kind::SessionEnd;
    // The parameter path gives the server's main message and its code on one line.
    QTest::newRow("server, lock, one line")
        << pg
        << QStringLiteral("no se pudo bloquear un candado en la fila de la relación "
                          "«valores_fijos» (55P03)")
        << Kind::Lock;
    // QSqlError::text() puts the driver's own words after the code.
    QTest::newRow("server, lock, the driver's words after")
        << pg
        << QStringLiteral("ERROR:  canceling statement due to lock timeout\n(55P03) QPSQL: "
                          "Unable to prepare statement")
        << Kind::Lock;
    // A value that looks like a code, quoted before the last line, is a value.
    QTest::newRow("server, key clash on a code-like value")
        << pg
        << servidor(QStringLiteral("ERROR:  llave duplicada viola restricción de unicidad "
                                   "«x_pkey»\nDETAIL:  Ya existe la llave (k)=(55P03)."),
                    "23505")
        << Kind::KeyClash;
    // A server's words without its code say nothing, in any language.
    QTest::newRow("server, English words without code")
        << pg << QStringLiteral("ERROR:  relation \"x\" does not exist") << Kind::None;
    QTest::newRow("server, lock words without code")
        << pg << QStringLiteral("canceling statement due to lock timeout") << Kind::None;

    QTest::newRow("SQLite, busy") << sqlite << QStringLiteral("database is locked") << Kind::Lock;
    QTest::newRow("SQLite, table locked")
        << sqlite << QStringLiteral("database table is locked") << Kind::Lock;
    QTest::newRow("SQLite, missing table")
        << sqlite << QStringLiteral("no such table: colores") << Kind::Missing;
    QTest::newRow("SQLite, missing column")
        << sqlite << QStringLiteral("no such column: RegOcx") << Kind::Missing;
    QTest::newRow("SQLite, key clash")
        << sqlite << QStringLiteral("UNIQUE constraint failed: clientes.codigo") << Kind::KeyClash;
    QTest::newRow("SQLite, disk full")
        << sqlite << QStringLiteral("database or disk is full") << Kind::DiskFull;
    QTest::newRow("SQLite, write failed")
        << sqlite << QStringLiteral("disk I/O error") << Kind::DiskWrite;
    QTest::newRow("SQLite, syntax error")
        << sqlite << QStringLiteral("near \"selec\": syntax error") << Kind::None;
    // unixODBC's SQLite driver: its words, and its own error number after them.
    QTest::newRow("ODBC, SQLite's missing table")
        << Dialect::Engine::Odbc << QStringLiteral("[SQLite]no such table: nada (1)")
        << Kind::Missing;
    QTest::newRow("ODBC, a server's key clash")
        << Dialect::Engine::Odbc
        << servidor(QStringLiteral("ERROR:  llave duplicada viola restricción de unicidad "
                                   "«t_pkey»"),
                    "23505")
        << Kind::KeyClash;
}

void tst_EngineConditions::toldFromEitherServersText()
{
    QFETCH(Dialect::Engine, engine);
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QCOMPARE(kindsOf(Dialect(engine), text), expected(kind));
    // Where the engine is not known (the failure may come from any database), the same.
    QCOMPARE(kindsOf(Dialect(Dialect::Engine::Odbc), text), expected(kind));
}

void tst_EngineConditions::codeIsTheOneThatEndsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    QTest::newRow("own line") << "ERROR:  x\nLINE 1: select\n(42P01)"
                              << "42P01";
    QTest::newRow("after the message") << "no existe la relación «x» (42P01)"
                                       << "42P01";
    QTest::newRow("blanks after") << "ERROR:  x\n(23505) \n"
                                  << "23505";
    QTest::newRow("driver's words after") << "ERROR:  x\n(55P03) QPSQL: Unable to create query"
                                          << "55P03";
    QTest::newRow("digits only") << "ERROR:  x\n(53100)"
                                 << "53100";
    QTest::newRow("none") << "database is locked"
                          << "";
    QTest::newRow("the driver's empty code") << "FATAL:  x\nserver closed the connection\n()"
                                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not on the last line") << "ERROR:  x (42P01)\nmore"
                                          << "";
    QTest::newRow("a word in brackets") << "ERROR:  espera de candados (LOCKS)"
                                        << "";
    QTest::newRow("lower case") << "ERROR:  x (55p03)"
                                << "";
    QTest::newRow("glued to a value") << "DETAIL:  Key (k)=(55P03)"
                                      << "";
    QTest::newRow("too long") << "ERROR:  x (553003)"
                              << "";
}

void tst_EngineConditions::codeIsTheOneThatEndsTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, state);
    QCOMPARE(Dialect::sqlState(text), state);
}

// What the engines really say, through the connection as the programs meet it, whichever
// language the server answers in (the tests' server answers in Spanish, as a venue's installed
// in Spanish does): a server's words without its code say none of the conditions.
void tst_EngineConditions::realFailuresAreTold()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    const QString origen = inst.addSource(QStringLiteral("hosteleria"), engine);
    Connection c;
    QVERIFY2(c.open(origen), qPrintable(c.lastError()));
    const bool servidor = engine == TestEngine::PostgreSQL;
    c.execute(QStringLiteral("create table t (k integer primary key, v integer)"));
    c.execute(QStringLiteral("insert into t (k, v) values (?, ?)"), {1, 1});

    const auto fallo = [&](const QString &sql, const QVariantList &valores = {}) {
        try {
            c.execute(sql, valores);
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    };
    const auto comprobar = [&](const QString &texto, Kind kind) {
        QVERIFY2(!texto.isEmpty(), "no failure");
        QVERIFY2(kindsOf(c.dialect(), texto) == expected(kind), qPrintable(texto));
        QVERIFY2(kindsOf(Dialect(Dialect::Engine::Odbc), texto) == expected(kind),
                 qPrintable(texto));
        if (servidor)
            QVERIFY2(kindsOf(c.dialect(), sinCodigo(texto)).isEmpty(), qPrintable(texto));
    };
    comprobar(fallo(QStringLiteral("update nada set v = ?"), {2}), Kind::Missing);
    comprobar(fallo(QStringLiteral("update t set x = ?"), {2}), Kind::Missing);
    comprobar(fallo(QStringLiteral("update t set v = 2 where x = 1")), Kind::Missing);
    comprobar(fallo(QStringLiteral("insert into t (k, v) values (?, ?)"), {1, 2}), Kind::KeyClash);
    comprobar(fallo(QStringLiteral("update t set v = v +")), Kind::None);

    // Another computer holds the row (the table on SQLite); this one asks not to wait.
    Connection otro;
    QVERIFY2(otro.open(origen), qPrintable(otro.lastError()));
    {
        Transaction retenida(otro);
        otro.execute(QStringLiteral("update t set v = ? where k = ?"), {3, 1});
        if (servidor) {
            comprobar(fallo(QStringLiteral("select v from t where k = ? for update nowait"), {1}),
                      Kind::Lock);
        } else {
            c.execute(QStringLiteral("pragma busy_timeout = 0"));
            comprobar(fallo(QStringLiteral("update t set v = ? where k = ?"), {4, 1}), Kind::Lock);
        }
    }
    if (!servidor)
        return;

    // The operator ends this computer's session on the server.
    const QVariant sesion = c.scalar(QStringLiteral("select pg_backend_pid()"));
    QVERIFY(otro.scalar(QStringLiteral("select pg_terminate_backend(?)"), {sesion}).toBool());
    comprobar(fallo(QStringLiteral("update t set v = ? where k = ?"), {5, 1}), Kind::SessionEnd);
}

QTEST_MAIN(tst_EngineConditions)
#include "tst_engineconditions.moc"
