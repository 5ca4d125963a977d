/*
 * Checks a candidate management password and stores it. MotivoRechazo returns a Spanish refusal
 * message, or an empty string when the password is accepted. GrabarClaveGerencia writes the value
 * inside a transaction and copies it into the run's globals only after the commit.
 */
#include "Gerencia.h"

#include "Connection.h"
#include "Globales.h"
#include "Platform.h"

#include <algorithm>

namespace Gerencia {

QString MotivoRechazo(const QString &clave)
{
    if (clave.isEmpty())
        return QStringLiteral("La contraseña no puede estar vacía.");
    // Length is tested before the digits, so "123456789" gets the length message.
    if (clave.size() > LongitudMaxima)
        return QStringLiteral("La contraseña no puede tener más de %1 números.")
            .arg(LongitudMaxima);
    const bool soloDigitos = std::all_of(clave.cbegin(), clave.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!soloDigitos)
        return QStringLiteral("La contraseña sólo puede tener números, sin comas ni otros signos.");
    return {};
}

void GrabarClaveGerencia(Connection &c, const QString &clave)
{
    // Never in a statement a server logs, whatever it is set to log.
    Transaction t(c);
    // An update that touches no row means VALORES_FIJOS is empty, so the row is inserted instead.
    if (c.executeSecret(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"), {clave}) <= 0)
        c.executeSecret(QStringLiteral("insert into VALORES_FIJOS (ClaveGerencia) values (?)"),
                        {clave});
    t.commit();
    Globales().ClaveGerencia = clave;
}

} // namespace Gerencia
