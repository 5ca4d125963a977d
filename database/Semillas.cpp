/*
 * Holds the fixed seed data of the schema's tables (colour schemes, flags, fixed relation rows,
 * promotions, predefined observations, entry products, permissions and a default employee profile)
 * and writes it through a Connection. Text is kept as UTF-8 char literals and turned into QString
 * by u8 only when a row is built. Most tables live in function-local statics, built once on first
 * call and returned by reference. Whole sets go through one BulkInsert per table, filled in table
 * order and then finished, while single rows use a prepared insert whose positional values follow
 * its column list. Look-ups by key search linearly and throw DbError for a key they lack. Only
 * CrearAtributos checks the table before writing; no function here opens a transaction of its own.
 */
#include "Semillas.h"

#include "BulkInsert.h"
#include "Connection.h"
#include "DbError.h"

#include <QDate>

namespace {
// Every literal in this file goes through here, so names with accents or ñ (España,
// Regularización, Acompañamiento) reach the database as those characters and not as their separate
// UTF-8 bytes.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// The products' registration date, 6 May 2010.
QVariant fechaAltaEntradas()
{
    // Passed as a QVariant holding a QDate, not as text, so the driver binds it as a date.
    return QDate(2010, 5, 6);
}
} // namespace

// Four schemes with ids 1 to 4, each of fourteen texts kept exactly as written. Their order is the
// order of the fourteen colour columns named in InsertarEsquemasColor, from Color_Padre to
// Color_Resalto. Adding a text here means adding a column there, and the array's size in the type
// must change with the rows.
const std::array<EsquemaColor, 4> &EsquemasColor()
{
    // clang-format off
    static const std::array<EsquemaColor, 4> esquemas{{
        {1, {"&HEBF5EC", "&HCDE7D2", "&HEBF5EC", "&HCDE7D2", "&HFFFFFF", "&H000000", "&HFFFFFF", "&H66AF43",
             "&H9FCD8B", "&HE1F3D3", "&HEFF8EF", "&H3F9255", "&HFFFF", "&HEBF5EC"}},
        {2, {"&HF7E7D9", "&HE3D9C6", "&HEEE3DD", "&HE3D9C6", "&HFFFFFF", "&H000000", "&HFFFFFF", "&HBB9D6C",
             "&HC8B088", "&HD6C5A7", "&HEEE3DD", "&HA79585", "&HFFFF", "&HF7E7D9"}},
        {3, {"&HE0E0E0", "&HD6D3CD", "&HEEEDEA", "&HC0C0C0", "&HFFFFFF", "&H000000", "&HFFFFFF", "&H646362",
             "&H808080", "&HC0C0C0", "&HDDDDDD", "&H767367", "&HC2E7E7", "&HC2E7E7"}},
        {4, {"&HC1C0B9", "&H9E9C92", "&HC1C0B9", "&HD7D7D2", "&HFFFFFF", "&HFFFFFF", "&H808080", "&H404040",
             "&H767367", "&H404040", "&H404040", "&H767367", "&H8080", "&HEBF5EC"}},
    }};
    // clang-format on
    return esquemas;
}

// Writes every scheme of EsquemasColor into colores, one row per scheme: id_color first, then the
// scheme's texts in column order.
void InsertarEsquemasColor(Connection &c)
{
    // The fifteen column names set the position of every value that add() receives below, so this
    // list and the texts of each scheme must stay in the same order.
    BulkInsert filas(c,
                     QStringLiteral("colores"),
                     {QStringLiteral("id_color"),
                      QStringLiteral("Color_Padre"),
                      QStringLiteral("Color_Hijo"),
                      QStringLiteral("Color_Nieto"),
                      QStringLiteral("Color_BisNieto"),
                      QStringLiteral("Color_Boton"),
                      QStringLiteral("Color_Letra"),
                      QStringLiteral("Color_TextBox"),
                      QStringLiteral("Color_Zoom1"),
                      QStringLiteral("Color_Zoom2"),
                      QStringLiteral("Color_Zoom3"),
                      QStringLiteral("Color_Zoom4"),
                      QStringLiteral("Color_barras"),
                      QStringLiteral("Color_Foco"),
                      QStringLiteral("Color_Resalto")},
                     BulkInsert::SeedValues);
    // For scheme 1 the row is (1, "&HEBF5EC", "&HCDE7D2", …), fifteen values in all, matching the
    // fifteen columns.
    for (const EsquemaColor &e : EsquemasColor()) {
        QVariantList valores{e.id};
        for (const char *color : e.colores)
            valores << u8(color);
        // add() only hands the row to the bulk insert; finish() below is called once, after the
        // last scheme.
        filas.add(valores);
    }
    filas.finish();
}

// Seven pairs of a colores column, named in lower case, and the text that column takes. The
// function neither says which row they go to nor writes them: the caller applies them.
const std::array<ColorCambiado, 7> &ColoresNuevosEsquema4()
{
    // clang-format off
    static const std::array<ColorCambiado, 7> colores{{
        {"color_padre", "&HE1E0DC"},
        {"color_hijo", "&HE9E9E7"},
        {"color_nieto", "&HEEEEED"},
        {"color_letra", "&H000000"},
        {"color_textbox", "&HB6B6B5"},
        {"color_zoom2", "&HA9A9A8"},
        {"color_barras", "&HA9A9A8"},
    }};
    // clang-format on
    return colores;
}

// Twenty-three flags: image file, country name shown, and telephone prefix, which is empty text
// for some countries. BanderaDe looks these up by the second field.
const std::array<Bandera, 23> &Banderas()
{
    // clang-format off
    static const std::array<Bandera, 23> banderas{{
        {"Andorra.gif", "Andorra", "376"},
        {"Argentina.gif", "Argentina", "54"},
        {"Bolivia.gif", "Bolivia", ""},
        {"Brazil.gif", "Brasil", "55"},
        {"Chile.gif", "Chile", "56"},
        {"Colombia.gif", "Colombia", "57"},
        {"Costa-Rica.gif", "Costa Rica", ""},
        {"Cuba.gif", "Cuba", ""},
        {"Dominican-Republic.gif", "Republica Dominicana", "1-809"},
        {"Ecuador.gif", "Ecuador", ""},
        {"Guatemala.gif", "Guatemala", ""},
        {"Honduras.gif", "Honduras", ""},
        {"Mexico.gif", "Mexico", "52"},
        {"Panama.gif", "Panama", "507"},
        {"Paraguay.gif", "Paraguay", ""},
        {"Peru.gif", "Peru", "51"},
        {"Puerto-Rico.gif", "Puerto Rico", "1787"},
        {"Uruguay.gif", "Uruguay", ""},
        {"Venezuela.gif", "Venezuela", "58"},
        {"Spain.gif", "España", "34"},
        {"Portugal.gif", "Portugal", "351"},
        {"checa.gif", "Rep. Checa", "420"},
        {"alemania.gif", "Alemania", "49"},
    }};
    // clang-format on
    return banderas;
}

// Adds one flag row. The three placeholders follow the column list, so a Bandera from BanderaDe
// can be written on its own without the rest of the set.
void InsertarBandera(Connection &c, const Bandera &b)
{
    c.execute(QStringLiteral("insert into banderas (Banderas, Nombre, Prefijo) values (?, ?, ?)"),
              {u8(b.archivo), u8(b.nombre), u8(b.prefijo)});
}

// Writes all twenty-three flags in array order in one bulk insert. It does not look for rows
// already in banderas.
void InsertarBanderas(Connection &c)
{
    BulkInsert filas(
        c,
        QStringLiteral("banderas"),
        {QStringLiteral("Banderas"), QStringLiteral("Nombre"), QStringLiteral("Prefijo")},
        BulkInsert::SeedValues);
    for (const Bandera &b : Banderas())
        filas.add({u8(b.archivo), u8(b.nombre), u8(b.prefijo)});
    filas.finish();
}

// Exact, case-sensitive match on the display name after UTF-8 conversion: "España" finds the
// Spain.gif row, while "Espana" or "españa" throws DbError. The reference points into the static
// array, so it stays valid for the rest of the run.
const Bandera &BanderaDe(const QString &nombre)
{
    for (const Bandera &b : Banderas())
        if (u8(b.nombre) == nombre)
            return b;
    throw DbError(QStringLiteral("No hay bandera para %1").arg(nombre));
}

// Fixed rows of Relaciones_Fijas keyed by Indice. A field given as {} is an invalid QVariant and
// reaches the insert as Null, while TextoVacio() gives the column a text value. Values such as
// "0,75" and "10cm" are stored as the text written, not parsed. The match on Indice is exact and
// case-sensitive. The row is returned by value, and a name not in the list throws DbError.
FilaRelacion FilaRelacionFija(const QString &indice)
{
    // clang-format off
    static const QList<FilaRelacion> filas{
        // DatoN 70101 is given as text by the first row's statement and stored as a number.
        {QStringLiteral("Pedido_Fast"), 70101, QStringLiteral("0"), TextoVacio()},
        {QStringLiteral("FormatoFactura"), {}, QStringLiteral("10cm"), {}},
        {QStringLiteral("IdentificadorFiscal"), {}, QStringLiteral("CIF"), {}},
        {QStringLiteral("CompartirVentasRed"), {}, TextoVacio(), {}},
        {QStringLiteral("Cotizacion_Euro"), {}, {}, QStringLiteral("1")},
        {QStringLiteral("Cotizacion_Dolar"), {}, {}, QStringLiteral("0,75")},
        {QStringLiteral("Cotizacion_Otro"), {}, TextoVacio(), QStringLiteral("1")},
        {QStringLiteral("NumCierreCaja"), 0, {}, {}},
        {QStringLiteral("PropinasActivadas"), {}, QStringLiteral("SI"), {}},
    };
    // clang-format on
    for (const FilaRelacion &f : filas)
        if (f.indice == indice)
            return f;
    // The lookup fails loudly rather than returning an empty row, so a step can never insert a
    // Relaciones_Fijas row whose Indice is blank.
    throw DbError(QStringLiteral("No hay fila por defecto para %1").arg(indice));
}

// Builds one TipoCaja row per caller-given identifier: DatoN is 0 and DatoA is the identifier.
// Otros is {}, so it is written as Null. For example, FilaTipoCaja("X") gives ("TipoCaja", 0, "X",
// Null).
FilaRelacion FilaTipoCaja(const QString &identificador1)
{
    return {QStringLiteral("TipoCaja"), 0, identificador1, {}};
}

// The four values follow the struct's fields in the order indice, datoN, datoA, otros, which is
// the column order of the statement.
void InsertarFilaRelacion(Connection &c, const FilaRelacion &f)
{
    // Every row in one text, prepared once: a column the row does not name stays Null.
    c.execute(QStringLiteral(
                  "insert into Relaciones_Fijas (Indice, DatoN, DatoA, Otros) values (?, ?, ?, ?)"),
              {f.indice, f.datoN, f.datoA, f.otros});
}

// Five promotions. Their fields, in order, are Numero, Descripcion, Activo, Cantidad, Importe and
// Porcentaje, as InsertarPromociones writes them. All five carry -1 in Activo. Only number 4 has a
// Cantidad and Importe (2 and 10), and only number 3 has a Porcentaje (50).
const std::array<Promocion, 5> &PromocionesCopas()
{
    // clang-format off
    static const std::array<Promocion, 5> promociones{{
        {1, "Consumicion con Entrada", -1, 0, 0, 0},
        {2, "Copas 2 x 1", -1, 0, 0, 0},
        {3, "Descuento General x Copa", -1, 0, 0, 50},
        {4, "Copas X Importe", -1, 2, 10, 0},
        {5, "Invitacion", -1, 0, 0, 0},
    }};
    // clang-format on
    return promociones;
}

// Takes the set as a parameter rather than reading PromocionesCopas() itself, so any array of
// exactly five promotions can be written. The size is part of the parameter's type.
void InsertarPromociones(Connection &c, const std::array<Promocion, 5> &promociones)
{
    BulkInsert filas(c,
                     QStringLiteral("Promociones"),
                     {QStringLiteral("Numero"),
                      QStringLiteral("Descripcion"),
                      QStringLiteral("Activo"),
                      QStringLiteral("Cantidad"),
                      QStringLiteral("Importe"),
                      QStringLiteral("Porcentaje")},
                     BulkInsert::SeedValues);
    // Only the description is text needing conversion; the numeric fields go in as the struct
    // holds them.
    for (const Promocion &p : promociones)
        filas.add({p.numero, u8(p.descripcion), p.activo, p.cantidad, p.importe, p.porcentaje});
    filas.finish();
}

// Only the exact, case-sensitive text "COPAS" selects the six drink notes. Any other value,
// including an empty one or "copas", gets the eight restaurant notes. In both lists cod and
// Posicion are equal, so the notes are shown in code order. A new list is built on every call.
QList<Observacion> ObservacionesPredefinidas(const QString &tipoPrograma)
{
    // clang-format off
    if (tipoPrograma == QLatin1String("COPAS"))
        return {
            {1, "Servido en copa", 1},
            {2, "Servido en vaso ancho", 2},
            {3, "Sin rodaja de limon", 3},
            {4, "Sin pajita", 4},
            {5, "Sin hielo", 5},
            {6, "Doble de hielo", 6},
        };
    // This is the fallback for every program type other than "COPAS".
    return {
        {1, "Carne Poco Hecha", 1},
        {2, "Carne en su Punto", 2},
        {3, "Carne Pasada", 3},
        {4, "Para Compartir", 4},
        {5, "Dividir en 2 platos", 5},
        {6, "Poca Sal", 6},
        {7, "Sin Hielo", 7},
        {8, "Acompañamiento Patatas", 8},
    };
    // clang-format on
}

// Writes the given notes into obsPredefinidas as cod, Descripcion, Posicion, in list order. An
// empty list adds no rows.
void InsertarObservaciones(Connection &c, const QList<Observacion> &observaciones)
{
    BulkInsert filas(
        c,
        QStringLiteral("obsPredefinidas"),
        {QStringLiteral("cod"), QStringLiteral("Descripcion"), QStringLiteral("Posicion")},
        BulkInsert::SeedValues);
    for (const Observacion &o : observaciones)
        filas.add({o.cod, u8(o.descripcion), o.posicion});
    filas.finish();
}

// Four entry and cloakroom products. Their numeric fields are, in order, Coste, MargenComercial
// and Precio, as InsertarProductoEntrada writes them. For example, "Entradas L-J" has Coste 0.5,
// Margen 4.42 and Precio 5. None of them carries a product code; the caller supplies it.
const std::array<ProductoEntrada, 4> &ProductosEntradas()
{
    // clang-format off
    static const std::array<ProductoEntrada, 4> productos{{
        {"Entradas L-J", "Entradas de Lunes a Jueves", 0.5, 4.42, 5},
        {"Entradas V-D", "Entradas de Viernes a Domingo", 0.5, 7.42, 8},
        {"Entrada + Consumicion", "Entrada mas consumicion", 3.5, 6.42, 10},
        {"Ticket Ropero", "Ticket Ropero una prenda", 0.5, 0.42, 1},
    }};
    // clang-format on
    return productos;
}

// Adds one product with the caller's code. It does not check whether that code is already in
// productos.
void InsertarProductoEntrada(Connection &c, qint64 codigo, const ProductoEntrada &p)
{
    // The twenty-three column names and the twenty-three values below pair by position, so adding
    // a column means a name, a placeholder and a value in the same place. Codigo is sent as text:
    // codigo 1234 becomes "1234". proveedor and Seccion also get the text "-1", IVA is 16,
    // FechaAlta is the fixed date above, and color and tienda get TextoVacio().
    c.execute(QStringLiteral(
                  "insert into productos (Codigo, Nombre, Descripcion, codigobarras, Coste, "
                  "MargenComercial, "
                  "Precio, IVA, FechaAlta, proveedor, Seccion, Borrar, unidadMedida, StockMinimo, "
                  "MostrarEnCaja, hechoen, color, DescNumerica, tipoprod, Orden, impresora, "
                  "productoespecial, tienda) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QString::number(codigo),
               u8(p.nombre),
               u8(p.descripcion),
               QStringLiteral("0"),
               p.coste,
               p.margen,
               p.precio,
               16,
               fechaAltaEntradas(),
               QStringLiteral("-1"),
               QStringLiteral("-1"),
               0,
               QStringLiteral("Unidades"),
               1,
               0,
               1,
               TextoVacio(),
               1,
               2,
               0,
               0,
               -1,
               TextoVacio()});
}

// The initial permissions: code, form, form description, button, button description, and an
// auxiliary button that only some rows have. Codes run from 1 to 108 with 20, 82 and 107 absent,
// which makes exactly 105 rows; codes 109 to 113 are kept apart in AtributoAñadido. The array's
// size in the type must match the row count.
const std::array<Atributo, 105> &AtributosIniciales()
{
    // clang-format off
    static const std::array<Atributo, 105> atributos{{
        {1, "Proveedores", "Proveedores", "cmd_nuevo", "Nuevo proveedor", ""},
        {2, "Proveedores", "Proveedores", "cmd_modificar", "Modificar proveedor", ""},
        {3, "Proveedores", "Proveedores", "cmd_eliminar", "Eliminar proveedor", ""},
        {4, "frmProductos1024", "Productos", "cmd_nuevo", "Nuevo producto", ""},
        {5, "frmProductos1024", "Productos", "cmd_modificar", "Modificar producto", ""},
        {6, "frmProductos1024", "Productos", "cmd_eliminar", "Eliminar producto", ""},
        {7, "frmProductos1024", "Productos", "cmd_NuevoProdEla", "Nuevo producto elaborado", ""},
        {8, "frmProductos1024", "Productos", "cmd_ModificarProdEla", "Modificar producto elaborado", ""},
        {9, "frmProductos1024", "Productos", "cmd_EliminarProdEla", "Eliminar producto elaborado", ""},
        {10, "frmPrincipalFamilias", "Familias", "cmd_nuevo", "Nueva familia", ""},
        {11, "frmPrincipalFamilias", "Familias", "cmd_modificar", "Modificar familia", ""},
        {12, "frmPrincipalFamilias", "Familias", "cmd_eliminar", "Eliminar familia", ""},
        {13, "Empleados1024", "Empleados", "cmd_nuevo", "Nuevo empleado", ""},
        {14, "Empleados1024", "Empleados", "cmd_modificar", "Modificar empleado", ""},
        {15, "Empleados1024", "Empleados", "cmd_eliminar", "Eliminar empleado", ""},
        {16, "Empleados1024", "Empleados", "btcomemp", "Ver comisiones", ""},
        {17, "frmClientes", "Clientes", "cmdNuevo", "Nuevo cliente", ""},
        {18, "frmClientes", "Clientes", "Command3", "Modificar cliente", ""},
        {19, "frmClientes", "Clientes", "cmdEliminar", "Eliminar cliente", ""},
        {21, "frmPrincipal", "Caja", "cmd_Cobrar", "Cobrar venta", ""},
        {22, "frmPrincipal", "Caja", "Boton_BorrarVenta", "Borrar venta", ""},
        {23, "frmPrincipal", "Caja", "cmdCobroParcial", "Cobro parcial", ""},
        {24, "frmPrincipal", "Caja", "cmd_juntarMesas", "Juntar cuentas", ""},
        {25, "frmPrincipal", "Caja", "cmd_Preticket", "Pre ticket", ""},
        {26, "frmPrincipal", "Caja", "cmd_AbrirCajetin", "Abrir Cajetin", ""},
        {27, "frmPrincipal", "Caja", "cmd_enviarpedido", "Enviar a cocina o barra", ""},
        {28, "frmPrincipal", "Caja", "cmd_GestionCaja", "Listados de Caja", ""},
        {29, "frmPrincipal", "Caja", "cmd_Opciones", "Opciones de Caja", ""},
        {30, "frmPrincipal", "Caja", "cmd_PedidoTelefonico", "Pedido telefonico", ""},
        {31, "frmPrincipal", "Caja", "cmd_Reservas", "Reservas", ""},
        {32, "frmOpciones", "Opciones de Caja", "lblCierre", "Conteo y cierre de caja", "cmdCierre"},
        {33, "frmOpciones", "Opciones de Caja", "lbl_ModificarTicket", "Modificacion o reimpresion de ticket de venta", "cmd_ModificacionTicket"},
        {34, "frmOpciones", "Opciones de Caja", "lbl_Precios", "Activar Precios para este terminal de venta", "cmd_Precios"},
        {35, "frmOpciones", "Opciones de Caja", "lbl_Empleados", "Empleados para este terminal de venta", "cmd_Empleados"},
        {36, "frmOpciones", "Opciones de Caja", "Label10", "Gastos del Dia", "cmdGastos"},
        {37, "frmOpciones", "Opciones de Caja", "lbl_Retiradas", "Retirada de caja", "cmd_Retiradas"},
        {38, "frmOpciones", "Opciones de Caja", "lbl_HappyHour", "Activacion Happy-Hour", "cmd_HappyHour"},
        {39, "frmOpciones", "Opciones de Caja", "Command5", "Mantenimiento de Formas de Pago", "Command4"},
        {40, "frmMenu", "Stock", "lblPedidos", "Pedidos a Proveedores", ""},
        {41, "frmMenu", "Stock", "lblEntrada", "Entrada de Stock", ""},
        {42, "frmMenu", "Stock", "lblregularizacion", "Regularización de Stock", ""},
        {43, "frmMenu", "Stock", "lblmermas", "Mermas / Consumos", ""},
        {44, "frmMenu", "Stock", "lb_listado", "Listado", ""},
        {45, "frmMenu", "Stock", "lblCompras", "Ver Movimientos", ""},
        {46, "frmMenu", "Stock", "LbCitas", "Consumo Interno", ""},
        {47, "frmMenu", "Stock", "lbl_inventario", "Inventario", ""},
        {48, "frmMenu", "Stock", "lbl_proveedor", "Devolucion Proveedor", ""},
        {49, "frmMenu", "Stock", "lblproductos", "Ver Productos", ""},
        {50, "frmopciones1024", "Opciones", "cmd_aceptar", "Modificar Opciones", ""},
        {51, "frmopciones1024", "Opciones", "cmd_usuarios", "Modificar Permisos a usuarios", ""},
        {52, "frmopciones1024", "Opciones", "cmd_impresoras", "Modificar Impresoras", ""},
        {53, "frmopciones1024", "Opciones", "btcopia", "Hacer copias de seguridad", ""},
        {54, "frmopciones1024", "Opciones", "cmdDiseñoSalones", "Diseñar salones", ""},
        {55, "frmopciones1024", "Opciones", "cmd_Salones", "Alta de salones", ""},
        {56, "frmopciones1024", "Opciones", "cmd_barras", "Alta de barra", ""},
        {57, "frmopciones1024", "Opciones", "cmd_CambioIdioma", "Cambiar el idioma", ""},
        {58, "frmopciones1024", "Opciones", "btnSkin", "Colores de fondo", ""},
        {59, "frmopciones1024", "Opciones", "cmd_OtrasOpciones", "Otras Opciones", ""},
        {60, "frmPrincipalListados", "Listados Ventas", "cmdPedidosCocinaXVentas", "Relacion Pedidos Cocina contra Ventas", ""},
        {61, "frmPrincipalListados", "Listados Ventas", "cmdGastos", "Gastos", ""},
        {62, "frmPrincipalListados", "Listados Ventas", "cmdVentasPromociones", "Ventas con Promociones", ""},
        {63, "frmPrincipalListados", "Listados Ventas", "cmdRetiradas", "Retiradas por Empleados", ""},
        {64, "frmPrincipalListados", "Listados Ventas", "cmdEmpleadoMes", "Empleado del Mes", ""},
        {65, "frmPrincipalListados", "Listados Ventas", "cmdVentasXFamilias", "Ventas por Familias", ""},
        {66, "frmPrincipalListados", "Listados Ventas", "cmdPedidosProveedor", "Pedidos realizados a Proveedor", ""},
        {67, "frmPrincipalListados", "Listados Ventas", "cmdProdSinVentas", "Productos sin Ventas", ""},
        {68, "frmPrincipalListados", "Listados Ventas", "cmdImpuestosRep", "Impuestos Repercutidos", ""},
        {69, "frmPrincipalListados", "Listados Ventas", "cmdConsumoMenus", "Consumo de platos de menú", ""},
        {70, "frmPrincipalListados", "Listados Ventas", "cmdReservas", "Reservas por dia", ""},
        {71, "frmPrincipalListados", "Listados Ventas", "cmdVentasEliminadas", "Ventas Eliminadas", ""},
        {72, "frmPrincipalListados", "Listados Ventas", "cmdProductosMasVendidos", "Productos más vendidos", ""},
        {73, "frmPrincipalListados", "Listados Ventas", "cmdVentasXHoras", "Ventas por horas", ""},
        {74, "frmPrincipalListados", "Listados Ventas", "cmdVentasXZonas", "Ventas por zonas", ""},
        {75, "frmPrincipalListados", "Listados Ventas", "cmdEstadisticasRepartidor", "Estadisticas por repartidor", ""},
        {76, "frmPrincipalListados", "Listados Ventas", "cmdServiciosDomicilio", "Servicios a domicilio", ""},
        {77, "frmPrincipalListados", "Listados Ventas", "cmdVentasMenus", "Venta de menus", ""},
        {78, "frmPrincipalListados", "Listados Ventas", "cmdCierreResumido", "Cierre de Caja General / Resumido", ""},
        {79, "frmPrincipalListados", "Listados Ventas", "cmdVentasXFPago", "Ventas por formas de pago", ""},
        {80, "frmPrincipalListados", "Listados Ventas", "cmdResumenVentasXEmpleado", "Resumen de Venta por Empleados", ""},
        {81, "frmPrincipalListados", "Listados Ventas", "cmdCierreCaja", "Cierre de Caja por Empleados / Detallado", ""},
        {83, "frmPrincipalListados", "Listados Generales", "cmdProductos", "Listado de Productos", ""},
        {84, "frmPrincipalListados", "Listados Generales", "cmdFamilias", "Listado de Familias", ""},
        {85, "frmPrincipalListados", "Listados Generales", "cmdEmpleados", "Listado de Empleados", ""},
        {86, "frmPrincipalListados", "Listados Generales", "cmdClientes", "Listado de Clientes", ""},
        {87, "frmPrincipalListados", "Listados Generales", "cmdFormasPago", "Formas de Pago", ""},
        {88, "frmPrincipalListados", "Listados Generales", "cmdProveedores", "Listado de Proveedores", ""},
        {89, "frmPrincipalListados", "Listados Generales", "cmdLetreros", "Imprimir letreros y etiquetas de precios", ""},
        {90, "frmPrincipalListados", "Listados Generales", "cmdBajoMinimo", "Productos Bajo Minimo", ""},
        {91, "frmPrincipalListados", "Listados Generales", "cmdStockGeneral", "Valoracion de Stock General", ""},
        {92, "frmPrincipalListados", "Listados Generales", "cmdStockXProveedores", "Valoracion Stock por Proveedores", ""},
        {93, "frmPrincipalListados", "Estadisticas / Graficos", "cmdDsctoRealizados", "Descuentos Realizados", ""},
        {94, "frmPrincipalListados", "Estadisticas / Graficos", "cmdGastosCaja", "Gastos de Caja", ""},
        {95, "frmPrincipalListados", "Estadisticas / Graficos", "cmdRetiradasDiarias", "Total Diario de Retiradas", ""},
        {96, "frmPrincipalListados", "Estadisticas / Graficos", "cmdCajaxDias", "Caja Total por Dias", ""},
        {97, "frmPrincipalListados", "Estadisticas / Graficos", "cmdGraficoVentasxZonas", "Ventas por zonas", ""},
        {98, "frmPrincipalListados", "Estadisticas / Graficos", "cmdVentasMes", "Ventas en el mes (Acumulado por Horas)", ""},
        {99, "frmPrincipalListados", "Estadisticas / Graficos", "cmdGraficoVentasxEmpleados", "Ventas por Empleados", ""},
        {100, "frmPrincipalListados", "Estadisticas / Graficos", "cmdReservasHora", "Reservas Hora/Dia/Mes", ""},
        {101, "frmPrincipalListados", "Formato Ticket", "cmd_Ticket", "Ventas en formato Ticket Detallado", ""},
        {102, "frmPrincipalListados", "Formato Ticket", "cmd_ticket_Resumido", "Ventas en formato Ticket Resumido", ""},
        {103, "frmPrincipalListados", "Formato Ticket", "cmd_ticket_Empleado", "Ventas en formato Ticket X Empleados", ""},
        {104, "frmPrincipalListados", "Formato Ticket", "cmdCierreFormatoTicket", "Cierres de Caja Formato Ticket", ""},
        {105, "frmPrincipalListados", "Formato Ticket", "cmdVentasEliminadasTicket", "Ventas Eliminadas en formato Ticket", ""},
        {106, "frmPrincipalListados", "Formato Ticket", "cmdProdBajoMinimoTicket", "Productos bajo minimo formato Ticket", ""},
        {108, "Index21024", "Accesos a Caja", "lblMenuEntradas", "Acceso a Entradas y ropero", "cmdMenuEntradas"},
    }};
    // clang-format on
    return atributos;
}

// Permissions added after the initial set, codes 109 to 113, found by exact code. A code from the
// initial set, such as 108, is not here and throws DbError just as an unknown one does. The
// returned reference points into a static array and stays valid.
const Atributo &AtributoAñadido(int codigo)
{
    // clang-format off
    static const std::array<Atributo, 5> añadidos{{
        {109, "frmPrincipal", "Caja", "cmd_Descuento", "Descuento al finalizar venta", ""},
        {110, "frmPrincipal", "Caja", "grid_DetallesVenta", "Modificar linea de venta (enviada a cocina y ya cobrada)",
         ""},
        {111, "frmopciones1024", "Opciones", "Command4", "Configuracion para paises no pertenecientes a la UE", ""},
        {112, "frmPrincipalListados", "Listados Ventas", "cmdVXZonasTotXProducto",
         "Ventas por Zonas Totalizado por productos", ""},
        {113, "frmPrincipalListados", "Listados Ventas", "cmdPropinas", "Relacion de Propinas", ""},
    }};
    // clang-format on
    for (const Atributo &a : añadidos)
        if (a.codigo == codigo)
            return a;
    throw DbError(QStringLiteral("No hay atributo %1").arg(codigo));
}

// This is the button description that code 22 (Boton_BorrarVenta) carries in AtributosIniciales.
QString DescripcionBorrarVentaAntigua()
{
    return QStringLiteral("Borrar venta");
}

// The longer description for that same button. It names sales already sent to the kitchen and
// already charged, in the same wording as code 110.
QString DescripcionBorrarVentaNueva()
{
    return QStringLiteral("Borrar venta (enviada a cocina y ya cobrada)");
}

namespace {

// A permission's row, administered.
QVariantList valoresAtributo(const Atributo &a)
{
    // The seven values, Administrar last, follow the column order that both InsertarAtributo's
    // statement and CrearAtributos' column list use. Sharing this one builder keeps the two paths
    // writing identical rows.
    return {a.codigo,
            u8(a.form),
            u8(a.formDesc),
            u8(a.boton),
            u8(a.botonDesc),
            u8(a.botonAuxiliar),
            true};
}

} // namespace

// Adds one permission row, for example one from AtributoAñadido. It does not look for the code
// first.
void InsertarAtributo(Connection &c, const Atributo &a)
{
    c.execute(
        QStringLiteral(
            "insert into atributos (codigo, form, form_Desc, boton, boton_desc, boton_Auxiliar, "
            "Administrar) values (?, ?, ?, ?, ?, ?, ?)"),
        valoresAtributo(a));
}

// Seeds the initial permissions only into an empty atributos table.
void CrearAtributos(Connection &c)
{
    // Any existing row stops the seed: a table that holds even one permission gets none of the 105
    // rows. Rows 109 to 113 are never added here, only through InsertarAtributo.
    if (c.scalar(QStringLiteral("select count(*) from atributos")).toInt() >= 1)
        return;
    BulkInsert filas(c,
                     QStringLiteral("atributos"),
                     {QStringLiteral("codigo"),
                      QStringLiteral("form"),
                      QStringLiteral("form_Desc"),
                      QStringLiteral("boton"),
                      QStringLiteral("boton_desc"),
                      QStringLiteral("boton_Auxiliar"),
                      QStringLiteral("Administrar")},
                     BulkInsert::SeedValues);
    // The rows go in the array's order, so codes are written in ascending order, with the gaps the
    // array has.
    for (const Atributo &a : AtributosIniciales())
        filas.add(valoresAtributo(a));
    filas.finish();
}

// Thirty-five profile rows: form, button and label. Each form section has a row of its own with no
// button, then rows for its buttons, then an Index21024 row naming the cmd_ button and lbl_ label
// that open it.
const std::array<FilaPerfil, 35> &PerfilPorDefecto()
{
    // clang-format off
    static const std::array<FilaPerfil, 35> filas{{
        {"FamiliasMenus1024", "", ""},
        {"FamiliasMenus1024", "cmd_nuevo", ""},
        {"FamiliasMenus1024", "cmd_modificar", ""},
        {"FamiliasMenus1024", "cmd_eliminar", ""},
        {"Index21024", "cmd_Familias", "lbl_Familias"},
        {"frmProductos1024", "", ""},
        {"frmProductos1024", "cmd_nuevo", ""},
        {"frmProductos1024", "cmd_modificar", ""},
        {"frmProductos1024", "cmd_eliminar", ""},
        {"Index21024", "cmd_Productos", "lbl_Productos"},
        {"Proveedores", "", ""},
        {"Proveedores", "cmd_nuevo", ""},
        {"Proveedores", "cmd_modificar", ""},
        {"Proveedores", "cmd_eliminar", ""},
        {"Index21024", "cmd_Proveedores", "lbl_Proveedores"},
        {"Empleados1024", "", ""},
        {"Empleados1024", "cmd_nuevo", ""},
        {"Empleados1024", "cmd_modificar", ""},
        {"Empleados1024", "cmd_eliminar", ""},
        {"Index21024", "cmd_Empleados", "lbl_Empleados"},
        {"Clientes1024", "", ""},
        {"Clientes1024", "cmd_nuevo", ""},
        {"Clientes1024", "cmd_modificar", ""},
        {"Clientes1024", "cmd_eliminar", ""},
        {"Index21024", "cmd_Clientes", "lbl_Clientes"},
        {"Caja", "", ""},
        {"Index21024", "cmd_Caja", "lbl_caja"},
        {"Stock", "", ""},
        {"Index21024", "cmd_Stock", "lbl_Stock"},
        {"frmopciones1024", "", ""},
        {"frmopciones1024", "cmd_aceptaraccesos", "lbl_aceptaraccesos"},
        {"frmopciones1024", "cmd_cancelaraccesos", "lbl_cancelaraccesos"},
        {"Index21024", "cmd_Configuracion", "lbl_Configuracion"},
        {"listados", "", ""},
        {"Index21024", "cmd_Listados", "lbl_Listados"},
    }};
    // clang-format on
    return filas;
}

// Gives employee `empleado` every row of PerfilPorDefecto, with Estado true. It does not look for
// a profile the employee already has, so calling it twice writes every row twice.
void CrearPerfilEmpleado(Connection &c, int empleado)
{
    // A form's own row has no button; a button's row may have no label. What a row has not is
    // Null, as the columns it leaves out.
    BulkInsert filas(c,
                     QStringLiteral("perfiles"),
                     {QStringLiteral("empleado"),
                      QStringLiteral("Formulario"),
                      QStringLiteral("Estado"),
                      QStringLiteral("boton"),
                      QStringLiteral("Label"),
                      QStringLiteral("estado_boton")},
                     BulkInsert::SeedValues);
    for (const FilaPerfil &f : PerfilPorDefecto()) {
        // Empty texts in the array mean the row has no button or no label. They are tested here so
        // that the columns get Null instead of an empty text.
        const QString boton = u8(f.boton);
        const QString label = u8(f.label);
        const bool conBoton = !boton.isEmpty();
        // For example, {"FamiliasMenus1024", "", ""} becomes (empleado, form, true, Null, Null,
        // Null). {"Proveedores", "cmd_nuevo", ""} gets its button and estado_boton true but a Null
        // Label. {"Index21024", "cmd_Familias", "lbl_Familias"} fills all six columns.
        filas.add({empleado,
                   u8(f.formulario),
                   true,
                   conBoton ? QVariant(boton) : QVariant(),
                   conBoton && !label.isEmpty() ? QVariant(label) : QVariant(),
                   conBoton ? QVariant(true) : QVariant()});
    }
    // finish() is called once, after the thirty-fifth row has been added.
    filas.finish();
}

// This is the text value that the seed rows give a column in place of {} (Null), for example DatoA
// of Pedido_Fast's Otros and the product's color and tienda. A new QString is built on each call.
QString TextoVacio()
{
    return QString::fromLatin1("");
}
