/*
 * Finds the highest code and holds it by updating the rows that have it to their own value, then
 * reads the maximum again until it equals the one already locked.
 */
#include "CodigoBloqueado.h"

#include "Connection.h"

std::optional<qlonglong>
CodigoMaximoBloqueado(Connection &c, const QString &tabla, const QString &filtro)
{
    const QString maximo = QStringLiteral("select max(codigo) from ") + tabla + filtro;
    const QString bloqueo = QStringLiteral("update ") + tabla
                            + QStringLiteral(" set codigo = codigo where codigo = ?");
    std::optional<qlonglong> bloqueado;
    for (;;) {
        const QVariant m = c.scalar(maximo);
        if (m.isNull())
            return std::nullopt;
        const qlonglong n = m.toLongLong();
        // A second read equal to the locked value means no higher code was added between the read
        // and the lock; a different one is locked next and checked again.
        if (bloqueado && *bloqueado == n)
            return n;
        c.execute(bloqueo, {n});
        bloqueado = n;
    }
}
