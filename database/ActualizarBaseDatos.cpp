#include "ActualizarBaseDatos.h"

#include "Connection.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "PasosEsquema.h"
#include "Platform.h"
#include "Semillas.h"
#include "TablasAndroid.h"

#include <cmath>
#include <stdexcept>

namespace {

const QString kRestaurante = QStringLiteral("RESTAURANTE");
const QString kCopas = QStringLiteral("COPAS");
const QString kFastFood = QStringLiteral("FASTFOOD");

// Call-site code of a failure in one of the steps whose failures are logged.
QString codigoError(int paso)
{
    return QStringLiteral("**Error Nro:  %1").arg(paso);
}

// The column steps that add a column and nothing else, in the order of their steps, with the
// value the rows already there get (none: Null, as for the rows added later) and the edition
// that alone gets the column (none: every edition).
struct Columna
{
    const char *paso;
    const char *tabla;
    const char *columna;
    enum { Ninguno, Cero, CeroTexto, Vacio, No, Si } clase;
    const char *edicion = nullptr;
    QVariant valor() const
    {
        switch (clase) {
        case Ninguno:
            return {};
        case Cero:
            return 0;
        case CeroTexto:
            return QStringLiteral("0");
        case Vacio:
            return TextoVacio();
        case No:
            return false;
        case Si:
            // The statement writes 1; a yes/no column keeps any non-zero value as yes (-1).
            return true;
        }
        return {};
    }
};

const Columna kColumnas[] = {
    {"S1", "Opciones", "ModoCaja", Columna::Ninguno},
    {"S2", "Opciones", "CajaFastFood", Columna::Cero},
    {"S3", "TerminalImpresora", "TipoImpresora", Columna::Ninguno},
    {"S4", "Entradas", "EmpleadoCajaFijo", Columna::Ninguno},
    {"S5", "mesas", "color", Columna::Ninguno},
    {"S6", "mesas", "nombre", Columna::Ninguno},
    {"S7", "seccion", "FastFood", Columna::CeroTexto},
    {"S8", "seccion", "MaximoPrimeros", Columna::Cero},
    {"S9", "seccion", "MaximoSegundos", Columna::Cero},
    {"S10", "seccion", "MaximoOtros", Columna::Cero},
    {"S11", "Entradas", "ResolucionPantalla", Columna::Ninguno},
    {"S12", "Detalle_factura_temp", "orden", Columna::Cero},
    {"S13", "Detalle_factura", "orden", Columna::Cero},
    {"S14", "Detalle_factura_anulaciones", "orden", Columna::Cero},
    {"S15", "Detalle_factura_temp", "Indice", Columna::Cero},
    {"S16", "Detalle_factura", "Indice", Columna::Cero},
    {"S17", "Detalle_factura_anulaciones", "Indice", Columna::Cero},
    {"S18", "Cabecera_factura", "numPedido", Columna::Cero},
    {"S19", "Cabecera_factura", "Nombre", Columna::Vacio},
    {"S20", "Cabecera_factura", "ModoVenta", Columna::Cero},
    {"S22", "Opciones", "PedirPWBorrarVenta", Columna::No},
    {"S23", "cabecera_factura_temp", "EnviadoCocina", Columna::No},
    {"S24", "opciones", "Modulo_Factura", Columna::No},
    {"S25", "opciones", "EnvioCocina", Columna::No},
    {"S26", "detalle_factura_temp", "PrimeroSegundo", Columna::Ninguno},
    {"S27", "Gastos", "Importe_Decimal", Columna::Ninguno},
    {"S29", "Detalle_factura_temp", "Promocion", Columna::Cero},
    {"S30", "Detalle_factura", "Promocion", Columna::Cero},
    {"S31", "Detalle_factura_temp", "UnidadesPromocion", Columna::Cero},
    {"S32", "Detalle_factura", "UnidadesPromocion", Columna::Cero},
    {"S33", "VALORES_FIJOS", "ClaveGerencia", Columna::Ninguno},
    {"S34", "VALORES_FIJOS", "PedirClaveGerencia", Columna::Ninguno},
    {"S36", "Productos", "Impresora", Columna::Ninguno},
    {"S37", "Cabecera_factura_Temp", "ModoVenta", Columna::Cero},
    {"S38", "Valores_Fijos", "EliminarDatos", Columna::Si},
    {"S39", "Empleados", "claveEncargado", Columna::Ninguno},
    {"S43", "Opciones", "NumDecimales", Columna::Ninguno},
    {"S45", "detalle_Factura_anulaciones", "num_FacturaOrigen", Columna::Ninguno},
    {"S47", "seccion", "BaseXMenu", Columna::Ninguno},
    {"S50", "Opciones_Terminal", "ImprimirTicket", Columna::Ninguno},
    {"S51", "Opciones_Terminal", "AbrirCajetin", Columna::Ninguno},
    {"S52", "Opciones_Terminal", "EnvioCocina", Columna::Ninguno},
    {"S53", "Opciones_Terminal", "ImprimirEntrada", Columna::Ninguno, "COPAS"},
    {"S54", "Opciones_Terminal", "ImprimirValeRopero", Columna::Ninguno, "COPAS"},
    {"S60", "mesas", "terminal", Columna::Ninguno},
    {"S61", "seccion", "NombreNivel1", Columna::Ninguno},
    {"S62", "seccion", "NombreNivel2", Columna::Ninguno},
    {"S63", "seccion", "NombreNivel3", Columna::Ninguno},
    {"S65", "cabecera_factura_temp", "TerminalActivo", Columna::Ninguno},
    {"S68", "clientes", "Ingreso", Columna::Ninguno},
    {"S69", "Mesas", "Pos_X", Columna::Ninguno},
    {"S70", "Mesas", "Pos_Y", Columna::Ninguno},
    {"S72", "Impresoras", "numcaracteres", Columna::Ninguno},
    {"S73", "Mesas", "TipoMesa", Columna::Cero},
    {"S74", "Mesas", "ImagenDiseño", Columna::Ninguno},
    {"S75", "Salones", "Suelo", Columna::Ninguno},
    {"S78", "stockconsumointerno", "cod_ProductoElaborado", Columna::Ninguno},
    {"S79", "Opciones", "QuitarPUnitarioTicket", Columna::No},
    {"S86", "Salones", "posicion", Columna::Ninguno},
    {"S94", "Cierre_Caja", "NumCierreCaja", Columna::Ninguno},
    {"S100", "detalle_factura_anulaciones", "servido", Columna::Ninguno},
    {"S101", "cabecera_factura_anulaciones", "modoventa", Columna::Ninguno},
    {"S102", "gastos", "cierre", Columna::Ninguno},
    {"S103", "gastos", "terminal", Columna::Ninguno},
    {"S104", "retiradas", "cierre", Columna::Ninguno},
    {"S105", "retiradas", "terminal", Columna::Ninguno},
};

using Consulta = PasosEsquema::Consulta;

// The look-ups of the row steps, written once: each step asks its own, and the count made
// before the steps asks them all at once. Only whether rows come back matters: a look-up names
// a column of its own condition rather than "*", so that a server keeps it prepared, and the
// settings look-ups share one text, prepared once.
Consulta relacion(const QString &indice)
{
    return {QStringLiteral("select datoA, indice from relaciones_fijas where indice = ?"),
            {indice}};
}

// The rows of a setting whose DatoA is Null or blank.
Consulta relacionEnBlanco(const QString &indice)
{
    return {QStringLiteral("select datoA, indice from relaciones_fijas where indice = ? and "
                           "(datoa is null or trim(datoa) = ?)"),
            {indice, TextoVacio()}};
}

Consulta tipoCaja(const QString &identificador1)
{
    return {
        QStringLiteral("select datoA, indice from relaciones_fijas where indice = ? and datoa = ?"),
        {QStringLiteral("TipoCaja"), identificador1}};
}

Consulta atributoBoton(const char *boton)
{
    return {QStringLiteral("select boton from atributos where boton like ?"),
            {QLatin1String(boton)}};
}

Consulta atributo(const Atributo &a)
{
    return {
        QStringLiteral(
            "select boton from atributos where boton like ? and boton_desc like ? and form like ?"),
        {QString::fromUtf8(a.boton), QString::fromUtf8(a.botonDesc), QString::fromUtf8(a.form)}};
}

Consulta perfilCero()
{
    return {QStringLiteral("select empleado from perfiles where empleado = ?"), {0}};
}

Consulta bandera(const char *pais)
{
    return {QStringLiteral("select nombre from banderas where nombre like ?"),
            {QString::fromUtf8(pais)}};
}

Consulta decimalesNulos()
{
    return {QStringLiteral("select NumDecimales from Opciones where NumDecimales is null"), {}};
}

// Entries 57, 58 and 107 are never administered nor restricted, and entry 108 hides no second
// control: the entries and restrictions not yet so.
Consulta atributosPorArreglar()
{
    return {QStringLiteral("select codigo from atributos where (codigo in (?, ?, ?) and "
                           "(administrar is null or administrar <> ?)) or (codigo = ? and "
                           "(boton_auxiliar is null or boton_auxiliar <> ?))"),
            {57, 58, 107, 0, 108, TextoVacio()}};
}

Consulta restriccionesPorQuitar()
{
    return {
        QStringLiteral("select codatributo from empleadosatributos where codatributo in (?, ?, ?)"),
        {57, 58, 107}};
}

Consulta borrarVentaAntigua()
{
    return {QStringLiteral("select boton from atributos where boton like ? and boton_desc like ?"),
            {QStringLiteral("Boton_BorrarVenta"), DescripcionBorrarVentaAntigua()}};
}

Consulta esquema4Antiguo()
{
    const EsquemaColor &primero = EsquemasColor()[3];
    return {QStringLiteral("select id_color from colores where color_Padre = ? and color_Hijo = ? "
                           "and id_color = ?"),
            {QString::fromLatin1(primero.colores[0]),
             QString::fromLatin1(primero.colores[1]),
             primero.id}};
}

Consulta paises()
{
    return {QStringLiteral("select nombre from ConfiguracionRegional"), {}};
}

class Actualizador
{
public:
    Actualizador(Connection &conexion, const OpcionesActualizacion &o, CopiaPrevia &copia)
        : m_c(conexion)
        , m_o(o)
        , m_p(conexion, Catalogue::Database::Hosteleria, &copia)
    {}

    void ejecutar();
    QStringList aplazados() const { return m_p.aplazados() + m_aplazadosInformes; }
    QStringList motivos() const { return m_p.motivos() + m_motivosInformes; }
    bool enUso() const { return m_p.enUso(); }
    QString cambioFallido() const { return m_p.cambioFallido(); }
    void marcarEnUso() { m_p.marcarEnUso(); }

private:
    bool edicion(const QString &e) const { return m_o.TipoPrograma == e; }

    // A column step. The columns that later steps add to the same table come with it, when
    // they are missing too: one statement on a server, and a sales table of a year is gone
    // through once, not once per column.
    void columna(const char *paso)
    {
        const ColumnasDePaso c = ColumnasDelPaso(paso, m_o.TipoPrograma);
        if (!c.columnas.isEmpty())
            m_p.columnasConValor(QLatin1String(paso), c.tabla, c.columnas, c.valores);
    }

    // Every look-up of the row steps, in the order of their steps.
    QList<Consulta> consultasDeFilas() const;
    // Whether the count made before the steps found rows for `q` (false when it was not made,
    // or the run has changed the database since).
    bool hayFilas(const Consulta &q) const { return m_p.filasPrevias(q).value_or(0) > 0; }

    // A row step: `insertar`, one statement, runs when the look-up finds no row.
    void fila(const QString &paso,
              const QString &tabla,
              const Consulta &q,
              const std::function<void()> &insertar)
    {
        if (!hayFilas(q))
            m_p.fila(paso, tabla, q.sql, q.valores, insertar);
    }

    // A settings row added with its default values when the look-up finds none.
    void fijo(const QString &paso, const QString &indice)
    {
        fila(paso, QStringLiteral("relaciones_fijas"), relacion(indice), [&] {
            InsertarFilaRelacion(m_c, FilaRelacionFija(indice));
        });
    }

    // A settings row whose DatoA is also set again when it is Null or blank.
    void fijoConReparacion(const QString &paso, const QString &indice);
    // A row step whose failure is logged; the upgrade goes on.
    void filaRegistrada(int paso, const Consulta &q, const std::function<void()> &insertar);

    void s42ListadosTemporal();
    void s44NumDecimales();
    void s49ProductoEspecial();
    void s59FormaPago();
    void s80Banderas();
    void s92Atributos();
    void s97DescripcionBorrarVenta();
    void s106Esquema4();
    void s112FacturaEcuador();

    Connection &m_c;
    const OpcionesActualizacion &m_o;
    PasosEsquema m_p;
    QStringList m_aplazadosInformes;
    QStringList m_motivosInformes;
};

QList<Consulta> Actualizador::consultasDeFilas() const
{
    return {perfilCero(),
            relacion(QStringLiteral("FormatoFactura")),
            relacionEnBlanco(QStringLiteral("FormatoFactura")),
            relacion(QStringLiteral("IdentificadorFiscal")),
            relacionEnBlanco(QStringLiteral("IdentificadorFiscal")),
            relacion(QStringLiteral("CompartirVentasRed")),
            bandera("Mexico"),
            bandera("Panama"),
            relacion(QStringLiteral("Cotizacion_Euro")),
            relacion(QStringLiteral("Cotizacion_Dolar")),
            relacion(QStringLiteral("Cotizacion_Otro")),
            tipoCaja(m_o.Identificador1),
            atributosPorArreglar(),
            restriccionesPorQuitar(),
            relacion(QStringLiteral("NumCierreCaja")),
            atributoBoton("cmd_Descuento"),
            atributoBoton("grid_DetallesVenta"),
            borrarVentaAntigua(),
            atributo(AtributoAñadido(111)),
            esquema4Antiguo(),
            relacion(QStringLiteral("PropinasActivadas")),
            atributo(AtributoAñadido(112)),
            atributo(AtributoAñadido(113)),
            decimalesNulos(),
            paises()};
}

void Actualizador::ejecutar()
{
    auto &p = m_p;
    // An up-to-date database answers every look-up of the steps below in one statement, and
    // its tables and columns in another.
    p.contarAntes(consultasDeFilas());
    columna("S1");
    columna("S2");
    columna("S3");
    columna("S4");
    columna("S5");
    columna("S6");
    columna("S7");
    columna("S8");
    columna("S9");
    columna("S10");
    columna("S11");
    columna("S12");
    columna("S13");
    columna("S14");
    columna("S15");
    columna("S16");
    columna("S17");
    columna("S18");
    columna("S19");
    columna("S20");
    p.tabla("S21", "Relaciones_Fijas", {}, [&] {
        InsertarFilaRelacion(m_c, FilaRelacionFija("Pedido_Fast"));
    });
    columna("S22");
    columna("S23");
    columna("S24");
    columna("S25");
    columna("S26");
    columna("S27");
    // Only the drinks edition gets promotions with the table.
    const auto promociones = [&] { InsertarPromociones(m_c, PromocionesCopas()); };
    p.tabla("S28",
            "Promociones",
            {},
            edicion(kCopas) ? std::function<void()>(promociones) : std::function<void()>());
    columna("S29");
    columna("S30");
    columna("S31");
    columna("S32");
    columna("S33");
    columna("S34");
    p.columna("S35", "Productos", "HechoEn", [&] { CopiarHechoEnProductos(m_c); });
    columna("S36");
    columna("S37");
    columna("S38");
    columna("S39");
    p.tabla("S40", "opciones_terminal", p.columnasCreadas("opciones_terminal"));
    p.tabla("S41", "pasardatos", p.columnasCreadas("pasardatos"));
    s42ListadosTemporal();
    columna("S43");
    s44NumDecimales();
    columna("S45");
    if (edicion(kFastFood))
        p.columnas("S46",
                   "Promociones",
                   {"Desde", "Hasta", "ModoVenta", "Tipo_Promo", "Prod_Regalo", "Producto"});
    columna("S47");
    p.tabla("S48", "NombresPedido", {QStringLiteral("Nombre")});
    s49ProductoEspecial();
    columna("S50");
    columna("S51");
    columna("S52");
    columna("S53");
    columna("S54");
    p.tabla("S55", "obsPredefinidas", {}, [&] {
        InsertarObservaciones(m_c, ObservacionesPredefinidas(m_o.TipoPrograma));
    });
    fila("S56", QStringLiteral("perfiles"), perfilCero(), [&] { CrearPerfilEmpleado(m_c, 0); });
    fijoConReparacion("S57", QStringLiteral("FormatoFactura"));
    fijoConReparacion("S58", QStringLiteral("IdentificadorFiscal"));
    s59FormaPago();
    columna("S60");
    columna("S61");
    columna("S62");
    columna("S63");
    fijo("S64", QStringLiteral("CompartirVentasRed"));
    columna("S65");
    p.tabla("S66", "CociFac", p.columnasCreadas("CociFac"));
    p.tabla("S67", "colores", {}, [&] { InsertarEsquemasColor(m_c); });
    columna("S68");
    columna("S69");
    columna("S70");
    p.tabla("S71", "DatosImpresion");
    columna("S72");
    columna("S73");
    columna("S74");
    columna("S75");
    p.tabla("S76", "Cabecera_Envios_Cocina");
    p.tabla("S77", "Detalle_Envios_Cocina");
    columna("S78");
    columna("S79");
    s80Banderas();
    p.tabla("S83", "configuracionregional");
    p.tabla("S84", "Atributos", {}, [&] { CrearAtributos(m_c); });
    p.tabla("S85", "EmpleadosAtributos");
    columna("S86");
    p.tabla("S87", "SubProductos");
    fijo("S88", QStringLiteral("Cotizacion_Euro"));
    fijo("S89", QStringLiteral("Cotizacion_Dolar"));
    fijo("S90", QStringLiteral("Cotizacion_Otro"));
    filaRegistrada(91, tipoCaja(m_o.Identificador1), [&] {
        InsertarFilaRelacion(m_c, FilaTipoCaja(m_o.Identificador1));
    });
    s92Atributos();
    filaRegistrada(93, relacion(QStringLiteral("NumCierreCaja")), [&] {
        InsertarFilaRelacion(m_c, FilaRelacionFija(QStringLiteral("NumCierreCaja")));
    });
    columna("S94");
    filaRegistrada(
        95, atributoBoton("cmd_Descuento"), [&] { InsertarAtributo(m_c, AtributoAñadido(109)); });
    filaRegistrada(96, atributoBoton("grid_DetallesVenta"), [&] {
        InsertarAtributo(m_c, AtributoAñadido(110));
    });
    s97DescripcionBorrarVenta();
    filaRegistrada(
        98, atributo(AtributoAñadido(111)), [&] { InsertarAtributo(m_c, AtributoAñadido(111)); });
    p.tabla("S99", "Propinas", p.columnasCreadas("Propinas"));
    columna("S100");
    columna("S101");
    columna("S102");
    columna("S103");
    columna("S104");
    columna("S105");
    s106Esquema4();
    // Looked up by key alone: a 'NO' row is the user's choice and gets no 'SI' sibling.
    fijo("S107", QStringLiteral("PropinasActivadas"));
    for (const auto &[paso, codigo] : {std::pair{108, 112}, std::pair{109, 113}}) {
        const Atributo &a = AtributoAñadido(codigo);
        filaRegistrada(paso, atributo(a), [&] { InsertarAtributo(m_c, a); });
    }
    p.tabla("S110",
            "FacturaRepDom",
            {QStringLiteral("CodigoInicial"),
             QStringLiteral("NroInicial"),
             QStringLiteral("Fecha"),
             QStringLiteral("NroActual"),
             QStringLiteral("Cantidad")});
    p.tabla("S111", "FacturaTipoRepDom", p.columnasCreadas("FacturaTipoRepDom"));
    s112FacturaEcuador();
    // The customer searches look customers up by the beginning of six columns, the product
    // search products by the beginning of their name, supplier's name or family's name.
    p.indices(QStringLiteral("IndicesClientes"), QStringLiteral("clientes"));
    p.indices(QStringLiteral("IndicesProductos"), QStringLiteral("Productos"));
    p.indices(QStringLiteral("IndicesProveedores"), QStringLiteral("proveedores"));
    p.indices(QStringLiteral("IndicesSecciones"), QStringLiteral("seccion"));
    // The movement listing reads one product's rows of one kind over a span of dates.
    p.indices(QStringLiteral("IndicesHistoricoStock"), QStringLiteral("HistoricoStock"));
}

void Actualizador::fijoConReparacion(const QString &paso, const QString &indice)
{
    const Consulta consulta = relacion(indice);
    if (hayFilas(consulta) && m_p.filasPrevias(relacionEnBlanco(indice)) == 0)
        return;
    m_p.errores().clear();
    const auto rs = m_p.consultar(consulta.sql, consulta.valores);
    const QString tabla = QStringLiteral("relaciones_fijas");
    if (!rs) {
        if (!m_p.fallaPorFalta(tabla, {QStringLiteral("datoA")}))
            m_p.aplazar(paso);
        return;
    }
    const FilaRelacion fila = FilaRelacionFija(indice);
    if (rs->isEmpty()) {
        m_p.añadirFila(
            paso, consulta.sql, consulta.valores, [&] { InsertarFilaRelacion(m_c, fila); });
        return;
    }
    if (!rs->isNull(QStringLiteral("datoA"))
        && !rs->text(QStringLiteral("datoA")).trimmed().isEmpty())
        return;
    m_p.ejecutar(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ? and "
                                "(datoa is null or trim(datoa) = ?)"),
                 {fila.datoA, indice, TextoVacio()});
}

void Actualizador::filaRegistrada(int paso,
                                  const Consulta &q,
                                  const std::function<void()> &insertar)
{
    if (hayFilas(q))
        return;
    // A database held by another computer is no failure of the step: it waits for the next
    // start like the others, and the start says why.
    ErrorTrap trap;
    m_p.errores().clear();
    const auto rs = m_p.consultar(q.sql, q.valores);
    const bool hecho
        = rs && (!rs->isEmpty() || m_p.añadirFila(QString(), q.sql, q.valores, insertar));
    if (!hecho && !m_p.enUso())
        trap.set(m_p.errores().description());
    m_p.errores().clear();
    trap.logIfPending(codigoError(paso));
}

void Actualizador::s42ListadosTemporal()
{
    // On this computer's reports database, through a connection of its own. A reports
    // database that cannot be opened leaves the table as it is, without a word.
    std::unique_ptr<Connection> informes = Platform::current().newConnection();
    if (!informes->open(OrigenInformes()))
        return;
    PasosEsquema p(*informes, Catalogue::Database::Informes, nullptr);
    p.tabla("S42", "ListadosTemporal", p.columnasCreadas("ListadosTemporal"));
    m_aplazadosInformes << p.aplazados();
    m_motivosInformes << p.motivos();
}

void Actualizador::s44NumDecimales()
{
    // Every start: rows without a number of decimals get 2; a 0 stays.
    if (m_p.filasPrevias(decimalesNulos()) == 0)
        return;
    m_p.errores().clear();
    const auto rs = m_p.consultar(QStringLiteral("select NumDecimales from Opciones"));
    if (!rs) {
        if (!m_p.fallaPorFalta(QStringLiteral("Opciones"), {QStringLiteral("NumDecimales")}))
            m_p.aplazar("S44");
        return;
    }
    bool hayNulos = false;
    for (int i = 0; i < rs->RecordCount() && !hayNulos; ++i)
        hayNulos = rs->row(i).at(0).isNull();
    if (hayNulos)
        m_p.ejecutar(
            QStringLiteral("update Opciones set NumDecimales = ? where NumDecimales is null"), {2});
}

void Actualizador::s49ProductoEspecial()
{
    if (!edicion(kCopas) && !edicion(kRestaurante))
        return;
    m_p.columna("S49", "Productos", "ProductoEspecial", [&] {
        const auto &productos = ProductosEntradas();
        const size_t desde = edicion(kCopas) ? 0 : productos.size() - 1;
        // Each takes the code after the highest, which the one before has just become.
        qint64 codigo = SiguienteCodigoProducto(m_c);
        for (size_t i = desde; i < productos.size(); ++i)
            InsertarProductoEntrada(m_c, codigo++, productos[i]);
    });
}

void Actualizador::s59FormaPago()
{
    m_p.columnas("S59",
                 "FormaPago",
                 {"FormaPagoTexto1",
                  "FormaPagoTexto2",
                  "FormaPagoNumerico1",
                  "Observaciones",
                  "CodigoCliente",
                  "color",
                  "posicion",
                  "fpa_color",
                  "tienda"},
                 [&](const QStringList &añadidas) {
                     m_c.execute(QStringLiteral("update formapago set borrar = ?"), {true});
                     // A customer code already there is the user's own.
                     if (añadidas.contains(QStringLiteral("CodigoCliente")))
                         m_c.execute(QStringLiteral("update formapago set codigocliente = codigo"));
                 });
}

void Actualizador::s80Banderas()
{
    m_p.tabla("S80", "banderas", {}, [&] { InsertarBanderas(m_c); });
    for (const auto &[paso, pais] : {std::pair{"S81", "Mexico"}, std::pair{"S82", "Panama"}}) {
        const Bandera &b = BanderaDe(QString::fromUtf8(pais));
        fila(QString::fromLatin1(paso), QStringLiteral("banderas"), bandera(pais), [&] {
            InsertarBandera(m_c, b);
        });
    }
}

void Actualizador::s92Atributos()
{
    // Looked at first, so that a database where all is in order is not touched (and not
    // copied).
    if (m_p.filasPrevias(atributosPorArreglar()) == 0
        && m_p.filasPrevias(restriccionesPorQuitar()) == 0)
        return;
    m_p.errores().clear();
    qint64 pendientes = 0;
    for (const auto &[tabla, q] :
         {std::pair{QStringLiteral("atributos"), atributosPorArreglar()},
          std::pair{QStringLiteral("empleadosatributos"), restriccionesPorQuitar()}}) {
        const auto rs
            = m_p.consultar(QStringLiteral("select count(*) from (%1) q").arg(q.sql), q.valores);
        if (rs) {
            pendientes += rs->isEmpty() ? 0 : rs->value(0).toLongLong();
        } else if (!m_p.fallaPorFalta(tabla)) {
            m_p.aplazar("S92");
            return;
        }
    }
    if (pendientes == 0)
        return;
    // Each statement is a change of its own: one that fails leaves the others done.
    const std::pair<const char *, QVariantList> sentencias[] = {
        {"update atributos set administrar = ? where codigo in (?, ?, ?)", {0, 57, 58, 107}},
        {"delete from empleadosatributos where codatributo in (?, ?, ?)", {57, 58, 107}},
        {"update atributos set boton_auxiliar = ? where codigo = ?", {TextoVacio(), 108}},
    };
    for (const auto &sentencia : sentencias)
        m_p.ejecutar(QString::fromLatin1(sentencia.first), sentencia.second);
}

void Actualizador::s97DescripcionBorrarVenta()
{
    const QString boton = QStringLiteral("Boton_BorrarVenta");
    const Consulta antigua = borrarVentaAntigua();
    if (m_p.filasPrevias(antigua) == 0)
        return;
    ErrorTrap trap;
    m_p.errores().clear();
    const auto rs = m_p.consultar(antigua.sql, antigua.valores);
    const bool hecho
        = rs
          && (rs->isEmpty()
              || m_p.ejecutar(
                  QStringLiteral("update atributos set boton_desc = ? where boton "
                                 "like ? and boton_desc like ?"),
                  {DescripcionBorrarVentaNueva(), boton, DescripcionBorrarVentaAntigua()}));
    if (!hecho && !m_p.enUso())
        trap.set(m_p.errores().description());
    m_p.errores().clear();
    trap.logIfPending(codigoError(97));
}

void Actualizador::s106Esquema4()
{
    // Every start: scheme 4 gets its newer colours while it still has its first ones.
    const Consulta antiguo = esquema4Antiguo();
    if (const auto n = m_p.filasPrevias(antiguo); n && *n != 1)
        return;
    m_p.errores().clear();
    const QVariantList &clave = antiguo.valores;
    const auto rs = m_p.consultar(antiguo.sql, clave);
    if (!rs) {
        if (!m_p.fallaPorFalta(QStringLiteral("colores")))
            m_p.aplazar("S106");
        return;
    }
    if (rs->RecordCount() != 1)
        return;
    QStringList asignaciones;
    QVariantList valores;
    for (const ColorCambiado &cc : ColoresNuevosEsquema4()) {
        asignaciones << QStringLiteral("%1 = ?").arg(QLatin1String(cc.columna));
        valores << QString::fromLatin1(cc.valor);
    }
    m_p.ejecutar(QStringLiteral("update colores set %1 where color_Padre = ? and color_Hijo = ? "
                                "and id_color = ?")
                     .arg(asignaciones.join(QStringLiteral(", "))),
                 valores + clave);
}

void Actualizador::s112FacturaEcuador()
{
    // Only a database whose first country row is Ecuador gets the table.
    if (m_p.filasPrevias(paises()) == 0)
        return;
    m_p.errores().clear();
    const auto rs = m_p.consultar(paises().sql);
    if (!rs || rs->isEmpty()
        || rs->text(QStringLiteral("nombre")).toUpper() != QLatin1String("ECUADOR"))
        return;
    m_p.tabla("S112", "FacturaEcuador", m_p.columnasCreadas("FacturaEcuador"));
}

// The numeric value at the start of a text, as product codes are ordered: blanks are skipped,
// reading stops at the first character that does not belong to a number, and a text without a
// number gives 0.
double ValorNumerico(const QString &texto)
{
    QString numero;
    bool punto = false;
    for (const QChar ch : texto) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\n')
            || ch == QLatin1Char('\r'))
            continue;
        if ((ch == QLatin1Char('-') || ch == QLatin1Char('+')) && numero.isEmpty()) {
            numero += ch;
        } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            numero += ch;
        } else if (ch == QLatin1Char('.') && !punto) {
            punto = true;
            numero += ch;
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = numero.toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

ColumnasDePaso ColumnasDelPaso(const char *paso, const QString &edicion)
{
    const auto esta = std::find_if(std::begin(kColumnas),
                                   std::end(kColumnas),
                                   [&](const Columna &v) { return qstrcmp(v.paso, paso) == 0; });
    // A step added to the upgrade without its line: the lines after it are not its columns.
    if (esta == std::end(kColumnas))
        throw std::logic_error(
            QStringLiteral("El paso %1 de la actualización no tiene su línea en kColumnas")
                .arg(QLatin1String(paso))
                .toStdString());
    const auto deLaEdicion
        = [&](const Columna &v) { return !v.edicion || edicion == QLatin1String(v.edicion); };
    ColumnasDePaso c;
    c.tabla = QLatin1String(esta->tabla);
    if (!deLaEdicion(*esta))
        return c;
    for (auto v = esta; v != std::end(kColumnas); ++v)
        if (qstricmp(v->tabla, esta->tabla) == 0 && deLaEdicion(*v)) {
            c.columnas << QString::fromUtf8(v->columna);
            c.valores << v->valor();
        }
    return c;
}

ResultadoActualizacion
ActualizarBaseDatos(Connection &conexion, const OpcionesActualizacion &opciones, CopiaPrevia *copia)
{
    CopiaPrevia propia;
    const CerrojoActualizacion cerrojo(conexion);
    Actualizador a(conexion, opciones, copia ? *copia : propia);
    if (cerrojo.enUso())
        a.marcarEnUso();
    a.ejecutar();
    return {a.aplazados(), a.motivos(), a.enUso(), a.cambioFallido()};
}

ResultadoActualizacion ActualizarAlArrancar(Connection &conexion,
                                            const OpcionesActualizacion &opciones)
{
    CopiaPrevia copia;
    const CerrojoActualizacion cerrojo(conexion);
    if (cerrojo.enUso())
        return {{QStringLiteral("todos")}, {TextoBaseEnUso()}, true, {}};
    ResultadoActualizacion r = ActualizarBaseDatos(conexion, opciones, &copia);
    if (!r.enUso && opciones.TipoPrograma == QLatin1String("RESTAURANTE")) {
        const ResultadoActualizacion movil = ActualizarTablasAndroid(conexion, &copia);
        r.aplazados << movil.aplazados;
        r.motivos << movil.motivos;
        r.enUso = movil.enUso;
        if (r.cambioFallido.isEmpty())
            r.cambioFallido = movil.cambioFallido;
    }
    return r;
}

void CopiarHechoEnProductos(Connection &conexion)
{
    const Recordset rs = conexion.query(QStringLiteral("select hechoen, codigo from seccion"));
    // One statement for every section: the last of two sections of one code has the last word,
    // as it would updating one after the other.
    QStringList casos;
    QVariantList valores, codigos;
    for (int i = rs.RecordCount() - 1; i >= 0; --i) {
        const QVariant hechoEn = rs.row(i).at(0);
        if (hechoEn.isNull())
            continue;
        bool ok = false;
        const double valor = hechoEn.toDouble(&ok);
        if (!ok)
            continue;
        QString codigo = rs.row(i).at(1).toString();
        if (codigo.isNull())
            codigo = TextoVacio();
        casos << QStringLiteral("when ? then cast(? as integer)");
        valores << codigo << qlonglong(std::llround(valor));
        codigos << codigo;
    }
    if (casos.isEmpty())
        return;
    QStringList marcas;
    for (qsizetype i = 0; i < codigos.size(); ++i)
        marcas << QStringLiteral("?");
    conexion.execute(QStringLiteral("update productos set hechoen = case seccion %1 end "
                                    "where seccion in (%2)")
                         .arg(casos.join(QLatin1Char(' ')), marcas.join(QStringLiteral(", "))),
                     valores + codigos);
}

qint64 SiguienteCodigoProducto(Connection &conexion)
{
    const Recordset rs = conexion.query(QStringLiteral("select codigo from productos"));
    if (rs.isEmpty())
        return 1;
    double mayor = 0;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const double v = ValorNumerico(rs.row(i).at(0).toString());
        if (i == 0 || v > mayor)
            mayor = v;
    }
    return qint64(std::floor(mayor)) + 1;
}
