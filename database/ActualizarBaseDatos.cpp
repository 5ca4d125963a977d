#include "ActualizarBaseDatos.h"

#include "Connection.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "PasosEsquema.h"
#include "Platform.h"
#include "Semillas.h"

#include <cmath>

namespace {

const QString kRestaurante = QStringLiteral("RESTAURANTE");
const QString kCopas = QStringLiteral("COPAS");
const QString kFastFood = QStringLiteral("FASTFOOD");

// Call-site code of a failure in one of the steps whose failures are logged.
QString codigoError(int paso)
{
    return QStringLiteral("**Error Nro:  %1").arg(paso);
}

// The columns some settings look-ups read.
constexpr const char *kCotizacion = "datoA, daton, indice, otros";
constexpr const char *kCotizacionSinOtros = "datoA, daton, indice";
constexpr const char *kIndiceDatoA = "indice, datoa";

// The columns whose rows already there get a value when the column is added, in the order
// of their steps.
struct ConValor
{
    const char *paso;
    const char *tabla;
    const char *columna;
    enum { Cero, CeroTexto, Vacio, No, Si } clase;
    QVariant valor() const
    {
        switch (clase) {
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

const ConValor kConValor[] = {
    {"S2", "Opciones", "CajaFastFood", ConValor::Cero},
    {"S7", "seccion", "FastFood", ConValor::CeroTexto},
    {"S8", "seccion", "MaximoPrimeros", ConValor::Cero},
    {"S9", "seccion", "MaximoSegundos", ConValor::Cero},
    {"S10", "seccion", "MaximoOtros", ConValor::Cero},
    {"S12", "Detalle_factura_temp", "orden", ConValor::Cero},
    {"S13", "Detalle_factura", "orden", ConValor::Cero},
    {"S14", "Detalle_factura_anulaciones", "orden", ConValor::Cero},
    {"S15", "Detalle_factura_temp", "Indice", ConValor::Cero},
    {"S16", "Detalle_factura", "Indice", ConValor::Cero},
    {"S17", "Detalle_factura_anulaciones", "Indice", ConValor::Cero},
    {"S18", "Cabecera_factura", "numPedido", ConValor::Cero},
    {"S19", "Cabecera_factura", "Nombre", ConValor::Vacio},
    {"S20", "Cabecera_factura", "ModoVenta", ConValor::Cero},
    {"S22", "Opciones", "PedirPWBorrarVenta", ConValor::No},
    {"S23", "cabecera_factura_temp", "EnviadoCocina", ConValor::No},
    {"S24", "opciones", "Modulo_Factura", ConValor::No},
    {"S25", "opciones", "EnvioCocina", ConValor::No},
    {"S29", "Detalle_factura_temp", "Promocion", ConValor::Cero},
    {"S30", "Detalle_factura", "Promocion", ConValor::Cero},
    {"S31", "Detalle_factura_temp", "UnidadesPromocion", ConValor::Cero},
    {"S32", "Detalle_factura", "UnidadesPromocion", ConValor::Cero},
    {"S37", "Cabecera_factura_Temp", "ModoVenta", ConValor::Cero},
    {"S38", "Valores_Fijos", "EliminarDatos", ConValor::Si},
    {"S73", "Mesas", "TipoMesa", ConValor::Cero},
    {"S79", "Opciones", "QuitarPUnitarioTicket", ConValor::No},
};

using Consulta = PasosEsquema::Consulta;

// The look-ups of the row steps, written once: each step asks its own, and the count made
// before the steps asks them all at once. Only whether rows come back matters: a look-up names
// a column of its own condition rather than "*", so that a server keeps it prepared.
Consulta relacion(const QString &indice, const char *columnas = "datoA, indice")
{
    return {QStringLiteral("select %1 from relaciones_fijas where indice = ?")
                .arg(QLatin1String(columnas)),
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
    return {QStringLiteral(
                "select datoA, daton, indice from relaciones_fijas where indice = ? and datoa = ?"),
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

    // Column step with a value for the rows that exist when the column is added. The columns
    // that later steps give the same table a value in come with it, when they are missing too:
    // a sales table of a year is gone through once, not once per column.
    void columnaConValor(const char *paso)
    {
        const auto esta
            = std::find_if(std::begin(kConValor), std::end(kConValor), [&](const ConValor &v) {
                  return qstrcmp(v.paso, paso) == 0;
              });
        Q_ASSERT(esta != std::end(kConValor));
        QStringList columnas;
        QVariantList valores;
        for (auto v = esta; v != std::end(kConValor); ++v)
            if (qstricmp(v->tabla, esta->tabla) == 0) {
                columnas << QLatin1String(v->columna);
                valores << v->valor();
            }
        m_p.columnasConValor(QLatin1String(paso), QLatin1String(esta->tabla), columnas, valores);
    }

    // Every look-up of the row steps, in the order of their steps.
    QList<Consulta> consultasDeFilas() const;
    // Whether the count made before the steps found rows for `q` (false when it was not made,
    // or the run has changed the database since).
    bool hayFilas(const Consulta &q) const { return m_p.filasPrevias(q).value_or(0) > 0; }

    // A row step: `insertar` runs when the look-up finds no row.
    void fila(const QString &paso,
              const QString &tabla,
              const Consulta &q,
              const std::function<void()> &insertar)
    {
        if (!hayFilas(q))
            m_p.fila(paso, tabla, q.sql, q.valores, insertar);
    }

    // A settings row added with its default values when the look-up finds none.
    void fijo(const QString &paso, const QString &indice, const char *columnas = "datoA, indice")
    {
        fila(paso, QStringLiteral("relaciones_fijas"), relacion(indice, columnas), [&] {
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
            relacion(QStringLiteral("Cotizacion_Euro"), kCotizacion),
            relacion(QStringLiteral("Cotizacion_Dolar"), kCotizacion),
            relacion(QStringLiteral("Cotizacion_Otro"), kCotizacion),
            tipoCaja(m_o.Identificador1),
            atributosPorArreglar(),
            restriccionesPorQuitar(),
            relacion(QStringLiteral("NumCierreCaja"), kCotizacionSinOtros),
            atributoBoton("cmd_Descuento"),
            atributoBoton("grid_DetallesVenta"),
            borrarVentaAntigua(),
            atributo(AtributoAñadido(111)),
            esquema4Antiguo(),
            relacion(QStringLiteral("PropinasActivadas"), kIndiceDatoA),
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
    p.columna("S1", "Opciones", "ModoCaja");
    columnaConValor("S2");
    p.columna("S3", "TerminalImpresora", "TipoImpresora");
    p.columna("S4", "Entradas", "EmpleadoCajaFijo");
    p.columna("S5", "mesas", "color");
    p.columna("S6", "mesas", "nombre");
    columnaConValor("S7");
    columnaConValor("S8");
    columnaConValor("S9");
    columnaConValor("S10");
    p.columna("S11", "Entradas", "ResolucionPantalla");
    columnaConValor("S12");
    columnaConValor("S13");
    columnaConValor("S14");
    columnaConValor("S15");
    columnaConValor("S16");
    columnaConValor("S17");
    columnaConValor("S18");
    columnaConValor("S19");
    columnaConValor("S20");
    p.tabla("S21", "Relaciones_Fijas", {}, [&] {
        InsertarFilaRelacion(m_c, FilaRelacionFija("Pedido_Fast"));
    });
    columnaConValor("S22");
    columnaConValor("S23");
    columnaConValor("S24");
    columnaConValor("S25");
    p.columna("S26", "detalle_factura_temp", "PrimeroSegundo");
    p.columna("S27", "Gastos", "Importe_Decimal");
    p.tabla("S28", "Promociones", {}, [&] {
        if (edicion(kCopas))
            for (const Promocion &pr : PromocionesCopas())
                InsertarPromocion(m_c, pr);
    });
    columnaConValor("S29");
    columnaConValor("S30");
    columnaConValor("S31");
    columnaConValor("S32");
    p.columna("S33", "VALORES_FIJOS", "ClaveGerencia");
    p.columna("S34", "VALORES_FIJOS", "PedirClaveGerencia");
    p.columna("S35", "Productos", "HechoEn", [&] { CopiarHechoEnProductos(m_c); });
    p.columna("S36", "Productos", "Impresora");
    columnaConValor("S37");
    columnaConValor("S38");
    p.columna("S39", "Empleados", "claveEncargado");
    p.tabla("S40", "opciones_terminal", p.columnasCreadas("opciones_terminal"));
    p.tabla("S41", "pasardatos", p.columnasCreadas("pasardatos"));
    s42ListadosTemporal();
    p.columna("S43", "Opciones", "NumDecimales");
    s44NumDecimales();
    p.columna("S45", "detalle_Factura_anulaciones", "num_FacturaOrigen");
    if (edicion(kFastFood))
        p.columnas("S46",
                   "Promociones",
                   {"Desde", "Hasta", "ModoVenta", "Tipo_Promo", "Prod_Regalo", "Producto"});
    p.columna("S47", "seccion", "BaseXMenu");
    p.tabla("S48", "NombresPedido", {QStringLiteral("Nombre")});
    s49ProductoEspecial();
    p.columna("S50", "Opciones_Terminal", "ImprimirTicket");
    p.columna("S51", "Opciones_Terminal", "AbrirCajetin");
    p.columna("S52", "Opciones_Terminal", "EnvioCocina");
    if (edicion(kCopas)) {
        p.columna("S53", "Opciones_Terminal", "ImprimirEntrada");
        p.columna("S54", "Opciones_Terminal", "ImprimirValeRopero");
    }
    p.tabla("S55", "obsPredefinidas", {}, [&] {
        InsertarObservaciones(m_c, ObservacionesPredefinidas(m_o.TipoPrograma));
    });
    fila("S56", QStringLiteral("perfiles"), perfilCero(), [&] { CrearPerfilEmpleado(m_c, 0); });
    fijoConReparacion("S57", QStringLiteral("FormatoFactura"));
    fijoConReparacion("S58", QStringLiteral("IdentificadorFiscal"));
    s59FormaPago();
    p.columna("S60", "mesas", "terminal");
    p.columna("S61", "seccion", "NombreNivel1");
    p.columna("S62", "seccion", "NombreNivel2");
    p.columna("S63", "seccion", "NombreNivel3");
    fijo("S64", QStringLiteral("CompartirVentasRed"));
    p.columna("S65", "cabecera_factura_temp", "TerminalActivo");
    p.tabla("S66", "CociFac", p.columnasCreadas("CociFac"));
    p.tabla("S67", "colores", {}, [&] { InsertarEsquemasColor(m_c); });
    p.columna("S68", "clientes", "Ingreso");
    p.columna("S69", "Mesas", "Pos_X");
    p.columna("S70", "Mesas", "Pos_Y");
    p.tabla("S71", "DatosImpresion");
    p.columna("S72", "Impresoras", "numcaracteres");
    columnaConValor("S73");
    p.columna("S74", "Mesas", "ImagenDiseño");
    p.columna("S75", "Salones", "Suelo");
    p.tabla("S76", "Cabecera_Envios_Cocina");
    p.tabla("S77", "Detalle_Envios_Cocina");
    p.columna("S78", "stockconsumointerno", "cod_ProductoElaborado");
    columnaConValor("S79");
    s80Banderas();
    p.tabla("S83", "configuracionregional");
    p.tabla("S84", "Atributos", {}, [&] { CrearAtributos(m_c); });
    p.tabla("S85", "EmpleadosAtributos");
    p.columna("S86", "Salones", "posicion");
    p.tabla("S87", "SubProductos");
    fijo("S88", QStringLiteral("Cotizacion_Euro"), kCotizacion);
    fijo("S89", QStringLiteral("Cotizacion_Dolar"), kCotizacion);
    fijo("S90", QStringLiteral("Cotizacion_Otro"), kCotizacion);
    filaRegistrada(91, tipoCaja(m_o.Identificador1), [&] {
        InsertarFilaRelacion(m_c, FilaTipoCaja(m_o.Identificador1));
    });
    s92Atributos();
    filaRegistrada(93, relacion(QStringLiteral("NumCierreCaja"), kCotizacionSinOtros), [&] {
        InsertarFilaRelacion(m_c, FilaRelacionFija(QStringLiteral("NumCierreCaja")));
    });
    p.columna("S94", "Cierre_Caja", "NumCierreCaja");
    filaRegistrada(
        95, atributoBoton("cmd_Descuento"), [&] { InsertarAtributo(m_c, AtributoAñadido(109)); });
    filaRegistrada(96, atributoBoton("grid_DetallesVenta"), [&] {
        InsertarAtributo(m_c, AtributoAñadido(110));
    });
    s97DescripcionBorrarVenta();
    filaRegistrada(
        98, atributo(AtributoAñadido(111)), [&] { InsertarAtributo(m_c, AtributoAñadido(111)); });
    p.tabla("S99", "Propinas", p.columnasCreadas("Propinas"));
    p.columna("S100", "detalle_factura_anulaciones", "servido");
    p.columna("S101", "cabecera_factura_anulaciones", "modoventa");
    p.columna("S102", "gastos", "cierre");
    p.columna("S103", "gastos", "terminal");
    p.columna("S104", "retiradas", "cierre");
    p.columna("S105", "retiradas", "terminal");
    s106Esquema4();
    // Looked up by key alone: a 'NO' row is the user's choice and gets no 'SI' sibling.
    fijo("S107", QStringLiteral("PropinasActivadas"), kIndiceDatoA);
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
        m_p.fila(
            paso, tabla, consulta.sql, consulta.valores, [&] { InsertarFilaRelacion(m_c, fila); });
        return;
    }
    if (!rs->isNull(QStringLiteral("datoA"))
        && !rs->text(QStringLiteral("datoA")).trimmed().isEmpty())
        return;
    m_p.cambiar([&] {
        m_c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ? and "
                                   "(datoa is null or trim(datoa) = ?)"),
                    {fila.datoA, indice, TextoVacio()});
    });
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
    const auto añadir = [&] {
        if (m_c.query(q.sql, q.valores).isEmpty())
            insertar();
    };
    const bool hecho = rs && (!rs->isEmpty() || m_p.cambiar(añadir, PasosEsquema::Copia::Sin));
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
        m_p.cambiar([&] {
            m_c.execute(
                QStringLiteral("update Opciones set NumDecimales = ? where NumDecimales is null"),
                {2});
        });
}

void Actualizador::s49ProductoEspecial()
{
    if (!edicion(kCopas) && !edicion(kRestaurante))
        return;
    m_p.columna("S49", "Productos", "ProductoEspecial", [&] {
        const auto &productos = ProductosEntradas();
        const size_t desde = edicion(kCopas) ? 0 : productos.size() - 1;
        for (size_t i = desde; i < productos.size(); ++i)
            InsertarProductoEntrada(m_c, SiguienteCodigoProducto(m_c), productos[i]);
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
    const std::pair<const char *, QVariantList> sentencias[] = {
        {"update atributos set administrar = ? where codigo = ?", {0, 107}},
        {"delete from empleadosatributos where codatributo = ?", {107}},
        {"update atributos set boton_auxiliar = ? where codigo = ?", {TextoVacio(), 108}},
        {"delete from empleadosatributos where codatributo = ?", {57}},
        {"update atributos set administrar = ? where codigo = ?", {0, 57}},
        {"delete from empleadosatributos where codatributo = ?", {58}},
        {"update atributos set administrar = ? where codigo = ?", {0, 58}},
    };
    for (const auto &sentencia : sentencias)
        m_p.cambiar([&] { m_c.execute(QString::fromLatin1(sentencia.first), sentencia.second); });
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
        = rs && (rs->isEmpty() || m_p.cambiar([&] {
              m_c.execute(QStringLiteral("update atributos set boton_desc = ? where boton like ? "
                                         "and boton_desc like ?"),
                          {DescripcionBorrarVentaNueva(), boton, DescripcionBorrarVentaAntigua()});
          }));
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
    m_p.cambiar([&] {
        m_c.execute(
            QStringLiteral(
                "update colores set %1 where color_Padre = ? and color_Hijo = ? and id_color = ?")
                .arg(asignaciones.join(QStringLiteral(", "))),
            valores + clave);
    });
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
