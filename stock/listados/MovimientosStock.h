#pragma once

#include <QDate>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedData>
#include <QString>
#include <QVariant>

#include "Formats.h"
#include "Recordset.h"

#include <optional>

class Connection;

// The stock movements of the movement listing, one loader per kind. Each loader reads the
// shared database and returns its rows; the screen shows them and the print reads the values
// back, and of the texts only the quantity's.
namespace Movimientos {

// What every loader lists: both days whole, and one product or all ("").
struct Filtro
{
    QDate desde;
    QDate hasta;
    QString producto;
};

// A text that many rows share (a product's name, a kind, a sale's number), held by a row as
// one pointer.
class TextoComun
{
public:
    TextoComun() = default;
    explicit TextoComun(const QString &texto);
    // Empty when none was given.
    const QString &texto() const;

private:
    struct Datos : QSharedData
    {
        QString texto;
    };
    QExplicitlySharedDataPointer<Datos> d;
};

// One movement. A year of a venue's sale lines is a million rows, all held by the screen: the
// row keeps its values only, and the grid's texts are made from them when asked.
struct Fila
{
    // How the grid writes the value: as a plain number, or with two or three decimals.
    enum class FormatoValor : quint8 { Numero, DosDecimales, TresDecimales };

    // As stored; invalid when the column is Null.
    QDateTime fecha;

    // Name of the product, trimmed; empty when the product is no longer in Productos.
    const QString &producto() const { return m_producto.texto(); }
    // Kind text and the document the movement comes from.
    const QString &tipo() const { return m_tipo.texto(); }
    const QString &documento() const { return m_documento.texto(); }
    void setProducto(const TextoComun &t) { m_producto = t; }
    void setTipo(const TextoComun &t) { m_tipo = t; }
    void setDocumento(const TextoComun &t) { m_documento = t; }

    // The quantity (inventories: the store's count), and the kitchen and bar count of an
    // inventory, Null when not counted.
    std::optional<double> cantidad() const { return leido(HayCantidad, m_cantidad); }
    std::optional<double> cantidadBarra() const { return leido(HayBarra, m_cantidadBarra); }
    // The row's value; none when the product is missing.
    std::optional<double> valor() const { return leido(HayValor, m_valor); }
    FormatoValor formatoValor() const { return FormatoValor(m_formatoValor); }
    void setCantidad(double v) { poner(HayCantidad, m_cantidad, v); }
    void setCantidadBarra(double v) { poner(HayBarra, m_cantidadBarra, v); }
    void setValor(double v, FormatoValor formato)
    {
        poner(HayValor, m_valor, v);
        m_formatoValor = quint8(formato);
    }

    // The grid's texts of columns 1, 3 and 4, in the regional separators of now. A listing
    // that needs them for many rows makes them through one Textos, which formats each
    // distinct value once.
    QString textoFecha() const;
    QString textoCantidad() const;
    QString textoValor() const;

private:
    enum : quint8 { HayCantidad = 1, HayBarra = 2, HayValor = 4 };
    std::optional<double> leido(quint8 bit, double v) const
    {
        return m_hay & bit ? std::optional<double>(v) : std::nullopt;
    }
    void poner(quint8 bit, double &campo, double v)
    {
        campo = v;
        m_hay |= bit;
    }

    TextoComun m_producto;
    TextoComun m_tipo;
    TextoComun m_documento;
    double m_cantidad = 0;
    double m_cantidadBarra = 0;
    double m_valor = 0;

public:
    // The flags share the last word of the row.
    bool productoExiste : 1 = false;
    // An inventory's quantity reads "store + kitchen and bar", either count possibly empty.
    bool dosCuentas : 1 = false;

private:
    quint8 m_hay : 3 = 0;
    quint8 m_formatoValor : 2 = 0;
};

// The grid's texts of many rows (the column widths, the row filter, the print): each
// distinct date and number is formatted once, as a listing repeats a few thousand of them
// over a million rows. The regional separators are those of when it was made.
class Textos
{
public:
    Textos();
    // The short date, with the time when one is stored; empty for Null.
    const QString &fecha(const Fila &f);
    const QString &cantidad(const Fila &f);
    const QString &valor(const Fila &f);
    // One of the longest of the rows' value texts (valor()). With a fixed number of decimals a
    // text grows with the value's size: of those only the largest of each sign is written, not
    // the tens of thousands a year of rows holds.
    QString valorMasLargo(const QList<Fila> &filas);

private:
    const QString &numero(double v);
    const QString &fijo(double v, int decimales);
    QString textoNuevo(const QDateTime &d);

    Formats m_formatos;
    // The last date's text, kept while rows in date order repeat it.
    qint64 m_diaTexto = 0;
    int m_horaTexto = -1;
    QString m_texto;
    QString m_inventario;
    QHash<qint64, QString> m_dias;
    QHash<double, QString> m_numeros;
    QHash<QPair<double, int>, QString> m_fijos;
};

// Sale lines of closed sales, menu lines left out.
QList<Fila> cargarVentas(Connection &c, const Filtro &f);
// Goods received against an order, then direct entries.
QList<Fila> CargarEntradas(Connection &c, const Filtro &f);
// Stock-history kinds 3, 10, 4 and 9.
QList<Fila> cargarRegularizaciones(Connection &c, const Filtro &f);
QList<Fila> cargarMermas(Connection &c, const Filtro &f);
QList<Fila> cargarInventarios(Connection &c, const Filtro &f);
QList<Fila> CargarDevProveedor(Connection &c, const Filtro &f);
// Internal-store journal rows of one kind: 1 transfers, 2 write-offs, 3 returns.
QList<Fila> CargarGrid(Connection &c, const Filtro &f, int tipoMovimiento);

// Shared by the loaders.
namespace detail {
struct Producto
{
    bool existe = false;
    TextoComun nombre;
    std::optional<double> coste;
    QVariant hechoEn;
    // The cost cut to two decimals (costeDosDecimales), made when first asked: only some kinds
    // show it.
    double costeDos() const;

private:
    mutable std::optional<double> m_costeDos;
};
// Products by code, each read once per load.
class Productos
{
public:
    explicit Productos(Connection &c)
        : m_c(c)
    {}
    // The product a code finds, from what was read or else asked of the database.
    const Producto &buscar(const QString &codigo);
    // A code held as a number (the sale lines'), looked up as its text.
    const Producto &buscar(qint64 codigo);
    // Reads, before a stream that cannot wait for a look-up, the products it can meet: the one
    // code when given, every product otherwise. buscar(qint64) then answers from what was read
    // without a statement (a code not read is no product).
    void leerAntes(std::optional<qint64> codigo);
    // Reads in one statement the products whose codes write these numbers, for a load whose
    // rows name them all: buscar(qint64) then answers for them without a statement (a number
    // no code writes is no product).
    void leerNumeros(const QSet<qint64> &numeros);
    // Reads every product in one statement, for a load whose rows name many of them: on a
    // venue's network a statement per product is a wait each. leido() then finds a code among
    // them as the database compares codes (the case of ASCII letters aside).
    void leerTodos();
    // The product `codigo` finds among those leerTodos() read, without a statement; nullptr
    // where only the database can tell (a code beyond ASCII, one that finds no product while
    // some product's code is beyond ASCII, any code on an engine reached through ODBC, and
    // before leerTodos()): buscar() asks it then, outside a stream.
    const Producto *leido(const QString &codigo) const;

private:
    static const Producto &ninguno();
    // Every product whose code writes a number, or those of `numeros` when given.
    void leerNumeros(const QSet<qint64> *numeros);

    Connection &m_c;
    QHash<QString, Producto> m_leidos;
    QHash<qint64, Producto> m_porNumero;
    bool m_leidosAntes = false;
    // leerTodos()'s products by their code with its ASCII letters in lower case (those whose
    // code writes a number, by the number), and whether some product's code is beyond ASCII.
    QHash<QString, Producto> m_porClave;
    bool m_todos = false;
    bool m_otrosCodigos = false;
};
// The texts of one load's rows, each distinct text held once.
class Comunes
{
public:
    const TextoComun &comun(const QString &texto);

private:
    QHash<QString, TextoComun> m_textos;
};
// The dates of one load: rows come ordered by date, and a date stored like the row before's
// is that row's, shared, not read again.
class Fechas
{
public:
    // A row's stored date; invalid for Null.
    QDateTime fecha(const QueryRow &r, int columna);

private:
    LocalDateTimes m_fechas;
    // The last date read, as stored and as made.
    QVariant m_guardada;
    QDateTime m_fecha;
};
// A product read from its row's name, cost and place.
Producto leido(const QString &nombre, const QVariant &coste, const QVariant &hechoEn);
// The date range bound as values: from the first day's start to the day after the last.
QVariantList rango(const Filtro &f);
QDateTime fecha(const QVariant &v);
// The product's cost cut to two decimals as the regional text shows it.
double costeDosDecimales(double coste);
} // namespace detail

} // namespace Movimientos

// Every member moves as its bytes: a listing of a year's sale lines grows its list in place.
Q_DECLARE_TYPEINFO(Movimientos::Fila, Q_RELOCATABLE_TYPE);
