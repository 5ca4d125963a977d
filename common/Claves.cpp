#include "Claves.h"

#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "DesenlaceToque.h"
#include "Entorno.h"
#include "Platform.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <optional>

namespace Claves {

namespace {

constexpr int kEsperaMaxima = 30;
// The count stops growing long before its column would overflow: the wait is the longest
// from the sixth try on.
constexpr int kFallosMaximos = 1000;

// The count lives in the shared database, one row per password and computer, so it holds for
// every program of the computer and outlives them: `Indice` names the password, `DatoA` the
// computer (identity part 1), `DatoN` the wrong tries in a row and `Otros` the moment of the
// last one (UTC).
const QString kPrefijo = QStringLiteral("EsperaClave_");

struct Fallos
{
    int seguidos = 0;
    QDateTime ultimo;
    // The last try counted, by a name of its own: a try that a lost connection may have stored is
    // found again by it, never mistaken for another program's try, which the count alone may be.
    QString prueba;
};

// Tries whose count the database would not take (a lock, a lost connection) still count here
// for the rest of the run, by database and password.
QHash<QString, Fallos> &enMemoria()
{
    static QHash<QString, Fallos> m;
    return m;
}

QString claveMemoria(const Connection &c, const QString &clave)
{
    return c.databaseName() + QLatin1Char('|') + Entorno().parte1() + QLatin1Char('|') + clave;
}

QDateTime ahora()
{
    return Platform::current().clock().now().toUTC();
}

QString momento(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// 64 random bits: no other try, on any computer, carries the same.
QString nuevaPrueba()
{
    return QStringLiteral("%1").arg(
        QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// `Otros` holds the moment of the last try, then its name after a blank (a count stored before
// tries had names holds the moment alone).
Fallos leer(Connection &c, const QString &clave)
{
    const Recordset rs
        = c.query(QStringLiteral("select DatoN, Otros from relaciones_fijas "
                                 "where Indice = ? and DatoA = ? order by DatoN desc"),
                  {kPrefijo + clave, Entorno().parte1()});
    Fallos f;
    if (rs.isEmpty())
        return f;
    f.seguidos = std::clamp(rs.value(QStringLiteral("DatoN")).toInt(), 0, kFallosMaximos);
    const QString otros = rs.text(QStringLiteral("Otros"));
    const qsizetype blanco = otros.indexOf(QLatin1Char(' '));
    f.ultimo = QDateTime::fromString(otros.left(blanco), Qt::ISODateWithMs);
    if (blanco >= 0)
        f.prueba = otros.mid(blanco + 1);
    return f;
}

void guardar(Connection &c, const QString &clave, const Fallos &f)
{
    const QString indice = kPrefijo + clave;
    const QString equipo = Entorno().parte1();
    const QString otros
        = f.prueba.isEmpty() ? momento(f.ultimo) : momento(f.ultimo) + QLatin1Char(' ') + f.prueba;
    Transaction t(c);
    c.execute(QStringLiteral("delete from relaciones_fijas where Indice = ? and DatoA = ?"),
              {indice, equipo});
    c.execute(QStringLiteral(
                  "insert into relaciones_fijas (Indice, DatoN, DatoA, Otros) values (?, ?, ?, ?)"),
              {indice, f.seguidos, equipo, otros});
    t.commit();
}

// The count `guardados` the database holds, or the one this run kept when the database would not
// take a later one.
Fallos conMemoria(const Connection &c, const QString &clave, Fallos guardados)
{
    const auto m = enMemoria().constFind(claveMemoria(c, clave));
    if (m != enMemoria().cend() && (guardados.seguidos == 0 || m->ultimo > guardados.ultimo))
        return *m;
    return guardados;
}

// Runs `usar`, which reads or writes the program's own record of the tries on `c`. A lost
// connection takes nothing of what the user asked for (DesenlaceToque::RegistroPropio): the
// program's connection is opened again and `usar` run again, which finds first what a lost write
// left; twice more at most. False when the database would not serve it.
bool registroPropio(Connection &c, const std::function<void()> &usar)
{
    const DesenlaceToque::RegistroPropio propio;
    for (int vez = 0;; ++vez) {
        try {
            usar();
            return true;
        } catch (const DbError &) {
            if (vez == 2 || !c.lost() || &c != ConexionSlot().get())
                return false;
            RecuperarConexion();
            if (!c.isOpen())
                return false;
        }
    }
}

// Writes the count; the run keeps it when the database will not.
void anotar(Connection &c, const QString &clave, const Fallos &f)
{
    if (registroPropio(c, [&] { guardar(c, clave, f); }))
        enMemoria().remove(claveMemoria(c, clave));
    else
        enMemoria().insert(claveMemoria(c, clave), f);
}

int espera(int seguidos)
{
    return seguidos <= 0  ? 0
           : seguidos > 5 ? kEsperaMaxima
                          : std::min(kEsperaMaxima, 1 << (seguidos - 1));
}

} // namespace

bool Coinciden(const QString &tecleada, const QString &guardada)
{
    // Both are hashed first: the comparison below then takes the same steps whatever the
    // lengths and wherever the first difference lies.
    const auto resumen = [](const QString &s) {
        return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char *>(s.utf16()),
                                                       s.size() * qsizetype(sizeof(char16_t))),
                                        QCryptographicHash::Sha256);
    };
    const QByteArray a = resumen(tecleada);
    const QByteArray b = resumen(guardada);
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferencia |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diferencia == 0;
}

QString DeGerencia()
{
    return QStringLiteral("Gerencia");
}

QString DeEmpleado(int codigo)
{
    return QStringLiteral("Empleado_%1").arg(codigo);
}

int SegundosDeEspera(Connection &c, const QString &clave)
{
    Fallos f;
    // What could not be read is what this run counted.
    registroPropio(c, [&] { f = leer(c, clave); });
    f = conMemoria(c, clave, f);
    const int segundos = espera(f.seguidos);
    const QDateTime now = ahora();
    if (segundos == 0 || !now.isValid())
        return 0;
    // A last try that lies ahead (the clock was set back), or whose moment cannot be read, is
    // counted from now.
    if (!f.ultimo.isValid() || f.ultimo > now) {
        f.ultimo = now;
        anotar(c, clave, f);
    }
    const qint64 quedan = now.msecsTo(f.ultimo.addSecs(segundos));
    return quedan <= 0 ? 0 : int((quedan + 999) / 1000);
}

void AnotarFallo(Connection &c, const QString &clave)
{
    // Counted once, whatever the loss met: read and written again after it, unless the lost run
    // stored this very try.
    const QString prueba = nuevaPrueba();
    const QDateTime cuando = ahora();
    std::optional<Fallos> contado;
    const auto contar = [&](Fallos f) {
        f.seguidos = std::min(f.seguidos + 1, kFallosMaximos);
        f.ultimo = cuando;
        f.prueba = prueba;
        return f;
    };
    const bool guardado = registroPropio(c, [&] {
        const Fallos guardados = leer(c, clave);
        if (guardados.prueba == prueba)
            return;
        contado = contar(conMemoria(c, clave, guardados));
        guardar(c, clave, *contado);
    });
    if (guardado)
        enMemoria().remove(claveMemoria(c, clave));
    else
        enMemoria().insert(claveMemoria(c, clave),
                           contado ? *contado : contar(conMemoria(c, clave, {})));
}

void OlvidarFallos(Connection &c, const QString &clave)
{
    enMemoria().remove(claveMemoria(c, clave));
    const QVariantList fila{kPrefijo + clave, Entorno().parte1()};
    // The user is in; a count left behind only holds back the next wrong try.
    registroPropio(c, [&] {
        // Looked for first: most right passwords follow no wrong one, and need write nothing.
        if (c.scalar(QStringLiteral("select count(*) from relaciones_fijas "
                                    "where Indice = ? and DatoA = ?"),
                     fila)
                .toInt()
            > 0)
            c.execute(QStringLiteral("delete from relaciones_fijas where Indice = ? and DatoA = ?"),
                      fila);
    });
}

QString TextoEspera(int segundos)
{
    return segundos == 1
               ? QStringLiteral("Espere 1 segundo antes de volver a intentarlo.")
               : QStringLiteral("Espere %1 segundos antes de volver a intentarlo.").arg(segundos);
}

} // namespace Claves
