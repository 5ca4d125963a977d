#pragma once

#include "Entorno.h"
#include "TableColumns.h"

#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// One element of a field list: "column=value|".
struct CampoValor
{
    QString nombre;
    QString valor;
    bool operator==(const CampoValor &) const = default;
};

// The rows a change applies to: SQL with "?" placeholders and the values for them. An empty
// condition names no row; a change of every row has to be asked for with TodasLasFilas().
struct Condicion
{
    QString sql;
    QVariantList valores;
    bool todas = false;

    static Condicion TodasLasFilas() { return {{}, {}, true}; }
    bool vacia() const { return !todas && sql.trimmed().isEmpty(); }
    // The condition with its values written in, as the audit row keeps it.
    QString texto() const;
};

// What tells the programs' record writers apart.
struct OpcionesGrabacion
{
    bool columnaTienda = true; // every insert and update also writes the column "tienda"
    bool incidencias = true;   // an update asked to do so writes its audit row first

    static OpcionesGrabacion para(Programa programa);
};

// Writes one row change from a field list. Each value is bound by the type class of its
// column, so callers pass every value as the text a user would type ("12,5", "O'Brien").
// Nothing is caught: a failure reaches the caller, and a list, a name or a value that cannot
// be written stops the call before any statement is sent.
class Grabacion_BD
{
public:
    // How a value is bound: Literal as a number (or -1/0 for true/false), Decimal as a number
    // after "," becomes ".", Texto exactly as given, Fecha as a date and time.
    enum class Clase { Literal, Decimal, Texto, Fecha };

    explicit Grabacion_BD(OpcionesGrabacion opciones = OpcionesGrabacion::para(Entorno().programa));

    void Insert_BD_Local(Connection &BaseDatos,
                         const QString &Tabla,
                         const QString &Campos_Valores,
                         const QString &tienda = {});
    // GeneraIncidencia -1 writes the audit row first (Principal's build only).
    void Update_BD_Local(Connection &BaseDatos,
                         const QString &Tabla,
                         const QString &Campos_Valores,
                         const QString &tienda,
                         const Condicion &condicion,
                         int GeneraIncidencia = 0,
                         const QString &CodIncidencia = {},
                         const QString &DetalleModificacion = {},
                         const QString &textolibreincidencia = {});
    void Delete_BD_Local(Connection &BaseDatos, const QString &Tabla, const Condicion &condicion);

    // Inserts one row into Incidencias for a change of up to three audited columns (named in
    // DetalleModificacion, "|"-separated), only when one of them changes; with no audited
    // column the row is always written.
    void GenerarIncidencia(Connection &BaseDatos,
                           const QString &Tabla,
                           const Condicion &condicion,
                           const QList<CampoValor> &nuevos,
                           const QString &DetalleModificacion,
                           const QString &codigoIncidencia,
                           const QString &textolibreincidencia);

    // Reads a field list. Throws DbError for an empty list or a first element without "=".
    static QList<CampoValor> LeerCampos(const QString &Campos_Valores);
    static Clase ClaseDe(TableColumn::Type tipo);
    // The value to bind for a column of that class; throws DbError when the text is no value
    // of the class.
    static QVariant ValorCampo(Clase clase, const QString &valor, const QString &columna = {});

private:
    struct Preparado
    {
        QStringList columnas; // real column names
        QVariantList valores;
    };
    static QList<TableColumn> columnasDe(Connection &c, const QString &tabla);
    static Preparado preparar(const QList<TableColumn> &columnas,
                              const QString &tabla,
                              const QList<CampoValor> &campos);
    static void exigirCondicion(const Condicion &condicion);

    OpcionesGrabacion m_opciones;
};
