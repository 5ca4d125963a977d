/*
 * Fills a hosteleria database with a small demo set for one of three editions, or enlarges such a
 * set with a large generated one, and adds the option rows of a computer. fillDemoData and
 * fillLargeData look the edition up among the static sets, then run fillDemo or fillLarge inside
 * withTransaction. Both stream rows through BulkInsert objects whose column lists must match each
 * add call value by value. fillDemo builds its products in memory as Stocked records, lets History
 * and the order receipts move their stock columns, and writes Productos only after every movement.
 * fillLarge reads the demo rows back and numbers everything after them, so the demo data must
 * already be there.
 */
#include "DemoData.h"

#include "BulkInsert.h"
#include "Catalogue.h"
#include "Connection.h"
#include "DbError.h"
#include "WithTransaction.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QVariantList>

#include <cmath>
#include <iterator>

namespace DemoData {

namespace {

// --- the demo set of each edition -----------------------------------------------------------

struct Family
{
    // Written to seccion.nombre; the family's code is its 1-based position in the edition's list,
    // stored as text.
    const char *nombre;
    // Copied unchanged into seccion.hechoen.
    int hechoEn; // 1 the bar, 2 the kitchen
};

// One product of an edition's demo set. The products get codes 1, 2, ... in list order, and their
// family and supplier numbers become the text codes of seccion and proveedores.
struct Product
{
    const char *nombre;
    int family;   // 1-based index into the edition's families
    int supplier; // 1-based index into the edition's suppliers
    // Every kitchen product (tipoprod 0) in the sets has a price of 0, which productRow turns into
    // a margin of 0.
    double coste;
    double precio;
    int tipoprod; // 0 kitchen, 1 sale, 2 both, 3 elaborated
    // Tax percentage, 10 or 21 in the sets; productRow divides the price by 1 + iva / 100 to get
    // the net price.
    double iva;
    // Points at one of the three unit names below and is written to unidadMedida.
    const char *unidad;
};

// A room of the demo set: salones gets one row per room, and mesas gets one row per table with
// plazas seats.
struct Room
{
    const char *nombre;
    int mesas; // 0 for a bar counter
    // Seats per table; the room's capacity is mesas * plazas, with a floor of 1.
    int plazas;
};

// The demo set of one edition, found by its name without regard to case.
struct Edition
{
    const char *name;
    QList<Family> families;
    QList<const char *> suppliers;
    QList<Product> products;
    QList<Room> rooms;
};

// Unit names shared by the product lists; fillLarge gives every generated product Unidades.
const char *const Unidades = "Unidades";
const char *const Kilos = "Kilos";
const char *const Litros = "Litros";

// Built once, on first use, as a function-local static; editions() reports the names in the order
// of this list.
const QList<Edition> &editionSets()
{
    static const QList<Edition> sets = {
        {"FASTFOOD",
         {{"Hamburguesas", 2}, {"Complementos", 2}, {"Bebidas", 1}, {"Postres", 2}, {"Cocina", 2}},
         {"Carnes Valdemora",
          "Panificadora Almenara",
          "Bebidas Sierra Lunar",
          "Congelados Ribalta"},
         {{"Hamburguesa clásica", 1, 1, 2.10, 5.50, 3, 10, Unidades},
          {"Hamburguesa con queso", 1, 1, 2.40, 6.00, 3, 10, Unidades},
          {"Hamburguesa doble", 1, 1, 3.50, 7.90, 3, 10, Unidades},
          {"Hamburguesa de pollo", 1, 4, 2.20, 5.90, 3, 10, Unidades},
          {"Patatas fritas", 2, 4, 0.40, 2.50, 2, 10, Unidades},
          {"Aros de cebolla", 2, 4, 0.60, 2.90, 2, 10, Unidades},
          {"Nuggets de pollo", 2, 4, 1.10, 3.90, 2, 10, Unidades},
          {"Ensalada verde", 2, 4, 0.90, 3.50, 2, 10, Unidades},
          {"Refresco de cola", 3, 3, 0.45, 2.20, 1, 10, Unidades},
          {"Refresco de naranja", 3, 3, 0.45, 2.20, 1, 10, Unidades},
          {"Agua mineral", 3, 3, 0.25, 1.50, 1, 10, Unidades},
          {"Cerveza", 3, 3, 0.60, 2.50, 1, 21, Unidades},
          {"Batido de chocolate", 3, 3, 0.80, 3.00, 1, 10, Unidades},
          {"Helado de vainilla", 4, 4, 0.70, 2.50, 1, 10, Unidades},
          {"Tarta de queso", 4, 2, 1.20, 3.50, 2, 10, Unidades},
          {"Gofre con chocolate", 4, 2, 0.50, 2.80, 2, 10, Unidades},
          {"Pan de hamburguesa", 5, 2, 0.20, 0, 0, 10, Unidades},
          {"Carne picada", 5, 1, 6.50, 0, 0, 10, Kilos},
          {"Queso en lonchas", 5, 1, 0.10, 0, 0, 10, Unidades},
          {"Aceite de freír", 5, 4, 2.10, 0, 0, 10, Litros}},
         {{"Sala", 10, 4}, {"Terraza", 6, 4}, {"Mostrador", 0, 0}}},
        {"RESTAURANTE",
         {{"Entrantes", 2},
          {"Carnes", 2},
          {"Pescados", 2},
          {"Postres", 2},
          {"Bebidas", 1},
          {"Cafés", 1},
          {"Cocina", 2}},
         {"Carnicería Monteagudo",
          "Pescados Puerto Azul",
          "Bodegas Valdelosa",
          "Hortofrutícola Fuentecilla"},
         {{"Ensalada mixta", 1, 4, 1.80, 7.50, 3, 10, Unidades},
          {"Croquetas caseras", 1, 1, 2.00, 8.00, 3, 10, Unidades},
          {"Sopa del día", 1, 4, 1.20, 6.00, 3, 10, Unidades},
          {"Entrecot a la brasa", 2, 1, 8.50, 19.50, 3, 10, Unidades},
          {"Pollo asado", 2, 1, 3.20, 11.00, 3, 10, Unidades},
          {"Chuletas de cordero", 2, 1, 7.00, 17.00, 3, 10, Unidades},
          {"Merluza a la plancha", 3, 2, 5.50, 15.00, 3, 10, Unidades},
          {"Calamares a la romana", 3, 2, 3.80, 11.50, 3, 10, Unidades},
          {"Dorada al horno", 3, 2, 6.00, 16.00, 3, 10, Unidades},
          {"Flan casero", 4, 4, 0.80, 4.50, 2, 10, Unidades},
          {"Tarta de chocolate", 4, 4, 1.40, 5.00, 2, 10, Unidades},
          {"Agua mineral", 5, 3, 0.30, 2.00, 1, 10, Unidades},
          {"Vino tinto de la casa", 5, 3, 3.50, 12.00, 1, 21, Unidades},
          {"Cerveza", 5, 3, 0.60, 2.50, 1, 21, Unidades},
          {"Refresco", 5, 3, 0.45, 2.30, 1, 10, Unidades},
          {"Café solo", 6, 3, 0.15, 1.40, 1, 10, Unidades},
          {"Café con leche", 6, 3, 0.25, 1.60, 1, 10, Unidades},
          {"Aceite de oliva", 7, 4, 4.20, 0, 0, 10, Litros},
          {"Patatas", 7, 4, 0.90, 0, 0, 10, Kilos},
          {"Harina", 7, 4, 0.70, 0, 0, 10, Kilos}},
         {{"Comedor", 12, 4}, {"Terraza", 8, 4}, {"Reservado", 2, 10}, {"Barra", 0, 0}}},
        {"COPAS",
         {{"Refrescos", 1},
          {"Cervezas", 1},
          {"Combinados", 1},
          {"Vinos", 1},
          {"Cafés", 1},
          {"Aperitivos", 1},
          {"Barra", 1}},
         {"Bebidas Sierra Lunar",
          "Distribuciones Noctámbula",
          "Hielos Polar Sur",
          "Aperitivos Crujientes"},
         {{"Refresco de cola", 1, 1, 0.45, 3.00, 1, 10, Unidades},
          {"Tónica", 1, 1, 0.50, 3.00, 1, 10, Unidades},
          {"Zumo de naranja", 1, 1, 0.60, 3.50, 1, 10, Unidades},
          {"Caña de cerveza", 2, 1, 0.40, 2.50, 1, 21, Unidades},
          {"Cerveza de botella", 2, 1, 0.70, 3.50, 1, 21, Unidades},
          {"Cerveza sin alcohol", 2, 1, 0.70, 3.50, 1, 10, Unidades},
          {"Ron con cola", 3, 2, 2.10, 8.00, 3, 21, Unidades},
          {"Ginebra con tónica", 3, 2, 2.40, 9.00, 3, 21, Unidades},
          {"Whisky con cola", 3, 2, 2.50, 9.00, 3, 21, Unidades},
          {"Vodka con naranja", 3, 2, 2.00, 8.00, 3, 21, Unidades},
          {"Copa de vino tinto", 4, 2, 0.90, 3.50, 1, 21, Unidades},
          {"Copa de cava", 4, 2, 1.10, 4.50, 1, 21, Unidades},
          {"Café solo", 5, 1, 0.15, 1.50, 1, 10, Unidades},
          {"Cortado", 5, 1, 0.20, 1.60, 1, 10, Unidades},
          {"Patatas chips", 6, 4, 0.35, 2.00, 1, 10, Unidades},
          {"Frutos secos", 6, 4, 0.50, 2.50, 1, 10, Unidades},
          {"Hielo en cubitos", 7, 3, 0.30, 0, 0, 10, Kilos},
          {"Hielo picado", 7, 3, 0.35, 0, 0, 10, Kilos},
          {"Limones", 7, 4, 1.20, 0, 0, 10, Kilos}},
         {{"Pista", 6, 6}, {"Zona VIP", 4, 8}, {"Barra Principal", 0, 0}, {"Barra Terraza", 0, 0}}},
    };
    return sets;
}

// Compares without regard to case, so "restaurante" finds RESTAURANTE. An unknown name throws
// DbError, which the two fill functions reach before any transaction starts.
const Edition &editionSet(const QString &edition)
{
    for (const Edition &e : editionSets())
        if (edition.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e;
    throw DbError(QStringLiteral("Edición desconocida: %1").arg(edition));
}

// A demo employee; codigo is written to Empleados and is what demoUserName maps to a login name.
struct Employee
{
    int codigo;
    const char *nombre;
    const char *apellidos;
    // Written to Empleados.color as a plain integer.
    int color;
};

// Codes 1 to 4 are the demo employees the login knows by their demo names.
const Employee employees[] = {
    {1, "Juan", "García Pérez", 0xC0E0FF},
    {2, "Ana", "López Martín", 0xC0FFC0},
    {3, "Luis", "Sánchez Gómez", 0xFFE0C0},
    {4, "Marta", "Díaz Romero", 0xE0C0FF},
};

// Address data of a demo customer; the customer's code is its 1-based position in customers.
struct Customer
{
    const char *nombre;
    const char *apellidos;
    const char *direccion;
    const char *poblacion;
    const char *provincia;
    const char *cp;
};

// Eight customers, so VALORES_FIJOS.cod_cliente is set to 8, and fillLarge's new customers start
// at code 9 when no higher code exists.
const Customer customers[] = {
    {"Carmen", "Ruiz Navarro", "Calle Mayor", "Madrid", "Madrid", "28013"},
    {"Javier", "Moreno Gil", "Avenida de la Constitución", "Sevilla", "Sevilla", "41001"},
    {"Lucía", "Herrera Castro", "Plaza del Sol", "Valencia", "Valencia", "46002"},
    {"Pablo", "Ortega Vidal", "Calle del Carmen", "Zaragoza", "Zaragoza", "50001"},
    {"Elena", "Molina Rubio", "Paseo de la Estación", "Salamanca", "Salamanca", "37004"},
    {"Diego", "Romero Serrano", "Calle Real", "Burgos", "Burgos", "09003"},
    {"Sara", "Iglesias Cano", "Avenida del Puerto", "Málaga", "Málaga", "29001"},
    {"Andrés", "Cabrera Vega", "Calle Nueva", "Oviedo", "Asturias", "33003"},
};

// --- helpers --------------------------------------------------------------------------------

double round2(double v)
{
    // Rounds to two decimals through std::round: 12.3456 becomes 1234.56, then 1235, then 12.35.
    return std::round(v * 100.0) / 100.0;
}

// Productos and the stock history store product codes as text (7 becomes "7"); the sale lines and
// the internal-store journal take p.codigo as a number.
QString productCode(int n)
{
    return QString::number(n);
}

// Pads the code to ten digits after the prefix: code 7 gives 2000000000007, thirteen characters.
QString barCode(int n)
{
    // The in-store range of bar codes, so no code can belong to a real article.
    return QStringLiteral("200%1").arg(n, 10, 10, QLatin1Char('0'));
}

// The value passed for columns that are meant to stay empty, such as foto and cantidadBarra.
QVariant nullValue()
{
    return QVariant();
}

// Joins a day and a time of day into the timestamp that is written to the hora columns; the
// seconds are 0.
QDateTime at(const QDate &day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute));
}

// One product as it is being built: the stock columns follow the movements we write.
struct Stocked
{
    // Product code. In fillDemo it is also the 1-based position in the demo list; in fillLarge it
    // is read back from Productos.Codigo.
    int codigo = 0;
    QString nombre;
    // Family and supplier codes as text, matching seccion.codigo and proveedores.codigo; fillLarge
    // groups products by proveedor.
    QString seccion;
    QString proveedor;
    double coste = 0;
    double precio = 0;
    double iva = 10;
    int tipoprod = 1;
    // Position within the family: 1, 2, ... in fillDemo, and i / 30 in fillLarge.
    int orden = 0;
    QString unidad;
    QDate alta;
    // Stock columns. History::post and the order receipts change them, and productRow writes them
    // as they stand when Productos is filled.
    double stock = 0;
    double entrada = 0;
    double salida = 0;
    double interno = 0;
};

// Columns of Productos. productRow returns its 24 values in exactly this order, so a new column
// needs a value at the same position.
const QStringList productColumns = {
    QStringLiteral("Codigo"),      QStringLiteral("Nombre"),
    QStringLiteral("Descripcion"), QStringLiteral("codigobarras"),
    QStringLiteral("Seccion"),     QStringLiteral("proveedor"),
    QStringLiteral("Coste"),       QStringLiteral("MargenComercial"),
    QStringLiteral("Precio"),      QStringLiteral("IVA"),
    QStringLiteral("FechaAlta"),   QStringLiteral("unidadMedida"),
    QStringLiteral("StockMinimo"), QStringLiteral("MostrarEnCaja"),
    QStringLiteral("color"),       QStringLiteral("DescNumerica"),
    QStringLiteral("tipoprod"),    QStringLiteral("Orden"),
    QStringLiteral("tienda"),      QStringLiteral("Borrar"),
    QStringLiteral("stock"),       QStringLiteral("entrada"),
    QStringLiteral("salida"),      QStringLiteral("stockconsumointerno"),
};

// Margin is the net price minus the cost: Hamburguesa clásica at 5.50 with 10 percent tax and a
// cost of 2.10 gives 5.50 / 1.10 − 2.10 = 2.90. Products without a price get 0. Kitchen products
// get 0 in MostrarEnCaja and the others get −1. Every product gets a minimum stock of 5, its name
// as description and a bar code built from its code.
QVariantList productRow(const Stocked &p)
{
    const double margen = p.precio > 0 ? round2(p.precio / (1 + p.iva / 100) - p.coste) : 0;
    return {productCode(p.codigo),
            p.nombre,
            p.nombre,
            barCode(p.codigo),
            p.seccion,
            p.proveedor,
            p.coste,
            margen,
            p.precio,
            p.iva,
            p.alta,
            p.unidad,
            5.0,
            p.tipoprod == 0 ? 0 : -1,
            QStringLiteral(""),
            1,
            p.tipoprod,
            p.orden,
            QStringLiteral(""),
            false,
            p.stock,
            p.entrada,
            p.salida,
            p.interno};
}

// Columns of HistoricoStock, in the order in which History::post supplies its values.
const QStringList historyColumns = {
    QStringLiteral("fecha"),
    QStringLiteral("indice"),
    QStringLiteral("Tienda"),
    QStringLiteral("Codigo"),
    QStringLiteral("Nombre"),
    QStringLiteral("Tipo"),
    QStringLiteral("DescripcionTipo"),
    QStringLiteral("Cantidad"),
    QStringLiteral("cantidadBarra"),
    QStringLiteral("Coste"),
    QStringLiteral("ObservacionR"),
    QStringLiteral("ObservacionC"),
};

// The stock history and its day's running numbers (all demo rows belong to the store "").
class History
{
public:
    // Holds a reference to the caller's BulkInsert, which must outlive this object; the caller
    // calls finish on it after the last post.
    explicit History(BulkInsert &out)
        : m_out(out)
    {}

    // kind: 1 direct entry, 3 regularisation, 4 inventory, 7 kitchen write-off,
    // 9 supplier return, 10 wastage. Applies the movement to the product's stock columns.
    void post(Stocked &p,
              int kind,
              double q,
              const QDate &day,
              const QString &obsR = QString(),
              const QString &obsC = QString())
    {
        // An inventory (4) replaces the stock and resets entrada, salida and interno: with q = 30
        // the product ends at stock 30 and entrada 30. Kinds 3, 9 and 10 take stock out and count
        // it as salida. Kind 1 adds to stock and entrada, and kind 7 only lowers interno. Any
        // other kind leaves the columns alone.
        switch (kind) {
        case 1:
            p.stock += q;
            p.entrada += q;
            break;
        case 3:
        case 9:
        case 10:
            p.stock -= q;
            p.salida += q;
            break;
        case 4:
            p.stock = q;
            p.entrada = q;
            p.salida = 0;
            p.interno = 0;
            break;
        case 7:
            p.interno -= q;
            break;
        }
        // Tipo is 2 for the outgoing kinds 3, 9 and 10 and 1 for the rest; DescripcionTipo gets
        // the kind number itself.
        const int tipo = (kind == 3 || kind == 9 || kind == 10) ? 2 : 1;
        // Only inventories and kitchen write-offs record the product's cost; every other kind
        // stores 0.
        const bool withCost = kind == 4 || kind == 7;
        // An empty observation is written as a single space, never as an empty text.
        const QString blank = QStringLiteral(" ");
        // The row's indice is the day's running number. QHash starts a new day's count at 0, so
        // the first post on a day without setNext gets 1, and each further post that day takes the
        // next number. cantidadBarra is 0 for inventories and Null otherwise.
        m_out.add({day,
                   ++m_next[day],
                   QStringLiteral(""),
                   productCode(p.codigo),
                   p.nombre,
                   tipo,
                   kind,
                   q,
                   kind == 4 ? QVariant(0.0) : nullValue(),
                   withCost ? p.coste : 0.0,
                   obsR.isEmpty() ? blank : obsR,
                   obsC.isEmpty() ? blank : obsC});
    }

    // Seeds a day's counter with the highest indice that day already holds, so the next post uses
    // last + 1; fillLarge calls it before posting, so its rows follow the demo rows.
    void setNext(const QDate &day, int last) { m_next[day] = last; }

private:
    BulkInsert &m_out;
    // Last indice handed out for each day.
    QHash<QDate, int> m_next;
};

// Columns of Cabecera_factura, shared by fillDemo and fillLarge; each headers.add lists its 14
// values in this order.
const QStringList saleHeaderColumns = {
    QStringLiteral("numero"),
    QStringLiteral("fecha"),
    QStringLiteral("fechaventa"),
    QStringLiteral("hora"),
    QStringLiteral("cliente"),
    QStringLiteral("mesa"),
    QStringLiteral("comensales"),
    QStringLiteral("camarero"),
    QStringLiteral("codigo_camarero"),
    QStringLiteral("zona_venta"),
    QStringLiteral("total"),
    QStringLiteral("descuento"),
    QStringLiteral("impuesto"),
    QStringLiteral("terminal"),
};

// Columns of Detalle_factura. Each sale line supplies nine values in this order, and num_factura
// links the line to its header's numero.
const QStringList saleLineColumns = {
    QStringLiteral("num_factura"),
    QStringLiteral("codigo"),
    QStringLiteral("producto"),
    QStringLiteral("unidades"),
    QStringLiteral("precio"),
    QStringLiteral("precio_unit"),
    QStringLiteral("descuento"),
    QStringLiteral("impuesto"),
    QStringLiteral("menu"),
};

// A room's code and its number of tables, from which sales pick a table; a count of 0 marks a bar
// counter, where a sale gets table 0.
struct RoomRow
{
    int codigo;
    int mesas;
};

// Terminal name written to every sale header, closed or open.
const QString Caja = QStringLiteral("CAJA1");

void fillDemo(Connection &c, const Edition &e, const QDate &today)
{
    // Fixed seed, so the inventory quantities, the only random draws here, come out the same on
    // each run.
    QRandomGenerator rng(20260403);

    // Employees: the four demo employees.
    {
        // Usuario and clave both get the login name from demoUserName, so each demo employee uses
        // the same text as user and as password; all four have access to the till.
        BulkInsert ins(c,
                       QStringLiteral("Empleados"),
                       {QStringLiteral("codigo"),
                        QStringLiteral("nombre"),
                        QStringLiteral("apellidos"),
                        QStringLiteral("Usuario"),
                        QStringLiteral("clave"),
                        QStringLiteral("baja"),
                        QStringLiteral("Retirada"),
                        QStringLiteral("accesoacaja"),
                        QStringLiteral("color"),
                        QStringLiteral("foto")});
        for (const Employee &emp : employees)
            ins.add({emp.codigo,
                     QString::fromUtf8(emp.nombre),
                     QString::fromUtf8(emp.apellidos),
                     demoUserName(emp.codigo),
                     demoUserName(emp.codigo),
                     false,
                     false,
                     true,
                     emp.color,
                     nullValue()});
        ins.finish();
    }

    // Families and suppliers: codes are the texts "1", "2", ...
    {
        BulkInsert ins(c,
                       QStringLiteral("seccion"),
                       {QStringLiteral("codigo"),
                        QStringLiteral("nombre"),
                        QStringLiteral("hechoen"),
                        QStringLiteral("impresora")});
        // Family codes are "1", "2", ... in list order, matching the family numbers of the
        // products.
        for (int i = 0; i < e.families.size(); ++i)
            ins.add({QString::number(i + 1),
                     QString::fromUtf8(e.families[i].nombre),
                     e.families[i].hechoEn,
                     0});
        ins.finish();
    }
    {
        BulkInsert ins(
            c,
            QStringLiteral("proveedores"),
            {QStringLiteral("codigo"), QStringLiteral("nombre"), QStringLiteral("borrar")});
        // Supplier codes follow the same scheme and match Product.supplier.
        for (int i = 0; i < e.suppliers.size(); ++i)
            ins.add({QString::number(i + 1), QString::fromUtf8(e.suppliers[i]), false});
        ins.finish();
    }

    QList<Stocked> products;
    QHash<int, int> orderInFamily;
    // Products are only built in memory here; Productos is written after the movements and
    // receipts below have settled their stock columns.
    for (int i = 0; i < e.products.size(); ++i) {
        const Product &d = e.products[i];
        Stocked p;
        p.codigo = i + 1;
        p.nombre = QString::fromUtf8(d.nombre);
        p.seccion = QString::number(d.family);
        p.proveedor = QString::number(d.supplier);
        p.coste = d.coste;
        p.precio = d.precio;
        p.iva = d.iva;
        p.tipoprod = d.tipoprod;
        // orderInFamily counts within each family, so in the fast-food set the four burgers get
        // orden 1 to 4 and the first side dish starts again at 1.
        p.orden = ++orderInFamily[d.family];
        p.unidad = QString::fromUtf8(d.unidad);
        // Every demo product is dated 90 days back, earlier than the inventory a month ago.
        p.alta = today.addDays(-90);
        products.append(p);
    }

    // Stock movements, oldest first: an inventory of everything a month ago, then a few of
    // each kind. The products' stock columns follow them.
    BulkInsert historyRows(c, QStringLiteral("HistoricoStock"), historyColumns);
    History history(historyRows);
    BulkInsert journal(c,
                       QStringLiteral("stockconsumointerno"),
                       {QStringLiteral("Fecha"),
                        QStringLiteral("codigoproducto"),
                        QStringLiteral("cantidadEntrada"),
                        QStringLiteral("tipomovimiento"),
                        QStringLiteral("ticket")});
    // Each product gets an inventory of 20 to 59 units dated 30 days back. It is the oldest
    // movement and sets the starting stock that the later movements change.
    for (Stocked &p : products)
        history.post(p, 4, 20 + rng.bounded(40), today.addDays(-30));

    // Indices into products, split by tipoprod: 0 is a kitchen product and every other kind counts
    // as a sale product. The code below uses saleProducts[0] to [4], so each set needs at least
    // five sale products.
    QList<int> saleProducts;
    QList<int> kitchenProducts;
    for (int i = 0; i < products.size(); ++i)
        (products[i].tipoprod == 0 ? kitchenProducts : saleProducts).append(i);

    // Each kitchen product gets 5 units into the internal store a week ago and a write-off of 2
    // yesterday. interno ends at 3 because post subtracts the 2, and the journal records the two
    // moves with movement types 1 and 2.
    for (int k : kitchenProducts) {
        Stocked &p = products[k];
        p.interno += 5;
        journal.add({today.addDays(-7), p.codigo, 5.0, 1, 0});
        history.post(p, 7, 2, today.addDays(-1));
        journal.add({today.addDays(-1), p.codigo, 2.0, 2, 0});
    }
    // One movement of each remaining kind on the first four sale products, in date order: an entry
    // of 24, a regularisation of 2, a return of 3 whose note goes to ObservacionC, and wastage of
    // 1.
    history.post(
        products[saleProducts[0]], 1, 24, today.addDays(-6), QStringLiteral("Compra directa"));
    history.post(
        products[saleProducts[1]], 3, 2, today.addDays(-4), QStringLiteral("Ajuste de recuento"));
    history.post(products[saleProducts[2]],
                 9,
                 3,
                 today.addDays(-3),
                 QString(),
                 QStringLiteral("Envase defectuoso"));
    history.post(
        products[saleProducts[3]], 10, 1, today.addDays(-2), QStringLiteral("Producto caducado"));

    // Purchase orders, one per supplier: the first received whole and closed, the second
    // received in part, the others still waiting.
    BulkInsert orders(c,
                      QStringLiteral("pedidos"),
                      {QStringLiteral("cod"),
                       QStringLiteral("proveedor"),
                       QStringLiteral("fecha"),
                       QStringLiteral("entrega"),
                       QStringLiteral("estado"),
                       QStringLiteral("observaciones")});
    BulkInsert orderLines(c,
                          QStringLiteral("pedidosdet"),
                          {QStringLiteral("pedido"),
                           QStringLiteral("producto"),
                           QStringLiteral("unidades"),
                           QStringLiteral("coste")});
    BulkInsert receivedHeaders(c,
                               QStringLiteral("cabecera_entrada"),
                               {QStringLiteral("cod"),
                                QStringLiteral("proveedor"),
                                QStringLiteral("fecha"),
                                QStringLiteral("entrega"),
                                QStringLiteral("estado"),
                                QStringLiteral("observaciones")});
    BulkInsert receivedLines(c,
                             QStringLiteral("detalle_entrada"),
                             {QStringLiteral("cod"),
                              QStringLiteral("pedido"),
                              QStringLiteral("producto"),
                              QStringLiteral("unidades"),
                              QStringLiteral("coste"),
                              QStringLiteral("estado"),
                              QStringLiteral("observaciones")});
    const QStringList notes = {QStringLiteral("Entrega por la mañana"),
                               QStringLiteral("Llamar antes de venir"),
                               QStringLiteral(""),
                               QStringLiteral("Pedido semanal")};
    int receivedLineCode = 0;
    for (int s = 0; s < e.suppliers.size(); ++s) {
        const int cod = s + 1;
        const QString supplier = QString::number(s + 1);
        // Orders are three days apart, 12, 9, 6 and 3 days back for suppliers 1 to 4, and each is
        // due two days after it is placed.
        const QDate ordered = today.addDays(-12 + 3 * s);
        // Supplier 1's order is closed (estado "2") and supplier 2's is partly received; the
        // others have estado "0" and no receipt.
        const bool closed = s == 0;
        const bool partly = s == 1;
        // notes.value(s) gives an empty text for a fifth or later supplier instead of reading past
        // the list.
        orders.add({cod,
                    supplier,
                    ordered,
                    ordered.addDays(2),
                    closed ? QStringLiteral("2") : QStringLiteral("0"),
                    notes.value(s)});
        const QDate received = ordered.addDays(2);
        // Only the closed order and the partly received one get a goods-received header, dated on
        // the delivery day.
        if (closed || partly)
            receivedHeaders.add(
                {cod, supplier, received, received, QStringLiteral("0"), notes.value(s)});
        int line = 0;
        for (Stocked &p : products) {
            // At most four lines per order, taken from that supplier's products in list order;
            // line counts only the products that match.
            if (p.proveedor != supplier || line == 4)
                continue;
            // Ordered units grow with the line: 12, 18, 24, 30.
            const double units = 12 + 6 * line;
            orderLines.add({cod, productCode(p.codigo), units, p.coste});
            double got = 0;
            if (closed)
                got = units;
            else if (partly && line == 0)
                got = units;
            else if (partly && line == 1)
                got = units / 2;
            if (got > 0) {
                // Received lines are numbered 1, 2, ... across all receipts, and the quantity goes
                // into the product's stock and entrada: a product counted at 30 that receives 12
                // ends at stock 42.
                receivedLines.add({++receivedLineCode,
                                   cod,
                                   productCode(p.codigo),
                                   got,
                                   p.coste,
                                   QStringLiteral(""),
                                   QStringLiteral("")});
                p.entrada += got;
                p.stock += got;
            }
            ++line;
        }
    }
    // Every writer that changes stock is finished here, before Productos is filled from the final
    // stock columns.
    orders.finish();
    orderLines.finish();
    receivedHeaders.finish();
    receivedLines.finish();
    historyRows.finish();
    journal.finish();

    {
        // Each row carries the inventory, movements and receipts applied above.
        BulkInsert ins(c, QStringLiteral("Productos"), productColumns);
        for (const Stocked &p : products)
            ins.add(productRow(p));
        ins.finish();
    }

    // Rooms with their tables, as the configuration screen generates them (the picture of
    // generated tables); bar counters have none.
    QList<RoomRow> rooms;
    {
        BulkInsert salones(c,
                           QStringLiteral("Salones"),
                           {QStringLiteral("codigo"),
                            QStringLiteral("NumSalon"),
                            QStringLiteral("nombre"),
                            QStringLiteral("imagen"),
                            QStringLiteral("capacidad"),
                            QStringLiteral("Recargo"),
                            QStringLiteral("activo"),
                            QStringLiteral("barra")});
        BulkInsert mesas(c,
                         QStringLiteral("mesas"),
                         {QStringLiteral("codigo"),
                          QStringLiteral("salon"),
                          QStringLiteral("NumMesa"),
                          QStringLiteral("capacidad"),
                          QStringLiteral("imagen")});
        // Table codes run on across rooms while NumMesa restarts at 1: in the fast-food set, Sala
        // has codes 1 to 10 and Terraza has codes 11 to 16, numbered 1 to 6.
        int mesa = 0;
        for (int r = 0; r < e.rooms.size(); ++r) {
            const Room &room = e.rooms[r];
            const int codigo = r + 1;
            // codigo and NumSalon are both the room's position. Capacity is tables times seats,
            // with a floor of 1, so a bar counter gets 1. barra is true exactly for the rooms
            // without tables.
            salones.add({codigo,
                         codigo,
                         QString::fromUtf8(room.nombre),
                         QStringLiteral(""),
                         qMax(1, room.mesas * room.plazas),
                         0.0,
                         true,
                         room.mesas == 0});
            for (int n = 1; n <= room.mesas; ++n)
                mesas.add({++mesa, codigo, n, room.plazas, QStringLiteral("botonmesaC8.gif")});
            // Kept in room order for the sales below.
            rooms.append({codigo, room.mesas});
        }
        salones.finish();
        mesas.finish();
    }

    // Customers and a few comments on them.
    {
        BulkInsert ins(c,
                       QStringLiteral("clientes"),
                       {QStringLiteral("codigo"),
                        QStringLiteral("Nombre"),
                        QStringLiteral("Apellidos"),
                        QStringLiteral("CIF"),
                        QStringLiteral("Telefono"),
                        QStringLiteral("Fax"),
                        QStringLiteral("Direccion"),
                        QStringLiteral("numero"),
                        QStringLiteral("piso"),
                        QStringLiteral("puerta"),
                        QStringLiteral("Poblacion"),
                        QStringLiteral("Provincia"),
                        QStringLiteral("codigo_postal"),
                        QStringLiteral("E_mail"),
                        QStringLiteral("descuento")});
        // Codes run from 1 to 8 in list order.
        int n = 0;
        for (const Customer &cu : customers) {
            ++n;
            const QString nombre = QString::fromUtf8(cu.nombre);
            // The CIF is seven zeros, then the code, then a letter taken from the 23-letter string
            // at code modulo 23. Phone and fax are fixed prefixes followed by the code. Number,
            // floor and door come from the code (customer 2: number 6, floor 3, door C). Only
            // customer 1 has a discount, of 5.
            ins.add({n,
                     nombre,
                     QString::fromUtf8(cu.apellidos),
                     QStringLiteral("0000000%1").arg(n)
                         + QLatin1Char("TRWAGMYFPDXBNJZSQVHLCKE"[n % 23]),
                     QStringLiteral("91000000%1").arg(n),
                     QStringLiteral("60000000%1").arg(n),
                     QString::fromUtf8(cu.direccion),
                     QString::number(n * 3),
                     QString::number(n % 5 + 1),
                     QString(QChar(int('A') + n % 4)),
                     QString::fromUtf8(cu.poblacion),
                     QString::fromUtf8(cu.provincia),
                     QString::fromUtf8(cu.cp),
                     QStringLiteral("cliente%1@correo.example").arg(n),
                     n == 1 ? 5.0 : 0.0});
        }
        ins.finish();
        BulkInsert obs(c,
                       QStringLiteral("obserclientes"),
                       {QStringLiteral("codcli"),
                        QStringLiteral("Fecha"),
                        QStringLiteral("empleado"),
                        QStringLiteral("indice"),
                        QStringLiteral("observacion")});
        // Two comments, for customers 1 and 2, each with indice 1 and written by the employee with
        // the same code.
        obs.add({1, today.addDays(-5), 1, 1, QStringLiteral("Prefiere mesa junto a la ventana.")});
        obs.add({2, today.addDays(-2), 2, 1, QStringLiteral("Alérgico a los frutos secos.")});
        obs.finish();
    }

    // Closed sales: two a day over the last six days, one of them at a bar counter.
    int saleCount = 0;
    {
        BulkInsert headers(c, QStringLiteral("Cabecera_factura"), saleHeaderColumns);
        BulkInsert lines(c, QStringLiteral("Detalle_factura"), saleLineColumns);
        // Days 6 down to 1, with a lunch and a dinner each, give 12 sales numbered 1 to 12 in date
        // order. saleCount ends at 12 and later becomes the invoice counter in VALORES_FIJOS.
        for (int day = 6; day >= 1; --day) {
            for (int turn = 0; turn < 2; ++turn) {
                const int numero = ++saleCount;
                // (numero - 1) % rooms.size() cycles through the rooms in order, and the employees
                // cycle every four sales.
                const RoomRow room = rooms[(numero - 1) % rooms.size()];
                const Employee &emp = employees[(numero - 1) % 4];
                const QDate fecha = today.addDays(-day);
                // Sale 3 is charged to customer 1 and sale 7 to customer 2; every other sale has
                // customer 0.
                const int cliente = numero == 3 ? 1 : numero == 7 ? 2 : 0;
                double total = 0;
                // Odd numbers get three lines and even ones two. Sale 1 of the fast-food set
                // starts at sale product (3 + 0) % 16 = 3, Hamburguesa de pollo, with 1 + (1 + 0)
                // % 2 = 2 units at 5.90, an amount of 11.80.
                for (int l = 0; l < 2 + numero % 2; ++l) {
                    const Stocked &p
                        = products[saleProducts[(numero * 3 + l) % saleProducts.size()]];
                    const int units = 1 + (numero + l) % 2;
                    const double amount = round2(p.precio * units);
                    total += amount;
                    lines.add({numero,
                               p.codigo,
                               p.nombre,
                               double(units),
                               amount,
                               p.precio,
                               0.0,
                               p.iva,
                               false});
                }
                // The time is 14:mm for the first turn and 21:mm for the second, with minutes (5 *
                // numero) % 60, so sale 3 is at 14:15. A table sale gets table 1 + numero % tables
                // and 2 diners; a counter sale gets table 0 and 1 diner. The header's tax is a
                // fixed 10.
                headers.add({numero,
                             fecha,
                             fecha,
                             at(fecha, turn == 0 ? 14 : 21, 5 * numero % 60),
                             cliente,
                             room.mesas > 0 ? 1 + numero % room.mesas : 0,
                             room.mesas > 0 ? 2 : 1,
                             QString::fromUtf8(emp.nombre),
                             emp.codigo,
                             room.codigo,
                             round2(total),
                             0.0,
                             10.0,
                             Caja});
            }
        }
        headers.finish();
        lines.finish();
    }

    // One sale still open on a table of the first room, since last night.
    {
        // The open sale is served by the second employee (code 2) and holds two units each of the
        // first and the fifth sale product.
        const Employee &emp = employees[1];
        QList<const Stocked *> items = {&products[saleProducts[0]], &products[saleProducts[4]]};
        double total = 0;
        BulkInsert lines(c,
                         QStringLiteral("detalle_factura_temp"),
                         {QStringLiteral("codigo"),
                          QStringLiteral("Producto"),
                          QStringLiteral("Unidades"),
                          QStringLiteral("Precio"),
                          QStringLiteral("Num_Factura"),
                          QStringLiteral("Descuento"),
                          QStringLiteral("Recargo"),
                          QStringLiteral("Precio_Unit"),
                          QStringLiteral("borrar"),
                          QStringLiteral("ProductoDeMenu"),
                          QStringLiteral("Menu"),
                          QStringLiteral("CodMenu"),
                          QStringLiteral("Impuesto"),
                          QStringLiteral("Servido"),
                          QStringLiteral("TipoImpuesto"),
                          QStringLiteral("codCamarero"),
                          QStringLiteral("NombreCamarero")});
        for (const Stocked *p : items) {
            // The total adds the unrounded amounts and is rounded once in the header, while each
            // line stores its own rounded amount.
            total += p->precio * 2;
            // Num_Factura 1 ties these lines to the open header inserted below with Numero 1;
            // Impuesto and TipoImpuesto both carry the product's tax.
            lines.add({productCode(p->codigo),
                       p->nombre,
                       2.0,
                       round2(p->precio * 2),
                       1,
                       0.0,
                       0.0,
                       p->precio,
                       false,
                       false,
                       false,
                       QStringLiteral(""),
                       p->iva,
                       0,
                       p->iva,
                       emp.codigo,
                       QString::fromUtf8(emp.nombre)});
        }
        lines.finish();
        // The open header is inserted with one plain statement. It sits at table 3 of the first
        // room with 2 diners, was opened at 22:30 yesterday, has tax included and is not closed
        // (Cierre false).
        c.execute(
            QStringLiteral(
                "insert into cabecera_factura_temp (Numero, Fecha, Cliente, mesa, comensales, "
                "Camarero, Zona_Venta, total, codigo, pago, descuento, Hora, Codigo_Camarero, "
                "borrar, MesasSumadas, Observaciones, Impuesto, Tarjeta, Efectivo, Recargo, "
                "ImpuestoIncluido, Terminal, Cierre, Repartidor) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {1,
             today.addDays(-1),
             0,
             3,
             2,
             QString::fromUtf8(emp.nombre),
             rooms[0].codigo,
             round2(total),
             0,
             0,
             0.0,
             at(today.addDays(-1), 22, 30),
             emp.codigo,
             false,
             QStringLiteral(""),
             QStringLiteral(""),
             10.0,
             0.0,
             0.0,
             0.0,
             true,
             Caja,
             false,
             0});
    }

    // The invoice counters are set to the 12 closed sales, and the customer counter to the number
    // of demo customers, 8.
    c.execute(
        QStringLiteral(
            "update VALORES_FIJOS set Num_factura = ?, Num_facturaReal = ?, cod_cliente = ?, "
            "observacionesticket = ?"),
        {saleCount, saleCount, int(std::size(customers)), QStringLiteral("Gracias por su visita")});
    // The mark that this database still holds its demo data: the configuration offers the
    // wipe while it is false (the upgrade, adding the column to a database without it, sets
    // it true).
    const Catalogue::Table *valores
        = Catalogue::table(Catalogue::Database::Hosteleria, QStringLiteral("VALORES_FIJOS"));
    // The column is added here from its catalogue definition, through the connection's dialect,
    // and then set false. Both look-ups are dereferenced, so VALORES_FIJOS and its EliminarDatos
    // column must be listed in the catalogue.
    c.execute(Catalogue::addColumnStatement(
        *valores, *valores->column(QStringLiteral("EliminarDatos")), c.dialect()));
    c.execute(QStringLiteral("update VALORES_FIJOS set EliminarDatos = ?"), {false});
}

// --- the large data set -----------------------------------------------------------------------

const char *const firstNames[] = {"María",
                                  "José",
                                  "Antonio",
                                  "Carmen",
                                  "Manuel",
                                  "Laura",
                                  "Francisco",
                                  "Isabel",
                                  "David",
                                  "Pilar",
                                  "Jorge",
                                  "Rosa",
                                  "Alberto",
                                  "Teresa",
                                  "Sergio",
                                  "Cristina",
                                  "Raúl",
                                  "Beatriz"};
// Eighteen surnames, as many as there are first names. fillLarge takes the first name and first
// surname at code % 18 and the second at (code / 18) % 18, so a full name repeats every 324 codes.
const char *const surnames[] = {"Fernández",
                                "González",
                                "Rodríguez",
                                "Martínez",
                                "Jiménez",
                                "Muñoz",
                                "Álvarez",
                                "Romero",
                                "Alonso",
                                "Gutiérrez",
                                "Navarro",
                                "Torres",
                                "Domínguez",
                                "Vázquez",
                                "Ramos",
                                "Gil",
                                "Serrano",
                                "Blanco"};

// Reads one number from a scalar query and is used both for counts and for the highest code a
// table holds; the callers add 1 to the highest code to start their own numbering.
int maxOf(Connection &c, const QString &sql)
{
    return c.scalar(sql).toInt();
}

void fillLarge(Connection &c, const Edition &e, const LargeSizes &sizes, const QDate &today)
{
    // Fixed seed, separate from fillDemo's. Every draw comes from this one generator, so inserting
    // or reordering a pick call shifts all the values drawn after it.
    QRandomGenerator rng(7031);
    // pick(n) gives 0 to n − 1, and 0 whenever n is 0 or 1, so an empty or one-element choice
    // never reaches bounded.
    auto pick = [&rng](int n) { return n <= 1 ? 0 : int(rng.bounded(n)); };
    // Every generated date falls within the year that ends today.
    const QDate firstDay = today.addDays(-365);

    // What the demo data already holds.
    const int demoFamilies = maxOf(c, QStringLiteral("select count(*) from seccion"));
    const int demoSuppliers = maxOf(c, QStringLiteral("select count(*) from proveedores"));
    QList<Stocked> products;
    {
        // Existing products are read back so that sales, orders and history can use them; seccion
        // and the stock columns are not read and stay at their defaults in these copies.
        Recordset rs = c.query(
            QStringLiteral("select Codigo, Nombre, proveedor, Coste, Precio, IVA, tipoprod "
                           "from Productos"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            Stocked p;
            p.codigo = rs.text(QStringLiteral("Codigo")).toInt();
            p.nombre = rs.text(QStringLiteral("Nombre"));
            p.proveedor = rs.text(QStringLiteral("proveedor"));
            p.coste = rs.number(QStringLiteral("Coste"));
            p.precio = rs.number(QStringLiteral("Precio"));
            p.iva = rs.number(QStringLiteral("IVA"));
            p.tipoprod = rs.integer(QStringLiteral("tipoprod"));
            products.append(p);
        }
    }
    // New products take the codes demoProducts + 1 to sizes.products; when sizes.products is not
    // above the demo count, none are added.
    const int demoProducts = int(products.size());

    // Families and suppliers for the new products.
    const int newFamilies = 30;
    const int newSuppliers = 100;
    {
        BulkInsert ins(c,
                       QStringLiteral("seccion"),
                       {QStringLiteral("codigo"),
                        QStringLiteral("nombre"),
                        QStringLiteral("hechoen"),
                        QStringLiteral("impresora")});
        for (int i = 1; i <= newFamilies; ++i)
            ins.add({QString::number(demoFamilies + i),
                     QStringLiteral("Familia %1").arg(i),
                     1 + i % 2,
                     0});
        ins.finish();
        BulkInsert sup(
            c,
            QStringLiteral("proveedores"),
            {QStringLiteral("codigo"), QStringLiteral("nombre"), QStringLiteral("borrar")});
        for (int i = 1; i <= newSuppliers; ++i)
            sup.add({QString::number(demoSuppliers + i),
                     QStringLiteral("Proveedor %1").arg(i, 3, 10, QLatin1Char('0')),
                     false});
        sup.finish();
    }
    {
        BulkInsert ins(c, QStringLiteral("Productos"), productColumns);
        for (int i = demoProducts; i < sizes.products; ++i) {
            Stocked p;
            p.codigo = i + 1;
            p.nombre = QStringLiteral("Producto %1").arg(p.codigo, 5, 10, QLatin1Char('0'));
            // Cost is 0.20 plus 0 to 14.99. Every tenth product (i % 10 == 0) is a kitchen product
            // with no price; the others cycle through tipoprod 1 to 3 and sell at 2.5 times cost.
            // For i = 20: kitchen, tax 21 (i % 4 == 0), family demoFamilies + 21, supplier
            // demoSuppliers + 21.
            p.seccion = QString::number(demoFamilies + 1 + i % newFamilies);
            p.proveedor = QString::number(demoSuppliers + 1 + i % newSuppliers);
            p.coste = round2(0.2 + rng.bounded(1500) / 100.0);
            p.tipoprod = i % 10 == 0 ? 0 : 1 + i % 3;
            p.precio = p.tipoprod == 0 ? 0 : round2(p.coste * 2.5);
            p.iva = i % 4 == 0 ? 21 : 10;
            p.orden = i / newFamilies;
            p.unidad = QString::fromUtf8(Unidades);
            p.alta = firstDay.addDays(pick(300));
            // salida is drawn no higher than entrada, so the stock, their difference, is never
            // below 0.
            p.entrada = rng.bounded(500);
            p.salida = rng.bounded(int(p.entrada) + 1);
            p.stock = p.entrada - p.salida;
            p.interno = p.tipoprod == 0 ? rng.bounded(40) : 0;
            ins.add(productRow(p));
            products.append(p);
        }
        ins.finish();
    }
    QList<int> saleProducts;
    QList<int> kitchenProducts;
    QHash<QString, QList<int>> bySupplier;
    // Groups every product, demo and new, by supplier code. Only suppliers with at least one
    // product become keys, so every supplier picked for an order below has a non-empty offer.
    for (int i = 0; i < products.size(); ++i) {
        (products[i].tipoprod == 0 ? kitchenProducts : saleProducts).append(i);
        bySupplier[products[i].proveedor].append(i);
    }
    const QStringList suppliers = bySupplier.keys();

    // Customers.
    const int firstCustomer = maxOf(c, QStringLiteral("select max(codigo) from clientes")) + 1;
    {
        BulkInsert ins(c,
                       QStringLiteral("clientes"),
                       {QStringLiteral("codigo"),
                        QStringLiteral("Nombre"),
                        QStringLiteral("Apellidos"),
                        QStringLiteral("Telefono"),
                        QStringLiteral("Fax"),
                        QStringLiteral("Direccion"),
                        QStringLiteral("numero"),
                        QStringLiteral("Poblacion"),
                        QStringLiteral("codigo_postal"),
                        QStringLiteral("E_mail"),
                        QStringLiteral("descuento")});
        const int nFirst = int(std::size(firstNames));
        const int nSur = int(std::size(surnames));
        for (int code = firstCustomer; code <= sizes.customers; ++code) {
            // Surnames come from code % 18 and (code / 18) % 18. Phone and fax are 9 and 6
            // followed by the code padded to eight digits (code 42: 900000042), and the postal
            // code is 28 followed by code % 1000 in three digits (code 1042: 28042).
            ins.add({code,
                     QString::fromUtf8(firstNames[code % nFirst]),
                     QString::fromUtf8(surnames[code % nSur]) + QLatin1Char(' ')
                         + QString::fromUtf8(surnames[(code / nSur) % nSur]),
                     QStringLiteral("9%1").arg(code, 8, 10, QLatin1Char('0')),
                     QStringLiteral("6%1").arg(code, 8, 10, QLatin1Char('0')),
                     QStringLiteral("Calle Mayor"),
                     QString::number(1 + code % 120),
                     QStringLiteral("Madrid"),
                     QStringLiteral("28%1").arg(code % 1000, 3, 10, QLatin1Char('0')),
                     QStringLiteral("c%1@correo.example").arg(code),
                     0.0});
        }
        ins.finish();
    }
    // The highest customer code after the insert, never below the existing ones; sales draw their
    // customers from 1 up to it.
    const int lastCustomer = qMax(firstCustomer - 1, sizes.customers);

    // Rooms and employees as the demo data has them.
    QList<RoomRow> rooms;
    {
        // Each room with its number of tables, counted from mesas, so a room without tables reads
        // back as a counter.
        Recordset rs = c.query(
            QStringLiteral("select codigo, (select count(*) from mesas where mesas.salon = "
                           "Salones.codigo) as n from Salones order by codigo"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            rooms.append({rs.integer(QStringLiteral("codigo")), rs.integer(QStringLiteral("n"))});
    }
    // fillLarge builds on the demo rows: with no room or no sale product it stops with DbError.
    if (rooms.isEmpty() || saleProducts.isEmpty())
        throw DbError(QStringLiteral("Faltan los datos de demostración."));
    const int nEmployees = int(std::size(employees));

    // Sales, oldest first.
    {
        // The number of sales is saleLines / linesPerSale, rounded down: 1000 lines at 3 per sale
        // give 333 sales, 999 lines in all.
        const int linesPerSale = qMax(1, sizes.linesPerSale);
        const int sales = sizes.saleLines / linesPerSale;
        const int firstSale
            = maxOf(c, QStringLiteral("select max(numero) from Cabecera_factura")) + 1;
        BulkInsert headers(c, QStringLiteral("Cabecera_factura"), saleHeaderColumns);
        BulkInsert lines(c, QStringLiteral("Detalle_factura"), saleLineColumns);
        for (int s = 0; s < sales; ++s) {
            const int numero = firstSale + s;
            // Dates spread evenly over the year from firstDay. The product s * 365 is taken in 64
            // bits so large sale counts cannot overflow; 730 sales give two a day.
            const QDate fecha = firstDay.addDays(qint64(s) * 365 / qMax(1, sales));
            const RoomRow room = rooms[pick(rooms.size())];
            const Employee &emp = employees[pick(nEmployees)];
            double total = 0;
            for (int l = 0; l < linesPerSale; ++l) {
                const Stocked &p = products[saleProducts[pick(saleProducts.size())]];
                const int units = 1 + pick(3);
                const double amount = round2(p.precio * units);
                total += amount;
                lines.add({numero,
                           p.codigo,
                           p.nombre,
                           double(units),
                           amount,
                           p.precio,
                           0.0,
                           p.iva,
                           false});
            }
            // A braced list evaluates its values left to right, so the header's draws come in a
            // fixed order. They are the hour (12 to 22), the minute (0 to 59), a customer for
            // about 3 sales in 10 (code 1 to lastCustomer), a table of the room or 0 at a counter,
            // and 1 to 6 diners.
            headers.add({numero,
                         fecha,
                         fecha,
                         at(fecha, 12 + pick(11), pick(60)),
                         pick(10) < 3 ? 1 + pick(lastCustomer) : 0,
                         room.mesas > 0 ? 1 + pick(room.mesas) : 0,
                         1 + pick(6),
                         QString::fromUtf8(emp.nombre),
                         emp.codigo,
                         room.codigo,
                         round2(total),
                         0.0,
                         10.0,
                         Caja});
        }
        headers.finish();
        lines.finish();
    }

    // Stock history, day by day, numbered within each day after what the day already holds.
    {
        BulkInsert rows(c, QStringLiteral("HistoricoStock"), historyColumns);
        History history(rows);
        // Seeds each day's counter with the highest indice already stored, so new rows on a day
        // that holds demo movements continue its numbering instead of repeating it.
        Recordset rs = c.query(QStringLiteral(
            "select fecha, max(indice) as ultimo from HistoricoStock group by fecha"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            history.setNext(rs.value(QStringLiteral("fecha")).toDate(),
                            rs.integer(QStringLiteral("ultimo")));
        // The six kinds are drawn with equal chance; write-offs (7) draw from the kitchen products
        // when there are any.
        static const int kinds[] = {1, 3, 4, 9, 10, 7};
        for (int h = 0; h < sizes.stockHistory; ++h) {
            // Movements spread over the year in the same way as the sales, with quantities of 1 to
            // 20.
            const QDate day = firstDay.addDays(qint64(h) * 365 / qMax(1, sizes.stockHistory));
            int kind = kinds[pick(6)];
            QList<int> &pool
                = (kind == 7 && !kitchenProducts.isEmpty()) ? kitchenProducts : saleProducts;
            Stocked p = products[pool[pick(pool.size())]]; // a copy: stock columns stay as written
            history.post(p, kind, 1 + pick(20), day);
        }
        rows.finish();
    }

    // Internal-store moves of the kitchen products.
    if (!kitchenProducts.isEmpty()) {
        BulkInsert ins(c,
                       QStringLiteral("stockconsumointerno"),
                       {QStringLiteral("Fecha"),
                        QStringLiteral("codigoproducto"),
                        QStringLiteral("cantidadEntrada"),
                        QStringLiteral("tipomovimiento"),
                        QStringLiteral("ticket")});
        // Quantities of 1 to 10 with movement types 1 to 3, spread over the year; the whole block
        // is skipped when there are no kitchen products.
        for (int m = 0; m < sizes.internalMoves; ++m) {
            const QDate day = firstDay.addDays(qint64(m) * 365 / qMax(1, sizes.internalMoves));
            ins.add({day,
                     products[kitchenProducts[pick(kitchenProducts.size())]].codigo,
                     double(1 + pick(10)),
                     1 + pick(3),
                     0});
        }
        ins.finish();
    }

    // Purchase orders up to the size asked, most of them received whole and closed. Goods
    // received number their lines with 16 bits: no more lines than that.
    {
        // Order codes and goods-received line codes continue after the highest existing ones.
        const int firstOrder = maxOf(c, QStringLiteral("select max(cod) from pedidos")) + 1;
        int lineCode = maxOf(c, QStringLiteral("select max(cod) from detalle_entrada"));
        BulkInsert orders(c,
                          QStringLiteral("pedidos"),
                          {QStringLiteral("cod"),
                           QStringLiteral("proveedor"),
                           QStringLiteral("fecha"),
                           QStringLiteral("entrega"),
                           QStringLiteral("estado"),
                           QStringLiteral("observaciones")});
        BulkInsert orderLines(c,
                              QStringLiteral("pedidosdet"),
                              {QStringLiteral("pedido"),
                               QStringLiteral("producto"),
                               QStringLiteral("unidades"),
                               QStringLiteral("coste")});
        BulkInsert headers(c,
                           QStringLiteral("cabecera_entrada"),
                           {QStringLiteral("cod"),
                            QStringLiteral("proveedor"),
                            QStringLiteral("fecha"),
                            QStringLiteral("entrega"),
                            QStringLiteral("estado"),
                            QStringLiteral("observaciones")});
        BulkInsert received(c,
                            QStringLiteral("detalle_entrada"),
                            {QStringLiteral("cod"),
                             QStringLiteral("pedido"),
                             QStringLiteral("producto"),
                             QStringLiteral("unidades"),
                             QStringLiteral("coste"),
                             QStringLiteral("estado"),
                             QStringLiteral("observaciones")});
        // sizes.orders is the total wanted, existing orders included. When it is already reached,
        // count is 0 or less and the loop adds nothing.
        const int count = sizes.orders - (firstOrder - 1);
        for (int o = 0; o < count; ++o) {
            const int cod = firstOrder + o;
            const QString supplier = suppliers[pick(suppliers.size())];
            const QList<int> &offer = bySupplier[supplier];
            // Order dates spread over 360 days from firstDay, so even with the 3-day delivery
            // every date stays within the year.
            const QDate fecha = firstDay.addDays(qint64(o) * 360 / qMax(1, count));
            // Lines per order are linesPerOrder (at least 1), but never more than the supplier has
            // products.
            const int nLines = qMin(int(offer.size()), qMax(1, sizes.linesPerOrder));
            // About 7 orders in 10 are received whole and closed (estado "2"), but only while the
            // received-line codes stay at or below 32767; an order whose lines would pass that
            // limit stays open.
            const bool receive = pick(10) < 7 && lineCode + nLines <= 32767;
            orders.add({cod,
                        supplier,
                        fecha,
                        fecha.addDays(3),
                        receive ? QStringLiteral("2") : QStringLiteral("0"),
                        QStringLiteral("")});
            if (receive)
                headers.add({cod,
                             supplier,
                             fecha.addDays(3),
                             fecha.addDays(3),
                             QStringLiteral("0"),
                             QStringLiteral("")});
            // Lines start at a random product of the supplier and wrap around its list, so no
            // product appears twice within an order.
            const int start = pick(offer.size());
            for (int l = 0; l < nLines; ++l) {
                const Stocked &p = products[offer[(start + l) % offer.size()]];
                // 6 to 35 units, received in full when the order is received.
                const double units = 6 + pick(30);
                orderLines.add({cod, productCode(p.codigo), units, p.coste});
                if (receive)
                    received.add({++lineCode,
                                  cod,
                                  productCode(p.codigo),
                                  units,
                                  p.coste,
                                  QStringLiteral(""),
                                  QStringLiteral("")});
            }
        }
        orders.finish();
        orderLines.finish();
        headers.finish();
        received.finish();
    }
    Q_UNUSED(e);
}

} // namespace

// The edition names in the order of the sets: FASTFOOD, RESTAURANTE, COPAS.
QStringList editions()
{
    QStringList out;
    for (const Edition &e : editionSets())
        out << QString::fromLatin1(e.name);
    return out;
}

bool isEdition(const QString &edition)
{
    // Case-insensitive like editionSet, so any name it accepts is one the fill functions can find.
    return editions().contains(edition, Qt::CaseInsensitive);
}

// Login names of the four demo employees; any other code gives an empty text.
QString demoUserName(int codigo)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("JUAN");
    case 2:
        return QStringLiteral("ANA");
    case 3:
        return QStringLiteral("LUIS");
    case 4:
        return QStringLiteral("MARTA");
    default:
        return QString();
    }
}

// The edition is resolved before the transaction, so an unknown name throws without touching the
// database; the demo rows are then all written inside one withTransaction call.
void fillDemoData(Connection &c, const QString &edition, const QDate &today)
{
    const Edition &e = editionSet(edition);
    withTransaction(c, [&] { fillDemo(c, e, today); });
}

// Works like fillDemoData for the large set; fillLarge expects the demo data to be present
// already.
void fillLargeData(Connection &c,
                   const QString &edition,
                   const LargeSizes &sizes,
                   const QDate &today)
{
    const Edition &e = editionSet(edition);
    withTransaction(c, [&] { fillLarge(c, e, sizes, today); });
}

// Written to Opciones.nombre when a computer is added.
QString demoCompanyName()
{
    return QStringLiteral("Empresa de Prueba");
}

// Adds the option rows of one computer, keyed by its identifier, only where a table has none for
// it yet, so a second call adds nothing.
void addComputer(Connection &c, const QString &edition, const QString &identificador1)
{
    // Counts a table's rows for this identifier. The table name is pasted into the statement text,
    // so only the fixed names below are passed to it.
    const auto tieneFila = [&](const char *tabla) {
        return c.scalar(QStringLiteral("select count(*) from %1 where identificador = ?")
                            .arg(QLatin1String(tabla)),
                        {identificador1})
                   .toInt()
               > 0;
    };
    // A new computer gets the demo company name, the edition text as given as tipo_programa,
    // CASTELLANO as language, and Dialect::True in pedircontraseña.
    if (!tieneFila("Opciones"))
        c.execute(QStringLiteral("insert into Opciones (identificador, nombre, tipo_programa, "
                                 "Idioma, pedircontraseña) values (?, ?, ?, ?, ?)"),
                  {identificador1,
                   demoCompanyName(),
                   edition,
                   QStringLiteral("CASTELLANO"),
                   Dialect::True});
    // The computer's till settings and hours start unset: the screens show their defaults.
    if (!tieneFila("Entradas"))
        c.execute(QStringLiteral("insert into Entradas (identificador) values (?)"),
                  {identificador1});
}

} // namespace DemoData
