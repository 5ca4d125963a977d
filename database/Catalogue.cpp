// The schema catalogue as data.
//
// Column types are Access types. Where the catalogue fixes a type we use it; for the shipped
// columns it leaves open we chose the type that fits what the programs write and compare:
// codes and counters `long`, quantities, prices and costs `double`, yes/no `bit`, dates
// `date`, texts `text(n)`. Shipped tables carry the columns the programs use plus, for the sales
// and cash tables, the few columns a sale obviously has (total, price, units).
//
// Where two parts of the system disagree on a column's type, the catalogue's own entry holds:
//
// - stockconsumointerno.codigoproducto: the kitchen write-off writes the product code as text,
//   the catalogue and the listings treat it as a number compared unquoted -> long. Writers
//   bind the code as a number.
// - cabecera_entrada.fecha and .entrega: goods received writes the text "dd/mm/yyyy", the
//   catalogue says date -> date. Writers bind a QDate.
// - entradas1.empleado: the form-entry counter stores the employee's code as a number, the
//   catalogue says the key is compared as text -> text(50).
// - entradas1.ultimafecha and Productos.FechaAlta: written as the text of a date, no type in
//   the catalogue -> date (a date is a date; writers bind a QDate).
// - HistoricoStock.cantidadBarra: the inventory writes the text "0"; it is a quantity like the
//   other stock columns -> double.
// - Impresoras.codigo: ordered by its numeric value as if it were text, compared unquoted as a
//   whole number by the configuration -> long.
// - Detalle_factura.codigo: "the product, compared with a number" in the catalogue and the
//   listings, while product codes are text elsewhere (Productos.Codigo, the open-sale lines)
//   -> long here, text(50) in detalle_factura_temp as its create statement has it.
// - pedidosdet.producto: goods received turns it into a 16-bit number, the catalogue names it
//   a Productos.Codigo (text) and the programs join the two -> text(50).
// - seccion.codigo: no type in the catalogue; Productos.Seccion refers to it as text (with
//   "-1" for no family) and the listings join the two -> text(50).
// - cabecera_version.tipo_programa and detalle_version.tipoprograma: the layout editor stores
//   the program type's number, the catalogue says text -> text(50).
//
// Keys and indexes: the tables never had any declared. We index the look-ups the programs make
// and declare a key unique only where it is a row's own code and no program writes it twice.
// `detalle_entrada` and `HistoricoStock` legitimately repeat their keys, and `Salones.codigo`
// stays plain because the room configuration can count up to the reserved room 100.

#include "Catalogue.h"

#include "Dialect.h"

namespace Catalogue {

namespace {

// One catalogue entry as written in rawTables; build() turns each into a Table by parsing its text
// fields. An empty string in a text field means none: no added columns, no key, or no index.
struct RawTable
{
    // The database the table lives in; tables(Database) and table() filter on it, so the same
    // table name can exist once per database.
    Database database;
    const char *name;
    // Copied unchanged into Table::origin, where the Table methods that classify a table read it.
    Origin origin;
    // Each definition is a name, one blank, then the type text as written ("Coste double", "Codigo
    // text(50)"). The type text is kept verbatim; only Dialect::columnType turns it into a column
    // type.
    const char *columns; // "name type, name type, ..."
    // Same form as columns. These become Column entries with added set, placed after the created
    // ones, so createStatement leaves them out and addColumnStatement makes them.
    const char *added;   // columns added later, in the order they are added
    // Column names only, split on commas into Table::key. None of the index statements built in
    // this file comes from the key.
    const char *key;     // "col, col"
    // Semicolons separate indexes and commas separate their columns. A leading "unique " makes the
    // index unique; a leading "search " also asks for a prefix index. For example, "fecha, Tienda,
    // indice; Codigo" gives two indexes, of three columns and of one.
    const char *indexes; // "col; col, col; unique col; search col"
};

// One-letter aliases keep each rawTables row short; each stands for exactly the enum value it is
// initialised with.
constexpr Database H = Database::Hosteleria;
constexpr Database I = Database::Informes;
constexpr Origin Shipped = Origin::Shipped;
constexpr Origin Upgrade = Origin::Upgrade;
constexpr Origin Mobile = Origin::MobileUpgrade;
constexpr Origin Local = Origin::LocalCopy;

// Layout of the open-sale tables as the client-computer copies and the mobile-order copies
// create them.
#define OPEN_SALE_HEADER                                                                           \
    "Numero long, Fecha date, Cliente long, mesa long, comensales long, Camarero text(255), "      \
    "Zona_Venta long, total double, codigo long, pago long, descuento double, Hora date, "         \
    "Codigo_Camarero long, borrar bit, MesasSumadas text(50), Observaciones text(255), "           \
    "Impuesto double, Tarjeta double, Efectivo double, Recargo double, ImpuestoIncluido bit, "     \
    "Terminal text(50), Cierre bit, Repartidor long"
// Columns of an open-sale line. The shipped detalle_factura_temp gets its later columns as added
// ones (orden and Indice as int), while the Android and local copies create them outright through
// OPEN_SALE_LINE_LATER (as long).
#define OPEN_SALE_LINE                                                                             \
    "codigo text(50), Producto text(255), Unidades double, Precio double, Num_Factura long, "      \
    "Descuento double, Recargo double, Precio_Unit double, borrar bit, ProductoDeMenu bit, "       \
    "Menu bit, CodMenu text(50), Impuesto double, Servido long, TipoImpuesto double, "             \
    "codCamarero long, NombreCamarero text(50)"
// Adjacent string literals join at compile time, so OPEN_SALE_LINE ", " OPEN_SALE_LINE_LATER is
// one literal that parseColumns reads as a single comma list. The ", " between them is what keeps
// the last and the first definitions apart.
#define OPEN_SALE_LINE_LATER                                                                       \
    "orden long, Indice long, PrimeroSegundo text(50), Promocion long, UnidadesPromocion long"

// The whole catalogue; tables() keeps this order, with the reports-database tables last. A name
// may repeat across databases (detalle_factura_temp and cabecera_factura_temp exist in both),
// which is why table() takes the database as well as the name.
const RawTable rawTables[] = {
    // --- settings, terminals, employees and permissions -----------------------------------
    {H,
     "Opciones",
     Shipped,
     "identificador text(50), nombre text(100), Direccion text(255), Poblacion text(100), "
     "provincia text(100), CodPos text(20), CIF text(50), telefono text(50), email text(100), "
     "web text(100), IVA bit, tipo_programa text(50), Idioma text(50), rutaFotos text(255), "
     "logo text(255), pedircontraseña bit, PedirContraseñaCajetin bit, animacioncaja long, "
     "Contrato bit, software text(50), Terminal text(50), version text(50)",
     "ModoCaja integer, CajaFastFood integer, PedirPWBorrarVenta bit, Modulo_Factura bit, "
     "EnvioCocina bit, NumDecimales integer, QuitarPUnitarioTicket bit",
     "identificador",
     "identificador"},
    {H,
     "opciones_terminal",
     Upgrade,
     "Identificador text(20), Id_Color long, Terminal text(10), ColorPredefinido bit, "
     "AnimacionesActivas bit, Tipo_Letra int, Aumento_X double, Aumento_Y double, Empleado long, "
     "version text(50), fechaActualizacion text(50), Tienda text(50)",
     "ImprimirTicket bit, AbrirCajetin bit, EnvioCocina bit, ImprimirEntrada bit, "
     "ImprimirValeRopero bit, RegOcx bit, version_OCX int",
     "Identificador",
     "Identificador"},
    {H,
     "Relaciones_Fijas",
     Upgrade,
     "Indice text(50), DatoN int, DatoA text(50), Otros text(50)",
     "",
     "Indice",
     "Indice"},
    {H,
     "VALORES_FIJOS",
     Shipped,
     "Num_factura long, Num_facturaReal long, cod_cliente long, observacionesticket text(255), "
     "EmailInformes text(100), VerFacturacionTotal bit, ActivadoVisor bit",
     "ClaveGerencia text(50), PedirClaveGerencia bit, EliminarDatos bit",
     "",
     ""},
    {H,
     "Entradas",
     Shipped,
     "identificador text(50), horaapertura text(50), horacierre text(50), "
     "horaaperturacocina text(50), horacierrecocina text(50), posx long, posy long",
     "EmpleadoCajaFijo text(1), ResolucionPantalla text(50)",
     "identificador",
     "identificador"},
    {H,
     "entradas1",
     Shipped,
     "formulario text(50), empleado text(50), entradas long, ultimafecha date",
     "",
     "formulario, empleado",
     "formulario, empleado"},
    {H,
     "Empleados",
     Shipped,
     "codigo long, nombre text(50), apellidos text(100), Usuario text(50), clave text(50), "
     "baja bit, Retirada bit, accesoacaja bit, color long, foto text(255)",
     "claveEncargado text(15)",
     "codigo",
     "unique codigo"},
    {H,
     "Atributos",
     Upgrade,
     "codigo long, form text(50), form_Desc text(50), boton text(50), boton_desc text(100), "
     "boton_Auxiliar text(50), Administrar bit",
     "",
     "codigo",
     "codigo; form"},
    {H,
     "EmpleadosAtributos",
     Upgrade,
     "CodEmpleado long, CodAtributo long, Tienda text(50)",
     "",
     "CodEmpleado, CodAtributo",
     "CodEmpleado, CodAtributo; CodAtributo"},
    {H,
     "perfiles",
     Shipped,
     "empleado long, Formulario text(50), Estado bit, boton text(50), Label text(50), "
     "estado_boton bit",
     "",
     "empleado, Formulario, boton",
     "empleado, Formulario"},
    {H,
     "colores",
     Upgrade,
     "id_color long, Color_Padre text(50), Color_Hijo text(50), Color_Nieto text(50), "
     "Color_BisNieto text(50), Color_Boton text(50), Color_Letra text(50), "
     "Color_TextBox text(50), Color_Zoom1 text(50), Color_Zoom2 text(50), Color_Zoom3 text(50), "
     "Color_Zoom4 text(50), Color_barras text(50), Color_Foco text(50), Color_Resalto text(50)",
     "",
     "id_color",
     ""},
    {H,
     "configuracionregional",
     Upgrade,
     "Nombre text(50), Bandera text(250), Moneda text(50), Simbolo text(50), "
     "NombreImpuesto1 text(50), Identificacion_fiscal text(50), comprobante_fiscal text(50), "
     "segundoimpuesto bit, formatohora text(50), tienda text(50)",
     "",
     "",
     ""},
    {H,
     "banderas",
     Upgrade,
     "Banderas text(50), Nombre text(50), Prefijo text(50)",
     "",
     "Nombre",
     ""},
    {H,
     "traducciones",
     Shipped,
     "caption text(255), traduccion text(255)",
     "",
     "caption",
     "caption"},
    {H, "DatosImpresion", Upgrade, "NumLinea integer, Contenido text(250)", "", "NumLinea", ""},
    {H,
     "listados",
     Shipped,
     "codigo long, nombre text(100), activo long, porempleado long, zona long",
     "",
     "codigo",
     ""},
    {H,
     "pasardatos",
     Upgrade,
     "Indice text(50), texto1 text(100), texto2 text(50), texto3 text(50), texto4 text(50), "
     "numerico1 long, numerico2 long, numerico3 long, numerico4 long, Terminal text(50)",
     "",
     "",
     ""},
    {H,
     "navegacionventanas",
     Shipped,
     "identificador text(50), nomWind text(50), caption text(255)",
     "",
     "identificador, nomWind",
     "identificador, nomWind"},
    {H,
     "Incidencias",
     Shipped,
     "Fecha date, Hora date, Cod_Incidencia long, Tabla text(50), CodTabla text(255), "
     "Dato1 text(50), Dato1_Anterior text(255), Dato1_Nuevo text(255), Dato2 text(50), "
     "Dato2_Anterior text(255), Dato2_Nuevo text(255), Dato3 text(50), "
     "Dato3_Anterior text(255), Dato3_Nuevo text(255), TextoLibreIncidencia text(255)",
     "",
     "",
     ""},
    {H, "empresas", Shipped, "BaseDatos text(100), estado text(50)", "", "", ""},

    // --- venue, products, purchasing, stock and customers ---------------------------------
    {H,
     "Salones",
     Shipped,
     "codigo long, NumSalon long, nombre text(50), imagen text(255), capacidad long, "
     "Recargo double, activo bit, barra bit",
     "Suelo text(255), posicion integer",
     "codigo",
     "codigo"},
    {H,
     "mesas",
     Shipped,
     "codigo long, salon long, NumMesa long, capacidad long, imagen text(255)",
     "color text(50), nombre text(50), terminal string(50), Pos_X double, Pos_Y double, "
     "TipoMesa integer, ImagenDiseño text(255)",
     "codigo",
     "unique codigo; salon, NumMesa"},
    {H,
     "Impresoras",
     Shipped,
     "codigo long, nombre text(50), impresora text(255), tipoimpresora text(50), "
     "ubicacion text(50), fuente text(50), terminal text(50), puerto text(50), "
     "secuencia text(255)",
     "numcaracteres long",
     "codigo",
     "unique codigo; terminal"},
    {H,
     "TerminalImpresora",
     Shipped,
     "impresora long, terminal text(50)",
     "TipoImpresora text(1)",
     "impresora, terminal, TipoImpresora",
     "impresora; terminal"},
    {H,
     "seccion",
     Shipped,
     "codigo text(50), nombre text(50), hechoen long, impresora long",
     "FastFood text(1), MaximoPrimeros int, MaximoSegundos int, MaximoOtros int, BaseXMenu bit, "
     "NombreNivel1 string(50), NombreNivel2 string(50), NombreNivel3 string(50)",
     "codigo",
     "unique codigo; impresora; search nombre"},
    {H,
     "Productos",
     Shipped,
     "Codigo text(50), Nombre text(100), Descripcion text(255), codigobarras text(50), "
     "Seccion text(50), proveedor text(50), Coste double, MargenComercial double, "
     "Precio double, IVA double, FechaAlta date, unidadMedida text(50), StockMinimo double, "
     "MostrarEnCaja long, color text(50), DescNumerica long, tipoprod long, Orden long, "
     "tienda text(50), Borrar bit, stock double, entrada double, salida double, "
     "stockconsumointerno double",
     "HechoEn int, Impresora int, ProductoEspecial bit",
     "Codigo",
     "unique Codigo; search Nombre; Seccion; proveedor; codigobarras"},
    {H, "SubProductos", Upgrade, "CodProductoPadre text(50), CodProductoHijo text(50)", "", "", ""},
    {H,
     "Promociones",
     Upgrade,
     "Numero int, Descripcion text(50), Activo bit, Cantidad double, Importe double, "
     "Porcentaje double",
     "Desde date, Hasta date, ModoVenta int, Tipo_Promo int, Prod_Regalo text(50), "
     "Producto text(50)",
     "Numero",
     ""},
    {H, "obsPredefinidas", Upgrade, "cod long, Descripcion text(100), Posicion int", "", "cod", ""},
    {H, "NombresPedido", Upgrade, "Nombre text(255)", "", "", ""},
    {H,
     "proveedores",
     Shipped,
     "codigo text(50), nombre text(100), borrar bit",
     "",
     "codigo",
     "unique codigo; search nombre"},
    {H,
     "pedidos",
     Shipped,
     "cod long, proveedor text(50), fecha date, entrega date, estado text(50), "
     "observaciones text(255)",
     "",
     "cod",
     "unique cod; proveedor"},
    {H,
     "pedidosdet",
     Shipped,
     "pedido long, producto text(50), unidades double, coste double",
     "",
     "pedido, producto",
     "pedido, producto"},
    {H,
     "cabecera_entrada",
     Shipped,
     "cod long, proveedor text(50), fecha date, entrega date, estado text(50), "
     "observaciones text(255)",
     "",
     "cod",
     "unique cod; fecha"},
    // Goods received write several lines for one order and product: the key is not unique.
    {H,
     "detalle_entrada",
     Shipped,
     "cod long, pedido long, producto text(50), unidades double, coste double, estado text(50), "
     "observaciones text(255)",
     "",
     "pedido, producto",
     "pedido, producto; cod"},
    // Two terminals posting at once may number a day's rows alike: not unique either.
    {H,
     "HistoricoStock",
     Shipped,
     "fecha date, indice long, Tienda text(50), Codigo text(50), Nombre text(100), "
     "Tipo integer, DescripcionTipo integer, Cantidad double, cantidadBarra double, "
     "Coste double, ObservacionR text(255), ObservacionC text(255)",
     "",
     "fecha, indice, Tienda",
     "fecha, Tienda, indice; DescripcionTipo, fecha; Codigo; Codigo, DescripcionTipo, fecha"},
    {H,
     "stockconsumointerno",
     Shipped,
     "Fecha date, codigoproducto long, cantidadEntrada double, tipomovimiento integer, "
     "ticket long",
     "cod_ProductoElaborado long",
     "",
     "Fecha; codigoproducto"},
    {H, "AlmacenInterno", Shipped, "tienda text(50)", "", "", ""},
    {H,
     "ConsumoInterno",
     Shipped,
     "tienda text(50), producto text(50), tipo text(1), cantidad double",
     "",
     "",
     "tienda, producto"},
    {H,
     "PreciosProd",
     Shipped,
     "codigo text(50), tienda text(50), Coste double",
     "",
     "codigo, tienda",
     "codigo, tienda"},
    // The layout editor inserts without a column list: the order of these columns matters.
    {H,
     "cabecera_version",
     Shipped,
     "codigo long, tipo_programa text(50), nombre text(50), x long, Y long, activo integer",
     "",
     "codigo, tipo_programa",
     "codigo, tipo_programa"},
    {H,
     "detalle_version",
     Shipped,
     "codigocabecera long, contenedor text(50), Xcontenedor long, Ycontenedor long, "
     "boton text(50), XBoton long, YBoton long, label text(50), XLabel long, YLabel long, "
     "activo integer, tipoprograma text(50)",
     "",
     "codigocabecera, tipoprograma, contenedor, boton, label",
     "codigocabecera, tipoprograma"},
    {H,
     "clientes",
     Shipped,
     "codigo long, Nombre text(100), Apellidos text(100), CIF text(50), Telefono text(50), "
     "Fax text(50), Direccion text(255), numero text(20), piso text(20), puerta text(20), "
     "Poblacion text(100), Provincia text(100), codigo_postal text(20), E_mail text(100), "
     "descuento double",
     "Ingreso date",
     "codigo",
     "unique codigo; search Telefono; search Fax; search Nombre; search Apellidos; "
     "search E_mail; search codigo_postal; search Direccion"},
    {H,
     "obserclientes",
     Shipped,
     "codcli long, Fecha date, empleado long, indice long, observacion memo",
     "",
     "codcli, Fecha, empleado",
     "codcli"},

    // --- sales, cash and mobile orders ----------------------------------------------------
    {H,
     "Cabecera_factura",
     Shipped,
     "numero long, fecha date, fechaventa date, hora date, cliente long, mesa long, "
     "comensales long, camarero text(255), codigo_camarero long, zona_venta long, "
     "total double, descuento double, impuesto double, terminal text(50)",
     "numPedido int, Nombre text(50), ModoVenta int",
     "numero",
     "numero; cliente; fecha"},
    {H,
     "Detalle_factura",
     Shipped,
     "num_factura long, codigo long, producto text(255), unidades double, precio double, "
     "precio_unit double, descuento double, impuesto double, menu bit",
     "orden int, Indice int, Promocion int, UnidadesPromocion int",
     "num_factura, orden",
     "num_factura; codigo"},
    {H,
     "cabecera_factura_temp",
     Shipped,
     OPEN_SALE_HEADER,
     "EnviadoCocina bit, ModoVenta int, TerminalActivo string(50), Android integer",
     "Numero",
     "Numero; Zona_Venta; Cliente"},
    {H,
     "detalle_factura_temp",
     Shipped,
     OPEN_SALE_LINE,
     "orden int, Indice int, PrimeroSegundo text(50), Promocion int, UnidadesPromocion int, "
     "Android integer",
     "Num_Factura, orden",
     "Num_Factura"},
    {H,
     "cabecera_factura_anulaciones",
     Shipped,
     "Numero long, Fecha date, Cliente long, mesa long, Camarero text(255), Zona_Venta long, "
     "total double",
     "modoventa long",
     "",
     ""},
    {H,
     "Detalle_factura_anulaciones",
     Shipped,
     "num_factura long, codigo long, producto text(255), unidades double, precio double",
     "orden int, Indice int, num_FacturaOrigen long, servido double",
     "",
     ""},
    {H,
     "cabecera_factura_temp_android",
     Mobile,
     OPEN_SALE_HEADER ", EnviadoCocina bit, ModoVenta long, TerminalActivo text(50)",
     "",
     "Numero",
     ""},
    {H,
     "detalle_factura_temp_android",
     Mobile,
     OPEN_SALE_LINE ", " OPEN_SALE_LINE_LATER ", Android long",
     "mesa integer",
     "",
     ""},
    {H,
     "cierre_pedidos_android",
     Mobile,
     "Num_Pedido text(255), Fecha date, Salon text(255), Mesa text(255), Hora text(255)",
     "Enviado integer",
     "Num_Pedido",
     ""},
    {H,
     "DispositivosMoviles",
     Mobile,
     "Identificador text(255), num_factura long, fecha text(255)",
     "Email text(255), idMovil text(255), NomDispositivo text(255)",
     "",
     ""},
    {H,
     "Cierre_Caja",
     Shipped,
     "Fecha date, Terminal text(50), Importe double",
     "NumCierreCaja long",
     "",
     ""},
    {H,
     "Gastos",
     Shipped,
     "Fecha date, Concepto text(100), Importe double",
     "Importe_Decimal double, cierre bit, terminal text(50)",
     "",
     ""},
    {H,
     "retiradas",
     Shipped,
     "Fecha date, Concepto text(100), Importe double",
     "cierre bit, terminal text(50)",
     "",
     ""},
    {H,
     "FormaPago",
     Shipped,
     "codigo long, nombre text(50), borrar bit",
     "FormaPagoTexto1 string(50), FormaPagoTexto2 string(50), FormaPagoNumerico1 long, "
     "Observaciones string(250), CodigoCliente string(50), color string(50), posicion long, "
     "fpa_color int, tienda string(50)",
     "",
     ""},
    {H, "CociFac", Upgrade, "NumVenta long, NumFactura long, Fecha date", "", "", ""},
    {H,
     "Propinas",
     Upgrade,
     "NumVenta long, Importe double, Fecha date, CodEmpleado long, NomEmpleado text(100)",
     "",
     "",
     ""},
    {H,
     "Cabecera_Envios_Cocina",
     Upgrade,
     "idEnvio long, NumPedido long, Nombre text(50), Hora date, Empleado text(50), Fecha date, "
     "Mesa long, Zona text(50), Observaciones text(255), Indice long",
     "",
     "",
     ""},
    {H,
     "Detalle_Envios_Cocina",
     Upgrade,
     "idEnvio long, Producto text(50), zonaImpresion text(50), primeroSegundo text(50), "
     "impresora text(50), fuente text(50), cantidad double",
     "",
     "",
     ""},
    {H,
     "FacturaRepDom",
     Upgrade,
     "CodigoInicial text(100), NroInicial long, Fecha date, NroActual long, tipo long, "
     "Cantidad long",
     "",
     "",
     ""},
    {H,
     "FacturaTipoRepDom",
     Upgrade,
     "NroFactura long, CFC text(100), NroActual long, tipo long",
     "",
     "",
     ""},
    {H,
     "FacturaEcuador",
     Upgrade,
     "cabeceraFactura text(255), ClavedeAcceso text(255), Estado text(255), Mensaje text(255)",
     "",
     "",
     ""},
    {H, "confticket", Shipped, "codigo long, texto text(255)", "", "", ""},

    // --- tables that only the demo-data wipe touches ---------------------------------------
    {H, "AperturaCaja", Shipped, "Fecha date, Terminal text(50), Importe double", "", "", ""},
    {H,
     "Reservas",
     Shipped,
     "codigo long, Fecha date, Nombre text(100), Telefono text(50), Comensales long",
     "",
     "",
     ""},
    {H, "TerminalEmpleado", Shipped, "Terminal text(50), Empleado long", "", "", ""},
    {H, "AuxHistoricoStock", Shipped, "fecha date, Codigo text(50), Cantidad double", "", "", ""},
    {H, "Cabecera_Precio", Shipped, "codigo long, nombre text(50)", "", "", ""},
    {H, "Menu_Productos", Shipped, "CodMenu text(50), CodProducto text(50)", "", "", ""},
    {H, "Precios", Shipped, "Codigo text(50), Tarifa long, Precio double", "", "", ""},
    {H,
     "ProductoElaborado_Producto",
     Shipped,
     "CodProductoElaborado text(50), CodProducto text(50), Cantidad double",
     "",
     "",
     ""},
    {H,
     "ProductoProveedor",
     Shipped,
     "Producto text(50), Proveedor text(50), Coste double",
     "",
     "",
     ""},
    {H, "Stock", Shipped, "Producto text(50), Tienda text(50), Cantidad double", "", "", ""},

    // --- the local reports database ----------------------------------------------------------
    {I, "ListadosTemporal", Upgrade, "List1 text(50), List2 text(100)", "", "", ""},
    {I,
     "informes",
     Shipped,
     "texto1 text(255), texto2 text(255), texto3 text(255), texto4 text(255), "
     "texto5 text(255), texto6 text(255), texto7 text(255), texto8 text(255), "
     "texto9 text(255), texto10 text(255), texto11 text(255), texto12 text(255), "
     "texto13 text(255), texto14 text(255), texto15 text(255), texto16 text(255), "
     "texto17 text(255), texto18 text(255), texto19 text(255), texto20 text(255), "
     "texto21 text(255), texto22 text(255), texto23 text(255), texto24 text(255), "
     "texto25 text(255), texto26 text(255), texto27 text(255), texto28 text(255), "
     "texto29 text(255), texto30 text(255), texto31 text(255), texto32 text(255), "
     "texto33 text(255), texto34 text(255), texto35 text(255), "
     "numerico1 double, numerico2 double, numerico3 double, numerico4 double, "
     "numerico5 double, numerico6 double, numerico7 double, numerico8 double, "
     "numerico9 double, numerico10 double, numerico11 double, numerico12 double, "
     "numerico13 double, numerico14 double, numerico15 double, "
     "fecha1 date, fecha2 date, fecha3 date",
     "",
     "",
     ""},
    {I, "detalle_factura_temp", Local, OPEN_SALE_LINE ", " OPEN_SALE_LINE_LATER, "", "", ""},
    {I,
     "cabecera_factura_temp",
     Local,
     OPEN_SALE_HEADER ", EnviadoCocina bit, ModoVenta long",
     "TerminalActivo string(50)",
     "",
     ""},
};

#undef OPEN_SALE_HEADER
#undef OPEN_SALE_LINE
#undef OPEN_SALE_LINE_LATER

// Splits on one separator character, trims each part and drops empty ones. So a null pointer, ""
// or a trailing separator adds nothing; for example, "a, b;" split on ';' gives ["a, b"]. The text
// is read as UTF-8, which keeps names such as pedircontraseña intact.
QStringList splitList(const char *text, char separator)
{
    QStringList out;
    if (!text)
        return out;
    for (const QString &part : QString::fromUtf8(text).split(QLatin1Char(separator)))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

// Each comma-separated definition is cut at its first blank: "Precio double" gives name Precio and
// type double, and "terminal string(50)" gives terminal and string(50). The assertion stops debug
// builds on a definition with no type. Every column produced carries the same `added` flag.
QList<Column> parseColumns(const char *text, bool added)
{
    QList<Column> out;
    for (const QString &def : splitList(text, ',')) {
        const int blank = def.indexOf(QLatin1Char(' '));
        Q_ASSERT(blank > 0);
        out.append({def.left(blank), def.mid(blank + 1).trimmed(), added});
    }
    return out;
}

// Converts rawTables into Tables, once, for tables(). In each table the created columns come first
// and the added ones follow in the order they are listed. Each index definition has its
// seven-character prefix "unique " or "search " cut off before the rest is split on commas.
QList<Table> build()
{
    QList<Table> out;
    for (const RawTable &r : rawTables) {
        Table t;
        t.database = r.database;
        t.name = QString::fromUtf8(r.name);
        t.origin = r.origin;
        // The two lists are parsed separately so that each column carries its own added flag.
        // Table::column() returns the first match, so a created column would be found before an
        // added one of the same name.
        t.columns = parseColumns(r.columns, false) + parseColumns(r.added, true);
        t.key = splitList(r.key, ',');
        // def is a copy, so cutting its prefix leaves the parsed list untouched. Each ';' part
        // becomes one Index, in the order written; for example, "unique Codigo" gives a unique
        // index on [Codigo] and "search Nombre" a prefix-search index on [Nombre].
        for (QString def : splitList(r.indexes, ';')) {
            Index ix;
            if (def.startsWith(QLatin1String("unique "))) {
                ix.unique = true;
                def = def.mid(7);
            } else if (def.startsWith(QLatin1String("search "))) {
                ix.prefixSearch = true;
                def = def.mid(7);
            }
            // The remaining text goes back through UTF-8 only so that splitList can split and trim
            // it; the round trip keeps non-ASCII column names such as ImagenDiseño.
            ix.columns = splitList(def.toUtf8().constData(), ',');
            t.indexes.append(ix);
        }
        out.append(t);
    }
    return out;
}

// Names each index ix_<table>_<columns joined by _>, in lower case, and pairs that name with its
// create statement. Productos' "unique Codigo" gives ix_productos_codigo with "create unique index
// ix_productos_codigo on Productos (Codigo)". HistoricoStock's "fecha, Tienda, indice" gives
// ix_historicostock_fecha_tienda_indice.
QList<IndexStatement> statementsOf(const Table &t, const Index &ix, const Dialect &dialect)
{
    const QString name
        = QStringLiteral("ix_%1_%2").arg(t.name, ix.columns.join(QLatin1Char('_'))).toLower();
    QList<IndexStatement> out{{name,
                               QStringLiteral("create %1index %2 on %3 (%4)")
                                   .arg(ix.unique ? QStringLiteral("unique ") : QString(),
                                        name,
                                        t.name,
                                        ix.columns.join(QStringLiteral(", ")))}};
    // A search index gets a second index only when it has exactly one column and the dialect
    // returns a key expression for it; an empty key means the dialect adds nothing. A search index
    // over several columns only ever gets the plain one. For example, clientes' "search Telefono"
    // can add ix_clientes_telefono_prefix.
    if (ix.prefixSearch && ix.columns.size() == 1) {
        const QString key = dialect.prefixIndexKey(ix.columns.first());
        if (!key.isEmpty()) {
            const QString prefixName = name + QStringLiteral("_prefix");
            out.append({prefixName,
                        QStringLiteral("create index %1 on %2 (%3)").arg(prefixName, t.name, key)});
        }
    }
    return out;
}

} // namespace

// Case-insensitive and first match, so "codigo" finds Productos' Codigo. The result points into
// this Table's own column list, and is null for an unknown name.
const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The columns of the table's create statement, in catalogue order; columns marked added are left
// out here and made by addColumnStatement.
QList<Column> Table::createdColumns() const
{
    QList<Column> out;
    for (const Column &c : columns)
        if (!c.added)
            out.append(c);
    return out;
}

// Built on first use and kept for the life of the program, so the pointers handed out by the
// overloads below, and by Table::column on these tables, stay valid. C++ makes the one-time
// initialisation of this local static thread-safe.
const QList<Table> &tables()
{
    static const QList<Table> all = build();
    return all;
}

// Pointers into the static list, in catalogue order; a database with no entries gives an empty
// list.
QList<const Table *> tables(Database database)
{
    QList<const Table *> out;
    for (const Table &t : tables())
        if (t.database == database)
            out.append(&t);
    return out;
}

// Matches the name case-insensitively inside one database only. For example, (Informes,
// "DETALLE_FACTURA_TEMP") finds the local copy and not the shared table of the same name. Returns
// null when nothing matches.
const Table *table(Database database, const QString &name)
{
    for (const Table &t : tables())
        if (t.database == database && t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Only the shared Hosteleria database is searched, so an unknown name, or a reports-database name
// such as ListadosTemporal, gives false. For a known table, the table's own isShipped() answers.
bool isShipped(const QString &tableName)
{
    const Table *t = table(Database::Hosteleria, tableName);
    return t && t->isShipped();
}

// The same look-up as isShipped, with the same false for names outside Hosteleria; a known table's
// isCreatedByUpgrade() answers.
bool isCreatedByUpgrade(const QString &tableName)
{
    const Table *t = table(Database::Hosteleria, tableName);
    return t && t->isCreatedByUpgrade();
}

// Only created columns appear, each with its catalogue type passed through dialect.columnType. For
// example, SubProductos becomes "create table SubProductos (CodProductoPadre …, CodProductoHijo
// …)", where each type is what the dialect returns for text(50). Table and column names are
// written as catalogued, unquoted.
QString createStatement(const Table &t, const Dialect &dialect)
{
    QStringList defs;
    for (const Column &c : t.createdColumns())
        defs << c.name + QLatin1Char(' ') + dialect.columnType(c.type);
    return QStringLiteral("create table %1 (%2)").arg(t.name, defs.join(QStringLiteral(", ")));
}

// One column per statement: Productos' HechoEn gives "alter table Productos add column HechoEn"
// followed by the dialect's type for int. Nothing here checks whether the column already exists.
QString addColumnStatement(const Table &t, const Column &c, const Dialect &dialect)
{
    return QStringLiteral("alter table %1 add column %2 %3")
        .arg(t.name, c.name, dialect.columnType(c.type));
}

// Index statements for a table just made by createStatement. An index is kept only when each of
// its columns is a created one, since an added column is not yet in the table. A kept search index
// brings its prefix index along.
QStringList indexStatements(const Table &t, const Dialect &dialect)
{
    QStringList out;
    for (const Index &ix : t.indexes) {
        bool fresh = true;
        for (const QString &col : ix.columns) {
            const Column *c = t.column(col);
            Q_ASSERT(c);
            // A column name the table lacks makes the assertion stop debug builds; in release
            // builds it drops that index like an added column would.
            if (!c || c->added)
                fresh = false;
        }
        if (fresh)
            for (const IndexStatement &st : statementsOf(t, ix, dialect))
                out << st.sql;
    }
    return out;
}

// Every index, including those over added columns, each paired with its name. indexStatements, by
// contrast, filters the indexes and returns the SQL alone.
QList<IndexStatement> allIndexStatements(const Table &t, const Dialect &dialect)
{
    QList<IndexStatement> out;
    // No filter: statementsOf runs for each index, so a single-column search index can contribute
    // two entries and the list can be longer than t.indexes.
    for (const Index &ix : t.indexes)
        out << statementsOf(t, ix, dialect);
    return out;
}

} // namespace Catalogue
