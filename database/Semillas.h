#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>

class Connection;

// The default data that the schema upgrade writes: colour schemes, flags, settings rows,
// promotions and remarks, the permission catalogue and the default employee profile.
// Every row is written with bound values; a failing insert throws DbError.

// '' as a value: an empty text, not Null.
QString TextoVacio();

// Colour schemes of `colores`: the scheme number and its fourteen colours in column order
// (Color_Padre ... Color_Resalto), as "&H" texts in blue-green-red order.
struct EsquemaColor
{
    int id;
    std::array<const char *, 14> colores;
};
// Schemes 1 to 4 as written when the table is created (scheme 4 at its first colours). The
// upgrade and the edition launcher's CrearColores write these same rows.
const std::array<EsquemaColor, 4> &EsquemasColor();
// Inserts the four schemes into an existing `colores` table.
void InsertarEsquemasColor(Connection &c);

// Scheme 4's newer colours: the columns that change and their values; the other seven
// colours keep their first values.
struct ColorCambiado
{
    const char *columna;
    const char *valor;
};
const std::array<ColorCambiado, 7> &ColoresNuevosEsquema4();

// Country flags of `banderas`: picture file, country, telephone prefix ('' when none).
struct Bandera
{
    const char *archivo;
    const char *nombre;
    const char *prefijo;
};
const std::array<Bandera, 23> &Banderas();
void InsertarBandera(Connection &c, const Bandera &b);
// Every flag of Banderas(), in one statement.
void InsertarBanderas(Connection &c);
// The flag row of a country, by name (the upgrade adds Mexico and Panama when missing).
const Bandera &BanderaDe(const QString &nombre);

// A row of Relaciones_Fijas; a null QVariant leaves the column Null.
struct FilaRelacion
{
    QString indice;
    QVariant datoN;
    QVariant datoA;
    QVariant otros;
};
// The settings rows that the upgrade writes when they are missing, by key ("Pedido_Fast",
// "FormatoFactura", "IdentificadorFiscal", "CompartirVentasRed", "Cotizacion_Euro",
// "Cotizacion_Dolar", "Cotizacion_Otro", "NumCierreCaja", "PropinasActivadas"). The
// per-computer "TipoCaja" row is made by FilaTipoCaja.
FilaRelacion FilaRelacionFija(const QString &indice);
FilaRelacion FilaTipoCaja(const QString &identificador1);
void InsertarFilaRelacion(Connection &c, const FilaRelacion &fila);

// Promotions of the COPAS edition, written when `Promociones` is created.
struct Promocion
{
    int numero;
    const char *descripcion;
    int activo;
    double cantidad;
    double importe;
    double porcentaje;
};
const std::array<Promocion, 5> &PromocionesCopas();
// The promotions in one statement.
void InsertarPromociones(Connection &c, const std::array<Promocion, 5> &promociones);

// Predefined order remarks, written when `obsPredefinidas` is created.
struct Observacion
{
    int cod;
    const char *descripcion;
    int posicion;
};
// Six remarks for "COPAS", eight for any other edition.
QList<Observacion> ObservacionesPredefinidas(const QString &tipoPrograma);
// The observations given, in one statement.
void InsertarObservaciones(Connection &c, const QList<Observacion> &observaciones);

// Entry and cloakroom products of the COPAS edition; the restaurant edition gets only the
// last one, 'Ticket Ropero'.
struct ProductoEntrada
{
    const char *nombre;
    const char *descripcion;
    double coste;
    double margen;
    double precio;
};
const std::array<ProductoEntrada, 4> &ProductosEntradas();
// Inserts the product under the given code, written as decimal digits.
void InsertarProductoEntrada(Connection &c, qint64 codigo, const ProductoEntrada &p);

// The permission catalogue: one guardable control of the suite's screens.
struct Atributo
{
    int codigo;
    const char *form;
    const char *formDesc;
    const char *boton;
    const char *botonDesc;
    const char *botonAuxiliar; // "" for none
};
// The 105 entries written when `Atributos` is created (1 to 108, less 20, 82 and 107).
const std::array<Atributo, 105> &AtributosIniciales();
// Entries 109 to 113, added later by the upgrade when their control is missing.
const Atributo &AtributoAñadido(int codigo);
// Entry 22's description before and after the upgrade renames it.
QString DescripcionBorrarVentaAntigua();
QString DescripcionBorrarVentaNueva();
// Inserts one entry with Administrar = yes.
void InsertarAtributo(Connection &c, const Atributo &a);
// Fills an empty `Atributos` with the 105 entries; writes nothing when the table holds rows.
// A failing insert ends it (DbError).
void CrearAtributos(Connection &c);

// The default profile of an employee: 35 perfiles rows, a screen row (boton "") or a button
// row with its label ("" for none).
struct FilaPerfil
{
    const char *formulario;
    const char *boton;
    const char *label;
};
const std::array<FilaPerfil, 35> &PerfilPorDefecto();
// Writes the 35 rows for the employee without looking for existing ones.
void CrearPerfilEmpleado(Connection &c, int empleado);
