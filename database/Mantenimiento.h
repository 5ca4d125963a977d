#pragma once

#include <QString>

class Connection;

// Upkeep of the shared database's data that Principal runs at fixed points of its start,
// and the demo-data wipe.

// Rebuilds the ticket template when the table holds no line.
void ComprobarDatosImpresion(Connection &c);
// Writes the fifteen lines of the ticket template anew from the company data, in one
// transaction.
void CrearDatosImpresion(Connection &c);
// The fixed text of line 8, which the terminal registration writes again after an update.
QString LineaImpuestosTicket();

// Entries of the suite's report list, added when missing.
void AñadirListadoPromociones(Connection &c);
void AñadirListadoGastos(Connection &c);
void AñadirListadoPedidosCocina(Connection &c);

// Printers whose drawer sequence still holds the old "CHR..." form get the numeric one.
void CorregirSecuenciaImpresoras(Connection &c);

// True when Opciones has no row at all.
bool OpcionesVacia(Connection &c);

// A computer's first run, once its Opciones row is there (Principal's start after the set-up
// program, make_database --computer): the demo-data wipe stays on offer (EliminarDatos 0) only
// while the database has exactly one computer.
void ActualizarEliminarDatos(Connection &c);

// The demo-data wipe. A copy of the database is kept first in `carpetaCopias` (its path
// goes to *copia; no copy, no wipe); then the business tables are emptied and the counters reset
// in one transaction, and only then is the demo data marked as removed. On failure nothing
// has changed and *error holds the reason.
bool EliminarDatosPrueba(Connection &c,
                         const QString &carpetaCopias,
                         QString *error = nullptr,
                         QString *copia = nullptr);
// The statements of the wipe, in order (without the flag).
void VaciarBaseDatos(Connection &c);

// Points the data source "Hosteleria" back at the working database when the connection is
// on a year-end archive (a path holding "cierresanuales" below the "fotos" folder), and
// reconnects `c`. Returns false, with the reason, when a repair was needed but failed; true
// when nothing was to be done or the repair worked.
bool ModificarDSN(Connection &c, QString *error = nullptr);
// The working database file for an archive path, or "" when the path is not an archive
// (no "cierresanuales") or has no "fotos" to cut at.
QString BaseDatosDeTrabajo(const QString &rutaArchivo);
