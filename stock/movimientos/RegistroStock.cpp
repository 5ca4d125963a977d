/*
 * Posts one stock movement as one transaction. Registrar checks the amounts, the remark and the
 * kitchen code, then calls registrarUnaVez, trying it again only when a unique key clashes.
 * registrarUnaVez reads the product and checks stock and limits. It then writes the history row,
 * the product update, the kitchen journal or the goods-received note in the order of each kind,
 * and commits. Refusals travel as Rechazo exceptions and become ResultadoRegistro states.
 * AvisarResultadoRegistro turns the result into a logged error, a reconnection or a message for
 * the user.
 */
#include "RegistroStock.h"

#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "Grabacion_BD.h"
#include "Platform.h"
#include "StorableText.h"

#include <cmath>
#include <limits>

namespace {

// Several programs post at once: a clash on a unique key (a goods-received header another
// terminal wrote first) is tried again from the start, a few times.
constexpr int Intentos = 3;
// The key of the PostgreSQL advisory lock that serialises postings ("STOK").
constexpr qint64 ClaveCerrojo = 0x53544F4B;

// Written for an empty remark and for the remark column a kind does not use.
const QString Espacio = QStringLiteral(" ");

// Kinds 1, 3, 9 and 10 number per store; 4 and 7 over every store of the day.
bool indicePorTienda(TipoMovimiento t)
{
    return t == TipoMovimiento::EntradaDirecta || t == TipoMovimiento::Regularizacion
           || t == TipoMovimiento::DevolucionProveedor || t == TipoMovimiento::Merma;
}

// Inventory and the kitchen write-off find a product whatever its deleted mark.
bool incluyeBorrados(TipoMovimiento t)
{
    return t == TipoMovimiento::Inventario || t == TipoMovimiento::BajaCocina;
}

// HistoricoStock.Tipo: 2 for the outgoing kinds 3, 9 and 10, 1 for kinds 1, 4 and 7. Goods
// received never reach here.
int tipoHistorico(TipoMovimiento t)
{
    switch (t) {
    case TipoMovimiento::Regularizacion:
    case TipoMovimiento::DevolucionProveedor:
    case TipoMovimiento::Merma:
        return 2;
    default:
        return 1;
    }
}

// Carries a refusal out of the transaction's code to Registrar, which returns its state without
// trying again.
class Rechazo : public std::exception
{
public:
    explicit Rechazo(EstadoRegistro e)
        : estado(e)
    {}
    EstadoRegistro estado;
};

// A null stored number reads as 0.
double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// The lowest stock that, rounded to 3 decimals, is not below `q`.
double stockMinimo(double q)
{
    // For q = 2 the bound is 1.9995: std::round(1.9995 * 1000) / 1000 is 2, which passes the check
    // in registrarUnaVez, while 1.9994 shows as 1,999 and is refused. The update statement uses
    // this bound so both checks agree.
    return std::ceil(q * 1000.0 - 1e-6) / 1000.0 - 0.0005;
}

bool dentroDelLimite(double v)
{
    // Strict: a value of exactly LimiteCantidades is out. NaN and infinity also fail, because the
    // comparison is false for them.
    return std::abs(v) < LimiteCantidades;
}

// Whether each stock column the kind changes stays below the limit after `q` (an empty column
// stays empty and is not looked at).
bool resultadosGuardables(TipoMovimiento t, const ProductoStock &p, double q)
{
    const auto finito = [](const std::optional<double> &v, double cambio) {
        return !v || dentroDelLimite(*v + cambio);
    };
    switch (t) {
    case TipoMovimiento::EntradaDirecta:
    case TipoMovimiento::EntradaPedido:
        // Entries raise both stock and entrada by q. For example, a stock of 999999999999.5 plus 1
        // is no longer below the limit and is refused.
        return finito(p.stockGuardado, q) && finito(p.entradaGuardada, q);
    case TipoMovimiento::Regularizacion:
    case TipoMovimiento::Merma:
    case TipoMovimiento::DevolucionProveedor:
        // The outgoing kinds lower the stock and raise salida.
        return finito(p.stockGuardado, -q) && finito(p.salidaGuardada, q);
    case TipoMovimiento::BajaCocina:
        // The kitchen stock is never empty here, because numero reads a null as 0, which matches
        // the coalesce in the update.
        return dentroDelLimite(p.stockConsumoInterno - q);
    case TipoMovimiento::Inventario:
        // The count replaces the stock with q, which Registrar already kept below the limit.
        break;
    }
    return true;
}

// LimiteCantidades as the messages write it, in Spanish like the words around it.
QString textoLimite()
{
    // Fails the build if the constant changes without this text.
    static_assert(LimiteCantidades == 1e12);
    return QStringLiteral("1.000.000.000.000");
}

QString observacionONada(const QString &texto)
{
    return texto.isEmpty() ? Espacio : texto;
}

// The drivers bind a null QString as Null: an empty text is written as such.
QString texto(const QString &s)
{
    // A null text becomes an empty one, so the column receives "" and not Null.
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

MovimientoStock
MovimientoStock::entradaDirecta(const QString &codigo, double cantidad, const QString &observacion)
{
    return {.tipo = TipoMovimiento::EntradaDirecta,
            .codigo = codigo,
            .cantidad = cantidad,
            .observacion = observacion};
}

MovimientoStock
MovimientoStock::regularizacion(const QString &codigo, double cantidad, const QString &observacion)
{
    // Only regularisation, return to the supplier and the kitchen write-off ask for the stock
    // check; the other kinds never do.
    return {.tipo = TipoMovimiento::Regularizacion,
            .codigo = codigo,
            .cantidad = cantidad,
            .observacion = observacion,
            .comprobarStock = true};
}

MovimientoStock
MovimientoStock::merma(const QString &codigo, double cantidad, const QString &observacion)
{
    return {.tipo = TipoMovimiento::Merma,
            .codigo = codigo,
            .cantidad = cantidad,
            .observacion = observacion};
}

MovimientoStock MovimientoStock::devolucionProveedor(const QString &codigo,
                                                     double cantidad,
                                                     const QString &observacion)
{
    return {.tipo = TipoMovimiento::DevolucionProveedor,
            .codigo = codigo,
            .cantidad = cantidad,
            .observacion = observacion,
            .comprobarStock = true};
}

MovimientoStock
MovimientoStock::inventario(const QString &codigo, double cantidad, const QString &observacion)
{
    return {.tipo = TipoMovimiento::Inventario,
            .codigo = codigo,
            .cantidad = cantidad,
            .observacion = observacion};
}

MovimientoStock MovimientoStock::bajaCocina(const QString &codigo, double cantidad)
{
    return {.tipo = TipoMovimiento::BajaCocina,
            .codigo = codigo,
            .cantidad = cantidad,
            .comprobarStock = true};
}

MovimientoStock MovimientoStock::entradaPedido(qint64 pedido,
                                               const QString &codigo,
                                               double unidades,
                                               double coste,
                                               const QString &observaciones)
{
    // The only kind that carries an order and a unit cost.
    return {.tipo = TipoMovimiento::EntradaPedido,
            .codigo = codigo,
            .cantidad = unidades,
            .observacion = observaciones,
            .pedido = pedido,
            .coste = coste};
}

QString ResultadoRegistro::mensaje() const
{
    switch (estado) {
    case EstadoRegistro::Registrado:
        return {};
    case EstadoRegistro::ProductoNoEncontrado:
        return QStringLiteral("El producto no existe o está dado de baja. No se ha registrado "
                              "el movimiento.");
    case EstadoRegistro::StockInsuficiente:
        return QStringLiteral("No puede hacer un movimiento por esta cantidad. Compruebe las "
                              "unidades del producto.");
    case EstadoRegistro::CantidadNoValida:
        return QStringLiteral("La cantidad no es válida. No se ha registrado el movimiento.");
    case EstadoRegistro::CantidadExcesiva:
        return QStringLiteral("La cantidad es demasiado grande: tiene que ser menor que %1. No se "
                              "ha registrado el movimiento.")
            .arg(textoLimite());
    case EstadoRegistro::CosteNoValido:
        return QStringLiteral("El coste no es válido. No se ha registrado el movimiento.");
    case EstadoRegistro::CosteExcesivo:
        return QStringLiteral("El coste es demasiado grande: tiene que ser menor que %1. No se ha "
                              "registrado el movimiento.")
            .arg(textoLimite());
    case EstadoRegistro::FueraDeRango:
        return QStringLiteral("Con esta cantidad el stock del producto llegaría a %1 o más, y no "
                              "se guardaría con sus decimales exactos. No se ha registrado el "
                              "movimiento.")
            .arg(textoLimite());
    case EstadoRegistro::NotaNoValida:
        return unstorableTextMessage();
    // Falls out of the switch to the general failure text below.
    case EstadoRegistro::Fallo:
        break;
    }
    // The cause as the log tells it (AvisarResultadoRegistro).
    return QStringLiteral("No se ha podido registrar el movimiento de stock; no se ha guardado "
                          "nada.\n\n%1")
        .arg(ExplicarFallo(error));
}

RegistroStock::RegistroStock(Connection &c, QString codigoTienda, std::function<QDate()> hoy)
    : m_c(c)
    , m_tienda(texto(codigoTienda))
    , m_hoy(std::move(hoy))
{
    // An empty function means "today" by the platform's clock, read at each posting.
    if (!m_hoy)
        m_hoy = [] { return Platform::current().clock().today(); };
}

std::optional<ProductoStock> RegistroStock::BuscarProducto(const QString &codigo,
                                                           TipoMovimiento tipo) const
{
    QString sql = QStringLiteral("select Codigo, Nombre, Coste, stock, entrada, salida, "
                                 "stockconsumointerno from Productos where Codigo = ?");
    QVariantList valores{codigo};
    // Inventory and the kitchen write-off skip the Borrar filter, so they find deleted products
    // too.
    if (!incluyeBorrados(tipo)) {
        sql += QStringLiteral(" and Borrar = ?");
        valores << Dialect::False;
    }
    const Recordset rs = m_c.query(sql, valores);
    if (rs.isEmpty())
        return std::nullopt;
    ProductoStock p;
    p.codigo = codigo;
    p.nombre = texto(rs.text(QStringLiteral("Nombre")));
    p.coste = numero(rs.value(QStringLiteral("Coste")));
    // Keeps Null apart from 0 for the three totals that resultadosGuardables skips when they are
    // empty.
    const auto guardado = [&](const QString &columna) -> std::optional<double> {
        const QVariant v = rs.value(columna);
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    };
    p.stockGuardado = guardado(QStringLiteral("stock"));
    p.entradaGuardada = guardado(QStringLiteral("entrada"));
    p.salidaGuardada = guardado(QStringLiteral("salida"));
    // The plain fields read an empty column as 0 for display and for the stock check.
    p.stock = p.stockGuardado.value_or(0);
    p.entrada = p.entradaGuardada.value_or(0);
    p.salida = p.salidaGuardada.value_or(0);
    p.stockConsumoInterno = numero(rs.value(QStringLiteral("stockconsumointerno")));
    return p;
}

qint64 RegistroStock::SiguienteIndice(TipoMovimiento tipo, const QDate &dia) const
{
    QString sql = QStringLiteral(
        "select max(indice) as alto, count(*) as filas from HistoricoStock where fecha = ?");
    QVariantList valores{dia};
    const bool porTienda = indicePorTienda(tipo);
    if (porTienda) {
        sql += QStringLiteral(" and Tienda = ?");
        valores << m_tienda;
    }
    const Recordset rs = m_c.query(sql, valores);
    // No history row that day: numbering starts at 1.
    if (rs.isEmpty() || rs.value(QStringLiteral("filas")).toLongLong() == 0)
        return 1;
    const QVariant alto = rs.value(QStringLiteral("alto"));
    // A day whose numbers are all empty: the per-store rule has always gone on at 2.
    if (alto.isNull())
        return porTienda ? 2 : 1;
    const qint64 siguiente = alto.toLongLong() + 1;
    // The history numbers are kept as 32-bit values. Registrar catches this DbError as a Fallo.
    if (siguiente > std::numeric_limits<qint32>::max())
        throw DbError(QStringLiteral("No quedan números de movimiento para el día %1.")
                          .arg(dia.toString(QStringLiteral("dd/MM/yyyy"))));
    return siguiente;
}

ResultadoRegistro RegistroStock::Registrar(const MovimientoStock &m)
{
    // The remaining checks need nothing from the database; each refusal returns before any
    // connection work.
    if (!std::isfinite(m.cantidad) || m.cantidad < 0)
        return {EstadoRegistro::CantidadNoValida};
    if (!dentroDelLimite(m.cantidad))
        return {EstadoRegistro::CantidadExcesiva};
    // The cost is checked only for goods received; the other kinds ignore m.coste.
    if (m.tipo == TipoMovimiento::EntradaPedido && !std::isfinite(m.coste))
        return {EstadoRegistro::CosteNoValido};
    if (m.tipo == TipoMovimiento::EntradaPedido && !dentroDelLimite(m.coste))
        return {EstadoRegistro::CosteExcesivo};
    if (!isStorableText(m.observacion))
        return {EstadoRegistro::NotaNoValida};
    if (m.tipo == TipoMovimiento::BajaCocina) {
        // The kitchen journal keeps the product as a number.
        bool numerico = false;
        // A code that is not a whole number, such as "12a", is refused as not found before the
        // transaction opens.
        m.codigo.trimmed().toLongLong(&numerico);
        if (!numerico)
            return {EstadoRegistro::ProductoNoEncontrado};
    }
    ResultadoRegistro r;
    // Each attempt is a fresh transaction that rereads the product and the day's number.
    for (int intento = 1; intento <= Intentos; ++intento) {
        try {
            return registrarUnaVez(m);
        } catch (const Rechazo &rechazo) {
            return {rechazo.estado};
        } catch (const DbError &e) {
            // quizaRegistrado takes the connection's commitCut: a failure at commit may have
            // stored the posting anyway.
            r = {EstadoRegistro::Fallo, 0, e.message(), m_c.commitCut()};
            // Only a unique-key clash, such as a note header or a detail line written first by
            // another terminal, is tried again. When the third clash happens, the last Fallo is
            // returned.
            if (!m_c.dialect().isKeyClash(e.message()))
                break;
        } catch (const std::exception &e) {
            // A non-database error is not retried; it is reported with its text.
            r = {EstadoRegistro::Fallo, 0, QString::fromLocal8Bit(e.what())};
            break;
        }
    }
    // r is reached only through a Fallo; its default state is Fallo as well.
    return r;
}

ResultadoRegistro RegistroStock::registrarUnaVez(const MovimientoStock &m)
{
    // The day is read once, so every row of this posting carries the same date.
    const QDate hoy = m_hoy();
    const double q = m.cantidad;
    const TipoMovimiento tipo = m.tipo;
    // A throw below leaves without reaching t.commit() at the end.
    Transaction t(m_c);
    // SQLite's BEGIN IMMEDIATE already holds every other writer off; PostgreSQL takes a lock
    // that lasts until the transaction ends, so no two postings read the same day's number.
    if (m_c.dialect().engine() == Dialect::Engine::PostgreSQL)
        m_c.query(QStringLiteral("select pg_advisory_xact_lock(?)"), {ClaveCerrojo});

    // Read again inside the transaction, so a screen's earlier BuscarProducto may be stale.
    const std::optional<ProductoStock> producto = BuscarProducto(m.codigo, tipo);
    if (!producto)
        throw Rechazo(EstadoRegistro::ProductoNoEncontrado);
    if (m.comprobarStock) {
        const double disponible
            = tipo == TipoMovimiento::BajaCocina ? producto->stockConsumoInterno : producto->stock;
        // The stock is taken to the 3 shown decimals. For example, a stock of 2.0004 shows as
        // 2,000 and covers a quantity of 2.
        if (std::round(disponible * 1000.0) / 1000.0 < q)
            throw Rechazo(EstadoRegistro::StockInsuficiente);
    }
    // Every column the posting changes must keep its decimals: past the limit a double loses
    // units to rounding (100 added to 1e308 leaves 1e308), and SQLite would keep an overflow as
    // infinity.
    if (!resultadosGuardables(tipo, *producto, q))
        throw Rechazo(EstadoRegistro::FueraDeRango);

    ResultadoRegistro r{EstadoRegistro::Registrado};
    const auto historico = [&] {
        // Read after the lock is taken, so another terminal cannot take the same number before
        // commit.
        const qint64 indice = SiguienteIndice(tipo, hoy);
        // Only inventory and the kitchen write-off record the product's cost; the other kinds
        // store 0.
        const bool conCoste
            = tipo == TipoMovimiento::Inventario || tipo == TipoMovimiento::BajaCocina;
        const bool observacionR
            = tipo == TipoMovimiento::EntradaDirecta || tipo == TipoMovimiento::Regularizacion
              || tipo == TipoMovimiento::Merma || tipo == TipoMovimiento::Inventario;
        const bool observacionC = tipo == TipoMovimiento::DevolucionProveedor;
        QString columnas = QStringLiteral("Codigo, Nombre, Tipo, DescripcionTipo, Cantidad, Coste, "
                                          "ObservacionR, ObservacionC, fecha, Tienda, indice");
        // The order of these values matches the column list above, one for one.
        QVariantList valores{m.codigo,
                             producto->nombre,
                             tipoHistorico(tipo),
                             int(tipo),
                             q,
                             conCoste ? producto->coste : 0.0,
                             observacionR ? observacionONada(m.observacion) : Espacio,
                             observacionC ? observacionONada(m.observacion) : Espacio,
                             hoy,
                             m_tienda,
                             indice};
        // Inventory rows add a twelfth column set to 0.
        if (tipo == TipoMovimiento::Inventario) {
            columnas += QStringLiteral(", cantidadBarra");
            valores << 0.0;
        }
        // One marker per value: "?, " repeated n − 1 times plus a final "?". With 11 values this
        // gives 11 markers.
        const QString marcas
            = QStringLiteral("?, ").repeated(int(valores.size()) - 1) + QStringLiteral("?");
        m_c.execute(
            QStringLiteral("insert into HistoricoStock (%1) values (%2)").arg(columnas, marcas),
            valores);
        // Safe as an int, because SiguienteIndice refuses numbers above the 32-bit maximum.
        r.indice = int(indice);
    };
    // One statement per product change; the stock check is repeated in it, so a change made
    // meanwhile by a program that does not take our lock cannot take the stock below it.
    const auto producto_
        = [&](const QString &cambios, QVariantList valores, const QString &columnaComprobada = {}) {
              // The product's own filters (code, Borrar) are repeated, so a product deleted since
              // the read updates no row.
              QString sql = QStringLiteral("update Productos set %1 where Codigo = ?").arg(cambios);
              valores << m.codigo;
              if (!incluyeBorrados(tipo)) {
                  sql += QStringLiteral(" and Borrar = ?");
                  valores << Dialect::False;
              }
              if (!columnaComprobada.isEmpty()) {
                  sql += QStringLiteral(" and coalesce(%1, 0) >= ?").arg(columnaComprobada);
                  // For example, q = 2 requires at least 1.9995 in the column, the same bound as
                  // the rounded check above.
                  valores << stockMinimo(q);
              }
              // Zero rows updated means the product vanished or the stock fell meanwhile. With a
              // checked column, both cases report StockInsuficiente.
              if (m_c.execute(sql, valores) != 1)
                  throw Rechazo(columnaComprobada.isEmpty() ? EstadoRegistro::ProductoNoEncontrado
                                                            : EstadoRegistro::StockInsuficiente);
          };
    // An empty stock, entrada or salida is a product whose stock is not kept: it stays empty.
    const QString salida = QStringLiteral("stock = stock - ?, salida = salida + ?");

    switch (tipo) {
    case TipoMovimiento::EntradaDirecta:
        // Incoming and outgoing kinds write the history row before the product. A refusal from the
        // update still undoes the row, because nothing is committed.
        historico();
        producto_(QStringLiteral("stock = stock + ?, entrada = entrada + ?"), {q, q});
        break;
    case TipoMovimiento::Regularizacion:
    case TipoMovimiento::Merma:
    case TipoMovimiento::DevolucionProveedor:
        historico();
        producto_(salida, {q, q}, m.comprobarStock ? QStringLiteral("stock") : QString());
        break;
    // The count sets stock and entrada to q and clears salida and the kitchen stock, then records
    // the history row.
    case TipoMovimiento::Inventario:
        producto_(QStringLiteral("stock = ?, entrada = ?, salida = ?, stockconsumointerno = ?"),
                  {q, q, 0.0, 0.0});
        historico();
        break;
    case TipoMovimiento::BajaCocina:
        // An empty kitchen stock counts as 0 here.
        producto_(QStringLiteral("stockconsumointerno = coalesce(stockconsumointerno, 0) - ?"),
                  {q},
                  m.comprobarStock ? QStringLiteral("stockconsumointerno") : QString());
        // The kitchen write-off also numbers its history row over every store of the day.
        historico();
        m_c.execute(QStringLiteral("insert into stockconsumointerno (codigoproducto, "
                                   "cantidadEntrada, tipomovimiento, Fecha) values (?, ?, ?, ?)"),
                    {m.codigo.trimmed().toLongLong(), q, 2, hoy});
        break;
    case TipoMovimiento::EntradaPedido: {
        // Goods received also overwrite the product's cost with the received unit cost. This kind
        // writes no history row, so r.indice stays 0.
        producto_(QStringLiteral("stock = stock + ?, entrada = entrada + ?, Coste = ?"),
                  {q, q, m.coste});
        // The note's header: written by the order's first posting, one of no units too, and
        // never changed after.
        const QVariant cabecera = m_c.scalar(
            QStringLiteral("select count(*) from cabecera_entrada where cod = ?"), {m.pedido});
        if (cabecera.toLongLong() == 0) {
            const Recordset pedido = m_c.query(
                QStringLiteral(
                    "select proveedor, observaciones, estado from pedidos where cod = ?"),
                {m.pedido});
            // An order that no longer exists gets no header; the product update and note line
            // still go ahead.
            if (!pedido.isEmpty())
                m_c.execute(QStringLiteral("insert into cabecera_entrada (cod, proveedor, fecha, "
                                           "entrega, observaciones, estado) values (?, ?, ?, ?, "
                                           "?, ?)"),
                            {m.pedido,
                             pedido.value(QStringLiteral("proveedor")),
                             hoy,
                             hoy,
                             pedido.value(QStringLiteral("observaciones")),
                             pedido.value(QStringLiteral("estado"))});
        }
        // Nothing received writes no note line.
        if (q > 0) {
            const QVariant alto
                = m_c.scalar(QStringLiteral("select max(cod) from detalle_entrada"));
            // The numbers run over every note, not per order; an empty table starts at 1.
            const qint64 cod = alto.isNull() ? 1 : alto.toLongLong() + 1;
            if (cod > std::numeric_limits<qint32>::max())
                throw DbError(QStringLiteral("No quedan números de línea de entrada."));
            m_c.execute(QStringLiteral("insert into detalle_entrada (cod, pedido, producto, "
                                       "unidades, coste, estado, observaciones) values (?, ?, ?, "
                                       "?, ?, ?, ?)"),
                        {cod, m.pedido, m.codigo, q, m.coste, texto({}), texto(m.observacion)});
        }
        break;
    }
    }
    // The only place the posting is committed; every earlier exit leaves it uncommitted.
    t.commit();
    return r;
}

// GuardarYMostrar gets an empty display step.
bool ComprobarRegistro(Form &pantalla, const QString &donde, const std::function<void()> &comprobar)
{
    // Nothing was changed: the screen already shows what the database holds.
    return GuardarYMostrar(pantalla, donde, comprobar, [] {});
}

bool AvisarResultadoRegistro(const ResultadoRegistro &r,
                             const QString &donde,
                             QWidget *parent,
                             const std::function<void()> &mostrar)
{
    // A stored posting shows nothing and logs nothing.
    if (r.registrado())
        return true;
    if (r.estado == EstadoRegistro::Fallo) {
        GrabarError(donde, r.error);
        // The server lost the connection: the movement was undone whole, unless the loss cut its
        // confirmation, when it may have been made.
        if (ConexionPerdida()) {
            // Read from the shared connection before RecuperarConexion reopens it, because
            // reopening could lose whether the commit was cut.
            const bool quizaHecho = Conexion().commitCut();
            RecuperarConexion(parent, QueSePerdio::UltimaAccion);
            // The user is told to check before posting again: the screen shows what the database
            // holds.
            if (quizaHecho && mostrar && Conexion().isOpen()) {
                // On a Form the outcome goes through DesenlaceToque; on any other parent, mostrar
                // runs directly.
                if (auto *pantalla = qobject_cast<Form *>(parent))
                    DesenlaceToque::Mostrar(*pantalla, donde, mostrar);
                else
                    mostrar();
            }
            // After a lost connection no message box follows; the recovery has already told the
            // user.
            return false;
        }
    }
    // Fallo shows with the critical icon; refusals such as StockInsuficiente show with the
    // information icon.
    Platform::current().dialogs().message(
        r.mensaje(),
        QStringLiteral("Stock"),
        r.estado == EstadoRegistro::Fallo ? Dialogs::Icon::Critical : Dialogs::Icon::Information,
        parent);
    return false;
}
