#include "CambioEnCamino.h"

#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "ProxyCorte.h"
#include "TestSupport.h"

#include <QTest>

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
    const QVariant perdido = c.scalar(QStringLiteral("select pg_backend_pid()"));
    // Prepared before the lock: preparing an insert waits for it too.
    c.execute(insertar, {1});
    bloqueo = std::make_unique<Transaction>(otro);
    otro.execute(QStringLiteral("lock table t in exclusive mode"));
    proxy.cortarEn(QStringLiteral("insert into t"), ProxyCorte::Momento::Enviada);
    [&] {
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(insertar, {5}));
        QTRY_VERIFY(proxy.cortado());
        QVERIFY(c.commitCut());
        QTRY_VERIFY(otro.scalar(QStringLiteral("select count(*) from pg_locks where pid = ? and "
                                               "not granted"),
                                {perdido})
                        .toInt()
                    > 0);
    }();
    return perdido;
}
