/*
 * Opens the reports database on a connection of its own, logging the error and returning false
 * when that fails, then runs three schema steps on the Informes catalogue with no prior copy.
 */
#include "TablasCliente.h"

#include "Connection.h"
#include "ErrorLog.h"
#include "PasosEsquema.h"
#include "Platform.h"

bool CrearTablasTemporalesLocales()
{
    std::unique_ptr<Connection> informes = Platform::current().newConnection();
    if (!informes->open(OrigenInformes())) {
        GrabarError(QStringLiteral("**Error Nro:  121"), informes->lastError());
        return false;
    }
    // A local cache of sales, not worth a copy before it changes.
    PasosEsquema p(*informes, Catalogue::Database::Informes, nullptr);
    p.tabla("C1", "detalle_factura_temp");
    p.tabla("C2", "cabecera_factura_temp");
    // Comes after C2, the step for the same table.
    p.columna("C3", "cabecera_factura_temp", "TerminalActivo");
    return true;
}
