/*
 * Runs the mobile-order schema steps A1 to A11 in order through one PasosEsquema on the Hosteleria
 * catalogue, then returns what it gathered: the deferred steps, their reasons, whether the update
 * lock was in use and whether a change failed.
 */
#include "TablasAndroid.h"

#include "Connection.h"
#include "PasosEsquema.h"

ResultadoActualizacion ActualizarTablasAndroid(Connection &conexion, CopiaPrevia *copia)
{
    CopiaPrevia propia;
    const CerrojoActualizacion cerrojo(conexion);
    // Uses the caller's copy guard when one is given, else a local one that lives until the
    // function returns.
    PasosEsquema p(conexion, Catalogue::Database::Hosteleria, copia ? copia : &propia);
    if (cerrojo.enUso())
        p.marcarEnUso();
    // The registered devices sign up again once their table has the new column.
    const QStringList vaciarDispositivos{QStringLiteral("delete from DispositivosMoviles")};

    p.tabla("A1", "detalle_factura_temp_android");
    p.tabla("A2", "cabecera_factura_temp_android");
    p.tabla("A3", "cierre_pedidos_android");
    p.columna("A4", "detalle_factura_temp", "Android");
    // Each table's step comes before the steps that add its columns, e.g. A5 before A6–A8 and A3
    // before A9.
    p.tabla("A5", "DispositivosMoviles");
    p.columna("A6", "DispositivosMoviles", "Email", vaciarDispositivos);
    p.columna("A7", "DispositivosMoviles", "idMovil", vaciarDispositivos);
    p.columna("A8", "DispositivosMoviles", "NomDispositivo", vaciarDispositivos);
    p.columna("A9", "cierre_pedidos_android", "Enviado");
    p.columna("A10", "cabecera_factura_temp", "Android");
    p.columna("A11", "detalle_factura_temp_android", "mesa");
    return {p.aplazados(), p.motivos(), p.enUso(), p.cambioFallido()};
}
