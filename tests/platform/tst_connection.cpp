#include "CambioEnCamino.h"
#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "ProxyCorte.h"
#include "ServidorPg.h"
#include "TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cmath>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TEZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEZ_ASAN 1
#endif
#endif
#ifdef TEZ_ASAN
// The sanitizer's runtime gives it; not every compiler ships its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// libpq and SQLite are built without the sanitizer: a session of theirs read after its close
// would go unseen, its memory as it was. Memory let go is overwritten instead, so that such a
// read fails there (the C library's own overwriting does nothing under the sanitizer). Options
// given in ASAN_OPTIONS come before these.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "max_free_fill_size=4096";
}
#endif

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

class tst_Connection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialectKeepsTypes_data() { addEngineRows(); }
    void dialectKeepsTypes();
    void textComparesWithoutRegardToCase_data() { addEngineRows(); }
    void textComparesWithoutRegardToCase();
    void failingStatementThrowsEngineText_data() { addEngineRows(); }
    void failingStatementThrowsEngineText();
    void transactionRollsBackUnlessCommitted_data() { addEngineRows(); }
    void transactionRollsBackUnlessCommitted();
    void innerFailureKeepsOuterWork_data();
    void innerFailureKeepsOuterWork();
    void outerRollbackUndoesCommittedInner_data() { addEngineRows(); }
    void outerRollbackUndoesCommittedInner();
    void threeLevels_data() { addEngineRows(); }
    void threeLevels();
    void failureSpoilsTheTransactionOnPostgres_data() { addEngineRows(); }
    void failureSpoilsTheTransactionOnPostgres();
    void closeAndReopenEndTheTransaction_data() { addEngineRows(); }
    void closeAndReopenEndTheTransaction();
    void lostSessionIsOpenedAgain_data() { addEngineRows(); }
    void lostSessionIsOpenedAgain();
    void changeOnItsWayIsSettledOnReopening_data();
    void changeOnItsWayIsSettledOnReopening();
    void refusedEndingIsWaitedOut_data();
    void refusedEndingIsWaitedOut();
    void lostSessionIsEndedByItsOwnNameAlone();
    void requeryNeedsItsOwnSession_data() { addEngineRows(); }
    void requeryNeedsItsOwnSession();
    void streamingReadsRowsAsQueryDoes_data() { addEngineRows(); }
    void streamingReadsRowsAsQueryDoes();
    void streamingDoesNotMaterialise_data() { addEngineRows(); }
    void streamingDoesNotMaterialise();
    void streamingFailures_data();
    void streamingFailures();
    void readClosedByItsCallback_data() { addEngineRows(); }
    void readClosedByItsCallback();
    void stoppedReadLetsTheServerGo_data();
    void stoppedReadLetsTheServerGo();
    void streamedDates_data();
    void streamedDates();
    void localDateTimesMatchLocalTime_data();
    void localDateTimesMatchLocalTime();
    void sqliteStoresDatesInItsShape_data();
    void sqliteStoresDatesInItsShape();
    void datesKeepTheirWallTime_data();
    void datesKeepTheirWallTime();
    void sqliteManyRunsStoreWhatOneRunStores();
    void sqliteManyRunsStopAtTheFailingRun();
    void manyRunsRefuseARunWithFewerValues_data() { addEngineRows(); }
    void manyRunsRefuseARunWithFewerValues();
    void schemaStatementsAreCounted();
    void schemaBlockIsAllOrNothing_data() { addEngineRows(); }
    void secretValuesAreStoredAsBoundOnes_data() { addEngineRows(); }
    void secretValuesAreStoredAsBoundOnes();
    void schemaBlockIsAllOrNothing();
    void sessionIsSetUpInOneStatement_data() { addEngineRows(); }
    void sessionIsSetUpInOneStatement();
    void takenOverSessionIsANewOne();
    void serverKeepsRepeatedStatementsPrepared();
    void sessionNotTakenOver_data();
    void sessionNotTakenOver();
    void sqliteReadsGiveWhatTheDriverGives();
    void serverStreamedRowsGiveWhatTheDriverGives_data();
    void serverStreamedRowsGiveWhatTheDriverGives();
    void sqliteKeptReads_data();
    void sqliteKeptReads();
    void recordsetNavigation();
    void backupCopiesTheSqliteFile();
    void unknownAccessTypeIsRefused();
    void badFilesAreRefusedUntouched_data();
    void badFilesAreRefusedUntouched();
};

namespace {
Connection &openFresh(TestInstallation &inst, TestEngine engine, Connection &c)
{
    inst.addSource(QStringLiteral("hosteleria"), engine);
    if (!c.open(QStringLiteral("hosteleria")))
        qFatal("open failed: %s", qPrintable(c.lastError()));
    return c;
}

void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &cols)
{
    QStringList defs;
    for (const auto &[col, type] : cols)
        defs << col + QLatin1Char(' ') + c.dialect().columnType(type);
    c.execute(QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
}

QList<int> numbers(Connection &c)
{
    QList<int> out;
    Recordset rs = c.query(QStringLiteral("select n from t order by n"));
    for (; !rs.eof(); rs.moveNext())
        out << rs.integer(QStringLiteral("n"));
    return out;
}

void insert(Connection &c, int n)
{
    c.execute(QStringLiteral("insert into t values (?)"), {n});
}

// Every kind of value written or read: Null and empty texts, texts the engine must keep
// whole, numbers at their limits, dates valid and not, blobs. (A text with a NUL is refused
// before it is sent; one another program stored is read below.)
QList<QVariant> valueKinds()
{
    return {
        QVariant(),
        QVariant(QString()),
        QVariant(QStringLiteral("")),
        QVariant(QStringLiteral("texto con 'comillas', ñ y 😀")),
        QVariant(0),
        QVariant(-1),
        QVariant(std::numeric_limits<int>::min()),
        QVariant(std::numeric_limits<int>::max()),
        QVariant(qint64(9007199254740993LL)),
        QVariant(uint(4000000000U)),
        QVariant(std::numeric_limits<quint64>::max()),
        QVariant(1.5),
        QVariant(-0.0),
        QVariant(1e300),
        QVariant(true),
        QVariant(false),
        QVariant(QDate(2026, 3, 10)),
        QVariant(QDate()),
        QVariant(QDateTime(QDate(2026, 3, 10), QTime(18, 45, 12))),
        QVariant(QDateTime()),
        QVariant(QTime(10, 30, 15, 250)),
        QVariant(QByteArray("\x00\x01\xff", 3)),
        QVariant(QByteArray()),
        QVariant(QByteArray("")),
    };
}

// `count` generated rows: i = 1..count in order and a 200-character text per row.
QString generatedRows(TestEngine engine)
{
    if (engine == TestEngine::SQLite)
        return QStringLiteral(
            "with recursive g(i) as (select 1 union all select i + 1 from g where i < ?) "
            "select i, hex(zeroblob(100)) || i as texto from g");
    return QStringLiteral("select i, repeat('0', 200) || i as texto "
                          "from generate_series(1, cast(? as integer)) as g(i)");
}

// The memory the process holds. Under AddressSanitizer freed blocks stay resident in its
// quarantine, so there the allocator's count of live bytes stands for it.
qint64 residentBytes()
{
#ifdef TEZ_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#endif
}
} // namespace

void tst_Connection::dialectKeepsTypes()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c,
                QStringLiteral("Clientes"),
                {{"Codigo", "long"},
                 {"Telefono", "text(20)"},
                 {"Baja", "bit"},
                 {"Ingreso", "date"},
                 {"Saldo", "currency"},
                 {"Descuento", "double"},
                 {"Notas", "memo"},
                 {"Nivel", "byte"}});
    c.execute(QStringLiteral("insert into clientes (codigo, telefono, baja, ingreso, saldo, "
                             "descuento, notas, nivel) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {1,
               QStringLiteral("0123"),
               true,
               QDate(2026, 4, 3),
               12.5,
               0.25,
               QStringLiteral("O'Brien | x = y"),
               3});
    c.execute(QStringLiteral("insert into clientes (codigo, telefono, baja) values (?, ?, ?)"),
              {2, QStringLiteral("007"), false});

    Recordset rs = c.query(QStringLiteral("select * from clientes order by codigo"));
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.text(QStringLiteral("telefono")), QStringLiteral("0123"));
    QCOMPARE(rs.value(QStringLiteral("Baja")).toInt(), -1);
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDate(), QDate(2026, 4, 3));
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDateTime().time(), QTime(0, 0));
    QCOMPARE(rs.number(QStringLiteral("saldo")), 12.5);
    QCOMPARE(rs.number(QStringLiteral("descuento")), 0.25);
    QCOMPARE(rs.text(QStringLiteral("notas")), QStringLiteral("O'Brien | x = y"));
    QCOMPARE(rs.integer(QStringLiteral("nivel")), 3);
    rs.moveNext();
    QCOMPARE(rs.text(QStringLiteral("telefono")), QStringLiteral("007"));
    QCOMPARE(rs.value(QStringLiteral("baja")).toInt(), 0);
    QVERIFY(rs.isNull(QStringLiteral("ingreso")));

    // A date bound as a date finds the row; 03/04 stays the 3rd of April.
    QCOMPARE(c.scalar(QStringLiteral("select codigo from clientes where ingreso = ?"),
                      {QDate(2026, 4, 3)})
                 .toInt(),
             1);
    QCOMPARE(
        c.scalar(QStringLiteral("select count(*) from clientes where ingreso >= ? and ingreso < ?"),
                 {QDateTime(QDate(2026, 4, 3), QTime(0, 0)), QDate(2026, 4, 4)})
            .toInt(),
        1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from clientes where baja = ?"), {-1}).toInt(),
             1);
}

void tst_Connection::textComparesWithoutRegardToCase()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("Productos"), {{"Codigo", "text(10)"}, {"Nombre", "text(50)"}});
    c.execute(QStringLiteral("insert into productos values (?, ?)"),
              {QStringLiteral("ABC"), QStringLiteral("Café")});
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from PRODUCTOS where codigo = ?"),
                      {QStringLiteral("abc")})
                 .toInt(),
             1);
    QCOMPARE(
        c.scalar(QStringLiteral("select count(*) from productos where codigo = 'abc'")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from productos where codigo like ?"),
                      {QStringLiteral("a%")})
                 .toInt(),
             1);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from productos where codigo = ?"),
                      {QStringLiteral("abd")})
                 .toInt(),
             0);
}

void tst_Connection::failingStatementThrowsEngineText()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    try {
        c.query(QStringLiteral("select missing from nowhere"));
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("nowhere")), qPrintable(e.message()));
    }
    // The connection is still usable afterwards.
    QCOMPARE(c.scalar(QStringLiteral("select 1")).toInt(), 1);
}

void tst_Connection::transactionRollsBackUnlessCommitted()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    try {
        Transaction tx(c);
        c.execute(QStringLiteral("insert into t values (1)"));
        c.execute(QStringLiteral("insert into nowhere values (2)"));
        tx.commit();
    } catch (const DbError &) {
    }
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
    {
        Transaction tx(c);
        c.execute(QStringLiteral("insert into t values (1)"));
        tx.commit();
    }
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    QVERIFY(!c.inTransaction());
}

void tst_Connection::innerFailureKeepsOuterWork_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<bool>("failingStatement");
    for (const auto &[engine, name] :
         {std::pair{TestEngine::SQLite, "sqlite"}, std::pair{TestEngine::PostgreSQL, "postgres"}}) {
        QTest::addRow("%s, exception", name) << engine << false;
        QTest::addRow("%s, failing statement", name) << engine << true;
    }
}

void tst_Connection::innerFailureKeepsOuterWork()
{
    // A posting calls a writer with its own transaction; the writer fails and the posting
    // carries on (on PostgreSQL the failed statement must not leave the outer one aborted).
    TEZ_FETCH_ENGINE(engine);
    QFETCH(bool, failingStatement);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    {
        Transaction outer(c);
        insert(c, 1);
        try {
            Transaction inner(c);
            QCOMPARE(c.transactionDepth(), 2);
            insert(c, 2);
            if (failingStatement)
                c.execute(QStringLiteral("insert into nowhere values (?)"), {3});
            else
                throw std::runtime_error("writer gave up");
            inner.commit();
            QFAIL("no failure");
        } catch (const std::exception &) {
        }
        QCOMPARE(c.transactionDepth(), 1);
        insert(c, 4);
        outer.commit();
    }
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(numbers(c), (QList<int>{1, 4}));
}

void tst_Connection::outerRollbackUndoesCommittedInner()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    {
        Transaction outer(c);
        insert(c, 1);
        {
            Transaction inner(c);
            insert(c, 2);
            inner.commit();
        }
        QVERIFY(c.inTransaction());
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(numbers(c), QList<int>{});
    // The connection takes a new transaction afterwards.
    {
        Transaction again(c);
        insert(c, 5);
        again.commit();
    }
    QCOMPARE(numbers(c), QList<int>{5});
}

void tst_Connection::threeLevels()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    {
        Transaction one(c);
        insert(c, 1);
        {
            Transaction two(c);
            insert(c, 2);
            {
                Transaction three(c);
                QCOMPARE(c.transactionDepth(), 3);
                insert(c, 3);
            } // rolled back: only 3 goes
            insert(c, 4);
            two.commit();
        }
        {
            Transaction two(c);
            insert(c, 5);
            {
                Transaction three(c);
                insert(c, 6);
                three.commit();
            }
        } // rolled back: 5 and the committed 6 go
        one.commit();
    }
    QCOMPARE(numbers(c), (QList<int>{1, 2, 4}));

    // An outer commit with an inner one still open is refused and undoes everything.
    {
        Transaction one(c);
        insert(c, 7);
        auto two = std::make_unique<Transaction>(c);
        QVERIFY_THROWS_EXCEPTION(DbError, one.commit());
        two.reset();
    }
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(numbers(c), (QList<int>{1, 2, 4}));
}

void tst_Connection::failureSpoilsTheTransactionOnPostgres()
{
    // A failure caught inside the same level: SQLite undoes the statement alone and the
    // transaction commits; PostgreSQL has aborted it, and committing says so rather than
    // rolling back in silence.
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    {
        Transaction tx(c);
        insert(c, 1);
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c.execute(QStringLiteral("insert into nowhere values (2)")));
        if (engine == TestEngine::PostgreSQL)
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        else
            tx.commit();
    }
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(numbers(c), engine == TestEngine::SQLite ? QList<int>{1} : QList<int>{});
    // Once rolled back, the connection works again.
    {
        Transaction tx(c);
        insert(c, 8);
        tx.commit();
    }
    QVERIFY(numbers(c).contains(8));
}

void tst_Connection::closeAndReopenEndTheTransaction()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});

    auto old = std::make_unique<Transaction>(c);
    Transaction oldInner(c);
    insert(c, 1);
    c.close();
    QCOMPARE(c.transactionDepth(), 0);
    QVERIFY(!c.inTransaction());
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QCOMPARE(c.transactionDepth(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, oldInner.commit());

    Transaction fresh(c);
    QCOMPARE(c.transactionDepth(), 1);
    insert(c, 2);
    old.reset(); // belongs to the closed session: must leave the new transaction alone
    QCOMPARE(c.transactionDepth(), 1);
    fresh.commit();
    QCOMPARE(numbers(c), QList<int>{2});

    // Reopening without closing first ends the open transaction too.
    {
        Transaction tx(c);
        insert(c, 3);
        QVERIFY(c.open(QStringLiteral("hosteleria")));
        QVERIFY(!c.inTransaction());
    }
    QCOMPARE(numbers(c), QList<int>{2});
}

void tst_Connection::lostSessionIsOpenedAgain()
{
    // The server ends the session under the connection (as a restart does): the connection
    // knows it lost it, the open transaction is gone whole, and the same object opens a new
    // session whose statements are prepared afresh. An SQLite file is never lost.
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    insert(c, 1);
    const QString kept = QStringLiteral("select n from t where n >= ? order by n");
    QCOMPARE(c.query(kept, {0}).RecordCount(), 1);
    const auto endSession = [&] {
        if (engine == TestEngine::SQLite) {
            // What can fail on a file: the connection stays.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     c.execute(QStringLiteral("insert into nada values (1)")));
            return;
        }
        Connection killer;
        QVERIFY(killer.open(QStringLiteral("hosteleria")));
        killer.query(QStringLiteral("select pg_terminate_backend(?)"),
                     {c.scalar(QStringLiteral("select pg_backend_pid()"))});
    };
    const bool server = engine == TestEngine::PostgreSQL;

    auto tx = std::make_unique<Transaction>(c);
    insert(c, 2);
    endSession();
    if (server)
        QVERIFY_THROWS_EXCEPTION(DbError, insert(c, 3));
    QCOMPARE(c.lost(), server);
    QCOMPARE(c.isOpen(), !server);
    if (server) {
        QVERIFY_THROWS_EXCEPTION(DbError, c.query(kept, {0}));
        QVERIFY_THROWS_EXCEPTION(DbError, tx->commit());
        QVERIFY(!c.commitCut());
    }
    tx.reset();
    const quint64 session = c.sessionId();
    if (server)
        QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    QVERIFY(!c.lost());
    QCOMPARE(c.sessionId() != session, server);
    QCOMPARE(numbers(c), QList<int>{1});
    QCOMPARE(c.query(kept, {1}).RecordCount(), 1);

    // Lost while its COMMIT goes out: the server may have done it, and the connection says so
    // until it opens again.
    if (server) {
        Transaction cut(c);
        insert(c, 4);
        endSession();
        QVERIFY_THROWS_EXCEPTION(DbError, cut.commit());
        QVERIFY(c.lost());
        QVERIFY(c.commitCut());
    }
    if (server)
        QVERIFY(c.open(QStringLiteral("hosteleria")));
    QVERIFY(!c.commitCut());
    QCOMPARE(numbers(c), QList<int>{1});
    // Closed by the program: not lost.
    c.close();
    QVERIFY(!c.lost());
}

void tst_Connection::changeOnItsWayIsSettledOnReopening_data()
{
    // The ending itself may meet the network failing again: the lost session stays to be ended
    // by the next attempt, however many fail.
    QTest::addColumn<QList<int>>("endingCut");
    constexpr int before = int(ProxyCorte::Momento::Antes);
    QTest::newRow("the ending runs") << QList<int>{};
    QTest::newRow("the ending cut before it goes") << QList<int>{before};
    QTest::newRow("the ending cut once sent") << QList<int>{int(ProxyCorte::Momento::Enviada)};
    QTest::newRow("the ending cut twice")
        << QList<int>{before, int(ProxyCorte::Momento::Respondida)};
}

void tst_Connection::changeOnItsWayIsSettledOnReopening()
{
    // A change on its own reaches the server and the network fails before its answer, while the
    // server waits for a lock another computer holds. The lost session's process is still
    // there, about to make the change once the lock goes: the session opened again must read
    // what stays, or a user told "check before doing it again" finds nothing and does it twice.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(QList<int>, endingCut);
    TestInstallation inst;
    Connection other;
    openFresh(inst, TestEngine::PostgreSQL, other);
    createTable(other, QStringLiteral("t"), {{"n", "long"}});
    const auto direct = DataSource::find(QStringLiteral("hosteleria"));
    QVERIFY(direct);
    ProxyCorte proxy(direct->entry(QStringLiteral("Servername")),
                     direct->entry(QStringLiteral("Port")).toInt());
    QString error;
    QVERIFY2(proxy.arrancar(&error), qPrintable(error));
    escribirOrigenPorProxy(QStringLiteral("cortada"), *direct, proxy);
    Connection c;
    QVERIFY2(c.open(QStringLiteral("cortada")), qPrintable(c.lastError()));
    std::unique_ptr<Transaction> holder;
    const QVariant lostProcess = perderCambioEsperandoCerrojo(c, other, proxy, holder);
    if (QTest::currentTestFailed())
        return;

    for (const int when : endingCut) {
        proxy.cortarEn(QStringLiteral("pg_terminate_backend"), ProxyCorte::Momento(when));
        QVERIFY(!c.open(QStringLiteral("cortada")));
        QTRY_VERIFY(proxy.cortado());
    }
    proxy.grabar(true);
    QVERIFY2(c.open(QStringLiteral("cortada")), qPrintable(c.lastError()));
    proxy.grabar(false);
    // What the ending costs on a network is the reopening bench's; here only said.
    const QStringList reopening = proxy.grabadas();
    qInfo("reopening: %lld statements, %lld of them for the lost session",
          qlonglong(reopening.size()),
          qlonglong(reopening.filter(QStringLiteral("pg_terminate_backend")).size()));
    const QList<int> read = numbers(c);
    holder->commit();
    holder.reset();
    // Whatever the lost session had left would have gone on as soon as the lock went.
    QTest::qWait(300);
    QCOMPARE(numbers(other), read);
    QCOMPARE(numbers(c), read);
    QCOMPARE(other
                 .scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"),
                         {lostProcess})
                 .toInt(),
             0);
    // The new session is the connection's own, and it goes on working.
    insert(c, 6);
    QCOMPARE(numbers(other), read + QList<int>{6});
}

void tst_Connection::refusedEndingIsWaitedOut_data()
{
    filasFinalRehusado();
}

void tst_Connection::refusedEndingIsWaitedOut()
{
    // The programs' role may not end the lost session: what it holds is then waited out before
    // anything is read, never taken for settled; the right refused is told.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(QString, revocado);
    QFETCH(QString, falta);
    TestInstallation inst;
    Connection other;
    openFresh(inst, TestEngine::PostgreSQL, other);
    createTable(other, QStringLiteral("t"), {{"n", "long"}});
    const auto direct = DataSource::find(QStringLiteral("hosteleria"));
    QVERIFY(direct);
    ProxyCorte proxy(direct->entry(QStringLiteral("Servername")),
                     direct->entry(QStringLiteral("Port")).toInt());
    QString error;
    QVERIFY2(proxy.arrancar(&error), qPrintable(error));
    RolOrdinario rol(other, QStringLiteral("cortada"), *direct, proxy);
    other.execute(revocado);
    Connection c;
    QVERIFY2(c.open(QStringLiteral("cortada")), qPrintable(c.lastError()));
    QVERIFY(c.settleRefusal().isEmpty());
    std::unique_ptr<Transaction> holder;
    perderCambioEsperandoCerrojo(c, other, proxy, holder);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(c.open(QStringLiteral("cortada")), qPrintable(c.lastError()));
    QVERIFY2(c.settleRefusal().contains(falta), qPrintable(c.settleRefusal()));
    const QList<int> read = numbers(c);
    holder->commit();
    holder.reset();
    // Whatever the lost session had left would have gone on as soon as the lock went.
    QTest::qWait(300);
    QCOMPARE(numbers(other), read);
    c.close();
}

void tst_Connection::lostSessionIsEndedByItsOwnNameAlone()
{
    // A server in a container numbers its processes from the same low values after each start:
    // the lost session's number may, after a restart, be another computer's session, of the
    // same user on the same database, with a sale open. Opened again, the connection must leave
    // that session alone (the lost one went with the restart).
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    ServidorPg server;
    server.procesosPropios();
    QString error;
    QVERIFY2(server.arrancar(&error), qPrintable(error));
    QVERIFY2(server.administrar(QStringLiteral("create database local"), &error),
             qPrintable(error));
    server.registrarOrigen(QStringLiteral("directo"), QStringLiteral("local"));
    const auto direct = DataSource::find(QStringLiteral("directo"));
    QVERIFY(direct);
    ProxyCorte proxy(direct->entry(QStringLiteral("Servername")),
                     direct->entry(QStringLiteral("Port")).toInt());
    QVERIFY2(proxy.arrancar(&error), qPrintable(error));
    escribirOrigenPorProxy(QStringLiteral("cortada"), *direct, proxy);
    auto other = std::make_unique<Connection>();
    QVERIFY2(other->open(QStringLiteral("directo")), qPrintable(other->lastError()));
    createTable(*other, QStringLiteral("t"), {{"n", "long"}});
    Connection c;
    QVERIFY2(c.open(QStringLiteral("cortada")), qPrintable(c.lastError()));
    std::unique_ptr<Transaction> holder;
    const QVariant lostProcess = perderCambioEsperandoCerrojo(c, *other, proxy, holder);
    if (QTest::currentTestFailed())
        return;

    // The lock still held: the restart ends the lost session with its change unmade.
    QVERIFY2(server.reiniciar(&error), qPrintable(error));
    holder.reset();
    other.reset();
    // Another computer's sessions, until one carries the lost session's number; a sale open on
    // it.
    std::vector<std::unique_ptr<Connection>> computer;
    Connection *sale = nullptr;
    while (!sale && computer.size() < 150) {
        computer.push_back(std::make_unique<Connection>());
        Connection &s = *computer.back();
        QVERIFY2(s.open(QStringLiteral("directo")), qPrintable(s.lastError()));
        if (s.scalar(QStringLiteral("select pg_backend_pid()")) == lostProcess)
            sale = &s;
    }
    QVERIFY2(sale,
             qPrintable(QStringLiteral("no session after the restart carried number %1")
                            .arg(lostProcess.toInt())));
    {
        Transaction t(*sale);
        insert(*sale, 7);

        QVERIFY2(c.open(QStringLiteral("cortada")), qPrintable(c.lastError()));

        // The other computer's sale goes on and is kept.
        try {
            insert(*sale, 8);
            t.commit();
        } catch (const DbError &e) {
            QFAIL(qPrintable(QStringLiteral("the other computer's session was ended: ")
                             + e.message()));
        }
    }
    QCOMPARE(numbers(c), (QList<int>{1, 7, 8}));
}

void tst_Connection::requeryNeedsItsOwnSession()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("otra"), engine);
    auto c = std::make_unique<Connection>();
    openFresh(inst, engine, *c);
    createTable(*c, QStringLiteral("t"), {{"n", "long"}});
    insert(*c, 1);
    Recordset rs = c->query(QStringLiteral("select n from t"));
    insert(*c, 2);
    rs.requery();
    QCOMPARE(rs.RecordCount(), 2);

    // Reopened on another database that also has a t: the old rows must not come from there.
    QVERIFY(c->open(QStringLiteral("otra")));
    createTable(*c, QStringLiteral("t"), {{"n", "long"}});
    try {
        rs.requery();
        QFAIL("requery ran on another session");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("cerrado")), qPrintable(e.message()));
    }

    Recordset later = c->query(QStringLiteral("select n from t"));
    c.reset();
    QVERIFY_THROWS_EXCEPTION(DbError, later.requery());
    QCOMPARE(later.RecordCount(), 0); // the rows it had stay readable
}

void tst_Connection::streamingReadsRowsAsQueryDoes()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(
        c,
        QStringLiteral("Movimientos"),
        {{"Codigo", "long"}, {"Nombre", "text(20)"}, {"Fecha", "date"}, {"Importe", "double"}});
    const QList<QVariantList> rows{
        {3, QStringLiteral("tres"), QDateTime(QDate(2026, 4, 3), QTime(10, 30)), 1.5},
        {1, QStringLiteral("uno"), QDate(2025, 12, 31), 2.0},
        {2, QVariant(), QVariant(), QVariant()},
    };
    c.executeMany(QStringLiteral("insert into movimientos values (?, ?, ?, ?)"), rows);

    const QString sql = QStringLiteral("select codigo, nombre, fecha, importe from movimientos "
                                       "where codigo > ? order by codigo");
    QList<QVector<QVariant>> streamed;
    c.forEachRow(sql, {0}, [&](const QueryRow &r) {
        QVector<QVariant> v;
        for (int i = 0; i < r.fieldCount(); ++i)
            v << r.value(i);
        streamed << v;
        return true;
    });
    Recordset rs = c.query(sql, {0});
    QCOMPARE(streamed.size(), rs.RecordCount());
    for (int i = 0; i < rs.RecordCount(); ++i)
        QCOMPARE(streamed.at(i), rs.row(i));
    QCOMPARE(streamed.at(0).at(2).typeId(), int(QMetaType::QDateTime));
    QCOMPARE(streamed.at(0).at(2).toDate(), QDate(2025, 12, 31));
    QCOMPARE(streamed.at(2).at(2).toDateTime(), QDateTime(QDate(2026, 4, 3), QTime(10, 30)));
    QVERIFY(streamed.at(1).at(2).isNull());

    // Fields by name, without regard to case.
    QStringList names;
    double importe = 0;
    bool unknownRefused = false;
    c.forEachRow(sql, {2}, [&](const QueryRow &r) {
        names << r.text(QStringLiteral("NOMBRE"));
        importe = r.number(QStringLiteral("importe"));
        try {
            r.value(QStringLiteral("nada"));
        } catch (const DbError &) {
            unknownRefused = true;
        }
        return true;
    });
    QCOMPARE(names, QStringList{QStringLiteral("tres")});
    QCOMPARE(importe, 1.5);
    QVERIFY(unknownRefused);

    // By position, each column reads as its named form does: texts, numbers, Null and the
    // date column alike; a position past the fields is refused.
    QStringList textos, textosPorNombre;
    QList<double> numeros, numerosPorNombre;
    bool outsideRefused = false;
    c.forEachRow(sql, {0}, [&](const QueryRow &r) {
        for (int i = 0; i < r.fieldCount(); ++i) {
            textos << r.text(i);
            textosPorNombre << r.text(r.fields().at(i));
            numeros << r.number(i, -7);
            numerosPorNombre << r.number(r.fields().at(i), -7);
        }
        try {
            r.text(r.fieldCount());
        } catch (const DbError &) {
            outsideRefused = true;
        }
        return true;
    });
    QCOMPARE(textos, textosPorNombre);
    QCOMPARE(numeros, numerosPorNombre);
    QCOMPARE(textos.mid(4, 2), (QStringList{QStringLiteral("2"), QStringLiteral("")}));
    QCOMPARE(textos.at(1), QStringLiteral("uno"));
    QCOMPARE(numeros.mid(4), (QList<double>{2, -7, -7, -7, 3, -7, -7, 1.5}));
    QVERIFY(outsideRefused);
}

void tst_Connection::streamingDoesNotMaterialise()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    const int total = 200000;

    // About 200 bytes a row: held at once, the rows would take far more than the margin.
    const qint64 before = residentBytes();
    qint64 peak = before;
    int expected = 1;
    c.forEachRow(generatedRows(engine), {total}, [&](const QueryRow &r) {
        if (r.integer(QStringLiteral("i")) != expected)
            throw std::runtime_error("rows out of order");
        ++expected;
        if (expected % 5000 == 0)
            peak = qMax(peak, residentBytes());
        return true;
    });
    QCOMPARE(expected - 1, total);
    QVERIFY2(peak - before < 16 * 1024 * 1024,
             qPrintable(QStringLiteral("grew by %1 bytes").arg(peak - before)));

    // Stops when asked, and the connection serves the next statement.
    int seen = 0;
    c.forEachRow(generatedRows(engine), {total}, [&](const QueryRow &) { return ++seen < 10; });
    QCOMPARE(seen, 10);
    QCOMPARE(c.scalar(QStringLiteral("select 1")).toInt(), 1);
}

void tst_Connection::streamingFailures_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("inTransaction");
    for (const auto &[engine, name] :
         {std::pair{TestEngine::SQLite, "sqlite"}, std::pair{TestEngine::PostgreSQL, "postgres"}})
        for (const char *failure :
             {"bad statement", "midway", "callback throws", "statement inside", "session ended"})
            for (const bool inTransaction : {false, true}) {
                // A file has no session to lose.
                if (engine == TestEngine::SQLite && qstrcmp(failure, "session ended") == 0)
                    continue;
                QTest::addRow("%s, %s%s", name, failure, inTransaction ? ", in a transaction" : "")
                    << engine << QString::fromLatin1(failure) << inTransaction;
            }
}

void tst_Connection::streamingFailures()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, failure);
    QFETCH(bool, inTransaction);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    const bool ended = failure == QLatin1String("session ended");
    // Ended by the server while it still has rows to send: more than the connection holds on
    // their way.
    const int total = ended ? 5000000 : 60000;
    QString sql = generatedRows(engine);
    if (failure == QLatin1String("bad statement"))
        sql = QStringLiteral("select i from nowhere where i < ?");
    else if (failure == QLatin1String("midway"))
        sql = engine == TestEngine::SQLite
                  ? QStringLiteral(
                      "with recursive g(i) as (select 1 union all select i + 1 from g where i < ?) "
                      "select case when i = 50000 then json('[' || i) else i end as i from g")
                  : QStringLiteral(
                      "select case when i = 50000 then 1 / (i - 50000) else i end as i "
                      "from generate_series(1, cast(? as integer)) as g(i)");
    std::optional<Connection> killer;
    QVariant backend;
    if (ended) {
        backend = c.scalar(QStringLiteral("select pg_backend_pid()"));
        killer.emplace();
        QVERIFY(killer->open(QStringLiteral("hosteleria")));
    }
    std::optional<Transaction> tx;
    if (inTransaction)
        tx.emplace(c);
    insert(c, 1);

    int seen = 0;
    try {
        c.forEachRow(sql, {total}, [&](const QueryRow &) {
            ++seen;
            if (failure == QLatin1String("callback throws") && seen == 5)
                throw DbError(QStringLiteral("listado interrumpido"));
            if (failure == QLatin1String("statement inside"))
                c.execute(QStringLiteral("select 1"));
            if (ended && seen == 5)
                killer->query(QStringLiteral("select pg_terminate_backend(?)"), {backend});
            return true;
        });
        QFAIL("no failure reported");
    } catch (const DbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    const QMap<QString, int> rowsBefore{{QStringLiteral("bad statement"), 0},
                                        {QStringLiteral("midway"), 49999},
                                        {QStringLiteral("callback throws"), 5},
                                        {QStringLiteral("statement inside"), 1}};
    // Every row before the failing one is handed over, on a server too.
    if (ended)
        QVERIFY2(seen >= 5 && seen < total, qPrintable(QString::number(seen)));
    else
        QCOMPARE(seen, rowsBefore.value(failure));
    // A session ended under the read is known lost at once, with what it took: a read, or the
    // transaction the read was part of.
    QCOMPARE(c.lost(), ended);
    QCOMPARE(c.lostWork(),
             !ended          ? Connection::LostWork::Nothing
             : inTransaction ? Connection::LostWork::Change
                             : Connection::LostWork::Read);
    // A read that failed on the server has undone the transaction there: its commit says so
    // rather than reporting a success. A callback's own failure, or a statement refused before
    // it went, leaves the transaction as it was, as does a failure on SQLite.
    const bool undone = engine == TestEngine::PostgreSQL && inTransaction
                        && failure != QLatin1String("callback throws")
                        && failure != QLatin1String("statement inside");
    if (tx) {
        if (undone)
            QVERIFY_THROWS_EXCEPTION(DbError, tx->commit());
        else
            tx->commit();
        tx.reset();
    }
    if (ended)
        QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    QCOMPARE(numbers(c), undone ? QList<int>{} : QList<int>{1});
}

void tst_Connection::readClosedByItsCallback()
{
    // A callback may close the connection in the middle of a read, the server still sending:
    // the read ends as a failure, and what it read from (the session, or the statement kept for
    // the next read of the same text) went with the close and is asked nothing more.
    TEZ_FETCH_ENGINE(engine);
    // libpq reads a session it is asked about after its close unchecked, and would find it as it
    // was left. The C library overwrites the memory let go meanwhile (under the sanitizer, its
    // options above do), so that such a read fails.
    struct Overwritten
    {
        Overwritten() { mallopt(M_PERTURB, 0x55); }
        ~Overwritten() { mallopt(M_PERTURB, 0); }
    } overwritten;
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    const QString sql = generatedRows(engine);
    const auto firsts = [&] {
        QList<int> out;
        c.forEachRow(sql, {60000}, [&](const QueryRow &r) {
            out << r.value(0).toInt();
            return out.size() < 2;
        });
        return out;
    };
    QCOMPARE(firsts(), (QList<int>{1, 2}));
    int seen = 0;
    try {
        c.forEachRow(sql, {60000}, [&](const QueryRow &) {
            ++seen;
            c.close();
            return true;
        });
        QFAIL("a read cut short by the close looks complete");
    } catch (const DbError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(seen, 1);
    QVERIFY(!c.isOpen());
    // The user's own close: nothing was lost.
    QVERIFY(!c.lost());
    QCOMPARE(c.lostWork(), Connection::LostWork::Nothing);
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QCOMPARE(firsts(), (QList<int>{1, 2}));
}

void tst_Connection::stoppedReadLetsTheServerGo_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<bool>("throws");
    QTest::newRow("first row") << 1 << false;
    QTest::newRow("a middle row") << 100000 << false;
    QTest::newRow("callback throws") << 10 << true;
}

void tst_Connection::stoppedReadLetsTheServerGo()
{
    // A read stopped early leaves the server nothing to send: left sending, the session would
    // stay busy, holding the tables it reads, until its next statement, which may come hours
    // later (a screen left open).
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(int, stopAt);
    QFETCH(bool, throws);
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::PostgreSQL, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}});
    insert(c, 1);
    const QVariant backend = c.scalar(QStringLiteral("select pg_backend_pid()"));
    Connection other;
    QVERIFY(other.open(QStringLiteral("hosteleria")));
    // About 40 MB of rows: far more than the connection holds on their way.
    const int total = 200000;
    int seen = 0;
    try {
        c.forEachRow(QStringLiteral("select t.n, repeat('0', 200) || g.i as texto from t cross "
                                    "join generate_series(1, cast(? as integer)) as g(i)"),
                     {total},
                     [&](const QueryRow &) {
                         if (++seen == stopAt && throws)
                             throw DbError(QStringLiteral("listado interrumpido"));
                         return seen < stopAt;
                     });
        QVERIFY(!throws);
    } catch (const DbError &) {
        QVERIFY(throws);
    }
    QCOMPARE(seen, stopAt);
    // Before any other statement of the connection: its session is idle and holds nothing.
    QCOMPARE(
        other.scalar(QStringLiteral("select state from pg_stat_activity where pid = ?"), {backend})
            .toString(),
        QStringLiteral("idle"));
    try {
        Transaction tx(other);
        other.execute(QStringLiteral("lock table t in access exclusive mode nowait"));
    } catch (const DbError &e) {
        QFAIL(qPrintable(QStringLiteral("the table is still held: ") + e.message()));
    }
    QCOMPARE(numbers(c), QList<int>{1});
}

void tst_Connection::streamedDates_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("date");
    const QDate d(2024, 2, 29);
    const auto texto = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
    // SQLite keeps what it was given: the connection's own shape and texts others wrote.
    const TestEngine s = TestEngine::SQLite;
    QTest::newRow("sqlite: stored shape") << s << texto("2024-02-29 00:00:00") << d;
    QTest::newRow("sqlite: last second of the day") << s << texto("2024-02-29 23:59:59") << d;
    QTest::newRow("sqlite: date only") << s << texto("2024-02-29") << d;
    QTest::newRow("sqlite: ISO with T") << s << texto("2024-02-29T13:45:00") << d;
    QTest::newRow("sqlite: milliseconds") << s << texto("2024-02-29 13:45:00.250") << d;
    QTest::newRow("sqlite: no such day") << s << texto("2023-02-30 00:00:00") << QDate();
    QTest::newRow("sqlite: not a date") << s << texto("mañana") << QDate();
    QTest::newRow("sqlite: null") << s << QVariant(QMetaType(QMetaType::QDateTime)) << QDate();
    for (TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        const char *n = e == TestEngine::SQLite ? "sqlite" : "postgresql";
        QTest::addRow("%s: bound date", n) << e << QVariant(d) << d;
        QTest::addRow("%s: bound late date-time", n)
            << e << QVariant(QDateTime(d, QTime(23, 59, 59))) << d;
    }
}

void tst_Connection::streamedDates()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QVariant, stored);
    QFETCH(QDate, date);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}, {"f", "date"}});
    c.execute(QStringLiteral("insert into t values (?, ?)"), {1, stored});
    QList<QDate> rapidas;
    QVariantList completas, porDia;
    LocalDateTimes fechas;
    c.forEachRow(QStringLiteral("select n, f from t where n = ?"), {1}, [&](const QueryRow &r) {
        rapidas << r.date(1);
        completas << r.value(1);
        porDia << r.value(1, fechas);
        return true;
    });
    QCOMPARE(rapidas, QList<QDate>{date});
    // Read with each day's offset, the value is the same moment with the same date and time.
    QCOMPARE(porDia.first().typeId(), completas.first().typeId());
    QCOMPARE(porDia.first(), completas.first());
    if (completas.first().typeId() == QMetaType::QDateTime) {
        QCOMPARE(porDia.first().toDateTime().date(), completas.first().toDateTime().date());
        QCOMPARE(porDia.first().toDateTime().time(), completas.first().toDateTime().time());
    }
    // The quick date and the date of the full date-time agree.
    if (date.isValid()) {
        QCOMPARE(completas.first().typeId(), int(QMetaType::QDateTime));
        QCOMPARE(completas.first().toDate(), date);
    }
}

void tst_Connection::localDateTimesMatchLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Switches at 2 a.m., at midnight (the day starts at 1 a.m.) and by half an hour.
    QTest::newRow("Madrid") << QByteArray("Europe/Madrid");
    QTest::newRow("Santiago") << QByteArray("America/Santiago");
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("UTC") << QByteArray("UTC");
}

void tst_Connection::localDateTimesMatchLocalTime()
{
    QFETCH(QByteArray, zone);
    const ZoneForTest zona(zone);
    LocalDateTimes fechas;
    // Every half hour of a year, and the last second of each day, with both switches.
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1)) {
        QList<QTime> horas;
        for (int m = 0; m < 24 * 60; m += 30)
            horas << QTime(m / 60, m % 60);
        horas << QTime(23, 59, 59);
        for (const QTime &h : horas) {
            const QDateTime local(d, h);
            const QDateTime rapida = fechas.at(d, h);
            QCOMPARE(rapida.isValid(), local.isValid());
            if (!local.isValid())
                continue;
            if (rapida.toMSecsSinceEpoch() != local.toMSecsSinceEpoch() || rapida.date() != d
                || rapida.time() != local.time())
                QFAIL(qPrintable(QStringLiteral("%1 %2: %3, local %4")
                                     .arg(d.toString(Qt::ISODate),
                                          h.toString(),
                                          rapida.toString(Qt::ISODate),
                                          local.toString(Qt::ISODate))));
        }
    }
}

void tst_Connection::sqliteStoresDatesInItsShape_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    const QDate d(2024, 2, 29);
    QTest::newRow("day") << QVariant(d) << QStringLiteral("2024-02-29 00:00:00");
    QTest::newRow("date-time") << QVariant(QDateTime(d, QTime(7, 5, 9)))
                               << QStringLiteral("2024-02-29 07:05:09");
    QTest::newRow("milliseconds dropped")
        << QVariant(QDateTime(d, QTime(23, 59, 59, 999))) << QStringLiteral("2024-02-29 23:59:59");
    QTest::newRow("year below 1000") << QVariant(QDateTime(QDate(900, 1, 2), QTime(3, 4, 5)))
                                     << QStringLiteral("0900-01-02 03:04:05");
    QTest::newRow("fixed offset keeps its own time")
        << QVariant(QDateTime(d, QTime(18, 30), Qt::OffsetFromUTC, 3600))
        << QStringLiteral("2024-02-29 18:30:00");
}

void tst_Connection::sqliteStoresDatesInItsShape()
{
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    createTable(c, QStringLiteral("t"), {{"n", "long"}, {"f", "date"}});
    c.execute(QStringLiteral("insert into t values (?, ?)"), {1, value});
    QCOMPARE(c.scalar(QStringLiteral("select cast(f as text) from t")).toString(), stored);
}

// A date or time is the venue's wall-clock time: stored and read back as written, whatever
// zone the server runs in (a server abroad, or one left at UTC, must not move a movement made
// at half past midnight to the day before).
void tst_Connection::datesKeepTheirWallTime_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("serverZone");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    const QDate invierno(2026, 1, 15);
    const QDate verano(2026, 7, 1);
    struct Caso
    {
        const char *nombre;
        QVariant valor;
        const char *guardado;
    };
    const QList<Caso> casos = {
        {"winter day", QVariant(invierno), "2026-01-15 00:00:00"},
        {"summer half past midnight",
         QVariant(QDateTime(verano, QTime(0, 30))),
         "2026-07-01 00:30:00"},
        {"winter evening", QVariant(QDateTime(invierno, QTime(23, 15, 7))), "2026-01-15 23:15:07"},
    };
    for (const Caso &caso : casos) {
        QTest::addRow("sqlite: %s", caso.nombre)
            << TestEngine::SQLite << QString() << caso.valor << QString::fromLatin1(caso.guardado);
        for (const char *zona : {"UTC", "Pacific/Auckland", "Europe/Madrid"})
            QTest::addRow("postgresql at %s: %s", zona, caso.nombre)
                << TestEngine::PostgreSQL << QString::fromLatin1(zona) << caso.valor
                << QString::fromLatin1(caso.guardado);
    }
}

void tst_Connection::datesKeepTheirWallTime()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, serverZone);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    const ZoneForTest zona(QByteArray("Europe/Madrid"));
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    if (!serverZone.isEmpty())
        c.execute(QStringLiteral("set time zone '%1'").arg(serverZone));
    createTable(c, QStringLiteral("t"), {{"n", "long"}, {"f", "date"}});
    c.execute(QStringLiteral("insert into t values (?, ?)"), {1, value});
    QCOMPARE(c.scalar(QStringLiteral("select cast(f as text) from t")).toString(), stored);
    // Found by the same value, and read back as the same day and time.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t where f = ?"), {value}).toInt(), 1);
    const QDateTime leida = c.scalar(QStringLiteral("select f from t")).toDateTime();
    const QDateTime escrita = value.typeId() == QMetaType::QDate
                                  ? QDateTime(value.toDate(), QTime(0, 0))
                                  : value.toDateTime();
    QCOMPARE(leida.date(), escrita.date());
    QCOMPARE(leida.time(), escrita.time());
}

void tst_Connection::sqliteManyRunsStoreWhatOneRunStores()
{
    // Runs of a statement reuse its prepared form: every kind of value must be stored exactly
    // as one statement stores it (kind and value), in a column that keeps what it is given.
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    c.execute(QStringLiteral("create table t (k integer, v)"));
    const QList<QVariant> values = valueKinds();
    QList<QVariantList> runs;
    for (int i = 0; i < values.size(); ++i) {
        c.execute(QStringLiteral("insert into t values (?, ?)"), {i, values.at(i)});
        runs.append({1000 + i, values.at(i)});
    }
    c.executeMany(QStringLiteral("insert into t values (?, ?)"), runs);
    for (int i = 0; i < values.size(); ++i) {
        const QString sql = QStringLiteral("select typeof(v), v, length(v) from t where k = ?");
        const Recordset one = c.query(sql, {i});
        const Recordset many = c.query(sql, {1000 + i});
        QVERIFY(one.RecordCount() == 1 && many.RecordCount() == 1);
        const QString what = QStringLiteral("value %1 (%2)").arg(i).arg(values.at(i).typeName());
        QVERIFY2(one.row(0) == many.row(0),
                 qPrintable(what + QStringLiteral(": ") + one.row(0).at(0).toString()
                            + QStringLiteral(" / ") + many.row(0).at(0).toString()));
    }
}

void tst_Connection::sqliteManyRunsStopAtTheFailingRun()
{
    // The engine's own text (a key clash here, as the callers read it) and nothing after the
    // failing run; the earlier runs stay with the caller's transaction.
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    c.execute(QStringLiteral("create table t (k integer primary key, v text)"));
    const QList<QVariantList> runs{{1, QStringLiteral("a")},
                                   {2, QStringLiteral("b")},
                                   {1, QStringLiteral("otra vez")},
                                   {3, QStringLiteral("c")}};
    try {
        c.executeMany(QStringLiteral("insert into t values (?, ?)"), runs);
        QFAIL("a repeated key was written");
    } catch (const DbError &e) {
        QVERIFY2(c.dialect().isKeyClash(e.message()), qPrintable(e.message()));
    }
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    QVERIFY_THROWS_EXCEPTION(DbError,
                             c.executeMany(QStringLiteral("insert into t values (?, ?)"), {{4}}));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             c.executeMany(QStringLiteral("insert into nada values (?)"), {{4}}));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
}

void tst_Connection::manyRunsRefuseARunWithFewerValues()
{
    // The statement is prepared once and each run binds its values again: a run short of a
    // value must not be written with the value the run before it left bound.
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c, QStringLiteral("t"), {{"k", "long"}, {"v", "text(10)"}});
    const QString sql = QStringLiteral("insert into t values (?, ?)");
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        c.executeMany(sql, {{1, QStringLiteral("uno")}, {2}, {3, QStringLiteral("tres")}}));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t where k > ?"), {1}).toInt(), 0);
    // The same statement afterwards, whole runs and then a short one on its own.
    c.executeMany(sql, {{4, QStringLiteral("cuatro")}, {5, QStringLiteral("cinco")}});
    QVERIFY_THROWS_EXCEPTION(DbError, c.executeMany(sql, {{6}}));
    QVERIFY_THROWS_EXCEPTION(DbError, c.execute(sql, {7}));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t where k >= ?"), {4}).toInt(), 2);
}

namespace {
// A connection that counts the statements it sends.
class CountingConnection : public Connection
{
public:
    int sent = 0;
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        ++sent;
        return Connection::execute(sql, params);
    }
    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        ++sent;
        return Connection::query(sql, params);
    }
};
} // namespace

void tst_Connection::sessionIsSetUpInOneStatement()
{
    // On a server each statement is a round trip: the settings of a session go in one.
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    CountingConnection c;
    QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    if (engine == TestEngine::PostgreSQL) {
        QCOMPARE(c.sent, 1);
        QCOMPARE(c.scalar(QStringLiteral("show datestyle")).toString(), QStringLiteral("ISO, DMY"));
        QCOMPARE(c.scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("5s"));
        QCOMPARE(c.scalar(QStringLiteral("show client_min_messages")).toString(),
                 QStringLiteral("warning"));
        QCOMPARE(c.scalar(QStringLiteral("show plan_cache_mode")).toString(),
                 QStringLiteral("force_custom_plan"));
        // The server's end of the network's bounds: a dead computer's session goes within a
        // minute, with its locks.
        const std::pair<const char *, const char *> limites[]
            = {{"tcp_keepalives_idle", "10"},
               {"tcp_keepalives_interval", "5"},
               {"tcp_keepalives_count", "3"},
               {"tcp_user_timeout", "45000"},
               {"idle_in_transaction_session_timeout", "30s"},
               {"client_connection_check_interval", "10s"}};
        for (const auto &[ajuste, valor] : limites)
            QCOMPARE(c.scalar(QStringLiteral("show %1").arg(QLatin1String(ajuste))).toString(),
                     QLatin1String(valor));
        // 03/04 is the 3rd of April.
        QCOMPARE(c.scalar(QStringLiteral("select cast('03/04/2026' as date)")).toDate(),
                 QDate(2026, 4, 3));
    } else {
        QCOMPARE(c.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(c.scalar(QStringLiteral("pragma synchronous")).toInt(), 1);
        // The page cache holds a venue's customers and products (64 MB).
        QCOMPARE(c.scalar(QStringLiteral("pragma cache_size")).toInt(), -65536);
    }
    // Every session of the connection is set up alike.
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    if (engine == TestEngine::SQLite)
        QCOMPARE(c.scalar(QStringLiteral("pragma cache_size")).toInt(), -65536);
}

void tst_Connection::takenOverSessionIsANewOne()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    Connection previous;
    openFresh(inst, TestEngine::PostgreSQL, previous);
    const qint64 backend = previous.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
    const quint64 previousSession = previous.sessionId();
    previous.query(QStringLiteral("select pg_advisory_lock(?)"), {4242});
    previous.query(QStringLiteral("select set_config('lock_timeout', '1s', false)"));
    createTable(previous, QStringLiteral("t"), {{"n", "long"}});
    Recordset leftBehind = previous.query(QStringLiteral("select n from t"));

    CountingConnection c;
    QVERIFY(c.takeOverSession(previous, QStringLiteral("hosteleria")));
    // No new login: the same server process, set up again in one statement.
    QCOMPARE(c.sent, 1);
    QCOMPARE(c.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong(), backend);
    QVERIFY(!previous.isOpen());
    QVERIFY(c.isOpen());
    QVERIFY(c.sessionId() != previousSession);
    QCOMPARE(c.dataSourceName(), QStringLiteral("hosteleria"));
    QCOMPARE(c.scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("5s"));
    QCOMPARE(c.scalar(QStringLiteral("show idle_in_transaction_session_timeout")).toString(),
             QStringLiteral("30s"));
    // What the old holder took is given back, and what it had read is of a session gone.
    Connection other;
    QVERIFY(other.open(QStringLiteral("hosteleria")));
    QVERIFY(other.scalar(QStringLiteral("select pg_try_advisory_lock(?)"), {4242}).toBool());
    QVERIFY_THROWS_EXCEPTION(DbError, leftBehind.requery());
    QVERIFY_THROWS_EXCEPTION(DbError, previous.query(QStringLiteral("select 1")));
    insert(c, 1);
    QCOMPARE(numbers(c), QList<int>{1});
    // The old object goes without taking the session with it.
    previous.close();
    QCOMPARE(numbers(c), QList<int>{1});
}

void tst_Connection::serverKeepsRepeatedStatementsPrepared()
{
    // Each statement prepared on the server costs a round trip, and one more to let it go.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    TestInstallation inst;
    auto previous = std::make_unique<Connection>();
    openFresh(inst, TestEngine::PostgreSQL, *previous);
    createTable(*previous, QStringLiteral("t"), {{"n", "long"}});
    for (int i = 1; i <= 3; ++i)
        insert(*previous, i);
    const auto prepared = [](Connection &c, const char *text) {
        return c
            .scalar(QStringLiteral("select count(*) from pg_prepared_statements where statement "
                                   "like ?"),
                    {QStringLiteral("%") + QLatin1String(text) + QStringLiteral("%")})
            .toInt();
    };
    const QString kept = QStringLiteral("select n from t where n >= ? order by n");
    const QString everyColumn = QStringLiteral("select * from t where n >= ?");
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(previous->query(kept, {i}).RecordCount(), 4 - i);
        QCOMPARE(previous->query(everyColumn, {i}).RecordCount(), 4 - i);
    }
    QCOMPARE(prepared(*previous, "from t where n >= $1 order by n"), 1);
    QCOMPARE(prepared(*previous, "select * from t"), 0);
    // Planned for each run's values all the same.
    QCOMPARE(previous->scalar(QStringLiteral("show plan_cache_mode")).toString(),
             QStringLiteral("force_custom_plan"));

    // Taken over with the session, and let go when the session closes.
    Connection c;
    QVERIFY(c.takeOverSession(*previous, QStringLiteral("hosteleria")));
    previous.reset();
    QCOMPARE(c.query(kept, {3}).RecordCount(), 1);
    QCOMPARE(prepared(c, "from t where n >= $1 order by n"), 1);
    c.execute(QStringLiteral("alter table t add column m integer"));
    QCOMPARE(c.query(kept, {2}).RecordCount(), 2);
    c.close();
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    QCOMPARE(prepared(c, "from t where n >= $1 order by n"), 0);
}

void tst_Connection::sessionNotTakenOver_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("why");
    QTest::newRow("sqlite") << TestEngine::SQLite << QStringLiteral("sqlite");
    for (const char *why : {"transaction", "other database", "session ended", "closed"})
        QTest::newRow(why) << TestEngine::PostgreSQL << QString::fromLatin1(why);
}

void tst_Connection::sessionNotTakenOver()
{
    // Whatever stands in the way, the caller is told and opens as usual.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, why);
    TestInstallation inst;
    Connection previous;
    openFresh(inst, engine, previous);
    createTable(previous, QStringLiteral("t"), {{"n", "long"}});
    insert(previous, 1);
    std::optional<Transaction> open;
    QString source = QStringLiteral("hosteleria");
    bool previousStaysOpen = true;
    if (why == QLatin1String("transaction")) {
        open.emplace(previous);
    } else if (why == QLatin1String("other database")) {
        source = inst.addSource(QStringLiteral("otra"), engine);
    } else if (why == QLatin1String("session ended")) {
        Connection killer;
        QVERIFY(killer.open(QStringLiteral("hosteleria")));
        killer.query(QStringLiteral("select pg_terminate_backend(?)"),
                     {previous.scalar(QStringLiteral("select pg_backend_pid()"))});
        previousStaysOpen = false;
    } else if (why == QLatin1String("closed")) {
        previous.close();
        previousStaysOpen = false;
    }
    Connection c;
    QVERIFY(!c.takeOverSession(previous, source));
    QVERIFY(!c.isOpen());
    QCOMPARE(previous.isOpen(), previousStaysOpen);
    if (previousStaysOpen)
        QCOMPARE(numbers(previous), QList<int>{1});
    QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
    if (!open)
        QCOMPARE(numbers(c), QList<int>{1});
}

namespace {
// The driver's own reading of `sql` on the connection's database: field names and raw rows.
std::pair<QStringList, QList<QVariantList>>
driverRows(Connection &c, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        qFatal("driver: %s", qPrintable(q.lastError().text()));
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i)
        fields << q.record().fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    return {fields, rows};
}

// Same kind, same nullness, same value (and the sign of a zero).
QString sameValue(const QVariant &got, const QVariant &want)
{
    const auto show = [](const QVariant &v) {
        // A date-time with its offset (two readings of the hour a night repeats differ by it),
        // and whether it is in the computer's zone.
        const QDateTime dt = v.toDateTime();
        QString text = v.toString();
        if (v.typeId() == QMetaType::QDateTime && dt.isValid())
            text = dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs)
                   + (dt.timeSpec() == Qt::LocalTime ? QStringLiteral(" local") : QString());
        return QStringLiteral("%1%2 '%3'")
            .arg(QString::fromLatin1(v.typeName()),
                 v.isNull() ? QStringLiteral(" null") : QString(),
                 text);
    };
    // Two date-times are equal when they are the same moment: they must also show the same day
    // and time, in the same kind of zone.
    const auto shownAlike = [](const QDateTime &a, const QDateTime &b) {
        return a.date() == b.date() && a.time() == b.time() && a.timeSpec() == b.timeSpec()
               && a.offsetFromUtc() == b.offsetFromUtc();
    };
    const bool same = got.typeId() == want.typeId() && got.isNull() == want.isNull() && got == want
                      && (want.typeId() != QMetaType::Double
                          || std::signbit(got.toDouble()) == std::signbit(want.toDouble()))
                      && (want.typeId() != QMetaType::QDateTime
                          || shownAlike(got.toDateTime(), want.toDateTime()));
    return same ? QString() : show(got) + QStringLiteral(" instead of ") + show(want);
}
} // namespace

void tst_Connection::sqliteReadsGiveWhatTheDriverGives()
{
    // Reads on SQLite give the names, kinds and values the driver gives, the date columns
    // converted to dates, whether the rows are kept or streamed; and the values bound to a
    // read reach the engine in the shape they are stored in.
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    c.execute(QStringLiteral("create table t (k integer, v, dia %1)")
                  .arg(c.dialect().columnType(QStringLiteral("date"))));
    const QList<QVariant> values = valueKinds();
    for (int i = 0; i < values.size(); ++i)
        c.execute(QStringLiteral("insert into t values (?, ?, ?)"),
                  {i, values.at(i), QDateTime(QDate(2026, 1, 1 + i % 28), QTime(9, i))});
    c.execute(QStringLiteral("insert into t values (?, ?, ?)"), {99, QVariant(), QVariant()});
    // Bytes that are no UTF-8, as another program may have stored them.
    c.execute(QStringLiteral("insert into t values (100, cast(x'41e94200ff' as text), null)"));
    // A NUL inside a text, which no write of ours sends.
    c.execute(QStringLiteral("insert into t values (101, cast(x'610062' as text), null)"));

    const QString sql
        = QStringLiteral("select k, v as \"valor \"\"entre\"\" comillas\", typeof(v), dia, "
                         "t.k + 0.5 as medio from t order by k");
    const auto [fields, rows] = driverRows(c, sql);
    const Recordset rs = c.query(sql);
    QCOMPARE(rs.fields(), fields);
    QCOMPARE(rs.RecordCount(), rows.size());
    QList<QVariantList> streamed;
    c.forEachRow(sql, {}, [&](const QueryRow &r) {
        if (r.fields() != fields)
            throw DbError(QStringLiteral("streamed names: ") + r.fields().join(u','));
        QVariantList row;
        for (int i = 0; i < r.fieldCount(); ++i)
            row << r.value(i);
        streamed << row;
        return true;
    });
    QCOMPARE(streamed.size(), rows.size());
    for (int n = 0; n < rows.size(); ++n)
        for (int i = 0; i < fields.size(); ++i) {
            QVariant want = rows.at(n).at(i);
            if (i == 3) // the date column comes back as a date and time
                want = FieldValue::sqliteDateTime(want);
            const QString what = QStringLiteral("row %1, %2: ").arg(n).arg(fields.at(i));
            QString why = sameValue(rs.row(n).at(i), want);
            QVERIFY2(why.isEmpty(), qPrintable(what + why));
            why = sameValue(streamed.at(n).at(i), want);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("streamed ") + what + why));
        }

    // Each kind of value bound to a read.
    for (const QVariant &v : values) {
        const QString bound = QStringLiteral("select ?, typeof(?)");
        // As the data layer hands it to the driver: a yes as -1, a date as its stored text.
        QVariant driver = v;
        if (v.typeId() == QMetaType::Bool)
            driver = v.toBool() ? -1 : 0;
        else if (v.typeId() == QMetaType::QDate)
            driver = v.toDate().isValid()
                         ? v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                         : QString();
        else if (v.typeId() == QMetaType::QDateTime)
            driver = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const auto [_, want] = driverRows(c, bound, {driver, QVariant()});
        const Recordset got = c.query(bound, {v, v});
        const QString what = QStringLiteral("bound %1: ").arg(QString::fromLatin1(v.typeName()));
        const QString why = sameValue(got.row(0).at(0), want.at(0).at(0));
        QVERIFY2(why.isEmpty(), qPrintable(what + why));
    }
}

void tst_Connection::serverStreamedRowsGiveWhatTheDriverGives_data()
{
    // The server's zone and the computer's, each UTC or the venue's (an offset that changes
    // twice a year); and the server reading backslashes in its literals as escapes
    // (standard_conforming_strings off, as an old server's settings may have it) or not.
    QTest::addColumn<QByteArray>("serverZone");
    QTest::addColumn<QByteArray>("clientZone");
    QTest::addColumn<bool>("conformingStrings");
    const QByteArray utc("UTC"), madrid("Europe/Madrid");
    for (const auto &[server, client] : {std::pair{utc, utc},
                                         std::pair{madrid, madrid},
                                         std::pair{madrid, utc},
                                         std::pair{utc, madrid}})
        for (const bool conforming : {true, false})
            QTest::addRow("server %s, computer %s, standard strings %s",
                          server.constData(),
                          client.constData(),
                          conforming ? "on" : "off")
                << server << client << conforming;
}

void tst_Connection::serverStreamedRowsGiveWhatTheDriverGives()
{
    // A server's rows streamed by forEachRow are read apart from Qt's driver: each kind of
    // column gives the names, kinds and values the driver gives, Null and the edges of each
    // kind included; and a value bound to a streamed read finds the rows it finds in a kept one.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QFETCH(QByteArray, serverZone);
    QFETCH(QByteArray, clientZone);
    QFETCH(bool, conformingStrings);
    const ZoneForTest zona(clientZone);
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::PostgreSQL, c);
    // The server's settings, as a venue's configuration may have them (an old one without
    // its warnings about backslashes).
    c.query(QStringLiteral("select set_config('TimeZone', ?, false), "
                           "set_config('standard_conforming_strings', ?, false), "
                           "set_config('escape_string_warning', ?, false)"),
            {QString::fromLatin1(serverZone),
             QLatin1String(conformingStrings ? "on" : "off"),
             QLatin1String(conformingStrings ? "on" : "off")});
    QCOMPARE(c.scalar(QStringLiteral("show timezone")).toString(), QString::fromLatin1(serverZone));
    QCOMPARE(c.scalar(QStringLiteral("show standard_conforming_strings")).toString(),
             QLatin1String(conformingStrings ? "on" : "off"));
    c.execute(QStringLiteral(
        "create table tipos (k integer, si boolean, grande bigint, corto smallint, exacto "
        "numeric(18,4), simple real, doble double precision, texto varchar(40), nota text, "
        "sincaso citext, dia date, momento timestamp, conzona timestamptz, hora time, bytes "
        "bytea)"));
    c.execute(QStringLiteral(
        "insert into tipos values "
        "(1, true, 9223372036854775807, -32768, 12345.6789, 1.5, -2.25, 'ñandú ''y'' 😀', "
        "'línea\nsegunda', 'AbC', '2026-04-03', '2026-04-03 10:30:15.123', "
        "'2026-04-03 10:30:15+02', '10:30:15.25', decode('00ff41', 'hex')), "
        "(2, false, -9223372036854775808, 0, -0.5, 'Infinity', '-Infinity', '', '', '', "
        "'1999-12-31', '1999-12-31 23:59:59', '1999-12-31 23:59:59+00', '00:00:00', ''), "
        "(3, null, null, null, null, null, null, null, null, null, null, null, null, null, "
        "null), "
        "(4, true, 0, 1, 'NaN', 'NaN', 'NaN', 'x', 'y', 'z', '2026-01-01', "
        "'2026-01-01 00:00:00', '2026-01-01 00:00:00+00', '23:59:59', decode('41', 'hex'))"));
    // Moments of summer and winter, of the night that repeats an hour and of the one that skips
    // one, each given to the server with its offset; the column without a zone is given the
    // moment's UTC time.
    const QList<std::tuple<int, QString, QDateTime>> moments{
        {5,
         QStringLiteral("2026-07-15 21:45:30.5+00"),
         QDateTime(QDate(2026, 7, 15), QTime(21, 45, 30, 500), Qt::UTC)},
        {6,
         QStringLiteral("2026-01-15 23:30:00+00"),
         QDateTime(QDate(2026, 1, 15), QTime(23, 30), Qt::UTC)},
        {7,
         QStringLiteral("2026-10-25 02:30:00+02"),
         QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC)},
        {8,
         QStringLiteral("2026-10-25 02:30:00+01"),
         QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC)},
        {9,
         QStringLiteral("2026-03-29 01:30:00+00"),
         QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC)},
    };
    QList<QVariantList> momentRows;
    for (const auto &[k, text, instant] : moments)
        momentRows << QVariantList{k, text, instant.toString(Qt::ISODateWithMs).chopped(1)};
    c.executeMany(QStringLiteral("insert into tipos (k, conzona, momento) values "
                                 "(?, cast(? as timestamptz), cast(? as timestamp))"),
                  momentRows);
    const QString sql = QStringLiteral("select * from tipos order by k");
    const auto [fields, rows] = driverRows(c, sql);
    QStringList streamedFields;
    QList<QVariantList> streamed;
    c.forEachRow(sql, {}, [&](const QueryRow &r) {
        streamedFields = r.fields();
        QVariantList row;
        for (int i = 0; i < r.fieldCount(); ++i)
            row << r.value(i);
        streamed << row;
        return true;
    });
    QCOMPARE(streamedFields, fields);
    QCOMPARE(streamed.size(), rows.size());
    for (int n = 0; n < rows.size(); ++n)
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant &want = rows.at(n).at(i);
            const QVariant &got = streamed.at(n).at(i);
            const QString what = QStringLiteral("row %1, %2: ").arg(n).arg(fields.at(i));
            if (want.typeId() == QMetaType::Double && !want.isNull()
                && std::isnan(want.toDouble())) {
                QVERIFY2(got.typeId() == QMetaType::Double && std::isnan(got.toDouble()),
                         qPrintable(what + got.toString()));
                continue;
            }
            const QString why = sameValue(got, want);
            QVERIFY2(why.isEmpty(), qPrintable(what + why));
        }
    // Each moment is the one the server was given, shown in the computer's zone; the column
    // without a zone keeps the wall-clock time it was given, whatever the zones.
    const int conzona = int(fields.indexOf(QStringLiteral("conzona")));
    const int momento = int(fields.indexOf(QStringLiteral("momento")));
    for (const auto &[k, text, instant] : moments) {
        const QVariantList &row = streamed.at(k - 1);
        QCOMPARE(row.at(0).toInt(), k);
        const QDateTime got = row.at(conzona).toDateTime();
        const QDateTime local = instant.toLocalTime();
        QVERIFY2(got.toMSecsSinceEpoch() == instant.toMSecsSinceEpoch()
                     && got.date() == local.date() && got.time() == local.time(),
                 qPrintable(text + QStringLiteral(": ") + got.toString(Qt::ISODateWithMs)));
        QCOMPARE(row.at(momento).toDateTime().date(), instant.date());
        QCOMPARE(row.at(momento).toDateTime().time(), instant.time());
    }

    // Values bound to a streamed read: each kind finds the row a kept read finds (a yes or no
    // is bound as the number the schema stores, as any other number).
    const QList<QPair<QString, QVariant>> bound{
        {QStringLiteral("grande"), qint64(-9223372036854775807LL - 1)},
        {QStringLiteral("corto"), -32768},
        {QStringLiteral("exacto"), 12345.6789},
        {QStringLiteral("doble"), -2.25},
        {QStringLiteral("texto"), QStringLiteral("ñandú 'y' 😀")},
        {QStringLiteral("sincaso"), QStringLiteral("abc")},
        {QStringLiteral("dia"), QDate(1999, 12, 31)},
        {QStringLiteral("momento"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
        {QStringLiteral("bytes"), QByteArray("\x00\xff\x41", 3)},
    };
    for (const auto &[column, value] : bound) {
        const QString where
            = QStringLiteral("select k from tipos where %1 = ? order by k").arg(column);
        QList<int> found;
        c.forEachRow(where, {value}, [&](const QueryRow &r) {
            found << r.value(0).toInt();
            return true;
        });
        const Recordset kept = c.query(where, {value});
        QList<int> want;
        for (int n = 0; n < kept.RecordCount(); ++n)
            want << kept.row(n).at(0).toInt();
        QVERIFY2(!want.isEmpty(), qPrintable(column));
        QCOMPARE(found, want);
    }

    // Bytes bound to a streamed read arrive as they are, whatever the server makes of
    // backslashes: every byte value, backslashes that look like the server's own escapes,
    // zero bytes, none. Stored from their hexadecimal digits, which nothing can change.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    const QList<QByteArray> bytes{everyByte,
                                  QByteArray("\\x41", 4),
                                  QByteArray("\\\\\\", 3),
                                  QByteArray("\\000\\", 5),
                                  QByteArray("\0\0", 2),
                                  QByteArray("")};
    c.execute(QStringLiteral("create table octetos (k integer, b bytea)"));
    for (int k = 0; k < bytes.size(); ++k)
        c.execute(QStringLiteral("insert into octetos values (?, decode(?, 'hex'))"),
                  {k, QStringLiteral("%1").arg(QLatin1String(bytes.at(k).toHex()))});
    QList<QByteArray> stored;
    c.forEachRow(QStringLiteral("select b from octetos order by k"), {}, [&](const QueryRow &r) {
        stored << r.value(0).toByteArray();
        return true;
    });
    QCOMPARE(stored, bytes);
    for (int k = 0; k < bytes.size(); ++k) {
        const QByteArray &value = bytes.at(k);
        const QString what = QStringLiteral("%1 bytes %2…: ")
                                 .arg(value.size())
                                 .arg(QString::fromLatin1(value.left(12).toHex()));
        QList<int> found;
        c.forEachRow(
            QStringLiteral("select k from octetos where b = ?"), {value}, [&](const QueryRow &r) {
                found << r.value(0).toInt();
                return true;
            });
        QVERIFY2(found == QList<int>{k},
                 qPrintable(what + QStringLiteral("rows found %1").arg(found.size())));
        QVariant echoed;
        c.forEachRow(
            QStringLiteral("select cast(? as bytea) as b"), {value}, [&](const QueryRow &r) {
                echoed = r.value(0);
                return true;
            });
        QVERIFY2(echoed.typeId() == QMetaType::QByteArray && echoed.toByteArray() == value,
                 qPrintable(what + QString::fromLatin1(echoed.toByteArray().left(12).toHex())));
        QCOMPARE(
            c.query(QStringLiteral("select k from octetos where b = ?"), {value}).RecordCount(), 1);
    }
}

// Only statements whose first word changes the schema count, whatever their case and the
// blanks before it; one that fails is counted too.
// A value sent apart from the statement's log lands in the row as a bound one does, whatever
// its kind.
void tst_Connection::secretValuesAreStoredAsBoundOnes()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    createTable(c,
                QStringLiteral("t"),
                {{"n", "long"},
                 {"s", "text(50)"},
                 {"d", "date"},
                 {"f", "date"},
                 {"b", "bit"},
                 {"x", "double"},
                 {"z", "date"}});
    const QVariantList valores{1,
                               QStringLiteral("Clave ñ"),
                               QDate(2026, 7, 1),
                               QDateTime(QDate(2026, 7, 1), QTime(0, 30, 15)),
                               true,
                               2.5,
                               QDateTime()};
    const QString insertar
        = QStringLiteral("insert into t (n, s, d, f, b, x, z) values (?, ?, ?, ?, ?, ?, ?)");
    c.execute(insertar, valores);
    QVariantList secretos = valores;
    secretos[0] = 2;
    QCOMPARE(c.executeSecret(insertar, secretos), 1);
    const QString fila
        = QStringLiteral("select s, cast(d as text), cast(f as text), b, x, z from t where n = ?");
    QCOMPARE(c.query(fila, {2}).row(0), c.query(fila, {1}).row(0));
    QVERIFY(c.query(fila, {2}).isNull(QStringLiteral("z")));
}

void tst_Connection::schemaBlockIsAllOrNothing()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection c;
    openFresh(inst, engine, c);
    const QStringList partes{QStringLiteral("create table uno (n integer)"),
                             QStringLiteral("create index uno_n on uno (n)"),
                             QStringLiteral("alter table uno add column m integer")};
    const QString bloque = c.dialect().block(partes);
    if (engine == TestEngine::SQLite) {
        // Its driver would run the first statement of several and skip the rest.
        QVERIFY(bloque.isEmpty());
        return;
    }
    // A text with a value marker is never made a block.
    QVERIFY(c.dialect().block({QStringLiteral("update uno set n = $1")}).isEmpty());

    // The second table's index names a column it lacks: the first table goes too.
    const QString fallido = c.dialect().block({QStringLiteral("create table dos (n integer)"),
                                               QStringLiteral("create index dos_x on dos (x)")});
    quint64 antes = c.schemaGeneration();
    try {
        c.execute(fallido);
        QFAIL("no error");
    } catch (const DbError &e) {
        // The column it lacks, and the statement that named it.
        QVERIFY2(c.dialect().isMissingObject(e.message()), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1String("create index dos_x on dos (x)")),
                 qPrintable(e.message()));
    }
    QCOMPARE(
        c.scalar(QStringLiteral("select count(*) from pg_class where relname = 'dos'")).toInt(), 0);
    QVERIFY(!c.inTransaction());

    antes = c.schemaGeneration();
    c.execute(bloque);
    QCOMPARE(c.schemaGeneration(), antes + 1);
    c.execute(QStringLiteral("insert into uno (n, m) values (?, ?)"), {1, 2});
    QCOMPARE(c.scalar(QStringLiteral("select m from uno where n = ?"), {1}).toInt(), 2);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from pg_indexes where indexname = 'uno_n'"))
                 .toInt(),
             1);
}

void tst_Connection::schemaStatementsAreCounted()
{
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    const QList<std::pair<QString, int>> casos{
        {QStringLiteral("create table t (n integer)"), 1},
        {QStringLiteral("insert into t (n) values (1)"), 0},
        {QStringLiteral("  \n\tCREATE INDEX t_n ON t (n)"), 1},
        {QStringLiteral("update t set n = 2"), 0},
        {QStringLiteral("Alter table t add column m integer"), 1},
        {QStringLiteral("select 1 as create_x"), 0},
        {QStringLiteral("drop index t_n"), 1},
        {QStringLiteral("create tabla mal"), 1},
        {QStringLiteral("delete from t"), 0},
    };
    for (const auto &[sql, cuenta] : casos) {
        const quint64 antes = c.schemaGeneration();
        try {
            c.execute(sql);
        } catch (const DbError &) {
        }
        QVERIFY2(c.schemaGeneration() == antes + quint64(cuenta), qPrintable(sql));
    }
}

void tst_Connection::sqliteKeptReads_data()
{
    QTest::addColumn<QString>("caso");
    for (const char *caso : {"stopped early",
                             "table replaced",
                             "many texts",
                             "reopened on another file",
                             "widened by another connection",
                             "bad text",
                             "two statements",
                             "values missing"})
        QTest::newRow(caso) << QString::fromLatin1(caso);
}

void tst_Connection::sqliteKeptReads()
{
    // A read's statement is kept for the next read of the same text: it must hold nothing
    // once the read ends, follow the database it reads, and fail as the driver fails.
    QFETCH(QString, caso);
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    c.execute(QStringLiteral("create table t (n integer)"));
    for (int i = 1; i <= 5; ++i)
        insert(c, i);
    const QString sql = QStringLiteral("select n from t where n >= ? order by 1");
    const auto firsts = [&] {
        QList<int> out;
        c.forEachRow(sql, {1}, [&](const QueryRow &r) {
            out << r.value(0).toInt();
            return out.size() < 2;
        });
        return out;
    };
    QCOMPARE(firsts(), (QList<int>{1, 2}));
    const auto refused = [&](const QString &text, const QVariantList &values) {
        QSqlQuery q(c.database());
        const bool ran = q.prepare(text) && [&] {
            for (const QVariant &v : values)
                q.addBindValue(v);
            return q.exec();
        }();
        QVERIFY2(!ran, "the driver runs it");
        const QString want = q.lastError().databaseText().trimmed().isEmpty()
                                 ? q.lastError().driverText().trimmed()
                                 : q.lastError().databaseText().trimmed();
        for (int pass = 0; pass < 2; ++pass) {
            try {
                c.query(text, values);
                QFAIL("read without complaint");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), want);
            }
        }
    };

    if (caso == QLatin1String("stopped early")) {
        // A statement left stepping holds the table: the engine would refuse to drop it.
        c.execute(QStringLiteral("drop table t"));
    } else if (caso == QLatin1String("table replaced")) {
        c.execute(QStringLiteral("drop table t"));
        c.execute(QStringLiteral("create table t (otra text, n integer)"));
        c.execute(QStringLiteral("insert into t values ('x', 7)"));
        QCOMPARE(c.query(sql, {1}).row(0), QVector<QVariant>{qint64(7)});
        const Recordset rs = c.query(QStringLiteral("select * from t where n >= ?"), {1});
        QCOMPARE(rs.fields(), (QStringList{QStringLiteral("otra"), QStringLiteral("n")}));
        QCOMPARE(rs.row(0), (QVector<QVariant>{QStringLiteral("x"), qint64(7)}));
    } else if (caso == QLatin1String("many texts")) {
        for (int i = 0; i < 80; ++i)
            QCOMPARE(
                c.scalar(QStringLiteral("select count(n) + %1 from t where n >= ?").arg(i), {i % 6})
                    .toInt(),
                i + 6 - std::max(i % 6, 1));
        QCOMPARE(firsts(), (QList<int>{1, 2}));
    } else if (caso == QLatin1String("reopened on another file")) {
        const QString other = QDir(inst.path()).filePath(QStringLiteral("otra.db"));
        QVERIFY(c.openSqliteFile(other, true));
        c.execute(QStringLiteral("create table t (n integer)"));
        insert(c, 40);
        insert(c, 41);
        insert(c, 42);
        QCOMPARE(firsts(), (QList<int>{40, 41}));
    } else if (caso == QLatin1String("widened by another connection")) {
        // Another program adds columns: a statement kept from before must read the new
        // table, whose rows now have more values than it first had.
        const QString every = QStringLiteral("select * from t where n >= ? order by n");
        QCOMPARE(c.query(every, {1}).fields(), QStringList{QStringLiteral("n")});
        Connection other;
        QVERIFY(other.openSqliteFile(c.databaseName()));
        other.execute(QStringLiteral("drop table t"));
        other.execute(QStringLiteral("create table t (a text, b text, c text, d text, n integer)"));
        other.execute(QStringLiteral("insert into t values ('a', 'b', 'c', 'd', 9)"));
        for (int pass = 0; pass < 2; ++pass) {
            const Recordset rs = c.query(every, {1});
            QCOMPARE(rs.fields().size(), 5);
            QCOMPARE(rs.row(0),
                     (QVector<QVariant>{QStringLiteral("a"),
                                        QStringLiteral("b"),
                                        QStringLiteral("c"),
                                        QStringLiteral("d"),
                                        qint64(9)}));
        }
        QCOMPARE(firsts(), QList<int>{9});
    } else if (caso == QLatin1String("bad text")) {
        refused(QStringLiteral("select n from t whre n > ?"), {1});
        refused(QStringLiteral("select n from nowhere"), {});
    } else if (caso == QLatin1String("two statements")) {
        refused(QStringLiteral("select n from t; delete from t"), {});
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 5);
    } else if (caso == QLatin1String("values missing")) {
        refused(sql, {});
        refused(sql, {1, 2});
        QCOMPARE(firsts(), (QList<int>{1, 2}));
    }
}

void tst_Connection::recordsetNavigation()
{
    Recordset rs(
        {QStringLiteral("Codigo"), QStringLiteral("Nombre")},
        {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Luis")}, {3, QStringLiteral("ana")}});
    QCOMPARE(rs.RecordCount(), 3);
    QVERIFY(!rs.eof() && !rs.bof());
    rs.moveLast();
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 3);
    rs.moveNext();
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("codigo")));
    rs.moveFirst();
    rs.movePrevious();
    QVERIFY(rs.bof());
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("nombre"), QStringLiteral("LUIS")));
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 2);
    rs.moveNext();
    QVERIFY(rs.find(QStringLiteral("nombre"), QStringLiteral("ana")));
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 3);
    QVERIFY(!rs.find(QStringLiteral("nombre"), QStringLiteral("Pepe")));
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(DbError, rs.find(QStringLiteral("nada"), 1));
    Recordset empty({QStringLiteral("a")}, {});
    QVERIFY(empty.eof() && empty.bof());
}

void tst_Connection::unknownAccessTypeIsRefused()
{
    Dialect d(Dialect::Engine::SQLite);
    QVERIFY_THROWS_EXCEPTION(DbError, d.columnType(QStringLiteral("hyperlink")));
    QCOMPARE(d.columnType(QStringLiteral("TEXT(50)")),
             QStringLiteral("VARCHAR(50) COLLATE NOCASE"));
    QCOMPARE(Dialect(Dialect::Engine::PostgreSQL).columnType(QStringLiteral("text(50)")),
             QStringLiteral("CITEXT"));
}

void tst_Connection::backupCopiesTheSqliteFile()
{
    TestInstallation inst;
    Connection c;
    openFresh(inst, TestEngine::SQLite, c);
    createTable(c, QStringLiteral("t"), {{"nombre", "text(20)"}});
    c.execute(QStringLiteral("insert into t values (?)"), {QStringLiteral("O'Brien")});
    const QString copy = inst.path() + QStringLiteral("/copia de 'hoy'.db");
    QString error;
    QVERIFY2(c.backupTo(copy, &error), qPrintable(error));
    QVERIFY(!c.backupTo(copy, &error)); // never overwrites
    Connection other;
    QVERIFY(other.openSqliteFile(copy));
    QCOMPARE(other.scalar(QStringLiteral("select nombre from t")).toString(),
             QStringLiteral("O'Brien"));
}

namespace {
// What a path holds, to show that a refused open left it alone: its bytes, its permissions,
// and the files beside it (an engine that got as far as the file leaves its journal there).
struct Snapshot
{
    bool exists = false;
    QByteArray bytes;
    QFile::Permissions permissions;
    QStringList folder;

    static Snapshot of(const QString &path)
    {
        Snapshot s;
        const QFileInfo info(path);
        s.exists = info.exists();
        if (info.isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                s.bytes = f.readAll();
        }
        if (s.exists)
            s.permissions = info.permissions();
        s.folder = QDir(info.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (info.isDir())
            s.folder << QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        return s;
    }
    bool operator==(const Snapshot &) const = default;
};
} // namespace

void tst_Connection::badFilesAreRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("0 bytes") << "empty"
                             << "está vacío";
    QTest::newRow("random bytes") << "random"
                                  << "no es una base de datos";
    QTest::newRow("read-only") << "readonly"
                               << "es de solo lectura";
    QTest::newRow("a folder") << "folder"
                              << "es una carpeta";
    QTest::newRow("missing") << "missing"
                             << "No se encuentra";
}

void tst_Connection::badFilesAreRefusedUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("hosteleria.db"));
    if (kind == QLatin1String("empty")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("random")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray noise(8192, Qt::Uninitialized);
        QRandomGenerator(17).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        f.write(noise);
    } else if (kind == QLatin1String("readonly")) {
        {
            Connection c;
            QVERIFY(c.openSqliteFile(file, true));
            createTable(c, QStringLiteral("t"), {{"n", "long"}});
            insert(c, 1);
        }
        // Nobody may write it, root included (the tests run as root, who passes access()).
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    }
    QVERIFY(DataSource::write(
        QStringLiteral("hosteleria"),
        {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), file}},
        DataSource::Scope::User));
    const Snapshot before = Snapshot::of(file);

    Connection c;
    QVERIFY(!c.open(QStringLiteral("hosteleria")));
    QVERIFY2(c.lastError().contains(says), qPrintable(c.lastError()));
    QVERIFY2(c.lastError().contains(file), qPrintable(c.lastError()));
    QVERIFY(!c.isOpen());
    // Tools open files directly and are refused alike, except that they may create one.
    Connection direct;
    QVERIFY(!direct.openSqliteFile(file));
    QVERIFY2(direct.lastError().contains(says), qPrintable(direct.lastError()));

    QVERIFY(Snapshot::of(file) == before);
}

QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
