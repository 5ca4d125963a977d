#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class Connection;
class Form;
class QWidget;

// The kinds of stock movement. The numbers are HistoricoStock.DescripcionTipo, a stored value
// the listings select by; goods received against an order write no history row.
enum class TipoMovimiento : int {
    EntradaPedido = 0,       // goods received against a supplier order
    EntradaDirecta = 1,      // direct entry without an order
    Regularizacion = 3,      // regularisation
    Inventario = 4,          // inventory count: the counted units replace the stock
    BajaCocina = 7,          // write-off of goods in the kitchen or bar
    DevolucionProveedor = 9, // return to the supplier
    Merma = 10,              // wastage, loss or consumption
};

// Quantities, costs and the stock columns a posting leaves stay below this magnitude: below
// it a double still holds the three decimals quantities are shown with exactly, also in the
// sum of two such values, so no unit is lost to rounding (a bar code scanned into a quantity
// box is above it).
constexpr double LimiteCantidades = 1e12;

// One movement as a screen posts it. Build it with the function of its kind.
struct MovimientoStock
{
    TipoMovimiento tipo = TipoMovimiento::EntradaDirecta;
    QString codigo;      // Productos.Codigo
    double cantidad = 0; // never negative: the kind gives the sign
    QString observacion; // typed remark (kinds 1, 3, 10, 9; the note line of goods received)
    // Refuse a quantity above the stock read inside the posting, the stock taken to the 3
    // decimals the screens show it with (2.0004 is "2,000" and takes 2).
    bool comprobarStock = false;
    // Goods received only.
    qint64 pedido = 0;
    double coste = 0;

    static MovimientoStock
    entradaDirecta(const QString &codigo, double cantidad, const QString &observacion);
    // The regularisation screen checks the stock in regularisation mode only.
    static MovimientoStock
    regularizacion(const QString &codigo, double cantidad, const QString &observacion);
    static MovimientoStock
    merma(const QString &codigo, double cantidad, const QString &observacion);
    static MovimientoStock
    devolucionProveedor(const QString &codigo, double cantidad, const QString &observacion);
    // The count's remark, when the screen takes one, goes to ObservacionR.
    static MovimientoStock
    inventario(const QString &codigo, double cantidad, const QString &observacion = {});
    // Checks against the kitchen stock (Productos.stockconsumointerno).
    static MovimientoStock bajaCocina(const QString &codigo, double cantidad);
    // Units received of one order line at unit cost `coste`; `observaciones` goes to the
    // goods-received note line. With 0 units the product's cost changes and the order's note
    // header is written when missing, but no note line.
    static MovimientoStock entradaPedido(qint64 pedido,
                                         const QString &codigo,
                                         double unidades,
                                         double coste,
                                         const QString &observaciones);
};

// What a screen shows and checks of a product before it asks for the confirmation. Null
// columns read as 0 and ""; the three stock totals also as stored, nothing when empty.
struct ProductoStock
{
    QString codigo;
    QString nombre;
    double coste = 0;
    double stock = 0;
    double entrada = 0;
    double salida = 0;
    double stockConsumoInterno = 0;
    std::optional<double> stockGuardado;
    std::optional<double> entradaGuardada;
    std::optional<double> salidaGuardada;
};

enum class EstadoRegistro {
    Registrado,
    ProductoNoEncontrado, // missing, or deleted for the kinds that skip deleted products
    StockInsuficiente,    // the quantity is above the stock the check reads
    CantidadNoValida,     // negative or not a finite number
    CantidadExcesiva,     // LimiteCantidades or more
    CosteNoValido,        // goods received: the unit cost is not a finite number
    CosteExcesivo,        // goods received: the unit cost is LimiteCantidades or more
    FueraDeRango,         // a stock column would reach LimiteCantidades
    NotaNoValida,         // the remark holds characters the engine cannot keep as they are
    Fallo,                // a statement failed; nothing was stored
};

struct ResultadoRegistro
{
    EstadoRegistro estado = EstadoRegistro::Fallo;
    // The history row's number of the day (0 when the kind writes none).
    int indice = 0;
    // The engine's text of a failure.
    QString error;
    // A failure whose confirmation the loss of the connection cut: the server may have made it.
    bool quizaRegistrado = false;

    bool registrado() const { return estado == EstadoRegistro::Registrado; }
    // A statement failed and the posting was undone whole: the same posting, as it stands, can be
    // made again.
    bool deshecho() const { return estado == EstadoRegistro::Fallo && !quizaRegistrado; }
    // What the user is told; empty when the movement was stored.
    QString mensaje() const;
};

// Writes stock movements: the product's stock columns, the history row with its number of the
// day, the kitchen journal row and, for goods received, the goods-received note. Each posting
// is one transaction, in the order of writes each kind has always had; a failure rolls all of
// it back. Stock columns change with one statement each (an empty stock, entrada or salida
// stays empty; an empty kitchen stock counts as 0), a quantity, cost or result that is no
// finite number or not below LimiteCantidades is refused before anything is written, the
// day's number is the highest of the day + 1 read inside the transaction, and postings of
// several terminals are serialised (SQLite's BEGIN IMMEDIATE, a transaction advisory lock on
// PostgreSQL), so no unit or number is lost or doubled.
class RegistroStock
{
public:
    // `codigoTienda` is written as the history rows' store; `hoy` gives the day of a posting
    // (the platform's clock by default).
    RegistroStock(Connection &c, QString codigoTienda, std::function<QDate()> hoy = {});

    // The product as the kind's posting finds it (deleted products only for inventory and
    // the kitchen write-off); nothing when it does not. For the check before the
    // confirmation: the posting reads it again.
    std::optional<ProductoStock> BuscarProducto(const QString &codigo, TipoMovimiento tipo) const;

    // Posts the movement. Throws nothing: a failing statement rolls the posting back and
    // comes back as EstadoRegistro::Fallo with the engine's text.
    ResultadoRegistro Registrar(const MovimientoStock &m);

    // The day's next number of a history row of `tipo`, as the posting would take it now
    // (per store for kinds 1, 3, 9 and 10; over every store for 4 and 7).
    qint64 SiguienteIndice(TipoMovimiento tipo, const QDate &dia) const;

private:
    ResultadoRegistro registrarUnaVez(const MovimientoStock &m);

    Connection &m_c;
    QString m_tienda;
    std::function<QDate()> m_hoy;
};

// Runs `comprobar`, the reads with which a screen checks a posting the user asked for before
// it asks for the confirmation (the product still there, its stock shown): they are part of the
// posting, so a loss of the connection they meet is told as the posting not saved (logged under
// `donde`), and false is returned: nothing of it follows. Any other failure leaves as it came.
bool ComprobarRegistro(Form &pantalla,
                       const QString &donde,
                       const std::function<void()> &comprobar);

// Tells the user what went wrong with a posting (nothing when it was stored) and logs a
// failing statement through GrabarError under `donde`. A failure met with the connection lost
// opens it again (RecuperarConexion), and the touch is told once it is over: not saved (undone
// whole), or, when the loss cut the confirmation, perhaps saved; then `mostrar` shows on the
// screen (`parent`) what the database holds, the figures the user checks. Returns whether it
// was stored.
bool AvisarResultadoRegistro(const ResultadoRegistro &r,
                             const QString &donde,
                             QWidget *parent = nullptr,
                             const std::function<void()> &mostrar = {});
