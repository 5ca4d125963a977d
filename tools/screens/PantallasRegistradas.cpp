// The screens of the suite, each created as its program shows it, for the screenshot tool and
// the layout check.
#include "PantallasRegistradas.h"

#include "ActualizarBaseDatos.h"
#include "Arranque.h"
#include "ButtonPanel.h"
#include "CargarPanelBotones.h"
#include "ColocarElemento.h"
#include "Colorear.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "DibujosMesas.h"
#include "ErrorLog.h"
#include "FRMABOUT.h"
#include "FRMALMACENINTERNO.h"
#include "FrmConfirmarEliminarDatos.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "GridView.h"
#include "Index21024.h"
#include "Login.h"
#include "ModificarTamanos.h"
#include "MtoVersiones.h"
#include "PaginaSalones.h"
#include "PanelBusquedaProducto.h"
#include "Platform.h"
#include "Printers.h"
#include "RegistroTerminal.h"
#include "Semillas.h"
#include "ShippedDatabase.h"
#include "TablasAndroid.h"
#include "frmAceptarActualizaciones.h"
#include "frmAviso.h"
#include "frmBuscar.h"
#include "frmCierrePedidoMovil.h"
#include "frmClave1024.h"
#include "frmClientes.h"
#include "frmCondiciones.h"
#include "frmConexionODBC.h"
#include "frmControlUsuarios.h"
#include "frmDevProveedor.h"
#include "frmEntradaStock.h"
#include "frmInventario08.h"
#include "frmListado.h"
#include "frmListadoInterno.h"
#include "frmMenu.h"
#include "frmMenuEntradas.h"
#include "frmOtrasOpciones.h"
#include "frmRegularizacionStock.h"
#include "frmSplash.h"
#include "frmTraspasosConsumoInterno.h"
#include "frmlistadoMovimientos.h"
#include "frmopciones1024.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// Creates the screen and leaves it shown where the program would show it.
struct Screen
{
    // Each call builds a new widget and returns it already shown. Lambdas that open the demo
    // database share one setup per process, through the statics of abrirBaseDemo and of the
    // factories below.
    std::function<QWidget *()> make;
};

// A screen with every kind of control the colour schemes, scaling, tiles and the button panel
// deal with, for reviewing a scheme at a screen size.
class frmMuestraColores : public Form
{
public:
    // The constructor lays the form out from specs and then adds the button panel. Frames nest
    // four deep below the form (frDatos, frOpciones, frNieto, frBisNieto, frHondo), so each
    // nesting level has a frame to colour. Only frHondo carries a colour of its own, which its
    // label calls the design colour.
    explicit frmMuestraColores(int esquema)
    {
        FormSpec diseno;
        diseno.name = QStringLiteral("frmMuestraColores");
        diseno.caption = QStringLiteral("Muestra de colores");
        diseno.borderless = true;
        const QString verdana = QStringLiteral("Verdana");
        const unsigned text = ControlFlag::Transparent;
        const unsigned plain = ControlFlag::NoBorder;
        // clang-format off
        QVector<ControlSpec> c = {
            {.name = "lb_titulo", .kind = ControlKind::Label, .caption = QStringLiteral("Esquema de colores %1").arg(esquema),
             .left = 240, .top = 180, .width = 9000, .height = 600, .font = {verdana, 20, true}, .flags = text},
            {.name = "fr_SeparacionH1", .kind = ControlKind::Frame, .left = 0, .top = 900, .width = 15360,
             .height = 120, .flags = plain},
            {.name = "frDatos", .kind = ControlKind::Frame, .left = 240, .top = 1200, .width = 7200, .height = 5640,
             .flags = plain},
            {.name = "lblNombre", .kind = ControlKind::Label, .container = "frDatos", .caption = "Nombre",
             .left = 240, .top = 240, .width = 1800, .height = 360, .font = {verdana, 12, true}, .flags = text},
            {.name = "txtNombre", .kind = ControlKind::TextBox, .container = "frDatos", .caption = "Ana Ruiz",
             .left = 2160, .top = 180, .width = 4800, .height = 480, .font = {verdana, 12}},
            {.name = "lblSalon", .kind = ControlKind::Label, .container = "frDatos", .caption = "Salon",
             .left = 240, .top = 840, .width = 1800, .height = 360, .font = {verdana, 12, true}, .flags = text},
            {.name = "cboSalon", .kind = ControlKind::ComboBox, .container = "frDatos", .left = 2160, .top = 780,
             .width = 3840, .height = 480, .font = {verdana, 12}},
            {.name = "frOpciones", .kind = ControlKind::Frame, .container = "frDatos", .left = 240, .top = 1500,
             .width = 6720, .height = 3900, .flags = plain},
            {.name = "chkTicket", .kind = ControlKind::CheckBox, .container = "frOpciones",
             .caption = "Imprimir ticket", .left = 240, .top = 180, .width = 3000, .height = 420,
             .font = {verdana, 11}},
            {.name = "optSala", .kind = ControlKind::OptionButton, .container = "frOpciones", .caption = "Sala",
             .left = 3480, .top = 180, .width = 1500, .height = 420, .font = {verdana, 11}},
            {.name = "optBarra", .kind = ControlKind::OptionButton, .container = "frOpciones", .caption = "Barra",
             .left = 5040, .top = 180, .width = 1500, .height = 420, .font = {verdana, 11}},
            {.name = "frNieto", .kind = ControlKind::Frame, .container = "frOpciones", .left = 240, .top = 840,
             .width = 6240, .height = 2820, .flags = plain},
            {.name = "lblNieto", .kind = ControlKind::Label, .container = "frNieto",
             .caption = "Marco a dos niveles de la pantalla", .left = 240, .top = 120, .width = 5760,
             .height = 360, .font = {verdana, 10}, .flags = text},
            {.name = "frBisNieto", .kind = ControlKind::Frame, .container = "frNieto", .left = 240, .top = 600,
             .width = 5760, .height = 1980, .flags = plain},
            {.name = "lblBisNieto", .kind = ControlKind::Label, .container = "frBisNieto",
             .caption = "Tres niveles", .left = 240, .top = 120, .width = 5280, .height = 360,
             .font = {verdana, 10}, .flags = text},
            {.name = "frHondo", .kind = ControlKind::Frame, .container = "frBisNieto", .left = 240, .top = 600,
             .width = 5280, .height = 1140, .backColor = 0xE0E0E0, .flags = plain},
            {.name = "lblHondo", .kind = ControlKind::Label, .container = "frHondo",
             .caption = "Cuatro niveles: color de diseno", .left = 120, .top = 120, .width = 5000, .height = 360,
             .font = {verdana, 10}, .flags = text},
            {.name = "fr_SeparacionV", .kind = ControlKind::Frame, .left = 7680, .top = 1200, .width = 120,
             .height = 5640, .flags = plain},
        };
        // Places four zoom frames in a two-by-two grid, each with a centred "Zoom i" label inside.
        // For i = 3, left is 8040 + 2 % 2 * 3600 = 8040 and top is 1200 + 2 / 2 * 1560 = 2760. For
        // i = 4, left becomes 11640 and top stays 2760.
        for (int i = 1; i <= 4; ++i) {
            const QString zoom = QStringLiteral("fr_Zoom%1").arg(i);
            c.append({.name = zoom, .kind = ControlKind::Frame, .left = 8040 + (i - 1) % 2 * 3600,
                      .top = 1200 + (i - 1) / 2 * 1560, .width = 3360, .height = 1320, .flags = plain});
            c.append({.name = QStringLiteral("lblZoom%1").arg(i), .kind = ControlKind::Label, .container = zoom,
                      .caption = QStringLiteral("Zoom %1").arg(i), .left = 240, .top = 480, .width = 2880,
                      .height = 360, .font = {verdana, 12, true}, .flags = text | ControlFlag::Centred});
        }
        // picMesa and lblMesaImagen are element 0 of their control arrays. preparar later adds
        // tables 2 to 8 as further elements of the same arrays.
        c += {
            {.name = "frMesas", .kind = ControlKind::Frame, .left = 8040, .top = 4440, .width = 6960, .height = 2400,
             .flags = plain},
            {.name = "picMesa", .kind = ControlKind::PictureBox, .container = "frMesas", .left = 240, .top = 180,
             .width = 1200, .height = 720, .backColor = 0xC0FFC0, .index = 0},
            {.name = "lblMesaImagen", .kind = ControlKind::Label, .container = "frMesas", .caption = "Mesa 1",
             .left = 240, .top = 920, .width = 1200, .height = 280, .font = {verdana, 9, true},
             .flags = ControlFlag::Centred, .index = 0},
            {.name = "fr_SeparacionH2", .kind = ControlKind::Frame, .left = 0, .top = 7080, .width = 15360,
             .height = 120, .flags = plain},
            {.name = "fr_clave", .kind = ControlKind::Frame, .left = 240, .top = 7440, .width = 14880, .height = 2160,
             .flags = plain},
            {.name = "cmdAceptar", .kind = ControlKind::CommandButton, .caption = "Aceptar", .left = 9600,
             .top = 9960, .width = 2400, .height = 840, .font = {verdana, 12, true}},
            {.name = "cmdSalir", .kind = ControlKind::CommandButton, .caption = "Salir", .left = 12480, .top = 9960,
             .width = 2400, .height = 840, .font = {verdana, 12, true}},
        };
        // clang-format on
        build(diseno, c);
        // The specs carry no item list, so the combo gets its two rooms after build. If build made
        // no such combo, nothing is added.
        if (auto *cbo = ctl<QComboBox>(QStringLiteral("cboSalon")))
            cbo->addItems({QStringLiteral("Terraza"), QStringLiteral("Comedor")});
        // The panel is created inside fr_clave's widget and registered under "PanelEmpleados". Its
        // rectangle is 60 smaller than fr_clave in each direction (14880 against 14820, 2160
        // against 2100), which leaves a margin of 30 on every side.
        m_panel = new ButtonPanel(control(QStringLiteral("fr_clave")));
        addControl(m_panel, QStringLiteral("PanelEmpleados"), ControlKind::Custom);
        Form::setTwipsGeometry(m_panel, QRect(30, 30, 14820, 2100));
    }

    // Colours with the scheme, scales to the screen and fills the tiles and the panel, as a
    // screen does while it loads.
    void preparar(Connection &base, int esquema)
    {
        // Colouring runs before resizing and before the panel. The panel's backgrounds are read
        // from fr_clave only after Colorear has recoloured it, so the panel follows the scheme
        // shown.
        Colorear::Colorear(*this, esquema, base);
        ModificarTamaños(*this);
        const qint64 fondo = Form::backColour(control(QStringLiteral("fr_clave")));
        m_panel->setFondos(fondo, fondo, 0xC0C0C0);
        m_panel->setColorBotones(0xFFFFFF);
        // PrepararPanel runs before CargarPanelBotones loads the buttons.
        m_panel->PrepararPanel();
        QVector<DatosBotonPanel> empleados;
        const char *nombres[] = {"Ana Ruiz",
                                 "Luis Mora",
                                 "Eva Sanz",
                                 "Pablo Gil",
                                 "Marta Leon",
                                 "Jose Vidal",
                                 "Rosa Pardo",
                                 "Ivan Soto",
                                 "Lucia Rey",
                                 "Dario Paz",
                                 "Nuria Sol",
                                 "Hugo Cano"};
        const char *colores[] = {"8421631", "8454016", "16744576", "65535", "16761024", "12632319"};
        // Twelve employees with Numero and Codigo from 1 to 12. Colours repeat every six, so
        // employee 7 gets the same colour string as employee 1.
        for (int i = 0; i < 12; ++i)
            empleados.append({.Numero = QString::number(i + 1),
                              .Color = QLatin1String(colores[i % 6]),
                              .Caption = QLatin1String(nombres[i]),
                              .Codigo = QString::number(i + 1)});
        empleados.append(DatosBotonPanel{});
        CargarPanelBotones(*m_panel, empleados, true);

        // Adds tables 2 to 8, seven more copies of the picture and its label. Each copy is placed
        // from the position of the one before: top and left start at element 0 and are reloaded
        // from element mesa - 1 after each placement. mesa % 3 is zero only for tables 3 and 6, so
        // those two get the second colour. The loop stops at the first placement that fails and
        // keeps the tables already placed.
        QWidget *mesas = control(QStringLiteral("frMesas"));
        const QRect t0 = Form::twipsGeometry(control(QStringLiteral("picMesa"), 0));
        int top = t0.top(), left = t0.left();
        for (int mesa = 2; mesa <= 8; ++mesa) {
            if (!ColocarElemento(*this,
                                 QStringLiteral("picMesa"),
                                 mesas,
                                 true,
                                 false,
                                 top,
                                 left,
                                 true,
                                 QString::number(mesa % 3 ? 0xC0FFC0 : 0x80C0FF),
                                 QStringLiteral("lblMesaImagen"),
                                 QStringLiteral("Mesa %1").arg(mesa),
                                 {},
                                 {},
                                 {}))
                break;
            const QRect t = Form::twipsGeometry(control(QStringLiteral("picMesa"), mesa - 1));
            top = t.top();
            left = t.left();
        }
    }

private:
    // Set in the constructor, so preparar can rely on it.
    ButtonPanel *m_panel = nullptr;
};

// The four colour schemes as the schema upgrade leaves them, in a throw-away database.
std::unique_ptr<Connection> basesMuestra(const QString &carpeta)
{
    // Column types are asked of the connection's dialect, so the DDL matches the database it is
    // opened on. colores gets id_color plus fourteen colour columns of text(50).
    auto c = std::make_unique<Connection>();
    c->openSqliteFile(QDir(carpeta).filePath(QStringLiteral("muestra.db")), true);
    QStringList cols{QStringLiteral("id_color ") + c->dialect().columnType(QStringLiteral("long"))};
    for (const char *n : {"Color_Padre",
                          "Color_Hijo",
                          "Color_Nieto",
                          "Color_BisNieto",
                          "Color_Boton",
                          "Color_Letra",
                          "Color_TextBox",
                          "Color_Zoom1",
                          "Color_Zoom2",
                          "Color_Zoom3",
                          "Color_Zoom4",
                          "Color_barras",
                          "Color_Foco",
                          "Color_Resalto"})
        cols << QLatin1String(n) + QLatin1Char(' ')
                    + c->dialect().columnType(QStringLiteral("text(50)"));
    // Builds "create table colores (id_color ..., Color_Padre ..., ...)" from the column list
    // joined with commas.
    c->execute(QStringLiteral("create table colores (%1)").arg(cols.join(QStringLiteral(", "))));
    // Both tables are created before InsertarEsquemasColor runs against this connection.
    c->execute(
        QStringLiteral(
            "create table opciones_terminal (identificador %1, id_color %2, colorpredefinido %3)")
            .arg(c->dialect().columnType(QStringLiteral("text(20)")),
                 c->dialect().columnType(QStringLiteral("long")),
                 c->dialect().columnType(QStringLiteral("bit"))));
    // The schemes are inserted first. The update below then rewrites row 4 only.
    InsertarEsquemasColor(*c);
    // Scheme 4 as the upgrade recolours it.
    QStringList asignaciones;
    QVariantList valores;
    // Builds one "column = ?" pair per changed colour, with a value list in the same order, so the
    // n-th placeholder binds the n-th value.
    for (const ColorCambiado &cc : ColoresNuevosEsquema4()) {
        asignaciones << QStringLiteral("%1 = ?").arg(QLatin1String(cc.columna));
        valores << QString::fromLatin1(cc.valor);
    }
    c->execute(QStringLiteral("update colores set %1 where id_color = 4")
                   .arg(asignaciones.join(QStringLiteral(", "))),
               valores);
    // The caller keeps the connection alive for as long as screens read colours from it.
    return c;
}

Screen muestraColores(int esquema)
{
    // The lambda expression is a single one, so all four scheme screens share these statics. The
    // folder and database are made on the first showing of any scheme and reused afterwards.
    // Function-local statics are destroyed in reverse order, so base goes before carpeta.
    return {[esquema] {
        static QTemporaryDir carpeta;
        static std::unique_ptr<Connection> base = basesMuestra(carpeta.path());
        auto *f = new frmMuestraColores(esquema);
        f->preparar(*base, esquema);
        // Shown only after preparar, so it first appears already coloured, sized and filled.
        f->showModeless();
        return static_cast<QWidget *>(f);
    }};
}

// The fast-food edition's demo database in a throw-away folder, behind a data source
// "hosteleria" of its own, opened as Conexion, with Principal's globals of a first run.
void abrirBaseDemo()
{
    // The folder and the flag live for the whole process, so every later screen uses the same
    // database file.
    static QTemporaryDir carpeta;
    static bool abierta = false;
    // The flag is set before any of the work, so any later call returns at once, including one
    // made after a first run that stopped partway.
    if (abierta)
        return;
    abierta = true;
    // The edition's database folder lies below the program folder, with the table pictures an
    // installation has there.
    Platform::current().setProgramFolder(carpeta.path());
    DibujosMesas::instalar(carpeta.path());
    // These are the ODBC driver manager's environment variables for its user and system
    // configuration. The data source written below is therefore kept in the throw-away folder.
    qputenv("ODBCINI", QDir(carpeta.path()).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", carpeta.path().toLocal8Bit());
    // The edition's database goes in a FASTFOOD subfolder of the program folder.
    QDir(carpeta.path()).mkpath(QStringLiteral("FASTFOOD"));
    const QString archivo = QDir(carpeta.path()).filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
    {
        Connection c;
        c.openSqliteFile(archivo, true);
        createShippedDatabase(c);
        DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate::currentDate());
        ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), QStringLiteral("1")});
    }
    // The data source "hosteleria" points at the demo file with the SQLite3 driver, in user scope.
    DataSource::write(QStringLiteral("hosteleria"),
                      {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                       {QStringLiteral("Database"), archivo}},
                      DataSource::Scope::User);
    AbrirConexion();
    // Principal's globals are set only after Conexion is open. CargarEmpleados and
    // CargarOpcionColorPanel then read the employees and the panel colour option from it into
    // these globals.
    GlobalesPrincipal &g = Globales();
    g.TipoPrograma = QStringLiteral("FASTFOOD");
    g.IdColor = 1;
    g.Idioma = QStringLiteral("CASTELLANO");
    // Stored as day/month/four-digit year.
    g.FechaActualizacion = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    CargarEmpleados(Conexion(), g);
    CargarOpcionColorPanel(Conexion(), g);
}

// A screen of Principal on the demo database, shown as its caller shows it.
template<class F>
Screen pantallaDemo()
{
    // Every call opens (or reuses) the demo database and creates a new F.
    return {[] {
        abrirBaseDemo();
        auto *f = new F;
        f->showModeless();
        return static_cast<QWidget *>(f);
    }};
}

// A movement screen of Stock on the demo database, with a product chosen; Principal's
// screens go on reading Principal's state afterwards.
template<class F>
Screen pantallaStock(const std::function<void(F &)> &antes = {})
{
    // Stock's environment is registered before the screen is made. `antes` runs on the new screen
    // before it is shown, which is how the regularisation variants set their modo.
    return {[antes] {
        abrirBaseDemo();
        RegistrarEntornoStock();
        GlobalesStock &g = GlobalesDeStock();
        g.TipoPrograma = QStringLiteral("FASTFOOD");
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.NumeroDecimales = 2;
        auto *f = new F;
        if (antes)
            antes(*f);
        f->showModeless();
        // Queued events are processed while Stock's environment is still registered. Only then is
        // Principal's environment registered back.
        QCoreApplication::processEvents();
        RegistrarEntorno(Globales());
        return static_cast<QWidget *>(f);
    }};
}

// The main menu of an edition on the demo database, as the start-up leaves it.
Index21024 *abrirMenuDemo(const QString &edicion)
{
    // Each call creates a new menu over the shared database. The edition and colour set here stay
    // in Principal's globals for later screens.
    abrirBaseDemo();
    GlobalesPrincipal &g = Globales();
    g.TipoPrograma = edicion;
    g.IdColor = ColorInicialEdicion(edicion);
    g.AnimacionesActivas = true;
    // If the opciones table gives no name (null or empty), the fixed demo name is used instead.
    g.NombreEmpresa = Conexion().scalar(QStringLiteral("select nombre from opciones")).toString();
    if (g.NombreEmpresa.isEmpty())
        g.NombreEmpresa = QStringLiteral("Bar Restaurante La Plaza");
    auto *f = new Index21024;
    f->showModeless();
    return f;
}

Screen menuDemo(const QString &edicion)
{
    return {[edicion] { return static_cast<QWidget *>(abrirMenuDemo(edicion)); }};
}

// The configuration of an edition over its main menu, which opens it.
Screen opcionesDemo(const QString &edicion)
{
    // The options screen gets the menu both as its owner argument and as its parent.
    return {[edicion] {
        Index21024 *menu = abrirMenuDemo(edicion);
        auto *f = new frmopciones1024(*menu, menu);
        f->showModeless();
        return static_cast<QWidget *>(f);
    }};
}

// The security settings over the configuration that opens them, with the demo employees'
// tiles; with the management-password panel and its keypad open when asked.
Screen controlUsuariosDemo(bool conPanel)
{
    // Both the menu and the options screen stay open underneath the security screen.
    return {[conPanel] {
        Index21024 *menu = abrirMenuDemo(QStringLiteral("FASTFOOD"));
        auto *opciones = new frmopciones1024(*menu, menu);
        opciones->showModeless();
        auto *f = new frmControlUsuarios(opciones);
        f->showModeless();
        // click() runs the button's connected handlers at once, so the panel is open before the
        // widget is returned.
        if (conPanel)
            f->ctl<QAbstractButton>(QStringLiteral("Label43"))->click();
        return static_cast<QWidget *>(f);
    }};
}

// A screen of Stock on the demo database, with Stock's run state while it is made; the
// screens of the other programs read their own again afterwards.
Screen pantallaStock(const QString &edicion, std::function<Form *()> crearla)
{
    // Unlike the template overload, this one sets Stock's globals before registering Stock's
    // environment. It leaves NumeroDecimales unchanged and sets EmpleadoActual to 0.
    return {[edicion, crearla] {
        abrirBaseDemo();
        GlobalesStock &g = GlobalesDeStock();
        g.TipoPrograma = edicion;
        g.IdColor = ColorInicialEdicion(edicion);
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 0;
        RegistrarEntornoStock();
        // crearla makes the screen and shows it. Principal's environment is registered back only
        // afterwards.
        Form *f = crearla();
        RegistrarEntorno(Globales());
        return static_cast<QWidget *>(f);
    }};
}

// The customer screen on the demo customers, with the settings Clientes starts with in
// management mode (its screen services read Clientes' settings while it loads); in edit mode
// it shows a new customer over the on-screen keyboard.
Screen clientesDemo(bool edicion)
{
    return {[edicion] {
        abrirBaseDemo();
        GlobalesClientes &g = VariablesClientes();
        // The colour is copied from whatever Principal's IdColor holds at this moment. An earlier
        // menu screen of another edition may have changed it through abrirMenuDemo.
        g.IdColor = Globales().IdColor;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 0;
        RegistrarEntorno(g);
        auto *f = new frmClientes;
        f->showModeless();
        // cmdNuevo is pressed only after the screen is shown, as a user would press it.
        if (edicion)
            f->ctl<QPushButton>(QStringLiteral("cmdNuevo"))->click();
        RegistrarEntorno(Globales());
        return static_cast<QWidget *>(f);
    }};
}

// The customer search over the customer screen that opens it, after a search that lists every
// demo customer.
Screen buscarDemo()
{
    return {[] {
        abrirBaseDemo();
        GlobalesClientes &g = VariablesClientes();
        g.IdColor = Globales().IdColor;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 0;
        RegistrarEntorno(g);
        auto *clientes = new frmClientes;
        clientes->showModeless();
        // The search is given the customer screen's resultado_Bus and the customer screen as its
        // parent. Buscar() then runs the search.
        auto *f = new frmBuscar(clientes->resultado_Bus, clientes);
        f->showModeless();
        f->Buscar();
        RegistrarEntorno(Globales());
        return static_cast<QWidget *>(f);
    }};
}

// Goods received on the demo database: on its choice panel (paso 0), on the pending order
// that has part of its goods in (1), or with the entry panel open on that order's first line.
Screen entradaStockDemo(int paso)
{
    // Stock's environment is registered before Stock's globals are set, as in the template
    // pantallaStock.
    return {[paso] {
        abrirBaseDemo();
        RegistrarEntornoStock();
        GlobalesStock &g = GlobalesDeStock();
        g.TipoPrograma = QStringLiteral("FASTFOOD");
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.NumeroDecimales = 2;
        auto *f = new frmEntradaStock;
        f->showModeless();
        // Step 0 restores Principal's environment before returning, as the other steps do at the
        // end.
        if (paso == 0) {
            RegistrarEntorno(Globales());
            return static_cast<QWidget *>(f);
        }
        // This button opens the list of pending orders, from which the order below is picked.
        f->ctl<QPushButton>(QStringLiteral("lblPPrev"))->click();
        // Takes the lowest order number that has received lines and is not in state "2". NULL
        // states are listed explicitly because "estado <> ?" is not true for NULL in SQL. With no
        // such order, min gives NULL, toLongLong gives 0, and no row is usually clicked.
        const qint64 pedido
            = Conexion()
                  .scalar(
                      QStringLiteral(
                          "select min(d.pedido) from detalle_entrada d join pedidos p on p.cod = "
                          "d.pedido where p.estado is null or p.estado <> ?"),
                      {QStringLiteral("2")})
                  .toLongLong();
        auto *pendientes = f->ctl<GridView>(QStringLiteral("grid_pedidosGen"));
        // Emits a row click for each grid row whose cod equals that order. It does not stop at the
        // first match.
        for (int i = 0; i < pendientes->rowCount(); ++i)
            if (pendientes->value(i, QStringLiteral("cod")).toLongLong() == pedido)
                Q_EMIT pendientes->rowClicked(i);
        // Step 2 also opens the first line of the order, and only if the detail grid has any rows.
        if (paso == 2) {
            auto *g2 = f->ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
            if (g2->rowCount() > 0)
                Q_EMIT g2->rowClicked(0);
        }
        // Principal's screens go on with their own state.
        RegistrarEntorno(Globales());
        return static_cast<QWidget *>(f);
    }};
}

// The configuration's printers pages, at one step of registering a ticket printer. Step 0 is
// the kind chooser, 1 the model, 2 the name, 3 the connection, 4 the uses panel.
Screen impresorasDemo(int paso)
{
    // The printer list the platform reports is fixed to three names, so the model and connection
    // pages always have the same choices.
    return {[paso] {
        Index21024 *menu = abrirMenuDemo(QStringLiteral("FASTFOOD"));
        Globales().NombreTerminal = QStringLiteral("CAJA1");
        Platform::current().setPrinters(
            std::make_shared<FixedPrinters>(QStringList{QStringLiteral("Termica_Barra"),
                                                        QStringLiteral("Termica_Cocina"),
                                                        QStringLiteral("Laser_Oficina")}));
        auto *f = new frmopciones1024(*menu, menu);
        f->showModeless();
        const auto pulsar = [f](const char *nombre) {
            f->ctl<QAbstractButton>(QString::fromUtf8(nombre))->click();
        };
        // Steps build on each other: every step presses all the buttons of the steps before it, in
        // order.
        pulsar("cmd_impresoras");
        if (paso == 0)
            return static_cast<QWidget *>(f);
        pulsar("cmdImTicket");
        auto *lista = f->ctl<QListWidget>(QStringLiteral("lb_Impresoras"));
        // Selects the first listed printer and then emits the list's double-click for it, as a
        // user would choose it.
        lista->setCurrentRow(0);
        Q_EMIT lista->itemDoubleClicked(lista->item(0));
        if (paso >= 2)
            pulsar("Command1");
        if (paso >= 3) {
            // Each showing registers a printer of its own on the shared demo copy.
            static int vez = 0;
            f->ctl<QLineEdit>(QStringLiteral("txt_nombreImp"))
                ->setText(QStringLiteral("Barra %1").arg(++vez));
            pulsar("cmd_AceptarNombre");
        }
        if (paso >= 4)
            pulsar("cmd_AceptarImp");
        return static_cast<QWidget *>(f);
    }};
}

// The rooms-and-bars frame of the configuration on the demo rooms: the selection panel, a
// room with its tables, or the look chooser after a save.
Screen salonesDemo(int paso)
{
    return {[paso] {
        // RESTAURANTE is the edition used for the rooms pages.
        Index21024 *menu = abrirMenuDemo(QStringLiteral("RESTAURANTE"));
        // The pictures beside the programs.
        Globales().RutaFotos = QDir(Platform::current().programFolder()).path() + QLatin1Char('/');
        auto *f = new frmopciones1024(*menu, menu);
        f->showModeless();
        PaginaSalones &p = f->paginaSalones();
        p.AbrirSalonesBarras(true);
        // A room record is opened only from step 1 on, and only when the panel lists at least two
        // room buttons. It always opens the first one.
        if (paso > 0 && p.botonesSalones().size() > 1)
            p.MostrarRegistro(p.botonesSalones().first().Codigo);
        // Step 2 runs after step 1's record has been opened. It creates the room "Patio" and then
        // clicks element 11 of the imgMesaTipo array.
        if (paso > 1) {
            // A new room of 12 tables, as a manager makes one.
            qobject_cast<QAbstractButton *>(f->control(QStringLiteral("Command5")))->click();
            f->ctl<QLineEdit>(QStringLiteral("txtNombreSalon"))->setText(QStringLiteral("Patio"));
            f->ctl<QLineEdit>(QStringLiteral("txtCapacidad"))->setText(QStringLiteral("48"));
            f->ctl<QLineEdit>(QStringLiteral("txt_CapacidadMesas"))->setText(QStringLiteral("12"));
            qobject_cast<QAbstractButton *>(f->control(QStringLiteral("cmd_aceptarSalones")))
                ->click();
            qobject_cast<QAbstractButton *>(f->control(QStringLiteral("imgMesaTipo"), 11))->click();
        }
        // Until the preview has placed its tables.
        QDeadlineTimer plazo(15000);
        // Waits up to 15 seconds while timerMesa runs. Each round blocks at most 50 ms waiting for
        // events.
        while (f->timer(QStringLiteral("timerMesa"))->isActive() && !plazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return static_cast<QWidget *>(f);
    }};
}

// The other options over the configuration of an edition; `abrir` opens one of its frames:
// "cajon" the drawer panel, "mensaje" the drawer's notice, "horario" the hours dialog.
Screen otrasOpcionesDemo(const QString &edicion, const QString &abrir = {})
{
    // Both the menu and the options screen stay open under the other-options screen.
    return {[edicion, abrir] {
        Index21024 *menu = abrirMenuDemo(edicion);
        auto *opciones = new frmopciones1024(*menu, menu);
        opciones->showModeless();
        auto *f = new frmOtrasOpciones(*opciones, opciones);
        f->showModeless();
        const auto pulsar = [f](const char *boton) {
            qobject_cast<QAbstractButton *>(f->control(QLatin1String(boton)))->click();
        };
        // "cajon" and "mensaje" press the same button and then set which frame shows. "cajon"
        // shows frAP and its exit button and hides frMensaje; "mensaje" does the opposite. Any
        // other value, including the empty default, opens nothing more.
        if (abrir == QLatin1String("cajon") || abrir == QLatin1String("mensaje")) {
            pulsar("cmd_AperturaCajon");
            const bool panel = abrir == QLatin1String("cajon");
            f->control(QStringLiteral("frAP"))->setVisible(panel);
            f->control(QStringLiteral("frMensaje"))->setVisible(!panel);
            // The panel's exit shows with the panel; the notice has its own.
            f->control(QStringLiteral("cmd_SalirCajon"))->setVisible(panel);
        } else if (abrir == QLatin1String("horario")) {
            // "horario" presses Boton_SM5, which opens the hours dialog.
            pulsar("Boton_SM5");
        }
        return static_cast<QWidget *>(f);
    }};
}

// Serves both as the crearla of the two menu screens and as the parent screen of the movement
// listing.
Form *menuStock()
{
    auto *f = new frmMenu;
    f->showModeless();
    return f;
}

// The internal store of Stock on the demo database, with a few of today's internal moves.
FRMALMACENINTERNO *abrirAlmacenInterno()
{
    // The demo database comes first because the moves below are written through Conexion.
    abrirBaseDemo();
    static bool movimientos = false;
    // The moves are inserted only once per process, however many times the store is shown.
    if (!movimientos) {
        movimientos = true;
        const Recordset productos = Conexion().query(
            QStringLiteral("select codigo from productos where borrar = ? order by codigo"),
            {false});
        // Uses at most the first six products that are not marked for deletion. For i = 0 to 5,
        // the quantity runs from 2 to 7 and the move type cycles 1, 2, 3, 1, 2, 3. A code that
        // does not parse as a number is skipped, and no other product takes its place.
        for (int i = 0; i < qMin(6, productos.RecordCount()); ++i) {
            bool ok = false;
            const qint64 codigo = FieldValue::text(productos.row(i).at(0)).toLongLong(&ok);
            if (ok)
                Conexion().execute(QStringLiteral("insert into stockconsumointerno (fecha, "
                                                  "codigoproducto, cantidadEntrada, "
                                                  "tipomovimiento, ticket) values (?, ?, ?, ?, ?)"),
                                   {QDate::currentDate(), codigo, 2 + i, 1 + i % 3, 0});
        }
    }
    // MostrarAlmacenInterno returns a reference; its address is what callers receive.
    return &MostrarAlmacenInterno();
}

// A listing at its place: it slides in from the left as it opens.
void enSuSitio(Form &listado)
{
    // Returns when Timer1 stops, or after 5 seconds with the listing still moving. Each round
    // blocks at most 20 ms waiting for events.
    QDeadlineTimer limite(5000);
    while (listado.timer(QStringLiteral("Timer1"))->isActive() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The movement listing over the Stock menu, with three kinds of the demo's last year added.
Form *abrirListadoMovimientos()
{
    // The Stock menu is created first and passed to MostrarListadoMovimientos. The listing is then
    // left to reach its place before anything is pressed.
    Form *menu = menuStock();
    frmlistadoMovimientos &f = MostrarListadoMovimientos(menu);
    enSuSitio(f);
    // Sets calendar 1 to one year before the date selected in calendar 2, so the range covers the
    // demo's last year.
    f.calendario(1)->setSelectedDate(f.calendario(2)->selectedDate().addYears(-1));
    // Each kind waits, up to 5 seconds, for tmrMov to stop before the next button is pressed, so
    // one load does not start over another.
    for (const char *clase : {"cmdEntradas", "cmdVentas", "cmdRegularizaciones"}) {
        f.ctl<QAbstractButton>(QLatin1String(clase))->click();
        QDeadlineTimer limite(5000);
        while (f.timer(QStringLiteral("tmrMov"))->isActive() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return &f;
}

void clickListado(FRMALMACENINTERNO &almacen)
{
    // If the store has no lb_entrada button, nothing is pressed.
    if (auto *b = almacen.ctl<QAbstractButton>(QStringLiteral("lb_entrada")))
        b->click();
}

const std::map<QString, Screen> &screens()
{
    // The map is built on the first call. Building it only makes closures; no screen, file or
    // database is touched until a make runs.
    static const std::map<QString, Screen> all = {
        {QStringLiteral("frmAvisoConexion"), {[] {
             // Needs no database: the notice is created and shown on its own.
             auto *f = new frmAvisoConexion(true);
             f->showModeless();
             return static_cast<QWidget *>(f);
         }}},
        {QStringLiteral("frmMuestraColores1"), muestraColores(1)},
        {QStringLiteral("frmMuestraColores2"), muestraColores(2)},
        {QStringLiteral("frmMuestraColores3"), muestraColores(3)},
        {QStringLiteral("frmMuestraColores4"), muestraColores(4)},
        {QStringLiteral("frmError"), {[] {
             // Records a sample error and returns the error window that VentanaError gives.
             GrabarError(QStringLiteral("**Error Nro:  42"),
                         QStringLiteral(
                             "[unixODBC][SQLite3] No se encuentra el archivo de base de datos."));
             return static_cast<QWidget *>(VentanaError());
         }}},
        {QStringLiteral("frmClave1024"), pantallaDemo<frmClave1024>()},
        {QStringLiteral("FRMABOUT"), pantallaDemo<FRMABOUT>()},
        {QStringLiteral("frmCondiciones"), {[] {
             // Over the about box's frame, where the about box opens it.
             abrirBaseDemo();
             // The about box stays open as the parent. The conditions screen is loaded and then
             // moved to Frame3's position, which is given in Frame3's parent's coordinates.
             auto *about = new FRMABOUT;
             about->showModeless();
             auto *f = new frmCondiciones(about);
             f->load();
             f->move(about->control(QStringLiteral("Frame3"))->pos());
             f->show();
             return static_cast<QWidget *>(f);
         }}},
        {QStringLiteral("frmMenuEntradas"), pantallaDemo<frmMenuEntradas>()},
        {QStringLiteral("frmClientes"), clientesDemo(false)},
        {QStringLiteral("frmClientes_edicion"), clientesDemo(true)},
        {QStringLiteral("frmBuscar"), buscarDemo()},
        {QStringLiteral("frmEntradaStock"), entradaStockDemo(1)},
        {QStringLiteral("frmEntradaStock_Eleccion"), entradaStockDemo(0)},
        {QStringLiteral("frmEntradaStock_Cantidad"), entradaStockDemo(2)},
        {QStringLiteral("frmRegularizacionStock"), pantallaStock<frmRegularizacionStock>()},
        {QStringLiteral("frmRegularizacionStock_entrada"),
         pantallaStock<frmRegularizacionStock>([](frmRegularizacionStock &f) { f.modo = 1; })},
        {QStringLiteral("frmRegularizacionStock_merma"),
         pantallaStock<frmRegularizacionStock>([](frmRegularizacionStock &f) { f.modo = 2; })},
        {QStringLiteral("frmInventario08"), pantallaStock<frmInventario08>()},
        {QStringLiteral("frmDevProveedor"), pantallaStock<frmDevProveedor>()},
        {QStringLiteral("frmTraspasosConsumoInterno"), pantallaStock<frmTraspasosConsumoInterno>()},
        {QStringLiteral("Index21024_COPAS"), menuDemo(QStringLiteral("COPAS"))},
        {QStringLiteral("Index21024_FASTFOOD"), menuDemo(QStringLiteral("FASTFOOD"))},
        {QStringLiteral("Index21024_RESTAURANTE"), menuDemo(QStringLiteral("RESTAURANTE"))},
        {QStringLiteral("frmConexionODBC"), pantallaDemo<frmConexionODBC>()},
        {QStringLiteral("frmAceptarActualizaciones"), pantallaDemo<frmAceptarActualizaciones>()},
        {QStringLiteral("FrmConfirmarEliminarDatos"), pantallaDemo<FrmConfirmarEliminarDatos>()},
        {QStringLiteral("frmopciones1024"), opcionesDemo(QStringLiteral("FASTFOOD"))},
        {QStringLiteral("frmopciones1024_Salones"), salonesDemo(0)},
        {QStringLiteral("frmopciones1024_Salon"), salonesDemo(1)},
        {QStringLiteral("frmopciones1024_TipoMesa"), salonesDemo(2)},
        {QStringLiteral("frmopciones1024_RESTAURANTE"),
         opcionesDemo(QStringLiteral("RESTAURANTE"))},
        {QStringLiteral("frmControlUsuarios"), controlUsuariosDemo(false)},
        {QStringLiteral("frmControlUsuarios_clave"), controlUsuariosDemo(true)},
        {QStringLiteral("frmopciones1024_TipoImpresora"), impresorasDemo(0)},
        {QStringLiteral("frmopciones1024_ModeloImpresora"), impresorasDemo(1)},
        {QStringLiteral("frmopciones1024_NombreImpresora"), impresorasDemo(2)},
        {QStringLiteral("frmopciones1024_ConexionImpresora"), impresorasDemo(3)},
        {QStringLiteral("frmopciones1024_UsosImpresora"), impresorasDemo(4)},
        {QStringLiteral("frmOtrasOpciones"), otrasOpcionesDemo(QStringLiteral("FASTFOOD"))},
        {QStringLiteral("frmOtrasOpciones_COPAS"), otrasOpcionesDemo(QStringLiteral("COPAS"))},
        {QStringLiteral("frmOtrasOpciones_Cajon"),
         otrasOpcionesDemo(QStringLiteral("FASTFOOD"), QStringLiteral("cajon"))},
        {QStringLiteral("frmOtrasOpciones_CajonSinImpresora"),
         otrasOpcionesDemo(QStringLiteral("FASTFOOD"), QStringLiteral("mensaje"))},
        {QStringLiteral("frmOtrasOpciones_Horario"),
         otrasOpcionesDemo(QStringLiteral("FASTFOOD"), QStringLiteral("horario"))},
        {QStringLiteral("frmCierrePedidoMovil"), {[] {
             // With two requests waiting: the menu opens it only when there are some.
             abrirBaseDemo();
             // Makes sure the Android tables exist before they are queried. The two requests, for
             // tables 4 and 12, are inserted only when there are none, so later showings do not
             // add more.
             ActualizarTablasAndroid(Conexion());
             if (!frmCierrePedidoMovil::HayPeticiones())
                 for (const char *mesa : {"4", "12"})
                     Conexion().execute(
                         QStringLiteral(
                             "insert into cierre_pedidos_android (Num_Pedido, Salon, Mesa, "
                             "Hora, Fecha) values (?, ?, ?, ?, ?)"),
                         {QLatin1String(mesa),
                          QStringLiteral("Terraza"),
                          QLatin1String(mesa),
                          QStringLiteral("21:30"),
                          QDateTime::currentDateTime()});
             auto *f = new frmCierrePedidoMovil;
             f->showModeless();
             // Where its slide up from the bottom edge ends.
             QDeadlineTimer plazo(5000);
             // Waits up to 5 seconds while tmrSubir runs, in rounds of at most 50 ms.
             while (f->timer(QStringLiteral("tmrSubir"))->isActive() && !plazo.hasExpired())
                 QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
             return static_cast<QWidget *>(f);
         }}},
        {QStringLiteral("FRMALMACENINTERNO"),
         {[] { return static_cast<QWidget *>(abrirAlmacenInterno()); }}},
        {QStringLiteral("frmListadoInterno"), {[] {
             // Opens the store, presses its listing button, and waits for the listing to slide
             // into place. The listing, not the store, is returned.
             FRMALMACENINTERNO *almacen = abrirAlmacenInterno();
             clickListado(*almacen);
             enSuSitio(*almacen->listado());
             return static_cast<QWidget *>(almacen->listado());
         }}},
        {QStringLiteral("frmlistadoMovimientos"),
         pantallaStock(QStringLiteral("FASTFOOD"), abrirListadoMovimientos)},
        {QStringLiteral("frmInfo"), {[] {
             // The status window of the start-up, while it connects.
             auto *f = new frmInfo;
             // Needs no database. The label text is set before the window is first shown.
             f->ctl<QLabel>(QStringLiteral("Label1"))
                 ->setText(QStringLiteral("Estableciendo conexion con la base de datos..."));
             f->showModeless();
             return static_cast<QWidget *>(f);
         }}},
        {QStringLiteral("CajaSinFilaEquipo"), {[] {
             // The box of a start on a computer still without its settings row, with the
             // command that adds it.
             QDialog *caja = QtDialogs::messageBox(
                 TextoSinFilaEquipo(QStringLiteral("12345678"), QStringLiteral("FASTFOOD")),
                 QStringLiteral("Principal"),
                 Dialogs::Icon::Critical);
             // show() rather than exec(), so make returns with the box open.
             caja->show();
             return static_cast<QWidget *>(caja);
         }}},
        {QStringLiteral("frmListado"),
         pantallaStock(QStringLiteral("FASTFOOD"),
                       [] {
                           // A supplier chosen, so the type panel shows too.
                           frmListado &f = MostrarListado(false);
                           // A supplier is chosen only when the first page has any buttons.
                           if (f.botonesEnPagina() > 0)
                               f.ElegirProveedor(0);
                           return &f;
                       })},
        {QStringLiteral("frmMenu"), pantallaStock(QStringLiteral("FASTFOOD"), menuStock)},
        {QStringLiteral("frmMenu_COPAS"), pantallaStock(QStringLiteral("COPAS"), menuStock)},
        {QStringLiteral("frmAviso"),
         pantallaStock(QStringLiteral("FASTFOOD"),
                       [] {
                           // As a posting screen fills it in.
                           auto *f = new frmAviso;
                           // The three lines are set before the notice is shown.
                           f->setTextos(
                               QStringLiteral("ESTA REGISTRANDO UNA PERDIDA/MERMA/CONSUMO DE "),
                               QStringLiteral("AGUA MINERAL 50 CL"),
                               QStringLiteral("CANTIDAD = 12,5"));
                           f->showModeless();
                           return static_cast<Form *>(f);
                       })},
        {QStringLiteral("frmTraspasosConsumoInterno_aviso"),
         pantallaStock(QStringLiteral("FASTFOOD"),
                       [] {
                           // A product chosen and a quantity above its kitchen stock refused.
                           auto *f = new frmTraspasosConsumoInterno;
                           f->showModeless();
                           // Fills element 2 of the TxtBusProd array and runs the panel's search.
                           // The units entered are then refused when Aceptar is pressed.
                           f->ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2)
                               ->setText(QStringLiteral("Carne picada"));
                           f->panel().Buscar();
                           f->ctl<QLineEdit>(QStringLiteral("Text_Unidades"))
                               ->setText(QStringLiteral("9999"));
                           f->ctl<QAbstractButton>(QStringLiteral("btnAceptar"))->click();
                           return static_cast<Form *>(f);
                       })},
        {QStringLiteral("MtoVersiones"),
         pantallaStock(QStringLiteral("RESTAURANTE"),
                       [] {
                           // With a program type and a screen chosen, as the user leaves it.
                           auto *f = new MtoVersiones;
                           f->showModeless();
                           // Sets cb_Version and then cb_Formularios, in that order.
                           // setCurrentIndex does not emit activated, so the signal is emitted by
                           // hand to run the handlers a user's choice would run.
                           for (const auto &[combo, fila] :
                                {std::pair{"cb_Version", 1}, std::pair{"cb_Formularios", 2}}) {
                               auto *cb = f->ctl<QComboBox>(QString::fromLatin1(combo));
                               cb->setCurrentIndex(fila);
                               Q_EMIT cb->activated(fila);
                           }
                           return static_cast<Form *>(f);
                       })},
        {QStringLiteral("frmSplash"), {[] {
             // Needs no database: the splash is made for the FASTFOOD edition.
             auto *f = new frmSplash(QStringLiteral("FASTFOOD"));
             f->showModeless();
             return static_cast<QWidget *>(f);
         }}},
    };
    return all;
}

} // namespace

namespace PantallasRegistradas {

// Names come out in the map's key order. QString compares by UTF-16 code units, so upper-case keys
// sort first: "CajaSinFilaEquipo", "FRMABOUT", "FRMALMACENINTERNO" and "FrmConfirmarEliminarDatos"
// all come before "frmAviso".
QStringList nombres()
{
    QStringList out;
    for (const auto &[nombre, pantalla] : screens())
        out << nombre;
    return out;
}

// An unknown name gives nullptr and creates nothing. A known name builds a new screen on every
// call.
QWidget *crear(const QString &nombre)
{
    const auto it = screens().find(nombre);
    return it == screens().end() ? nullptr : it->second.make();
}

} // namespace PantallasRegistradas
