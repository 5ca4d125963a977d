#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;
class CopiaPrevia;

// What the start-up knows when it upgrades the schema.
struct OpcionesActualizacion
{
    QString TipoPrograma;   // the edition in upper case ("RESTAURANTE", "COPAS", "FASTFOOD", ...)
    QString Identificador1; // identity part 1 of this computer
};

struct ResultadoActualizacion
{
    // Steps whose probe or look-up failed for another reason than a missing table or column
    // (a locked or unreachable database): nothing was changed for them, and they are tried
    // again at the next start.
    QStringList aplazados;
    // Why each of them was left (the failure met), in the same order.
    QStringList motivos;
    // Another computer held the database longer than a statement waits for a lock: the step
    // that met the lock and every one after it wait for the next start.
    bool enUso = false;
    // Why the first change that could not be made failed (a full disk, say), when one failed
    // for another reason than another computer's lock; its step is tried at the next start.
    QString cambioFallido;
};

// Brings the shared database on `conexion`, and the identity cache table of this computer's
// reports database, to the current schema by probe and repair, step by step in a fixed
// order, and fills in the default data. Runs at every start; on an up-to-date database it
// only opens its probes and look-ups. Failures of most steps are ignored (the change is tried
// again at the next start); the steps that keep the TipoCaja, NumCierreCaja and permission
// rows log their failure through GrabarError and the upgrade goes on. A copy of the database
// is kept before the first change (see CopiaPrevia); pass the start's copy guard so that the
// mobile-order upgrade after it shares the one copy.
ResultadoActualizacion ActualizarBaseDatos(Connection &conexion,
                                           const OpcionesActualizacion &opciones,
                                           CopiaPrevia *copia = nullptr);

// The start's upgrade as Principal runs it: the shared database and, in the RESTAURANTE
// edition, the mobile-order tables, under one hold of the upgrade's lock (another computer
// starting now waits for both) and sharing one copy of the database. When another computer
// holds the lock longer than a statement waits, nothing is tried and every step waits for the
// next start.
ResultadoActualizacion ActualizarAlArrancar(Connection &conexion,
                                            const OpcionesActualizacion &opciones);

// What a column step adds: its table, and its column with those that later column steps add
// to the same table (they come with it, when missing too), each with the value the rows
// already there get. No columns when the step's column belongs to another edition. A step that
// has no line among the column steps throws std::logic_error naming it, in every build.
struct ColumnasDePaso
{
    QString tabla;
    QStringList columnas;
    QVariantList valores;
};
ColumnasDePaso ColumnasDelPaso(const char *paso, const QString &edicion);

// Copies each product family's `hechoen` to the products of that family. A family whose
// value is Null (or no number) is skipped.
void CopiarHechoEnProductos(Connection &conexion);

// The next free product code: the highest numeric value among the product codes plus one,
// 1 when there is no product. A code is read as its leading number (blanks ignored); a code
// that holds no number counts as 0.
qint64 SiguienteCodigoProducto(Connection &conexion);
