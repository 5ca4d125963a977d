#include "Gerencia.h"

#include "Connection.h"
#include "Globales.h"
#include "Platform.h"

#include <QDateTime>

#include <algorithm>

namespace Gerencia {

namespace {

constexpr int kEsperaMaxima = 30;

struct Fallos
{
    int seguidos = 0;
    QDateTime hasta;
};

Fallos &fallos()
{
    static Fallos f;
    return f;
}

QDateTime ahora()
{
    return Platform::current().clock().now();
}

} // namespace

QString MotivoRechazo(const QString &clave)
{
    if (clave.isEmpty())
        return QStringLiteral("La contraseña no puede estar vacía.");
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
    Transaction t(c);
    if (c.execute(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"), {clave}) <= 0)
        c.execute(QStringLiteral("insert into VALORES_FIJOS (ClaveGerencia) values (?)"), {clave});
    t.commit();
    Globales().ClaveGerencia = clave;
}

int SegundosDeEspera()
{
    const Fallos &f = fallos();
    if (f.seguidos == 0 || !f.hasta.isValid())
        return 0;
    const qint64 ms = ahora().msecsTo(f.hasta);
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

void AnotarFallo()
{
    Fallos &f = fallos();
    ++f.seguidos;
    const int segundos
        = f.seguidos > 6 ? kEsperaMaxima : std::min(kEsperaMaxima, 1 << (f.seguidos - 1));
    f.hasta = ahora().addSecs(segundos);
}

void OlvidarFallos()
{
    fallos() = {};
}

QString TextoEspera(int segundos)
{
    return segundos == 1
               ? QStringLiteral("Espere 1 segundo antes de volver a intentarlo.")
               : QStringLiteral("Espere %1 segundos antes de volver a intentarlo.").arg(segundos);
}

} // namespace Gerencia
