/*
 * Helpers for tests of a change whose answer the network lost. Data sources are routed through
 * ProxyCorte to the same server and database. One helper leaves an insert held at the server
 * behind another session's table lock. RolOrdinario is a throwaway login role limited to table t,
 * and filasFinalRehusado declares the rows for the revoked-rights tests.
 */
#include "CambioEnCamino.h"

#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "ProxyCorte.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

// The user, password and database come from `directo`; only the host and port are those of the
// proxy.
void escribirOrigenPorProxy(const QString &nombre,
                            const DataSourceInfo &directo,
                            const ProxyCorte &proxy)
{
    writePgSource(nombre,
                  {{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("port"), QString::number(proxy.puerto())},
                   {QStringLiteral("user"), directo.entry(QStringLiteral("Username"))},
                   {QStringLiteral("password"), directo.password()}},
                  directo.database());
}

QVariant perderCambioEsperandoCerrojo(Connection &c,
                                      Connection &otro,
                                      ProxyCorte &proxy,
                                      std::unique_ptr<Transaction> &bloqueo)
{
    const QString insertar = QStringLiteral("insert into t values (?)");
    // The session's server process id is read before the cut, since afterwards that session can no
    // longer be asked.
    const QVariant perdido = c.scalar(QStringLiteral("select pg_backend_pid()"));
    // Prepared before the lock: preparing an insert waits for it too.
    c.execute(insertar, {1});
    bloqueo = std::make_unique<Transaction>(otro);
    otro.execute(QStringLiteral("lock table t in exclusive mode"));
    // The cut comes once the insert has been sent, so the server has it while the client never
    // gets its answer.
    proxy.cortarEn(QStringLiteral("insert into t"), ProxyCorte::Momento::Enviada);
    // QVERIFY returns from the lambda on failure, so perdido is still returned; the caller checks
    // whether the test failed.
    [&] {
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(insertar, {5}));
        QTRY_VERIFY(proxy.cortado());
        QVERIFY(c.commitCut());
        // An ungranted lock for that process shows the server is holding the insert, waiting on
        // `otro`'s lock.
        QTRY_VERIFY(otro.scalar(QStringLiteral("select count(*) from pg_locks where pid = ? and "
                                               "not granted"),
                                {perdido})
                        .toInt()
                    > 0);
    }();
    return perdido;
}

namespace {

QString aleatorio()
{
    // A random 64-bit value in hex, which keeps role names and passwords from clashing between
    // runs.
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// Runs the statement `plantilla` makes (format()'s %I and %L) of `valores`, quoted by the server.
void formatear(Connection &c, const QString &plantilla, const QVariantList &valores)
{
    QStringList marcas;
    for (qsizetype i = 0; i < valores.size(); ++i)
        marcas << QStringLiteral("?::text");
    QVariantList todos{plantilla};
    todos << valores;
    c.execute(
        c.scalar(
             QStringLiteral("select format(?::text, %1)").arg(marcas.join(QStringLiteral(", "))),
             todos)
            .toString());
}

} // namespace

RolOrdinario::RolOrdinario(Connection &admin,
                           const QString &nombre,
                           const DataSourceInfo &directo,
                           const ProxyCorte &proxy)
    : m_admin(admin)
    , m_rol(QStringLiteral("tez_rol_") + aleatorio())
{
    const QString clave = aleatorio();
    formatear(admin, QStringLiteral("create role %I login password %L"), {m_rol, clave});
    formatear(admin, QStringLiteral("grant select, insert, update, delete on t to %I"), {m_rol});
    writePgSource(nombre,
                  {{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("port"), QString::number(proxy.puerto())},
                   {QStringLiteral("user"), m_rol},
                   {QStringLiteral("password"), clave}},
                  directo.database());
}

RolOrdinario::~RolOrdinario()
{
    // A destructor must not throw, so a failed drop only leaves a warning and the role behind.
    try {
        // The role's grants on t must go before the role itself can be dropped.
        formatear(m_admin, QStringLiteral("drop owned by %I"), {m_rol});
        formatear(m_admin, QStringLiteral("drop role %I"), {m_rol});
    } catch (const DbError &e) {
        qWarning("role %s left on the test server: %s", qPrintable(m_rol), qPrintable(e.message()));
    }
}

void filasFinalRehusado()
{
    QTest::addColumn<QString>("revocado");
    QTest::addColumn<QString>("falta");
    QTest::newRow("pg_terminate_backend revoked")
        << "revoke execute on function pg_catalog.pg_terminate_backend from public"
        << "ejecutar pg_terminate_backend";
    QTest::newRow("pg_stat_activity revoked")
        << "revoke select on pg_catalog.pg_stat_activity from public"
        << "leer pg_catalog.pg_stat_activity";
}
