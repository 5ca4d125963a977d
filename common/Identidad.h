#pragma once

#include <QString>

// Identity part 1 of this computer (the serial number of its system volume as positive
// decimal text), worked out afresh at every call; "" when the volume cannot be read.
QString Codis();

// The identity cache the launcher fills at each of its starts: table `ListadosTemporal` of
// the reports database (`List1` = part 2, `List2` = part 1, one row). Each call opens its own
// connection to the data source "informes", reads the first row and closes again; "" when
// the table has no row. A missing data source or table throws DbError.
QString ObtenerList1();
QString ObtenerList2();

// The data source of the reports database.
inline QString NombreOrigenInformes()
{
    return QStringLiteral("informes");
}

// The identity a program runs with, fixed while it starts.
struct IdentidadPrograma
{
    QString Identificador1;
    QString Identificador2;
    // Part 1 immediately followed by part 2: the key of the terminal's rows.
    QString IdentificadorTerminal() const { return Identificador1 + Identificador2; }
};

// Principal and Clientes: both parts from the cache. With no part 1 in the cache both parts
// are worked out here as the launcher does (`IdentidadLanzador`), so that computers never
// share an empty identity and no row is keyed by part 1 alone; that is noted once in the
// program's log.
IdentidadPrograma IdentidadDesdeCache();
// Stock: part 1 live, part 2 from the cache.
IdentidadPrograma IdentidadStock();
// The launcher: both parts worked out here; it is the one that fills the cache.
IdentidadPrograma IdentidadLanzador();
