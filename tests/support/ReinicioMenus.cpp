// The venue's database server restarted while a program waits on its menu, while a screen it
// opened waits for the user, and while a screen is being opened. Principal, Stock and Clientes
// are driven through their real menus on a PostgreSQL server of the test's own. Every screen
// of each menu that reads the database is opened, looked at and used: each time the user is
// told once what was lost, the screen works on the next touch, what it shows is what the
// database holds, and nothing is saved twice. The rows are shared out among the programs
// tst_reinicio_menus_* (ReinicioMenus.h).

#include "ReinicioMenus.h"

#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "ButtonPanel.h"
#include "Colorear.h"
#include "Conexion.h"
#include "ConexionConCorte.h"
#include "Controles.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "GridModel.h"
#include "GridView.h"
#include "ImpresionListados.h"
#include "Index21024.h"
#include "Login.h"
#include "MovimientosStock.h"
#include "PanelBusquedaProducto.h"
#include "ProgramStarter.h"
#include "ProgramasDePrueba.h"
#include "RegistroStock.h"
#include "ReportEngine.h"
#include "ScreenFixtures.h"
#include "ServidorPg.h"
#include "TablasAndroid.h"
#include "TestSupport.h"
#include "VbColor.h"
#include "frmBuscar.h"
#include "frmClientes.h"
#include "frmEntradaStock.h"
#include "frmMenu.h"
#include "frmlistadoMovimientos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace ProcesoHijo;

namespace {

ConexionConCorte &conexion()
{
    return static_cast<ConexionConCorte &>(Conexion());
}

// The test's products: the one every posting moves, and one whose stock differs from it.
const QString kProducto = QStringLiteral("990001");
const QString kNombreProducto = QStringLiteral("Producto del reinicio");
const QString kProducto2 = QStringLiteral("990002");
const QString kNombreProducto2 = QStringLiteral("Producto del reajuste");
// A supplier of the test with one order for the first product.
const QString kProveedor = QStringLiteral("990");
const QString kNombreProveedor = QStringLiteral("Proveedor del reinicio");
constexpr qint64 kPedido = 990;
// The employee who logs in.
constexpr int kEmpleado = 7;
const QString kClave = QStringLiteral("77");

// The programs the menu starts, noted and not started.
class ArranquesAnotados : public ProgramStarter
{
public:
    bool start(const QString &, const QString &archivo, QString *) override
    {
        inicios << archivo;
        return true;
    }
    QStringList inicios;
};

} // namespace

enum class Momento {
    Reposo,  // the program idle on its menu; the screen opened after the restart
    Abierta, // the screen open; acting in it after the restart
    Carga,   // the restart while the screen is being opened
};

struct Fila
{
    QString pantalla;
    Momento momento = Momento::Reposo;
    // The statement goes out on the session the server has just ended, rather than the loss
    // being found before it.
    bool enCamino = false;
};

Q_DECLARE_METATYPE(Fila)

class tst_ReinicioMenus;

namespace {

// What the test does on a screen while it is up.
using Dentro = std::function<void(Form &)>;

// One screen of a menu: how the user opens it, what he does in it, and what it must show.
struct Pantalla
{
    QString nombre;
    Programa programa;
    // Opens the screen from its program's menu and runs `dentro` on it while it is up; `armar`
    // runs just before the touch that opens it.
    std::function<void(tst_ReinicioMenus &, const std::function<void()> &armar, const Dentro &)>
        abrir;
    // A statement of its opening, by a piece of its text.
    QString marcaCarga;
    // Before the restart, with the screen open (may be empty).
    std::function<void(tst_ReinicioMenus &, Form &)> preparar;
    // The first touch after the restart, and a statement of it ("" for its first one).
    std::function<void(tst_ReinicioMenus &, Form &)> tocar;
    QString marcaToque;
    // Finishes what the user came for and checks that it took effect, once.
    std::function<void(tst_ReinicioMenus &, Form &)> actuar;
    // What the screen shows against the database: its own figures or nothing.
    std::function<void(tst_ReinicioMenus &, Form &)> cifras;
    // Once the screen is closed: what it handed to the screen it was opened from.
    std::function<void(tst_ReinicioMenus &)> despues;
    // What the user is told when a statement of the opening, or of the touch, met the loss: a
    // screen's load runs again, so nothing; a read that failed (whether its handler ended there
    // or passed it) saved and lost nothing but did not come; a handler that let a failure pass
    // and saved something went on, and only the user can tell what was kept.
    QueSePerdio alAbrirEnCamino = QueSePerdio::Nada;
    QueSePerdio alTocarEnCamino = QueSePerdio::Lectura;
};

QList<Pantalla> pantallas();

} // namespace

class tst_ReinicioMenus : public QObject
{
    Q_OBJECT
public:
    explicit tst_ReinicioMenus(const ParteDeReinicios &parte)
        : m_parte(parte)
    {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void reinicio_data();
    void reinicio();
    void servidorQueNoVuelve_data();
    void servidorQueNoVuelve();

public:
    // The program's menu, or Clientes' record screen.
    Form &menu();
    // A connection of its own on the row's database, as another computer's.
    Connection &lector();
    // Stops the server and starts it again.
    void reiniciar();
    // The restart before a statement holding `marca`; the statement then goes out on the
    // ended session when `enCamino`.
    void cortarAntesDe(const QString &marca, bool enCamino);
    QStringList textos() const { return m_inst->dialogs().texts(); }
    // Creates Clientes' record screen, as its start does.
    Form &abrirClientes();
    // Whether a statement has just failed with the loss: the screen may then show nothing of
    // what it was to read, until the next touch.
    bool m_enCamino = false;
    // The screen has just opened: its lists show what its opening read.
    bool m_recienAbierta = false;
    // What the program has started, once the row has put it in place.
    std::shared_ptr<ArranquesAnotados> m_arranques;

private:
    static void llenarLocal(Connection &c);
    // A copy of the venue's database, the program's connection on it and its menu up.
    void abrirPrograma(Programa p, bool conMenu);

    const ParteDeReinicios m_parte;
    ServidorPg m_servidor;
    bool m_hayServidor = false;
    int m_reinicios = 0;
    int m_reiniciosLector = -1;
    std::unique_ptr<TestInstallation> m_inst;
    std::unique_ptr<Connection> m_lector;
    std::unique_ptr<Form> m_menu;
    // Each product's stock against its history when the row began.
    QMap<QString, double> m_descuadres;
};

namespace {

// ---------------------------------------------------------------------------------------------
// What the rows share

int historia(Connection &c, TipoMovimiento tipo)
{
    return c
        .scalar(QStringLiteral("select count(*) from HistoricoStock where Codigo = ? and "
                               "DescripcionTipo = ?"),
                {kProducto, int(tipo)})
        .toInt();
}

double columnaDelProducto(Connection &c, const QString &columna, const QString &codigo = kProducto)
{
    return c
        .scalar(QStringLiteral("select %1 from Productos where Codigo = ?").arg(columna), {codigo})
        .toDouble();
}

// The screen named `nombre` that is up, modal or not.
Form *pantallaVisible(const QString &nombre)
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && f->objectName() == nombre && f->isVisible())
            return f;
    return nullptr;
}

// Touches `control` on `desde` and runs `dentro` on the screen `pantalla` it opens while it is
// up: a modal one inside its own loop, then closed unless `dentro` closed it. When the user is
// told that the touch was lost with the connection, he touches once more.
void entrar(Form &desde, const QString &control, const QString &pantalla, const Dentro &dentro)
{
    const auto &dialogos = static_cast<FakeDialogs &>(Platform::current().dialogs());
    const qsizetype dichos = dialogos.shown.size();
    bool hecho = false;
    QTimer sondeo;
    sondeo.setInterval(10);
    QObject::connect(&sondeo, &QTimer::timeout, &sondeo, [&] {
        auto *f = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (hecho || !f || f->objectName() != pantalla || !f->isVisible())
            return;
        sondeo.stop();
        hecho = true;
        // Nothing may leave a timer's handler: a failure is the test's.
        try {
            dentro(*f);
        } catch (const std::exception &e) {
            QTest::qFail(e.what(), __FILE__, __LINE__);
        }
        if (f->isLoaded())
            f->unload();
    });
    sondeo.start();
    clickControl(desde, control);
    if (!hecho && !pantallaVisible(pantalla) && dialogos.shown.size() > dichos)
        clickControl(desde, control);
    sondeo.stop();
    if (hecho)
        return;
    Form *f = pantallaVisible(pantalla);
    QVERIFY2(f, qPrintable(pantalla + QStringLiteral(" no se ha abierto")));
    dentro(*f);
}

// A frame of the screen painted with the terminal's scheme as the database holds it: a frame
// takes the colour of its depth.
void coloreada(tst_ReinicioMenus &t, Form &f, const QString &marco)
{
    QWidget *w = f.control(marco);
    const int profundidad = ProfundidadControl(f, w);
    QVERIFY(profundidad <= 3);
    const QStringList partes = Colorear::ObtenerColor(t.lector(), 1).split(QLatin1Char('|'));
    QCOMPARE(Form::backColour(w), VbColor::parse(partes.value(Colorear::Padre + profundidad)));
}

// The captions of a button panel.
QStringList captions(const ButtonPanel *p)
{
    QStringList out;
    for (int i = 0; i < p->buttonCount(); ++i)
        out << p->button(i)->toolTip();
    return out;
}

QAbstractButton *botonDe(const ButtonPanel *p, const QString &caption)
{
    for (int i = 0; i < p->buttonCount(); ++i)
        if (p->button(i)->toolTip() == caption)
            return p->button(i);
    return nullptr;
}

QStringList columnaTexto(const Recordset &rs, int columna = 0)
{
    QStringList out;
    for (int i = 0; i < rs.RecordCount(); ++i)
        out << FieldValue::text(rs.row(i).at(columna));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Principal

// A screen that an entry of the program's menu opens.
auto desdeMenu(const QString &entrada, const QString &pantalla)
{
    return [entrada, pantalla](
               tst_ReinicioMenus &t, const std::function<void()> &armar, const Dentro &dentro) {
        armar();
        entrar(t.menu(), entrada, pantalla, dentro);
    };
}

// A page or screen of "Configuración", reached through `boton` on it.
auto desdeConfiguracion(const QString &boton, const QString &pantalla = {})
{
    return [boton, pantalla](
               tst_ReinicioMenus &t, const std::function<void()> &armar, const Dentro &dentro) {
        entrar(t.menu(),
               QStringLiteral("cmd_Configuracion"),
               QStringLiteral("frmopciones1024"),
               [&](Form &opciones) {
                   if (boton == QLatin1String("cmdImTicket"))
                       clickControl(opciones, QStringLiteral("cmd_impresoras"));
                   armar();
                   if (pantalla.isEmpty()) {
                       clickControl(opciones, boton);
                       dentro(opciones);
                   } else {
                       entrar(opciones, boton, pantalla, dentro);
                   }
               });
    };
}

void cifrasClave(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("fr_clave"));
    const Recordset rs
        = t.lector().query(QStringLiteral("select nombre, apellidos from empleados where baja = "
                                          "? order by codigo"),
                           {false});
    QStringList empleados;
    for (int i = 0; i < rs.RecordCount(); ++i)
        empleados << FieldValue::text(rs.row(i).at(0)) + QLatin1Char(' ')
                         + FieldValue::text(rs.row(i).at(1));
    QStringList enPanel = captions(f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados")));
    enPanel.sort();
    empleados.sort();
    QCOMPARE(enPanel, empleados);
}

void elegirEmpleada(Form &f)
{
    QAbstractButton *b
        = botonDe(f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados")), QStringLiteral("Eva Sanz"));
    QVERIFY(b);
    b->click();
}

void entrarEnLaClave(tst_ReinicioMenus &t, Form &f)
{
    if (f.isLoaded()) {
        elegirEmpleada(f);
        f.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(kClave);
        clickControl(f, QStringLiteral("cmd_aceptar"));
    }
    QVERIFY(!f.isLoaded());
    QCOMPARE(Globales().EmpleadoActual, long(kEmpleado));
    QCOMPARE(t.lector()
                 .scalar(QStringLiteral("select empleado from opciones_terminal where "
                                        "identificador = ?"),
                         {kId1 + kId2})
                 .toInt(),
             kEmpleado);
}

// The menu opens the till as it is activated, for the employee at work, who has access to it
// (the first till kind on this computer).
void cajaAlActivarse(tst_ReinicioMenus &t)
{
    Connection &c = t.lector();
    c.execute(QStringLiteral("update empleados set accesoacaja = ? where codigo = ?"),
              {true, kEmpleado});
    c.execute(
        QStringLiteral("update relaciones_fijas set daton = ? where indice = ? and datoa = ?"),
        {1, QStringLiteral("TipoCaja"), kId1});
    Globales().UsuarioActivo = kEmpleado;
    static_cast<Index21024 &>(t.menu()).PermisoAccesoCaja = true;
    t.m_arranques = std::make_shared<ArranquesAnotados>();
    Platform::current().setProgramStarter(t.m_arranques);
}

// The about box left: the user is back on the menu, which is activated again.
void dejarAcercaDe(tst_ReinicioMenus &t, Form &f)
{
    if (f.isVisible())
        clickControl(f, QStringLiteral("bt_salir"));
    QVERIFY(!f.isVisible());
    t.menu().activateWindow();
    QVERIFY(waitUntilActive(&t.menu()));
    QVERIFY(t.menu().control(QStringLiteral("lbl_AcercaDe"))->isEnabled());
}

// The menu's activation read the employee's access and started the till. (Each activation
// starts it again: the offscreen display hands the activation to the error window that tells of
// a loss met on the way, which a real one does not, and back to the menu.)
void cajaAbierta(tst_ReinicioMenus &t)
{
    QVERIFY(t.m_arranques);
    QVERIFY(!t.m_arranques->inicios.isEmpty());
    for (const QString &inicio : std::as_const(t.m_arranques->inicios))
        QCOMPARE(inicio, QStringLiteral("Brodmix.exe"));
}

void cifrasOpciones(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("fr_datos"));
    // What the user has typed and not saved stays as typed.
    if (f.control(QStringLiteral("cmd_aceptar"))->isVisible())
        return;
    const Recordset rs = t.lector().query(
        QStringLiteral("select nombre, direccion, poblacion, telefono from opciones"));
    QVERIFY(!rs.isEmpty());
    const std::pair<const char *, const char *> cajas[] = {{"txt_nombre", "nombre"},
                                                           {"txt_direccion", "direccion"},
                                                           {"txt_poblacion", "poblacion"},
                                                           {"txtTelefono", "telefono"}};
    for (const auto &[caja, columna] : cajas)
        QCOMPARE(f.ctl<QLineEdit>(QLatin1String(caja))->text(), rs.text(QLatin1String(columna)));
}

const QString kEmpresaNueva = QStringLiteral("Bar del Reinicio");

void escribirEmpresa(tst_ReinicioMenus &, Form &f)
{
    QLineEdit *nombre = f.ctl<QLineEdit>(QStringLiteral("txt_nombre"));
    nombre->setFocus();
    nombre->setText(kEmpresaNueva);
}

void guardarEmpresa(tst_ReinicioMenus &t, Form &f)
{
    if (f.ctl<QLineEdit>(QStringLiteral("txt_nombre"))->text() != kEmpresaNueva)
        escribirEmpresa(t, f);
    if (f.control(QStringLiteral("cmd_aceptar"))->isVisible())
        clickControl(f, QStringLiteral("cmd_aceptar"));
    QVERIFY(!f.control(QStringLiteral("cmd_aceptar"))->isVisible());
    QCOMPARE(t.lector()
                 .scalar(QStringLiteral("select count(*) from opciones where nombre <> ?"),
                         {kEmpresaNueva})
                 .toInt(),
             0);
    cifrasOpciones(t, f);
}

// The rooms (or bars) of the panel, and the one shown with its own figures.
void cifrasSalones(tst_ReinicioMenus &t, Form &f, bool barras)
{
    const Recordset rs = t.lector().query(
        QStringLiteral("select nombre from salones where activo = ? and barra = ? order by case "
                       "when posicion is null then 0 else 1 end, posicion, codigo"),
        {-1, barras ? -1 : 0});
    const QStringList enPanel = captions(f.ctl<ButtonPanel>(QStringLiteral("PanelSalones")));
    // Nothing, when the page could not read them.
    if (enPanel.isEmpty())
        QVERIFY(t.m_enCamino);
    else
        QCOMPARE(enPanel, columnaTexto(rs));
    const QString codigo = f.ctl<QLineEdit>(QStringLiteral("txtCodigo"))->text();
    const QString nombre = f.ctl<QLineEdit>(QStringLiteral("txtNombreSalon"))->text();
    if (codigo.isEmpty()) {
        QCOMPARE(nombre, QString());
        return;
    }
    const Recordset salon
        = t.lector().query(QStringLiteral("select nombre, capacidad from salones where codigo = ?"),
                           {codigo.toLongLong()});
    QCOMPARE(nombre, salon.text(QStringLiteral("nombre")));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtCapacidad"))->text(),
             salon.text(QStringLiteral("capacidad")));
    if (!barras) {
        const QString mesas = f.ctl<QLineEdit>(QStringLiteral("txt_CapacidadMesas"))->text();
        // Its tables, or nothing when they could not be counted.
        if (!mesas.isEmpty())
            QCOMPARE(mesas,
                     t.lector()
                         .scalar(QStringLiteral("select count(*) from mesas where salon = ? and "
                                                "tipoMesa = 0"),
                                 {codigo.toLongLong()})
                         .toString());
    }
}

void elegirSalon(Form &f, int indice)
{
    auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
    QVERIFY(panel->buttonCount() > indice);
    panel->button(indice)->click();
}

void mostrarSalon(tst_ReinicioMenus &t, Form &f, bool barras, int indice)
{
    clickControl(f, barras ? QStringLiteral("cmd_barras") : QStringLiteral("cmd_Salones"));
    auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
    const QString esperado = panel->button(indice)->toolTip();
    elegirSalon(f, indice);
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtNombreSalon"))->text(), esperado);
    cifrasSalones(t, f, barras);
}

void cifrasImpresoras(tst_ReinicioMenus &t, Form &f)
{
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
    const Recordset rs = t.lector().query(
        QStringLiteral("select codigo, nombre from impresoras where terminal = ? order by codigo"),
        {kTerminal});
    QStringList codigos;
    for (int i = 0; i < lista->count(); ++i)
        codigos << lista->item(i)->data(Qt::UserRole).toString();
    if (codigos.isEmpty())
        QVERIFY(t.m_enCamino);
    else
        QCOMPARE(codigos, columnaTexto(rs));
    // The printer chosen shows its own name.
    QListWidgetItem *elegida = lista->currentItem();
    const QString nombre = f.ctl<QLineEdit>(QStringLiteral("txt_nombreImp"))->text();
    if (elegida && !nombre.isEmpty())
        QCOMPARE(nombre,
                 t.lector()
                     .scalar(QStringLiteral("select nombre from impresoras where codigo = ?"),
                             {elegida->data(Qt::UserRole)})
                     .toString());
}

void elegirImpresora(Form &f)
{
    auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
    QVERIFY(lista->count() > 0);
    clickItem(lista, 0);
}

// Chooses the terminal's printer, opening the page again when it could not read them.
void verImpresora(tst_ReinicioMenus &t, Form &f)
{
    if (f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"))->count() == 0) {
        clickControl(f, QStringLiteral("cmd_SalirImpresoras"));
        clickControl(f, QStringLiteral("cmd_impresoras"));
        clickControl(f, QStringLiteral("cmdImTicket"));
    }
    elegirImpresora(f);
    QVERIFY(!f.ctl<QLineEdit>(QStringLiteral("txt_nombreImp"))->text().isEmpty());
    cifrasImpresoras(t, f);
}

void cifrasUsuarios(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("Frame1"));
    const Recordset rs
        = t.lector().query(QStringLiteral("select nombre, apellidos from empleados where baja = "
                                          "? order by codigo"),
                           {false});
    QStringList empleados;
    for (int i = 0; i < rs.RecordCount(); ++i)
        empleados << (FieldValue::text(rs.row(i).at(0)) + QLatin1Char(' ')
                      + FieldValue::text(rs.row(i).at(1)))
                         .trimmed();
    empleados.sort();
    QStringList mostrados;
    for (int i : f.elementIndices(QStringLiteral("lblEmpleadoImagen")))
        if (i > 0 || f.ctl<QLabel>(QStringLiteral("lblEmpleadoImagen"), i)->isVisibleTo(&f))
            mostrados << f.ctl<QLabel>(QStringLiteral("lblEmpleadoImagen"), i)->text();
    mostrados.sort();
    QCOMPARE(mostrados, empleados);
    const bool pide = t.lector()
                          .scalar(QStringLiteral("select pedircontraseña from opciones where "
                                                 "identificador = ?"),
                                  {kId1})
                          .toInt()
                      != 0;
    QCOMPARE(Form::backColour(f.control(QStringLiteral("cmdActivarContraseñaEntrar"))),
             pide ? VbColor::Verde : VbColor::Blanco);
}

void pedirClave(tst_ReinicioMenus &t, Form &f)
{
    clickControl(f, QStringLiteral("cmdActivarContraseñaEntrar"));
    QVERIFY(t.lector()
                .scalar(QStringLiteral("select pedircontraseña from opciones where "
                                       "identificador = ?"),
                        {kId1})
                .toInt()
            != 0);
    cifrasUsuarios(t, f);
}

bool facturacionActivada(Connection &c)
{
    return c.scalar(QStringLiteral("select verfacturaciontotal from valores_fijos")).toInt() != 0;
}

void cifrasOtrasOpciones(tst_ReinicioMenus &t, Form &f)
{
    const bool activada = facturacionActivada(t.lector());
    const QString rotulo = f.ctl<QLabel>(QStringLiteral("lblCierreDeCaja"))->text();
    QVERIFY2(
        rotulo.endsWith(activada ? QLatin1String("(Activado)") : QLatin1String("(Desactivado)")),
        qPrintable(rotulo));
}

void activarFacturacion(tst_ReinicioMenus &t, Form &f)
{
    if (!f.ctl<QLabel>(QStringLiteral("lblCierreDeCaja"))
             ->text()
             .endsWith(QLatin1String("(Activado)")))
        clickControl(f, QStringLiteral("cmd_CierreCaja"));
    QVERIFY(facturacionActivada(t.lector()));
    cifrasOtrasOpciones(t, f);
}

// ---------------------------------------------------------------------------------------------
// Stock

// A screen with the product search panel: what each of them shows of the chosen product.
struct PanelProducto
{
    // The label with the chosen product's warehouse stock, and the text before the figure.
    QString etiqueta = QStringLiteral("lblStockActual");
    QString prefijo = QStringLiteral("Stock Actual: ");
    // The figure as the screen writes it.
    std::function<QString(double)> formato
        = [](double v) { return Platform::current().formats().fixed(v, 3); };
    // The kitchen stock's label, on the kitchen write-off.
    QString etiquetaCocina;
};

// The result list's lines under their names as the database holds them (some on an opening),
// and a chosen line's product under its name with its own stock, or no figure. (After a
// posting nothing is chosen, and the labels keep what they showed before it.)
void cifrasPanel(tst_ReinicioMenus &t, Form &f, const PanelProducto &p)
{
    PanelBusquedaProducto *panel = panelDe(f);
    QVERIFY(panel);
    Connection &c = t.lector();
    const ResultadosBusqueda &lista = *panel->resultados();
    if (t.m_recienAbierta && !t.m_enCamino)
        QVERIFY(lista.rowCount() > 0);
    for (int i = 0; i < lista.rowCount(); ++i)
        QCOMPARE(lista.nombre(i),
                 c.scalar(QStringLiteral("select Nombre from Productos where Codigo = ?"),
                          {lista.codigo(i)})
                     .toString()
                     .trimmed());

    const QString codigo = panel->codigoElegido();
    if (codigo.isEmpty())
        return;
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(),
             RecortarNombre(panel->nombreElegido(), 30));
    const auto cifra = [&](const QString &etiqueta, const QString &prefijo, const char *columna) {
        const QString texto = f.ctl<QLabel>(etiqueta)->text();
        if (!texto.contains(QRegularExpression(QStringLiteral("[0-9]"))))
            return;
        QCOMPARE(texto, prefijo + p.formato(columnaDelProducto(c, QLatin1String(columna), codigo)));
    };
    cifra(p.etiqueta, p.prefijo, "stock");
    if (!p.etiquetaCocina.isEmpty())
        cifra(p.etiquetaCocina, QStringLiteral("Stock en cocina: "), "stockconsumointerno");
}

// The two test products listed, the first chosen.
void dosProductos(tst_ReinicioMenus &, Form &f)
{
    buscarProducto(f, QStringLiteral("Producto del re"));
    QCOMPARE(panelDe(f)->resultados()->rowCount(), 2);
    tocarLinea(f, 0);
    QCOMPARE(panelDe(f)->codigoElegido(), kProducto2);
}

// The other one chosen: its stock is read as it is.
void elegirElOtro(tst_ReinicioMenus &, Form &f)
{
    tocarLinea(f, 1);
}

// Chooses the test product, whose own figures show, and posts `unidades` of it through the
// screen, confirmed once.
void registrar(tst_ReinicioMenus &t,
               Form &f,
               const PanelProducto &p,
               TipoMovimiento tipo,
               const QString &unidades,
               const std::function<void(Form &)> &aceptar,
               const std::function<double(double)> &stockTras)
{
    Connection &c = t.lector();
    const int antes = historia(c, tipo);
    const double stock = columnaDelProducto(c, QStringLiteral("stock"));
    buscarProducto(f, kNombreProducto);
    QCOMPARE(panelDe(f)->codigoElegido(), kProducto);
    QVERIFY(
        f.ctl<QLabel>(p.etiqueta)->text().contains(QRegularExpression(QStringLiteral("[0-9]"))));
    cifrasPanel(t, f, p);
    QLineEdit *cantidad = f.ctl<QLineEdit>(QStringLiteral("Text_Unidades"));
    cantidad->setFocus();
    cantidad->clear();
    QTest::keyClicks(cantidad, unidades);
    ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
    aceptar(f);
    QCOMPARE(si.seen, 1);
    Connection &d = t.lector();
    QCOMPARE(historia(d, tipo), antes + 1);
    QCOMPARE(columnaDelProducto(d, QStringLiteral("stock")), stockTras(stock));
}

void conEnter(Form &f)
{
    pressEnter(f.ctl<QLineEdit>(QStringLiteral("Text_Unidades")));
}

void conBoton(Form &f)
{
    clickControl(f, QStringLiteral("btnAceptar"));
}

Pantalla pantallaDePanel(const QString &nombre,
                         const QString &entrada,
                         const QString &pantalla,
                         const QString &marcaCarga,
                         const PanelProducto &p,
                         TipoMovimiento tipo,
                         const std::function<void(Form &)> &aceptar,
                         const std::function<double(double)> &stockTras)
{
    return {.nombre = nombre,
            .programa = Programa::Stock,
            .abrir = desdeMenu(entrada, pantalla),
            .marcaCarga = marcaCarga,
            .preparar = dosProductos,
            .tocar = elegirElOtro,
            .marcaToque = QStringLiteral("from Productos where Codigo"),
            .actuar
            = [=](tst_ReinicioMenus &t,
                  Form &f) { registrar(t, f, p, tipo, QStringLiteral("2"), aceptar, stockTras); },
            .cifras = [p](tst_ReinicioMenus &t, Form &f) { cifrasPanel(t, f, p); }};
}

void cifrasEntrada(tst_ReinicioMenus &t, Form &f)
{
    auto &e = static_cast<frmEntradaStock &>(f);
    Connection &c = t.lector();
    coloreada(t, f, QStringLiteral("frCabecera"));
    if (f.control(QStringLiteral("frPedidos"))->isVisible()) {
        const int pendientes
            = c.scalar(QStringLiteral("select count(*) from pedidos where estado <> ? or estado "
                                      "is null or estado = ?"),
                       {QStringLiteral("2"), QString()})
                  .toInt();
        QCOMPARE(f.ctl<GridView>(QStringLiteral("grid_pedidosGen"))->rowCount(), pendientes);
    }
    if (f.control(QStringLiteral("frDetalles"))->isVisible()) {
        auto *g = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
        const Recordset rs = c.query(
            QStringLiteral("select d.producto, d.unidades, coalesce((select sum(e.unidades) from "
                           "detalle_entrada e where e.pedido = d.pedido and e.producto = "
                           "d.producto), 0) from pedidosdet d where d.pedido = ? order by "
                           "d.producto"),
            {e.pedidoActual()});
        QCOMPARE(g->rowCount(), rs.RecordCount());
        for (int i = 0; i < rs.RecordCount(); ++i) {
            const int fila = gridRowOf(g, QStringLiteral("producto"), rs.row(i).at(0).toString());
            QVERIFY(fila >= 0);
            QCOMPARE(g->value(fila, QStringLiteral("entrada")).toDouble(),
                     rs.row(i).at(2).toDouble());
        }
    }
}

void abrirPedido(tst_ReinicioMenus &, Form &f)
{
    if (f.control(QStringLiteral("frPrincipal"))->isVisible())
        clickControl(f, QStringLiteral("lblPPrev"));
    auto *g = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
    const int fila = gridRowOf(g, QStringLiteral("cod"), QString::number(kPedido));
    QVERIFY(fila >= 0);
    clickGridRow(g, fila);
}

void recibirPedido(tst_ReinicioMenus &t, Form &f)
{
    auto &e = static_cast<frmEntradaStock &>(f);
    if (e.pedidoActual() != kPedido || !f.control(QStringLiteral("frDetalles"))->isVisible())
        abrirPedido(t, f);
    QCOMPARE(e.pedidoActual(), kPedido);
    Connection &c = t.lector();
    const double stock = columnaDelProducto(c, QStringLiteral("stock"));
    const auto recibidas = [](Connection &base) {
        return base
            .scalar(QStringLiteral("select count(*) from detalle_entrada where pedido = ? and "
                                   "producto = ?"),
                    {kPedido, kProducto})
            .toInt();
    };
    const int antes = recibidas(c);
    auto *g = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
    const int fila = gridRowOf(g, QStringLiteral("producto"), kProducto);
    QVERIFY(fila >= 0);
    clickGridRow(g, fila);
    QVERIFY(f.control(QStringLiteral("fraCantidad"))->isVisible());
    QLineEdit *entrada = f.ctl<QLineEdit>(QStringLiteral("txtEntrada"));
    entrada->setFocus();
    entrada->setText(QStringLiteral("3"));
    ScreenClicker si(QStringLiteral("frmAviso"), QStringLiteral("command1"));
    clickControl(f, QStringLiteral("btnAceptar"));
    QCOMPARE(si.seen, 1);
    Connection &d = t.lector();
    QCOMPARE(recibidas(d), antes + 1);
    QCOMPARE(columnaDelProducto(d, QStringLiteral("stock")), stock + 3);
    cifrasEntrada(t, f);
}

// The suppliers of a listing's first page, as the database orders them.
void cifrasListado(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("frCabecera"));
    const QStringList proveedores = columnaTexto(t.lector().query(
        QStringLiteral("select nombre from proveedores where borrar = ? order by nombre"),
        {false}));
    QStringList mostrados;
    for (int i : f.elementIndices(QStringLiteral("picProveedor")))
        if (f.control(QStringLiteral("picProveedor"), i)->isVisibleTo(&f))
            mostrados
                << f.control(QStringLiteral("picProveedor"), i)->property("nombre").toString();
    QVERIFY(!mostrados.isEmpty());
    QCOMPARE(mostrados, proveedores.mid(0, mostrados.size()));
}

// Asks for the listing of every product of every supplier.
void pedirListado(tst_ReinicioMenus &, Form &f)
{
    clickControl(f, QStringLiteral("cmdTodos"));
    f.ctl<QAbstractButton>(QStringLiteral("cmdTipo"), 3)->click();
}

// Lists every product of every supplier; the listing's lines are the database's.
void listarTodo(tst_ReinicioMenus &t, Form &f, bool bajoMinimo)
{
    std::optional<int> lineas;
    Impresion().visor = [&](const Report &, QWidget *) {
        Connection informes;
        if (informes.open(QStringLiteral("informes")))
            lineas = informes.scalar(QStringLiteral("select count(*) from informes")).toInt();
    };
    pedirListado(t, f);
    Impresion().visor = [](const Report &, QWidget *) {};
    QVERIFY(lineas);
    QString sql = QStringLiteral("select count(*) from productos where borrar = ?");
    if (bajoMinimo)
        sql += QStringLiteral(" and stock <= stockminimo");
    QCOMPARE(*lineas, t.lector().scalar(sql, {false}).toInt());
}

void cifrasMovimientos(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("frCabecera"));
    const auto &m = static_cast<frmlistadoMovimientos &>(f);
    int regularizaciones = 0;
    for (const Movimientos::Fila &fila : m.filas())
        regularizaciones += fila.producto() == kNombreProducto ? 1 : 0;
    if (m.filas().isEmpty())
        return;
    QCOMPARE(regularizaciones, historia(t.lector(), TipoMovimiento::Regularizacion));
}

void listarRegularizaciones(tst_ReinicioMenus &t, Form &f)
{
    auto &m = static_cast<frmlistadoMovimientos &>(f);
    if (m.filas().isEmpty())
        clickControl(f, QStringLiteral("cmdRegularizaciones"));
    QVERIFY(!m.filas().isEmpty());
    cifrasMovimientos(t, f);
}

// The internal store's pages: the kitchen listing and the kitchen write-off.
auto desdeAlmacenInterno(const QString &boton, const QString &pantalla)
{
    return [boton, pantalla](
               tst_ReinicioMenus &t, const std::function<void()> &armar, const Dentro &dentro) {
        entrar(
            t.menu(), QStringLiteral("LbCitas"), QStringLiteral("FRMALMACENINTERNO"), [&](Form &a) {
                armar();
                entrar(a, boton, pantalla, dentro);
            });
    };
}

void cifrasListadoInterno(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("frCabecera"));
    auto *grid = f.findChild<QTableView *>();
    QVERIFY(grid && grid->model());
    const QDate hoy = kHoy;
    if (grid->model()->rowCount() == 0 && t.m_enCamino)
        return;
    QCOMPARE(grid->model()->rowCount(),
             t.lector()
                 .scalar(QStringLiteral("select count(*) from stockconsumointerno where fecha >= "
                                        "? and fecha < ?"),
                         {hoy, hoy.addDays(1)})
                 .toInt());
}

void listarCocina(tst_ReinicioMenus &t, Form &f)
{
    clickControl(f, QStringLiteral("command3"));
    cifrasListadoInterno(t, f);
}

const QString kClaveGerencia = QStringLiteral("Gerente1");

// A screen's place for the first version, typed in.
void elegirVersion(tst_ReinicioMenus &, Form &f)
{
    for (const auto &[combo, entrada] :
         {std::pair{"cb_Version", "1|Estandar"}, std::pair{"cb_Formularios", "3|frmAviso"}}) {
        auto *cb = f.ctl<QComboBox>(QLatin1String(combo));
        const int i = cb->findText(QLatin1String(entrada));
        QVERIFY2(i >= 0, entrada);
        cb->setCurrentIndex(i);
        Q_EMIT cb->activated(i);
    }
    for (const auto &[caja, valor] : {std::pair{"Text4", "120"}, std::pair{"Text3", "45"}})
        f.ctl<QLineEdit>(QLatin1String(caja))->setText(QLatin1String(valor));
}

// The place stored once.
void guardarVersion(tst_ReinicioMenus &t, Form &f)
{
    const QString sql = QStringLiteral("select x, Y from cabecera_version where codigo = 3 and "
                                       "tipo_programa = '1'");
    if (t.lector().query(sql).isEmpty()) {
        elegirVersion(t, f);
        clickControl(f, QStringLiteral("aceptar"));
    }
    const Recordset rs = t.lector().query(sql);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.row(0).at(0).toInt(), 120);
    QCOMPARE(rs.row(0).at(1).toInt(), 45);
}

// ---------------------------------------------------------------------------------------------
// Clientes

void cifrasFicha(tst_ReinicioMenus &t, Form &f)
{
    const QString codigo = f.ctl<QLabel>(QStringLiteral("lblCod"))->text();
    QVERIFY(!codigo.isEmpty());
    const Recordset rs = t.lector().query(
        QStringLiteral("select nombre, apellidos, telefono from clientes where codigo = ?"),
        {codigo.toLongLong()});
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtNombre"))->text(),
             rs.text(QStringLiteral("nombre")));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtApellidos"))->text(),
             rs.text(QStringLiteral("apellidos")));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtTlfFijo"))->text(),
             rs.text(QStringLiteral("telefono")));
}

// The customer shown can be changed; one back from it, then to the last one.
void moverse(tst_ReinicioMenus &t, Form &f)
{
    auto &ficha = static_cast<frmClientes &>(f);
    clickControl(f, QStringLiteral("Command3"));
    QVERIFY(ficha.modoEdicion());
    clickControl(f, QStringLiteral("cmdCancelar"));
    QVERIFY(!ficha.modoEdicion());
    const qint64 mostrado = f.ctl<QLabel>(QStringLiteral("lblCod"))->text().toLongLong();
    const QVariant anterior = t.lector().scalar(
        QStringLiteral("select max(codigo) from clientes where codigo < ?"), {mostrado});
    clickControl(f, QStringLiteral("cmdAnterior"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblCod"))->text().toLongLong(),
             anterior.isNull() ? mostrado : anterior.toLongLong());
    cifrasFicha(t, f);
    clickControl(f, QStringLiteral("cmdUltimo"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblCod"))->text(),
             t.lector().scalar(QStringLiteral("select max(codigo) from clientes")).toString());
    cifrasFicha(t, f);
}

void cifrasBusqueda(tst_ReinicioMenus &t, Form &f)
{
    coloreada(t, f, QStringLiteral("FrCli"));
    auto *grid = f.ctl<GridView>(QStringLiteral("gridResultado"));
    if (grid->rowCount() == 0)
        return;
    CriteriosBusquedaClientes k;
    k.nombre = f.ctl<QLineEdit>(QStringLiteral("txtNombre"))->text();
    const QVector<QVariant> celdas = BuscarClientes(t.lector(), k);
    QStringList codigos;
    for (qsizetype i = 0; i < celdas.size(); i += ColumnasBusquedaClientes)
        codigos << celdas.at(i).toString();
    QStringList mostrados;
    for (int i = 0; i < grid->rowCount(); ++i)
        mostrados << grid->value(i, QStringLiteral("codigo")).toString();
    QCOMPARE(mostrados, codigos);
}

void buscarClientes(tst_ReinicioMenus &, Form &f)
{
    QLineEdit *nombre = f.ctl<QLineEdit>(QStringLiteral("txtNombre"));
    nombre->setFocus();
    nombre->setText(QStringLiteral("Cliente"));
    clickControl(f, QStringLiteral("cmdbuscar"));
}

// Finds the customers and takes the last one to the record screen.
void elegirCliente(tst_ReinicioMenus &t, Form &f)
{
    auto *grid = f.ctl<GridView>(QStringLiteral("gridResultado"));
    if (grid->rowCount() == 0)
        buscarClientes(t, f);
    QCOMPARE(grid->rowCount(), 3);
    cifrasBusqueda(t, f);
    QCOMPARE(grid->value(2, QStringLiteral("codigo")).toInt(), 3);
    clickGridRow(grid, 2);
    QVERIFY(!f.isLoaded());
}

// The record screen shows the customer chosen in the search.
void clienteElegido(tst_ReinicioMenus &t)
{
    QCOMPARE(t.menu().ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("3"));
    cifrasFicha(t, t.menu());
}

// ---------------------------------------------------------------------------------------------
// The screens

QList<Pantalla> pantallas()
{
    const PanelProducto regularizacion;
    PanelProducto inventario;
    inventario.prefijo = QStringLiteral("Stock Almacen: ");
    inventario.formato = [](double v) { return Platform::current().formats().text(v); };
    const auto menos = [](double s) { return s - 2; };
    return {
        // Principal: "Nivel Acceso".
        {.nombre = QStringLiteral("Principal, la clave"),
         .programa = Programa::Principal,
         .abrir = desdeMenu(QStringLiteral("Label2"), QStringLiteral("frmClave1024")),
         .marcaCarga = QStringLiteral("from colores"),
         .preparar =
             [](tst_ReinicioMenus &, Form &f) {
                 elegirEmpleada(f);
                 f.ctl<QLineEdit>(QStringLiteral("txtClave"))->setText(kClave);
             },
         .tocar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("cmd_aceptar")); },
         .actuar = entrarEnLaClave,
         .cifras = cifrasClave,
         // The wrong-try count that cannot be read lets the login go on (the run's own count
         // stands for it), and the login is made: nothing was lost.
         .alTocarEnCamino = QueSePerdio::Nada},
        // Principal: "Acerca de ...", a box shown modeless. As it goes, the menu is activated
        // again, and opens the till for an employee with access to it.
        {.nombre = QStringLiteral("Principal, acerca de"),
         .programa = Programa::Principal,
         .abrir =
             [](tst_ReinicioMenus &t, const std::function<void()> &armar, const Dentro &dentro) {
                 cajaAlActivarse(t);
                 armar();
                 entrar(
                     t.menu(), QStringLiteral("cmd_AcercaDe"), QStringLiteral("FRMABOUT"), dentro);
             },
         .marcaCarga = QStringLiteral("from colores"),
         .preparar = {},
         .tocar = dejarAcercaDe,
         .marcaToque = QStringLiteral("AccesoACaja"),
         .actuar = dejarAcercaDe,
         .cifras = [](tst_ReinicioMenus &t, Form &f) { coloreada(t, f, QStringLiteral("Frame3")); },
         .despues = cajaAbierta,
         // The activation runs again once the connection is open again, and reads the access.
         .alTocarEnCamino = QueSePerdio::Nada},
        // Principal: "Configuración" and its pages.
        {.nombre = QStringLiteral("Principal, configuración"),
         .programa = Programa::Principal,
         .abrir = desdeMenu(QStringLiteral("cmd_Configuracion"), QStringLiteral("frmopciones1024")),
         .marcaCarga = QStringLiteral("from opciones"),
         .preparar = escribirEmpresa,
         .tocar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("cmd_aceptar")); },
         .actuar = guardarEmpresa,
         .cifras = cifrasOpciones,
         // Every computer's row in one transaction, undone whole: the page stays to be saved.
         .alTocarEnCamino = QueSePerdio::UltimaAccion},
        {.nombre = QStringLiteral("Principal, salones"),
         .programa = Programa::Principal,
         .abrir = desdeConfiguracion(QStringLiteral("cmd_Salones")),
         .marcaCarga = QStringLiteral("from salones"),
         .preparar = [](tst_ReinicioMenus &t, Form &f) { mostrarSalon(t, f, false, 0); },
         .tocar =
             [](tst_ReinicioMenus &, Form &f) {
                 clickControl(f, QStringLiteral("cmd_Salones"));
                 elegirSalon(f, 1);
             },
         .marcaToque = QStringLiteral("from mesas"),
         .actuar = [](tst_ReinicioMenus &t, Form &f) { mostrarSalon(t, f, false, 1); },
         .cifras = [](tst_ReinicioMenus &t, Form &f) { cifrasSalones(t, f, false); },
         // The page is filled by the handler that opens it, which the failure ends; a room's
         // details are read one by one, a failure passed: reads that did not come.
         .alAbrirEnCamino = QueSePerdio::Lectura,
         .alTocarEnCamino = QueSePerdio::Lectura},
        {.nombre = QStringLiteral("Principal, barras"),
         .programa = Programa::Principal,
         .abrir = desdeConfiguracion(QStringLiteral("cmd_barras")),
         .marcaCarga = QStringLiteral("from salones"),
         // From the rooms to the bars, which share the panel.
         .preparar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("cmd_Salones")); },
         .tocar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("cmd_barras")); },
         .marcaToque = QStringLiteral("from salones"),
         .actuar = [](tst_ReinicioMenus &t, Form &f) { mostrarSalon(t, f, true, 0); },
         .cifras = [](tst_ReinicioMenus &t, Form &f) { cifrasSalones(t, f, true); },
         // The page is filled by the handler that opens it, which the failure ends: a read that
         // did not come.
         .alAbrirEnCamino = QueSePerdio::Lectura},
        {.nombre = QStringLiteral("Principal, impresoras"),
         .programa = Programa::Principal,
         .abrir = desdeConfiguracion(QStringLiteral("cmdImTicket")),
         .marcaCarga = QStringLiteral("from impresoras"),
         .preparar = {},
         .tocar = [](tst_ReinicioMenus &, Form &f) { elegirImpresora(f); },
         .actuar = verImpresora,
         .cifras = cifrasImpresoras,
         // A page of the screen, filled by a handler that passes a failed read and goes on,
         // saving nothing.
         .alAbrirEnCamino = QueSePerdio::Lectura},
        {.nombre = QStringLiteral("Principal, usuarios"),
         .programa = Programa::Principal,
         .abrir
         = desdeConfiguracion(QStringLiteral("cmd_usuarios"), QStringLiteral("frmControlUsuarios")),
         .marcaCarga = QStringLiteral("from empleados"),
         .preparar = {},
         .tocar = [](tst_ReinicioMenus &,
                     Form &f) { clickControl(f, QStringLiteral("cmdActivarContraseñaEntrar")); },
         .actuar = pedirClave,
         .cifras = cifrasUsuarios,
         // The switch's change, undone whole.
         .alTocarEnCamino = QueSePerdio::UltimaAccion},
        {.nombre = QStringLiteral("Principal, otras opciones"),
         .programa = Programa::Principal,
         .abrir = desdeConfiguracion(QStringLiteral("cmd_OtrasOpciones"),
                                     QStringLiteral("frmOtrasOpciones")),
         .marcaCarga = QStringLiteral("from valores_fijos"),
         .preparar = {},
         .tocar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("cmd_CierreCaja")); },
         .actuar = activarFacturacion,
         .cifras = cifrasOtrasOpciones,
         // The option's change, undone whole.
         .alTocarEnCamino = QueSePerdio::UltimaAccion},
        {.nombre = QStringLiteral("Principal, red"),
         .programa = Programa::Principal,
         .abrir = desdeConfiguracion(QStringLiteral("cmd_red"), QStringLiteral("frmConexionODBC")),
         .marcaCarga = QStringLiteral("from colores"),
         .preparar = {},
         .tocar = {},
         .actuar = {},
         .cifras = [](tst_ReinicioMenus &t, Form &f) { coloreada(t, f, QStringLiteral("Paso1")); }},
        // Stock: every entry of its menu.
        {.nombre = QStringLiteral("Stock, entrada"),
         .programa = Programa::Stock,
         .abrir = desdeMenu(QStringLiteral("lblEntrada"), QStringLiteral("frmEntradaStock")),
         .marcaCarga = QStringLiteral("from pedidos"),
         .preparar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("lblPPrev")); },
         .tocar = abrirPedido,
         .marcaToque = QStringLiteral("from pedidosdet"),
         .actuar = recibirPedido,
         .cifras = cifrasEntrada},
        pantallaDePanel(QStringLiteral("Stock, regularización"),
                        QStringLiteral("lblregularizacion"),
                        QStringLiteral("frmRegularizacionStock"),
                        QStringLiteral("from colores"),
                        regularizacion,
                        TipoMovimiento::Regularizacion,
                        conEnter,
                        menos),
        pantallaDePanel(QStringLiteral("Stock, mermas"),
                        QStringLiteral("lblmermas"),
                        QStringLiteral("frmRegularizacionStock"),
                        QStringLiteral("from colores"),
                        regularizacion,
                        TipoMovimiento::Merma,
                        conEnter,
                        menos),
        pantallaDePanel(QStringLiteral("Stock, inventario"),
                        QStringLiteral("lbl_inventario"),
                        QStringLiteral("frmInventario08"),
                        QStringLiteral("from Productos"),
                        inventario,
                        TipoMovimiento::Inventario,
                        conBoton,
                        [](double) { return 2.0; }),
        pantallaDePanel(
            QStringLiteral("Stock, devolución"),
            QStringLiteral("lbl_proveedor"),
            QStringLiteral("frmDevProveedor"),
            QStringLiteral("from colores"),
            regularizacion,
            TipoMovimiento::DevolucionProveedor,
            [](Form &f) { pressEnter(f.ctl<QLineEdit>(QStringLiteral("Text_Unidades"))); },
            menos),
        {.nombre = QStringLiteral("Stock, listado"),
         .programa = Programa::Stock,
         .abrir = desdeMenu(QStringLiteral("lb_listado"), QStringLiteral("frmListado")),
         .marcaCarga = QStringLiteral("from proveedores"),
         .preparar = {},
         .tocar = pedirListado,
         .marcaToque = QStringLiteral("from (productos"),
         .actuar = [](tst_ReinicioMenus &t, Form &f) { listarTodo(t, f, false); },
         .cifras = cifrasListado},
        {.nombre = QStringLiteral("Stock, bajo mínimos"),
         .programa = Programa::Stock,
         .abrir = desdeMenu(QStringLiteral("lblproductos"), QStringLiteral("frmListado")),
         .marcaCarga = QStringLiteral("from proveedores"),
         .preparar = {},
         .tocar = pedirListado,
         .marcaToque = QStringLiteral("from (productos"),
         .actuar = [](tst_ReinicioMenus &t, Form &f) { listarTodo(t, f, true); },
         .cifras = cifrasListado},
        {.nombre = QStringLiteral("Stock, movimientos"),
         .programa = Programa::Stock,
         .abrir = desdeMenu(QStringLiteral("lblCompras"), QStringLiteral("frmlistadoMovimientos")),
         .marcaCarga = QStringLiteral("from colores"),
         .preparar = {},
         .tocar = [](tst_ReinicioMenus &,
                     Form &f) { clickControl(f, QStringLiteral("cmdRegularizaciones")); },
         .actuar = listarRegularizaciones,
         .cifras = cifrasMovimientos},
        {.nombre = QStringLiteral("Stock, almacén interno"),
         .programa = Programa::Stock,
         .abrir = desdeMenu(QStringLiteral("LbCitas"), QStringLiteral("FRMALMACENINTERNO")),
         .marcaCarga = QStringLiteral("from colores"),
         .preparar = {},
         .tocar = {},
         .actuar = {},
         .cifras
         = [](tst_ReinicioMenus &t, Form &f) { coloreada(t, f, QStringLiteral("frcabecera")); }},
        {.nombre = QStringLiteral("Stock, listado de cocina"),
         .programa = Programa::Stock,
         .abrir
         = desdeAlmacenInterno(QStringLiteral("bt_mov"), QStringLiteral("frmListadoInterno")),
         .marcaCarga = QStringLiteral("from stockconsumointerno"),
         .preparar = {},
         .tocar = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("command3")); },
         .actuar = listarCocina,
         .cifras = cifrasListadoInterno},
        [] {
            PanelProducto cocina;
            cocina.prefijo = QStringLiteral("Stock almacen general: ");
            cocina.etiquetaCocina = QStringLiteral("lblStockConsumoInterno");
            cocina.formato = [](double v) { return Platform::current().formats().text(v); };
            Pantalla p = pantallaDePanel(QStringLiteral("Stock, baja de cocina"),
                                         QString(),
                                         QString(),
                                         QStringLiteral("from colores"),
                                         cocina,
                                         TipoMovimiento::BajaCocina,
                                         conBoton,
                                         [](double s) { return s; });
            p.abrir = desdeAlmacenInterno(QStringLiteral("bt_reciclaje"),
                                          QStringLiteral("frmTraspasosConsumoInterno"));
            return p;
        }(),
        // The layout version editor, behind the management password.
        {.nombre = QStringLiteral("Stock, versiones"),
         .programa = Programa::Stock,
         .abrir =
             [](tst_ReinicioMenus &t, const std::function<void()> &armar, const Dentro &dentro) {
                 clickControl(t.menu(), QStringLiteral("Label6"));
                 t.menu().ctl<QLineEdit>(QStringLiteral("txtContraseña"))->setText(kClaveGerencia);
                 armar();
                 entrar(
                     t.menu(), QStringLiteral("Command1"), QStringLiteral("MtoVersiones"), dentro);
             },
         .marcaCarga = QStringLiteral("ClaveGerencia"),
         .preparar = elegirVersion,
         .tocar = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("aceptar")); },
         .actuar = guardarVersion,
         .cifras = [](tst_ReinicioMenus &, Form &f) { QVERIFY(f.isVisible()); },
         // The management password's check, a read which the failure ends: typed again.
         .alAbrirEnCamino = QueSePerdio::Lectura,
         // The version saved, undone whole.
         .alTocarEnCamino = QueSePerdio::UltimaAccion},
        // Clientes: its record screen, and the customer search.
        {.nombre = QStringLiteral("Clientes, ficha"),
         .programa = Programa::Clientes,
         .abrir =
             [](tst_ReinicioMenus &t, const std::function<void()> &armar, const Dentro &dentro) {
                 armar();
                 dentro(t.abrirClientes());
             },
         .marcaCarga = QStringLiteral("from clientes"),
         .preparar = {},
         .tocar
         = [](tst_ReinicioMenus &, Form &f) { clickControl(f, QStringLiteral("cmdSiguiente")); },
         .actuar = moverse,
         .cifras = cifrasFicha},
        {.nombre = QStringLiteral("Clientes, búsqueda"),
         .programa = Programa::Clientes,
         .abrir = desdeMenu(QStringLiteral("cmdBuscar"), QStringLiteral("frmBuscar")),
         .marcaCarga = QStringLiteral("from colores"),
         .preparar = {},
         .tocar = buscarClientes,
         .actuar = elegirCliente,
         .cifras = cifrasBusqueda,
         .despues = clienteElegido},
    };
}

const Pantalla *pantallaDe(const QString &nombre)
{
    static const QList<Pantalla> todas = pantallas();
    for (const Pantalla &p : todas)
        if (p.nombre == nombre)
            return &p;
    return nullptr;
}

// The screens whose rows `parte` runs.
QList<Pantalla> pantallasDe(const ParteDeReinicios &parte)
{
    QList<Pantalla> delPrograma;
    for (const Pantalla &p : pantallas())
        if (p.programa == parte.programa)
            delPrograma << p;
    const qsizetype n = delPrograma.size();
    const qsizetype desde = n * (parte.parte - 1) / parte.partes;
    return delPrograma.mid(desde, n * parte.parte / parte.partes - desde);
}

} // namespace

// ---------------------------------------------------------------------------------------------

void tst_ReinicioMenus::initTestCase()
{
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available (TEZ_TEST_PG)");
    QString error;
    QVERIFY2(m_servidor.arrancar(&error), qPrintable(error));
    m_hayServidor = true;
    // Kept as the template each row copies.
    QVERIFY2(m_servidor.crearPlantilla(
                 QStringLiteral("venue"), QStringLiteral("hosteleria"), llenarLocal, &error),
             qPrintable(error));
}

// The venue's database as a start of Principal leaves it, with what the rows work on: the test's
// products, supplier and order, the day's movements, an employee, the terminal's colours and
// printer, the management password and three customers.
void tst_ReinicioMenus::llenarLocal(Connection &c)
{
    crearBaseDemo(c);
    ActualizarBaseDatos(c, {kEdicion, kId1});
    ActualizarTablasAndroid(c);
    for (const auto &[codigo, nombre, stock] : {std::tuple{kProducto, kNombreProducto, 10.0},
                                                std::tuple{kProducto2, kNombreProducto2, 35.0}})
        c.execute(
            QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, entrada, "
                           "salida, stockconsumointerno, Borrar, proveedor, stockminimo) values "
                           "(?, ?, 1.5, ?, ?, 0, 4, 0, ?, 20)"),
            {codigo, nombre, stock, stock, kProveedor});
    c.execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
              {kProveedor, kNombreProveedor, false});
    c.execute(QStringLiteral("insert into pedidos (cod, proveedor, fecha, estado, observaciones) "
                             "values (?, ?, ?, ?, ?)"),
              {kPedido, kProveedor, kHoy.addDays(-1), QStringLiteral("1"), QString()});
    c.execute(QStringLiteral(
                  "insert into pedidosdet (pedido, producto, unidades, coste) values (?, ?, ?, ?)"),
              {kPedido, kProducto, 6.0, 1.5});
    // A regularisation and a kitchen move of the day, which the listings show.
    c.execute(QStringLiteral("insert into HistoricoStock (fecha, indice, Tienda, Codigo, Nombre, "
                             "Tipo, DescripcionTipo, Cantidad) values (?, ?, ?, ?, ?, ?, ?, ?)"),
              {QDateTime(kHoy, QTime(9, 0)),
               990001,
               QString(),
               kProducto,
               kNombreProducto,
               int(TipoMovimiento::Regularizacion),
               int(TipoMovimiento::Regularizacion),
               1.0});
    c.execute(QStringLiteral("insert into stockconsumointerno (codigoproducto, cantidadEntrada, "
                             "tipomovimiento, Fecha) values (?, ?, ?, ?)"),
              {kProducto.toLongLong(), 1.0, 2, QDateTime(kHoy, QTime(9, 0))});
    c.execute(QStringLiteral("insert into empleados (codigo, nombre, apellidos, usuario, clave, "
                             "baja) values (?, 'Eva', 'Sanz', 'EVA', ?, ?)"),
              {kEmpleado, kClave, false});
    c.execute(QStringLiteral("delete from opciones_terminal where identificador = ?"),
              {kId1 + kId2});
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, id_color, "
                             "colorpredefinido, empleado) values (?, 1, 0, 0)"),
              {kId1 + kId2});
    c.execute(QStringLiteral("insert into impresoras (codigo, nombre, impresora, tipoimpresora, "
                             "terminal, fuente) values (990, 'Barra del reinicio', "
                             "'Termica_Barra', 'USB', ?, 'Verdana')"),
              {kTerminal});
    c.execute(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"), {kClaveGerencia});
    c.execute(QStringLiteral("delete from clientes"));
    for (int i = 1; i <= 3; ++i)
        c.execute(QStringLiteral("insert into clientes (codigo, nombre, apellidos, telefono) "
                                 "values (?, ?, ?, ?)"),
                  {i,
                   QStringLiteral("Cliente %1").arg(i),
                   QStringLiteral("Apellido %1").arg(i),
                   QStringLiteral("60000000%1").arg(i)});
}

void tst_ReinicioMenus::init()
{
    if (!m_hayServidor)
        QSKIP("no server of the test's own");
    m_inst = instalacionAnteReinicios(QDateTime(kHoy, QTime(10, 30)));
    m_inst->platform().setConnectionFactory([] { return std::make_unique<ConexionConCorte>(); });
    m_enCamino = false;
    m_recienAbierta = false;
    m_arranques.reset();
}

void tst_ReinicioMenus::cleanup()
{
    if (QTest::currentTestFailed() && m_inst)
        for (const auto &d : m_inst->dialogs().shown)
            qWarning("shown: [%s] %s", qPrintable(d.title), qPrintable(d.text));
    if (QTest::currentTestFailed() && m_inst)
        qWarning("log: %s", qPrintable(errorLogText(*m_inst)));
    CerrarVentanaError();
    m_menu.reset();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && f->isVisible())
            f->hide();
    m_lector.reset();
    ConexionSlot().reset();
    RestablecerImpresion();
    m_inst.reset();
    Globales() = {};
    GlobalesDeStock() = {};
    VariablesClientes() = {};
}

Form &tst_ReinicioMenus::menu()
{
    return *m_menu;
}

Connection &tst_ReinicioMenus::lector()
{
    // Opened again after each restart: the one before went with the server's sessions.
    if (!m_lector || m_reiniciosLector != m_reinicios) {
        m_lector = std::make_unique<Connection>();
        if (!m_lector->open(QStringLiteral("hosteleria")))
            qFatal("lector: %s", qPrintable(m_lector->lastError()));
        m_reiniciosLector = m_reinicios;
    }
    return *m_lector;
}

void tst_ReinicioMenus::reiniciar()
{
    QString error;
    QVERIFY2(m_servidor.reiniciar(&error), qPrintable(error));
    ++m_reinicios;
}

void tst_ReinicioMenus::cortarAntesDe(const QString &marca, bool enCamino)
{
    conexion().cortarAntesDe(marca, [this, enCamino] {
        reiniciar();
        conexion().ciega = enCamino;
    });
}

Form &tst_ReinicioMenus::abrirClientes()
{
    m_menu = std::make_unique<frmClientes>();
    m_menu->showModeless();
    return *m_menu;
}

void tst_ReinicioMenus::abrirPrograma(Programa p, bool conMenu)
{
    QString error;
    QVERIFY2(m_servidor.copiar(QStringLiteral("venue"), QStringLiteral("hosteleria"), &error),
             qPrintable(error));
    m_inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
    AbrirConexion();
    QVERIFY2(Conexion().isOpen(), qPrintable(Conexion().lastError()));
    QVERIFY(dynamic_cast<ConexionConCorte *>(&Conexion()));
    prepararGlobales(p, {kEdicion, kId1, kId2, kTerminal}, *m_inst);
    switch (p) {
    case Programa::Principal: {
        GlobalesPrincipal &g = Globales();
        g.NombreEmpresa = QStringLiteral("Bar Pruebas");
        CargarEmpleados(Conexion(), g);
        m_menu = std::make_unique<Index21024>();
        break;
    }
    case Programa::Stock: {
        // An employee, who opens the layout editor with the management password.
        GlobalesDeStock().EmpleadoActual = kEmpleado;
        RestablecerImpresion();
        Impresion().progreso = [](QWidget *) {};
        Impresion().visor = [](const Report &, QWidget *) {};
        Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_REPORTS_DIR); };
        m_menu = std::make_unique<frmMenu>();
        break;
    }
    case Programa::Clientes:
        if (conMenu)
            m_menu = std::make_unique<frmClientes>();
        break;
    case Programa::Lanzador:
        QFAIL("the launcher keeps no connection while the others run");
    }
    if (m_menu) {
        m_menu->showModeless();
        QVERIFY(waitUntilActive(m_menu.get()));
    }
    m_descuadres = descuadres(lector());
    QCOMPARE(textos(), QStringList());
    QCOMPARE(errorLogText(*m_inst), QString());
}

void tst_ReinicioMenus::reinicio_data()
{
    QTest::addColumn<Fila>("fila");
    for (const Pantalla &p : pantallasDe(m_parte)) {
        const bool menuPropio = p.nombre == QLatin1String("Clientes, ficha");
        const auto fila = [&](const char *como, Momento m, bool enCamino) {
            QTest::newRow((p.nombre + QStringLiteral(": ") + QString::fromUtf8(como)).toUtf8())
                << Fila{p.nombre, m, enCamino};
        };
        if (!menuPropio)
            fila("abierta tras el reinicio", Momento::Reposo, false);
        if (p.tocar) {
            fila("abierta, pérdida hallada antes", Momento::Abierta, false);
            fila("abierta, pérdida en camino", Momento::Abierta, true);
        }
        fila("abriéndose, pérdida hallada antes", Momento::Carga, false);
        fila("abriéndose, pérdida en camino", Momento::Carga, true);
    }
}

// The server restarts around a screen of a menu: the user is told once, the screen works on the
// next touch and shows what the database holds, and nothing is saved twice.
void tst_ReinicioMenus::reinicio()
{
    QFETCH(Fila, fila);
    const Pantalla *p = pantallaDe(fila.pantalla);
    QVERIFY(p);
    abrirPrograma(p->programa, p->nombre != QLatin1String("Clientes, ficha"));
    if (QTest::currentTestFailed())
        return;
    Connection *antes = &Conexion();
    const QString dicho
        = TextoConexionRecuperada(!fila.enCamino                   ? QueSePerdio::Nada
                                  : fila.momento == Momento::Carga ? p->alAbrirEnCamino
                                                                   : p->alTocarEnCamino);
    bool visto = false;
    const auto armar = [&] {
        if (fila.momento == Momento::Reposo)
            reiniciar();
        else if (fila.momento == Momento::Carga)
            cortarAntesDe(p->marcaCarga, fila.enCamino);
    };
    p->abrir(*this, armar, [&](Form &f) {
        visto = true;
        if (fila.momento == Momento::Abierta) {
            if (p->preparar)
                p->preparar(*this, f);
            QCOMPARE(textos(), QStringList());
            cortarAntesDe(p->marcaToque, fila.enCamino);
            p->tocar(*this, f);
            QVERIFY2(conexion().cortada(), "the touch ran no statement");
        } else if (fila.momento == Momento::Carga) {
            QVERIFY2(conexion().cortada(), "the opening ran no such statement");
        }
        // Told once, at once; what shows is the database's, or nothing.
        QCOMPARE(textos(), QStringList{dicho});
        m_enCamino = fila.enCamino;
        m_recienAbierta = fila.momento != Momento::Abierta;
        p->cifras(*this, f);
        m_enCamino = false;
        m_recienAbierta = false;
        // The next touch works, and nothing more is said.
        if (p->actuar)
            p->actuar(*this, f);
        QCOMPARE(textos(), QStringList{dicho});
    });
    QVERIFY(visto);
    if (p->despues)
        p->despues(*this);
    QCOMPARE(textos(), QStringList{dicho});
    QCOMPARE(&Conexion(), antes);
    QVERIFY(Conexion().isOpen());
    QCOMPARE(m_inst->dialogs().shown.first().icon, Dialogs::Icon::Warning);
    // A loss found in time is no failure.
    if (!fila.enCamino)
        QCOMPARE(errorLogText(*m_inst), QString());
    if (p->nombre != QLatin1String("Stock, inventario"))
        QCOMPARE(descuadres(lector()), m_descuadres);
}

void tst_ReinicioMenus::servidorQueNoVuelve_data()
{
    QTest::addColumn<QString>("pantalla");
    const QStringList filas = {QStringLiteral("Principal, la clave"),
                               QStringLiteral("Stock, regularización"),
                               QStringLiteral("Clientes, búsqueda")};
    bool alguna = false;
    for (const Pantalla &p : pantallasDe(m_parte))
        if (filas.contains(p.nombre)) {
            QTest::newRow(p.nombre.toUtf8()) << p.nombre;
            alguna = true;
        }
    if (!alguna)
        QSKIP("another part of the rows has this one");
}

// The server stays down longer than the program waits for it, while the program is idle on its
// menu: opening a screen tells why in a plain box, then the connection-loss notice comes up,
// whose button ends the program; nothing waits any longer.
void tst_ReinicioMenus::servidorQueNoVuelve()
{
    QFETCH(QString, pantalla);
    const Pantalla *p = pantallaDe(pantalla);
    QVERIFY(p);
    abrirPrograma(p->programa, true);
    m_inst->platform().setReconnectWaitMs(300);
    ScreenClicker aviso(QStringLiteral("frmAvisoConexion"), QStringLiteral("Command3"));
    QElapsedTimer reloj;
    reloj.start();
    QString error;
    QVERIFY2(m_servidor.parar(&error), qPrintable(error));
    ++m_reinicios;
    // The user touches the menu entry; whatever opens is closed again.
    p->abrir(
        *this, [] {}, [](Form &) {});
    const qint64 tardado = reloj.elapsed();
    QVERIFY2(m_servidor.reanudar(&error), qPrintable(error));
    QVERIFY(aviso.seen >= 1);
    QCOMPARE(m_inst->ended.value(0, -1), 0);
    const auto &vistos = m_inst->dialogs().shown;
    QVERIFY(!vistos.isEmpty());
    QVERIFY2(
        vistos.first().text.startsWith(QStringLiteral(
            "Se perdió la conexión con la base de datos y no se ha podido volver a conectar.")),
        qPrintable(vistos.first().text));
    QCOMPARE(vistos.first().icon, Dialogs::Icon::None);
    for (const auto &v : vistos)
        QVERIFY2(!v.text.startsWith(QStringLiteral("Se perdió la conexión con la base de datos y "
                                                   "se ha vuelto")),
                 qPrintable(v.text));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY2(tardado < 20000, qPrintable(QString::number(tardado)));
}

int ejecutarReiniciosDeMenus(int argc, char **argv, const ParteDeReinicios &parte)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_ReinicioMenus t(parte);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "ReinicioMenus.moc"
