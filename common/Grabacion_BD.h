#pragma once

#include "Dialect.h"
#include "Entorno.h"
#include "TableColumns.h"

#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// One column and the value it is to take: a text, a whole or decimal number, a bool, a date
// (QDate, QDateTime, or QTime for a time of day) or a null QVariant for Null.
struct Campo
{
    QString nombre;
    QVariant valor;
    bool operator==(const Campo &) const = default;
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
    bool incidencias = true;   // an update asked to do so writes its audit row with it

    static OpcionesGrabacion para(Programa programa);
};

// Writes one row change. Every value is bound as it is, converted only to its column's type
// class; a value that is no value of that class, a name that is not a column, or a list the
// writer cannot carry faithfully stops the call before any statement is sent. Nothing is
// caught: a failure reaches the caller.
class Grabacion_BD
{
public:
    // A column's type class: Literal a whole number (a bool as -1/0), Decimal any number,
    // Texto a text, Fecha a date and time.
    enum class Clase { Literal, Decimal, Texto, Fecha };

    explicit Grabacion_BD(OpcionesGrabacion opciones = OpcionesGrabacion::para(Entorno().programa));

    // Typed values. A text given for a number or a date column is read in the regional
    // settings (Platform::formats()).
    void Insert_BD_Local(Connection &BaseDatos,
                         const QString &Tabla,
                         const QList<Campo> &campos,
                         const QString &tienda = {});
    // GeneraIncidencia -1 writes the audit row in the same transaction (Principal's build
    // only): a change that fails leaves no audit row.
    void Update_BD_Local(Connection &BaseDatos,
                         const QString &Tabla,
                         const QList<Campo> &campos,
                         const QString &tienda,
                         const Condicion &condicion,
                         int GeneraIncidencia = 0,
                         const QString &CodIncidencia = {},
                         const QString &DetalleModificacion = {},
                         const QString &textolibreincidencia = {});

    // The same from a field list "col=value|col=value|" (see LeerCampos and ValorCampo), for
    // callers that hold one. Named apart so that a braced list of fields is never read as a
    // text.
    void Insert_BD_Local_Lista(Connection &BaseDatos,
                               const QString &Tabla,
                               const QString &Campos_Valores,
                               const QString &tienda = {});
    void Update_BD_Local_Lista(Connection &BaseDatos,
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
    // column the row is always written. `nuevos` are the values as they are to be bound.
    void GenerarIncidencia(Connection &BaseDatos,
                           const QString &Tabla,
                           const Condicion &condicion,
                           const QList<Campo> &nuevos,
                           const QString &DetalleModificacion,
                           const QString &codigoIncidencia,
                           const QString &textolibreincidencia);

    // Reads a field list into texts. Throws DbError for what it cannot carry faithfully: an
    // empty list, a piece without "=", a piece with a second "=", text after the last "|".
    // Empty pieces ("||") are skipped.
    static QList<Campo> LeerCampos(const QString &Campos_Valores);
    static Clase ClaseDe(TableColumn::Type tipo);
    // The value to bind for a field-list text: numbers in statement notation ("," read as "."
    // for the Decimal class), "true"/"false" and "null" as the words, dates as the screens
    // write them. Throws DbError when the text is no value of the class.
    static QVariant ValorCampo(Clase clase, const QString &valor, const QString &columna = {});
    // The value to bind for a typed value; throws DbError when it is no value of the class.
    static QVariant ValorTipado(Clase clase, const QVariant &valor, const QString &columna = {});

private:
    struct Preparado
    {
        QList<Campo> campos; // real column names, values as bound
        QVariantList valores() const;
    };
    void insertar(Connection &c,
                  const QString &tabla,
                  const QList<Campo> &campos,
                  bool deLista,
                  const QString &tienda);
    void actualizar(Connection &c,
                    const QString &tabla,
                    const QList<Campo> &campos,
                    bool deLista,
                    const QString &tienda,
                    const Condicion &condicion,
                    int GeneraIncidencia,
                    const QString &CodIncidencia,
                    const QString &DetalleModificacion,
                    const QString &textolibreincidencia);
    Preparado preparar(Connection &c,
                       const QString &tabla,
                       const QList<Campo> &campos,
                       bool deLista,
                       bool conTienda,
                       const QString &tienda) const;
    static QList<TableColumn> columnasDe(Connection &c, const QString &tabla);
    static void exigirCondicion(const Condicion &condicion);

    OpcionesGrabacion m_opciones;
};
