#include "Identidad.h"

#include "Connection.h"
#include "DbError.h"
#include "Identity.h"
#include "Platform.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcIdentidad, "tezmarin.identidad")

// One column of the cache's first row.
QString leerCache(const QString &columna)
{
    Connection informes;
    if (!informes.open(NombreOrigenInformes()))
        throw DbError(informes.lastError());
    Recordset rs = informes.query(QStringLiteral("select list1, list2 from listadostemporal"));
    return rs.isEmpty() ? QString() : rs.text(columna);
}

} // namespace

QString Codis()
{
    return Platform::current().identity().part1();
}

QString ObtenerList1()
{
    return leerCache(QStringLiteral("list1"));
}

QString ObtenerList2()
{
    return leerCache(QStringLiteral("list2"));
}

IdentidadPrograma IdentidadDesdeCache()
{
    IdentidadPrograma id;
    id.Identificador1 = ObtenerList2();
    id.Identificador2 = ObtenerList1();
    if (id.Identificador1.isEmpty()) {
        // The whole identity as the launcher makes it: a row keyed by part 1 alone would stay
        // beside the real one once the launcher has filled the cache.
        id = IdentidadLanzador();
        static bool noted = false;
        if (!noted) {
            noted = true;
            qCWarning(
                lcIdentidad,
                "The identity cache holds no part 1; using this computer's own identity (%s).",
                qPrintable(id.IdentificadorTerminal()));
        }
    }
    return id;
}

IdentidadPrograma IdentidadStock()
{
    return {Codis(), ObtenerList1()};
}

IdentidadPrograma IdentidadLanzador()
{
    Identity &identity = Platform::current().identity();
    return {identity.part1(), identity.part2()};
}
