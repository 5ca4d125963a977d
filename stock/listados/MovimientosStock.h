#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "Formats.h"
#include "Recordset.h"

#include <optional>

class Connection;

// The stock movements of the movement listing, one loader per kind. Each loader reads the
// shared database and returns its rows; the screen shows them and the print reads the values
// back, never the display texts.
namespace Movimientos {

// What every loader lists: both days whole, and one product or all ("").
struct Filtro
{
    QDate desde;
    QDate hasta;
    QString producto;
};

struct Fila
{
    // As stored; invalid when the column is Null.
    QDateTime fecha;
    // Name of the product, trimmed; empty when the product is no longer in Productos.
    QString producto;
    bool productoExiste = false;
    // The quantity (inventories: the store's count), and the kitchen and bar count of an
    // inventory, Null when not counted.
    std::optional<double> cantidad;
    std::optional<double> cantidadBarra;
    // The row's value; none when the product is missing.
    std::optional<double> valor;
    // Kind text and the document the movement comes from.
    QString tipo;
    QString documento;

    // The grid's texts of columns 1, 3 and 4 (regional separators).
    QString textoFecha;
    QString textoCantidad;
    QString textoValor;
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
    QString nombre;
    std::optional<double> coste;
    // The cost cut to two decimals (costeDosDecimales).
    double costeDos = 0;
    QVariant hechoEn;
};
// Products by code, each read once per load.
class Productos
{
public:
    explicit Productos(Connection &c)
        : m_c(c)
    {}
    const Producto &buscar(const QString &codigo);
    // A code held as a number (the sale lines'), looked up as its text.
    const Producto &buscar(qint64 codigo);
    // Reads, before a stream that cannot wait for a look-up, the products it can meet: the one
    // code when given, every product otherwise. buscar(qint64) then answers from what was read
    // without a statement (a code not read is no product).
    void leerAntes(std::optional<qint64> codigo);

private:
    Connection &m_c;
    QHash<QString, Producto> m_leidos;
    QHash<qint64, Producto> m_porNumero;
    bool m_leidosAntes = false;
};
// The texts of one load: each distinct date and number is read or formatted once, as a
// year of a busy product repeats them thousands of times.
class Textos
{
public:
    Textos();
    // A row's stored date (invalid for Null) and its grid text (Formats::generalDate). Rows
    // come ordered by date: a date like the row before's is that row's, shared, not made again.
    QDateTime fecha(const QueryRow &r, int columna);
    QString textoFecha(const QDateTime &d);
    // Formats::text and Formats::fixed.
    const QString &numero(double v);
    const QString &fijo(double v, int decimales);

private:
    QString textoNuevo(const QDateTime &d);

    Formats m_formatos;
    LocalDateTimes m_fechas;
    // The last date read, as stored and as made, and the last date's text.
    QVariant m_guardada;
    QDateTime m_fecha;
    qint64 m_diaTexto = 0;
    int m_horaTexto = -1;
    QString m_texto;
    QHash<qint64, QString> m_dias;
    QHash<double, QString> m_numeros;
    QHash<QPair<double, int>, QString> m_fijos;
};
// The date range bound as values: from the first day's start to the day after the last.
QVariantList rango(const Filtro &f);
QDateTime fecha(const QVariant &v);
// The short date, with the time when one is stored.
QString textoFecha(const QDateTime &d);
// The product's cost cut to two decimals as the regional text shows it.
double costeDosDecimales(double coste);
} // namespace detail

} // namespace Movimientos

// Every member moves as its bytes: a listing of a year's sale lines grows its list in place.
Q_DECLARE_TYPEINFO(Movimientos::Fila, Q_RELOCATABLE_TYPE);
