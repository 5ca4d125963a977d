// bench_memoria_pantallas: the memory a screen keeps each time it is opened and left. Every
// screen of Principal, Stock and Clientes that can be opened more than once, in each of its
// modes, is opened from its menu (or the screen that opens it) on the demo database, typed
// into where it has boxes and left by its own exit, as a user does: a few times to settle, then
// a few hundred times; the memory still in use after them, divided by the openings, is what
// each opening keeps. So are a search, a posting and a lost connection repeated.
//
//   bench_memoria_pantallas [--settle N] [--openings N] [--case NAME] [--list]
//                           [--engine sqlite|postgresql]
//
// Each case runs in a process of its own (the bench starts itself with --case), so that what
// one case keeps or settles is not counted in another. The figure is the C library's heap in
// use (mallinfo2: bytes handed out by malloc and not freed, mapped blocks included), read after
// malloc_trim(0) and with Qt's deferred deletions done: it counts a kept allocation to the byte,
// whereas the resident size (/proc/self/statm, printed beside it, what a venue sees grow) moves
// by whole pages and with the allocator's fragmentation. SQLite's own memory is taken out of it
// and printed apart: its page caches are bounded by the connection's cache_size (Dialect: 64 MiB
// a connection) and grow as a posting adds pages to the database. Qt's font and glyph caches
// are bounded by the fonts and sizes the layout tables name, which the openings to settle fill;
// its pixmap cache is off in every program (Appearance). A case is marked where an opening keeps
// 1 KiB or more, growing in both halves of the run; widgets left alive are named.
//
// The lost connection: on PostgreSQL (--engine postgresql, the server of TEZ_TEST_PG), the
// program's session is ended by the server (pg_terminate_backend from another session, as a
// restart ends it) before each touch, which then finds it lost and reopens it. On SQLite these
// cases are skipped: a file has no session to lose.

#include "ActualizarBaseDatos.h"
#include "Appearance.h"
#include "BancoComun.h"
#include "ButtonPanel.h"
#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "Entorno.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "GridView.h"
#include "Index21024.h"
#include "PaginaSalones.h"
#include "PanelBusquedaProducto.h"
#include "PantallasRegistradas.h"
#include "Platform.h"
#include "Printers.h"
#include "Recordset.h"
#include "ShippedDatabase.h"
#include "TablasAndroid.h"
#include "frmClientes.h"
#include "frmMenu.h"
#include "frmopciones1024.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

[[noreturn]] void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_memoria_pantallas: %s\n", qPrintable(texto));
    std::fflush(stderr);
    std::_Exit(1);
}

// A box that comes up is counted and answered "no"; it keeps nothing, so that the count is
// not memory of the run's own.
class DialogosBanco : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon, QWidget *) override
    {
        ++cajas;
        ultima = text;
    }
    bool question(const QString &text, const QString &, QWidget *) override
    {
        ++cajas;
        ultima = text;
        return false;
    }
    long cajas = 0;
    QString ultima;
};

struct Memoria
{
    double heap = 0;      // bytes in use in the C library's heap
    double sqlite = 0;    // of which SQLite's own: its page caches, bounded by cache_size
    double residente = 0; // resident bytes
};

// Deferred deletions done, the allocator's free lists given back, then read.
Memoria medir()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
    const struct mallinfo2 mi = mallinfo2();
    Memoria m;
    m.heap = double(mi.uordblks) + double(mi.hblkhd);
    m.sqlite = double(sqlite3_memory_used());
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> campos = statm.readAll().split(' ');
        m.residente = campos.value(1).toDouble() * double(sysconf(_SC_PAGESIZE));
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Driving the screens as a user does

void pulsar(const Form &f, const QString &nombre, int indice = -1)
{
    QWidget *w = f.control(nombre, indice);
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->click();
    else
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Types `texto` over what the box holds, key by key.
void escribir(QLineEdit *caja, const QString &texto)
{
    caja->setFocus();
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Backspace);
    QTest::keyClicks(caja, texto);
}

void escribir(const Form &f, const QString &caja, const QString &texto, int indice = -1)
{
    escribir(f.ctl<QLineEdit>(caja, indice), texto);
}

void enter(const Form &f, const QString &caja, int indice = -1)
{
    QLineEdit *e = f.ctl<QLineEdit>(caja, indice);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
}

// The screen named `nombre` that is up, modal or not.
Form *visible(const QString &nombre)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && f->objectName() == nombre && f->isVisible())
            return f;
    return nullptr;
}

using Dentro = std::function<void(Form &)>;

// Touches `control` on `desde` and runs `dentro` on the screen `pantalla` it opens while it is
// up: a modal one inside its own loop. `dentro` leaves it by the screen's own exit; a screen
// still up after it ends the run, since the next opening would not be one.
void entrar(const Form &desde,
            const QString &control,
            const QString &pantalla,
            const Dentro &dentro)
{
    bool hecho = false;
    QTimer sondeo;
    sondeo.setInterval(0);
    QObject::connect(&sondeo, &QTimer::timeout, &sondeo, [&] {
        auto *f = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (hecho || !f || f->objectName() != pantalla || !f->isVisible())
            return;
        sondeo.stop();
        hecho = true;
        dentro(*f);
        if (f->isVisible())
            salir(pantalla + QStringLiteral(" did not close"));
    });
    sondeo.start();
    pulsar(desde, control);
    sondeo.stop();
    if (hecho)
        return;
    Form *f = visible(pantalla);
    if (!f)
        salir(pantalla + QStringLiteral(" did not open from ") + control);
    dentro(*f);
    if (f->isVisible())
        salir(pantalla + QStringLiteral(" did not close"));
}

// ---------------------------------------------------------------------------------------------
// The programs, as each has its menu up for the day

struct Entorno
{
    Programa programa = Programa::Principal;
    Form *menu = nullptr; // the program's menu, or Clientes' record screen
};

Entorno &entorno()
{
    static Entorno e;
    return e;
}

Form &menu()
{
    return *entorno().menu;
}

// The PostgreSQL database of the run, dropped when it ends; empty on SQLite.
QString &basePg()
{
    static QString nombre;
    return nombre;
}

// A session of the bench's own on the server, for the whole run: never the program's.
QSqlDatabase &administracion()
{
    static QSqlDatabase db = administracionPg();
    if (!db.isOpen() && !db.open())
        salir(db.lastError().text());
    return db;
}

void borrarBasePg()
{
    if (!basePg().isEmpty())
        QSqlQuery(administracion())
            .exec(QStringLiteral("drop database if exists %1 with (force)").arg(basePg()));
}

// The demo database made again on the server, and the program's connection moved onto it (the
// same object: screens hold it by reference).
void pasarAPg()
{
    const QString nombre
        = QStringLiteral("bench_memoria_%1").arg(QCoreApplication::applicationPid());
    QSqlQuery q(administracion());
    if (!q.exec(QStringLiteral("create database %1 template template1").arg(nombre)))
        salir(q.lastError().text());
    basePg() = nombre;
    const auto s = ServidorPg();
    QString error;
    if (!DataSource::write(NombreOrigenDatos(),
                           {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                            {QStringLiteral("Servername"), s.value(QStringLiteral("host"))},
                            {QStringLiteral("Port"), s.value(QStringLiteral("port"))},
                            {QStringLiteral("Database"), nombre},
                            {QStringLiteral("Username"), s.value(QStringLiteral("user"))},
                            {QStringLiteral("Password"), s.value(QStringLiteral("password"))}},
                           DataSource::Scope::User,
                           &error))
        salir(error);
    {
        Connection c;
        if (!c.open(NombreOrigenDatos()))
            salir(c.lastError());
        createShippedDatabase(c);
        DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate::currentDate());
        ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), QStringLiteral("1")});
    }
    Conexion().close();
    if (!Conexion().open(NombreOrigenDatos()))
        salir(Conexion().lastError());
}

void abrirPrograma(Programa p, const QString &edicion, bool pg)
{
    Entorno &e = entorno();
    e.programa = p;
    switch (p) {
    case Programa::Principal:
        e.menu = qobject_cast<Form *>(
            PantallasRegistradas::crear(QStringLiteral("Index21024_") + edicion));
        Globales().UsuarioActivo = 0;
        Globales().EmpleadoActual = 0;
        // The table pictures beside the programs, as the start finds them.
        Globales().RutaFotos = QDir(Platform::current().programFolder()).path() + QLatin1Char('/');
        break;
    case Programa::Stock:
        e.menu = qobject_cast<Form *>(PantallasRegistradas::crear(
            edicion == QLatin1String("COPAS") ? QStringLiteral("frmMenu_COPAS")
                                              : QStringLiteral("frmMenu")));
        GlobalesDeStock().NumeroDecimales = 2;
        GlobalesDeStock().EmpleadoActual = 0;
        RegistrarEntornoStock();
        break;
    case Programa::Clientes:
        e.menu = qobject_cast<Form *>(PantallasRegistradas::crear(QStringLiteral("frmClientes")));
        RegistrarEntorno(VariablesClientes());
        break;
    case Programa::Lanzador:
        break;
    }
    if (!e.menu)
        salir(QStringLiteral("the program's first screen did not open"));
    QCoreApplication::processEvents();
    if (pg)
        pasarAPg();
    // Stock for every posting of the run: a regularisation or a wastage takes units away.
    if (p == Programa::Stock)
        Conexion().execute(
            QStringLiteral("update productos set stock = ?, stockconsumointerno = ?"), {1e6, 1e6});
}

// Principal: the configuration, and a touch inside it that opens a page or a screen.
void enConfiguracion(const Dentro &dentro)
{
    entrar(menu(),
           QStringLiteral("cmd_Configuracion"),
           QStringLiteral("frmopciones1024"),
           [&](Form &f) {
               dentro(f);
               pulsar(f, QStringLiteral("cmd_salir"));
           });
}

// A Stock screen opened modeless from the menu, used and left by its exit.
void enStock(const QString &entrada, const QString &pantalla, const Dentro &dentro)
{
    pulsar(menu(), entrada);
    Form *f = visible(pantalla);
    if (!f)
        salir(pantalla + QStringLiteral(" did not open"));
    dentro(*f);
    QCoreApplication::processEvents();
    if (f->isVisible())
        salir(pantalla + QStringLiteral(" did not close"));
}

// A screen of Stock opened from another screen of Stock by `control`.
Form &abrirDesde(const Form &desde, const QString &control, const QString &pantalla)
{
    pulsar(desde, control);
    Form *f = visible(pantalla);
    if (!f)
        salir(pantalla + QStringLiteral(" did not open from ") + control);
    return *f;
}

// The product search of a posting screen: a name typed, Enter, the first line touched.
void buscarProducto(Form &f, const QString &texto)
{
    escribir(f, QStringLiteral("TxtBusProd"), texto, 2);
    enter(f, QStringLiteral("TxtBusProd"), 2);
    auto *panel = f.findChild<PanelBusquedaProducto *>();
    if (!panel || panel->resultados()->rowCount() == 0)
        salir(f.objectName() + QStringLiteral(": the search found nothing"));
    QListView *lista = panel->lst_resultado();
    const QModelIndex i = panel->resultados()->index(0);
    lista->scrollTo(i);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(i).center());
}

// Answers the posting's confirmation with "Aceptar" as it comes up.
class Confirmar : public QObject
{
public:
    Confirmar()
    {
        m_t.setInterval(0);
        QObject::connect(&m_t, &QTimer::timeout, this, [this] {
            if (Form *f = visible(QStringLiteral("frmAviso")); f && f != m_ultimo) {
                m_ultimo = f;
                ++vistas;
                pulsar(*f, QStringLiteral("command1"));
            }
        });
        m_t.start();
    }
    int vistas = 0;

private:
    QTimer m_t;
    QPointer<Form> m_ultimo;
};

// The server's end of the program's session, as a restart ends it.
void cortarSesion()
{
    QSqlQuery q(administracion());
    q.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                             "datname = ? and pid <> pg_backend_pid()"));
    q.addBindValue(basePg());
    if (!q.exec())
        salir(q.lastError().text());
    int cortadas = 0;
    while (q.next())
        cortadas += q.value(0).toBool() ? 1 : 0;
    if (cortadas == 0)
        salir(QStringLiteral("no session of the program to end"));
}

struct Caso
{
    QString nombre;
    Programa programa;
    QString edicion;
    std::function<void()> abrir; // one opening, left again
    bool perdida = false;        // ends the program's session before each opening
};

QList<Caso> casos()
{
    const QString ff = QStringLiteral("FASTFOOD");
    const QString rest = QStringLiteral("RESTAURANTE");
    const QString copas = QStringLiteral("COPAS");
    const auto P = Programa::Principal;
    const auto S = Programa::Stock;
    const auto C = Programa::Clientes;

    const auto configuracion = [] {
        enConfiguracion([](Form &f) {
            escribir(f, QStringLiteral("txt_nombre"), QStringLiteral("Bar de la Prueba"));
            escribir(f, QStringLiteral("txtTelefono"), QStringLiteral("912345678"));
            pulsar(f, QStringLiteral("cmd_cancelar"));
        });
    };
    const auto otrasOpciones = [](const std::function<void(Form &)> &dentro) {
        return [dentro] {
            enConfiguracion([&](Form &opciones) {
                entrar(opciones,
                       QStringLiteral("cmd_OtrasOpciones"),
                       QStringLiteral("frmOtrasOpciones"),
                       [&](Form &f) {
                           dentro(f);
                           pulsar(f, QStringLiteral("cmd_SalirOtrasOpciones"));
                       });
            });
        };
    };
    const auto posting = [](const QString &entrada, const QString &pantalla, bool registrar) {
        return [=] {
            enStock(entrada, pantalla, [&](Form &f) {
                buscarProducto(f, QStringLiteral("a"));
                if (registrar) {
                    escribir(f, QStringLiteral("Text_Unidades"), QStringLiteral("1"));
                    Confirmar si;
                    enter(f, QStringLiteral("Text_Unidades"));
                    if (si.vistas != 1)
                        salir(pantalla + QStringLiteral(": the posting was not confirmed: ")
                              + static_cast<DialogosBanco &>(Platform::current().dialogs()).ultima);
                }
                pulsar(f,
                       f.findControl(QStringLiteral("BtnBusClie"), 0) ? QStringLiteral("BtnBusClie")
                                                                      : QStringLiteral("btnSalir"),
                       f.findControl(QStringLiteral("BtnBusClie"), 0) ? 0 : -1);
            });
        };
    };

    QList<Caso> todos = {
        // Principal
        {QStringLiteral("Principal, configuración"), P, ff, configuracion},
        {QStringLiteral("Principal, configuración (restaurante)"), P, rest, configuracion},
        {QStringLiteral("Principal, configuración: salones"),
         P,
         rest,
         [] {
             enConfiguracion([](Form &f) {
                 pulsar(f, QStringLiteral("cmd_Salones"));
                 auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
                 if (panel->buttonCount() == 0)
                     salir(QStringLiteral("no rooms"));
                 panel->button(0)->click();
                 escribir(f, QStringLiteral("txtCapacidad"), QStringLiteral("40"));
                 pulsar(f, QStringLiteral("cmdSalir"));
                 pulsar(f, QStringLiteral("Command2"));
             });
         }},
        {QStringLiteral("Principal, configuración: barras"),
         P,
         rest,
         [] {
             enConfiguracion([](Form &f) {
                 pulsar(f, QStringLiteral("cmd_barras"));
                 auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelSalones"));
                 if (panel->buttonCount() > 0)
                     panel->button(0)->click();
                 pulsar(f, QStringLiteral("cmdSalir"));
                 pulsar(f, QStringLiteral("Command2"));
             });
         }},
        {QStringLiteral("Principal, configuración: impresoras"),
         P,
         ff,
         [] {
             enConfiguracion([](Form &f) {
                 pulsar(f, QStringLiteral("cmd_impresoras"));
                 pulsar(f, QStringLiteral("cmdImTicket"));
                 auto *lista = f.ctl<QListWidget>(QStringLiteral("lb_ImpresorasUtilizadas"));
                 if (lista->count() > 0) {
                     lista->setCurrentRow(0);
                     Q_EMIT lista->itemClicked(lista->item(0));
                 }
                 pulsar(f, QStringLiteral("cmd_SalirImpresoras"));
             });
         }},
        {QStringLiteral("Principal, seguridad"),
         P,
         ff,
         [] {
             enConfiguracion([](Form &opciones) {
                 entrar(opciones,
                        QStringLiteral("cmd_usuarios"),
                        QStringLiteral("frmControlUsuarios"),
                        [](Form &f) {
                            pulsar(f, QStringLiteral("Label43"));
                            pulsar(f, QStringLiteral("Command5"));
                        });
             });
         }},
        {QStringLiteral("Principal, otras opciones"), P, ff, otrasOpciones([](Form &) {})},
        {QStringLiteral("Principal, otras opciones (copas)"), P, copas, otrasOpciones([](Form &) {
         })},
        {QStringLiteral("Principal, otras opciones: cajón"), P, ff, otrasOpciones([](Form &f) {
             pulsar(f, QStringLiteral("cmd_AperturaCajon"));
             pulsar(f, QStringLiteral("cmd_SalirCajon"));
         })},
        {QStringLiteral("Principal, otras opciones: horario"), P, ff, otrasOpciones([](Form &f) {
             pulsar(f, QStringLiteral("Boton_SM5"));
             pulsar(f, QStringLiteral("Boton_SM10"));
         })},
        {QStringLiteral("Principal, red"),
         P,
         ff,
         [] {
             enConfiguracion([](Form &opciones) {
                 entrar(opciones,
                        QStringLiteral("cmd_red"),
                        QStringLiteral("frmConexionODBC"),
                        [](Form &f) { pulsar(f, QStringLiteral("cmdSalir")); });
             });
         }},
        {QStringLiteral("Principal, acerca de"),
         P,
         ff,
         [] {
             pulsar(menu(), QStringLiteral("cmd_AcercaDe"));
             Form *f = visible(QStringLiteral("FRMABOUT"));
             if (!f)
                 salir(QStringLiteral("FRMABOUT did not open"));
             pulsar(*f, QStringLiteral("bt_salir"));
         }},
        {QStringLiteral("Principal, acerca de: condiciones"),
         P,
         ff,
         [] {
             pulsar(menu(), QStringLiteral("cmd_AcercaDe"));
             Form *f = visible(QStringLiteral("FRMABOUT"));
             if (!f)
                 salir(QStringLiteral("FRMABOUT did not open"));
             entrar(*f, QStringLiteral("bt_ayuda"), QStringLiteral("frmCondiciones"), [](Form &c) {
                 pulsar(c, QStringLiteral("Command1"));
             });
             pulsar(*f, QStringLiteral("bt_salir"));
         }},
        {QStringLiteral("Principal, nivel de acceso"),
         P,
         ff,
         [] {
             entrar(
                 menu(), QStringLiteral("Command3"), QStringLiteral("frmClave1024"), [](Form &f) {
                     // The first employee's tile, and that employee's password typed.
                     auto *panel = f.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
                     if (panel->buttonCount() == 0)
                         salir(QStringLiteral("no employees on the login"));
                     const QString nombre = panel->button(0)->toolTip();
                     const Recordset rs = Conexion().query(
                         QStringLiteral(
                             "select nombre, apellidos, clave from empleados where baja = ?"),
                         {false});
                     QString clave;
                     for (int i = 0; i < rs.RecordCount(); ++i)
                         if ((FieldValue::text(rs.row(i).at(0)) + QLatin1Char(' ')
                              + FieldValue::text(rs.row(i).at(1)))
                                 .trimmed()
                             == nombre.trimmed())
                             clave = FieldValue::text(rs.row(i).at(2));
                     panel->button(0)->click();
                     escribir(f, QStringLiteral("txtClave"), clave);
                     pulsar(f, QStringLiteral("cmd_aceptar"));
                 });
         }},
        {QStringLiteral("Principal, borrar los datos de muestra"),
         P,
         ff,
         [] {
             enConfiguracion([](Form &opciones) {
                 entrar(opciones,
                        QStringLiteral("cmdEliminarDatos"),
                        QStringLiteral("FrmConfirmarEliminarDatos"),
                        [](Form &f) { pulsar(f, QStringLiteral("cmdSalir")); });
             });
         }},
        {QStringLiteral("Principal, consentimiento de actualizaciones"),
         P,
         ff,
         [] {
             pulsar(menu(), QStringLiteral("Command9"));
             entrar(menu(),
                    QStringLiteral("cmdActiva"),
                    QStringLiteral("frmAceptarActualizaciones"),
                    [](Form &f) { pulsar(f, QStringLiteral("Command1")); });
         }},
        {QStringLiteral("Principal, cierre de pedidos móviles"),
         P,
         ff,
         [] {
             // Two requests waiting, as the menu finds them; a touch on one is answered "no".
             static bool peticiones = false;
             if (!peticiones) {
                 peticiones = true;
                 ActualizarTablasAndroid(Conexion());
                 for (const char *mesa : {"4", "12"})
                     Conexion().execute(
                         QStringLiteral("insert into cierre_pedidos_android (Num_Pedido, Salon, "
                                        "Mesa, Hora, Fecha) values (?, ?, ?, ?, ?)"),
                         {QLatin1String(mesa),
                          QStringLiteral("Terraza"),
                          QLatin1String(mesa),
                          QStringLiteral("21:30"),
                          QDateTime::currentDateTime()});
             }
             entrar(menu(),
                    QStringLiteral("cmdCierreMovil"),
                    QStringLiteral("frmCierrePedidoMovil"),
                    [](Form &f) {
                        auto *grid = f.ctl<GridView>(QStringLiteral("Grid"));
                        if (grid->rowCount() == 0)
                            salir(QStringLiteral("no mobile requests listed"));
                        Q_EMIT grid->rowClicked(0);
                        pulsar(f, QStringLiteral("cmdCerrar"));
                    });
         }},
        {QStringLiteral("Principal, entradas y ropero (copas)"),
         P,
         copas,
         [] {
             entrar(menu(),
                    QStringLiteral("cmdMenuEntradas"),
                    QStringLiteral("frmMenuEntradas"),
                    [](Form &f) { pulsar(f, QStringLiteral("cmd_Salir")); });
         }},
        // Stock
        {QStringLiteral("Stock, regularización: búsqueda"),
         S,
         ff,
         posting(
             QStringLiteral("lblregularizacion"), QStringLiteral("frmRegularizacionStock"), false)},
        {QStringLiteral("Stock, regularización: registro"),
         S,
         ff,
         posting(
             QStringLiteral("lblregularizacion"), QStringLiteral("frmRegularizacionStock"), true)},
        {QStringLiteral("Stock, mermas: registro"),
         S,
         ff,
         posting(QStringLiteral("lblmermas"), QStringLiteral("frmRegularizacionStock"), true)},
        {QStringLiteral("Stock, inventario: registro"),
         S,
         ff,
         [] {
             enStock(
                 QStringLiteral("lbl_inventario"), QStringLiteral("frmInventario08"), [](Form &f) {
                     buscarProducto(f, QStringLiteral("a"));
                     escribir(f, QStringLiteral("Text_Unidades"), QStringLiteral("500"));
                     Confirmar si;
                     pulsar(f, QStringLiteral("btnAceptar"));
                     if (si.vistas != 1)
                         salir(QStringLiteral("frmInventario08: the posting was not confirmed"));
                     pulsar(f, QStringLiteral("btnSalir"));
                 });
         }},
        {QStringLiteral("Stock, devolución a proveedor: registro"),
         S,
         ff,
         posting(QStringLiteral("lbl_proveedor"), QStringLiteral("frmDevProveedor"), true)},
        {QStringLiteral("Stock, entrada: pedidos pendientes"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("lblEntrada"), QStringLiteral("frmEntradaStock"), [](Form &f) {
                 pulsar(f, QStringLiteral("lblPPrev"));
                 auto *pedidos = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
                 if (pedidos->rowCount() > 0) {
                     Q_EMIT pedidos->rowClicked(0);
                     auto *lineas = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
                     if (lineas->rowCount() > 0)
                         Q_EMIT lineas->rowClicked(0);
                 }
                 pulsar(f, QStringLiteral("cmd_salir"));
             });
         }},
        {QStringLiteral("Stock, listado"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("lb_listado"), QStringLiteral("frmListado"), [](Form &f) {
                 pulsar(f, QStringLiteral("btnCancelar"));
             });
         }},
        {QStringLiteral("Stock, bajo mínimos"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("lblproductos"), QStringLiteral("frmListado"), [](Form &f) {
                 pulsar(f, QStringLiteral("btnCancelar"));
             });
         }},
        {QStringLiteral("Stock, movimientos"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("lblCompras"),
                     QStringLiteral("frmlistadoMovimientos"),
                     [](Form &f) {
                         pulsar(f, QStringLiteral("cmdRegularizaciones"));
                         QDeadlineTimer plazo(10000);
                         while (f.timer(QStringLiteral("tmrMov"))->isActive()
                                && !plazo.hasExpired())
                             QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                         pulsar(f, QStringLiteral("command2"));
                     });
         }},
        {QStringLiteral("Stock, almacén interno"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("LbCitas"), QStringLiteral("FRMALMACENINTERNO"), [](Form &f) {
                 pulsar(f, QStringLiteral("br_salir"));
             });
         }},
        {QStringLiteral("Stock, listado de cocina"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("LbCitas"), QStringLiteral("FRMALMACENINTERNO"), [](Form &f) {
                 Form &l
                     = abrirDesde(f, QStringLiteral("bt_mov"), QStringLiteral("frmListadoInterno"));
                 pulsar(l, QStringLiteral("command3"));
                 pulsar(l, QStringLiteral("command2"));
                 QCoreApplication::processEvents();
                 if (l.isVisible())
                     salir(QStringLiteral("frmListadoInterno did not close"));
                 pulsar(f, QStringLiteral("br_salir"));
             });
         }},
        {QStringLiteral("Stock, baja de cocina: registro"),
         S,
         ff,
         [] {
             enStock(QStringLiteral("LbCitas"), QStringLiteral("FRMALMACENINTERNO"), [](Form &f) {
                 Form &b = abrirDesde(f,
                                      QStringLiteral("bt_reciclaje"),
                                      QStringLiteral("frmTraspasosConsumoInterno"));
                 buscarProducto(b, QStringLiteral("a"));
                 escribir(b, QStringLiteral("Text_Unidades"), QStringLiteral("1"));
                 Confirmar si;
                 pulsar(b, QStringLiteral("btnAceptar"));
                 if (si.vistas != 1)
                     salir(QStringLiteral(
                         "frmTraspasosConsumoInterno: the posting was not confirmed"));
                 pulsar(b, QStringLiteral("btnSalir"));
                 QCoreApplication::processEvents();
                 if (b.isVisible())
                     salir(QStringLiteral("frmTraspasosConsumoInterno did not close"));
                 pulsar(f, QStringLiteral("br_salir"));
             });
         }},
        {QStringLiteral("Stock, versiones"),
         S,
         ff,
         [] {
             // In management mode (no employee), as the bench's Stock runs.
             pulsar(menu(), QStringLiteral("Label6"));
             Form &f
                 = abrirDesde(menu(), QStringLiteral("Command1"), QStringLiteral("MtoVersiones"));
             pulsar(f, QStringLiteral("Command1"));
             QCoreApplication::processEvents();
             if (f.isVisible())
                 salir(QStringLiteral("MtoVersiones did not close"));
         }},
        // Clientes
        {QStringLiteral("Clientes, búsqueda"),
         C,
         ff,
         [] {
             entrar(menu(), QStringLiteral("cmdBuscar"), QStringLiteral("frmBuscar"), [](Form &f) {
                 escribir(f, QStringLiteral("txtNombre"), QStringLiteral("a"));
                 pulsar(f, QStringLiteral("cmdbuscar"));
                 auto *grid = f.ctl<GridView>(QStringLiteral("gridResultado"));
                 if (grid->rowCount() == 0)
                     salir(QStringLiteral("the customer search found nothing"));
                 Q_EMIT grid->rowClicked(0);
             });
         }},
        {QStringLiteral("Clientes, ficha nueva"),
         C,
         ff,
         [] {
             pulsar(menu(), QStringLiteral("cmdNuevo"));
             escribir(menu(), QStringLiteral("txtNombre"), QStringLiteral("Ana"));
             pulsar(menu(), QStringLiteral("cmdCancelar"));
         }},
    };
    // A touch of each program that meets the session ended under it.
    for (const char *n :
         {"Principal, configuración", "Stock, regularización: búsqueda", "Clientes, búsqueda"})
        for (const Caso &c : QList<Caso>(todos))
            if (c.nombre == QString::fromUtf8(n)) {
                Caso perdida = c;
                perdida.nombre += QStringLiteral(", tras perder la conexión");
                perdida.perdida = true;
                todos << perdida;
            }
    return todos;
}

// The widgets alive, by class.
QMap<QString, int> widgetsVivos()
{
    QMap<QString, int> n;
    for (QWidget *w : QApplication::allWidgets())
        ++n[QString::fromLatin1(w->metaObject()->className())];
    return n;
}

// KiB per opening.
struct Resultado
{
    // The heap less SQLite's own: over the whole run, its first half and its second half.
    double resto = 0, resto1 = 0, resto2 = 0;
    double sqlite = 0;
    double residente = 0;
    double segundos = 0; // of the whole run
};

Resultado ejecutar(const Caso &caso, int asentar, int veces, bool pg, DialogosBanco &dialogos)
{
    abrirPrograma(caso.programa, caso.edicion, pg);
    const auto una = [&] {
        if (caso.perdida)
            cortarSesion();
        caso.abrir();
    };
    for (int i = 0; i < asentar; ++i)
        una();
    const long cajas = dialogos.cajas;
    const Memoria antes = medir();
    const QMap<QString, int> vivos = widgetsVivos();
    QElapsedTimer t;
    t.start();
    const int mitad = veces / 2;
    for (int i = 0; i < mitad; ++i)
        una();
    const Memoria medio = medir();
    for (int i = mitad; i < veces; ++i)
        una();
    const Memoria despues = medir();
    // A widget left behind by each opening, named.
    const QMap<QString, int> quedan = widgetsVivos();
    for (auto it = quedan.cbegin(); it != quedan.cend(); ++it)
        if (it.value() > vivos.value(it.key()))
            std::fprintf(stderr,
                         "%s: %d more %s alive\n",
                         qPrintable(caso.nombre),
                         it.value() - vivos.value(it.key()),
                         qPrintable(it.key()));
    Resultado r;
    r.segundos = t.elapsed() / 1000.0;
    const auto resto = [](const Memoria &a, const Memoria &b, int n) {
        return ((b.heap - b.sqlite) - (a.heap - a.sqlite)) / 1024.0 / n;
    };
    r.resto = resto(antes, despues, veces);
    r.resto1 = resto(antes, medio, mitad);
    r.resto2 = resto(medio, despues, veces - mitad);
    r.sqlite = (despues.sqlite - antes.sqlite) / 1024.0 / veces;
    r.residente = (despues.residente - antes.residente) / 1024.0 / veces;
    if (dialogos.cajas > cajas)
        std::fprintf(stderr,
                     "%s: %ld boxes, the last: %s\n",
                     qPrintable(caso.nombre),
                     dialogos.cajas - cajas,
                     qPrintable(dialogos.ultima));
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());
    QDir(carpeta.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(QDir(carpeta.path()).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR",
            QDir(carpeta.path()).filePath(QStringLiteral("runtime")).toLocal8Bit());

    // What a run without a window system says at every window raised.
    qInstallMessageHandler(
        [](QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto) {
            // The driver's words for each statement it could not let go on a session the server
            // ended: the loss the case makes.
            if (texto.contains(QLatin1String("does not support raise"))
                || texto.startsWith(QLatin1String("Unable to free statement"))
                || qstrcmp(contexto.category, "tezmarin.escalado") == 0)
                return;
            std::fprintf(stderr, "%s\n", qPrintable(texto));
            if (tipo == QtFatalMsg)
                std::abort();
        });
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Memory kept per opening of each screen that opens more than once."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("settle"),
                      QStringLiteral("openings before measuring"),
                      QStringLiteral("n"),
                      QStringLiteral("20")});
    parser.addOption({QStringLiteral("openings"),
                      QStringLiteral("openings measured"),
                      QStringLiteral("n"),
                      QStringLiteral("300")});
    parser.addOption({QStringLiteral("case"),
                      QStringLiteral("one case, in this process"),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("the cases")});
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("sqlite or postgresql (the lost connection)"),
                      QStringLiteral("engine"),
                      QStringLiteral("sqlite")});
    parser.process(app);
    const int asentar = std::max(1, parser.value(QStringLiteral("settle")).toInt());
    const int veces = std::max(2, parser.value(QStringLiteral("openings")).toInt());
    const bool pg = parser.value(QStringLiteral("engine")) == QLatin1String("postgresql");

    const QList<Caso> todos = casos();
    if (parser.isSet(QStringLiteral("list"))) {
        for (const Caso &c : todos)
            std::printf("%s\n", qPrintable(c.nombre));
        return 0;
    }

    if (!parser.isSet(QStringLiteral("case"))) {
        // Each case in a process of its own.
        std::printf(
            "Memory kept per opening (KiB), after %d openings to settle, over %d openings, %s\n"
            "  kept: the C library's heap in use after malloc_trim(0), less SQLite's own, over "
            "the\n"
            "        run, its first half and its second half\n"
            "  SQLite: SQLite's own memory (its page caches, bounded by PRAGMA cache_size)\n"
            "  resident: /proc/self/statm\n\n",
            asentar,
            veces,
            pg ? "PostgreSQL" : "SQLite");
        std::printf("  %-52s %7s %9s %9s %7s %9s %8s\n",
                    "case",
                    "kept",
                    "1st half",
                    "2nd half",
                    "SQLite",
                    "resident",
                    "seconds");
        int conFuga = 0;
        for (const Caso &c : todos) {
            if (c.perdida && !pg)
                continue;
            QProcess hijo;
            hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            hijo.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--case"),
                        c.nombre,
                        QStringLiteral("--settle"),
                        QString::number(asentar),
                        QStringLiteral("--openings"),
                        QString::number(veces),
                        QStringLiteral("--engine"),
                        parser.value(QStringLiteral("engine"))});
            hijo.waitForFinished(-1);
            const QList<QByteArray> v = hijo.readAllStandardOutput().trimmed().split(' ');
            if (hijo.exitStatus() != QProcess::NormalExit || hijo.exitCode() != 0
                || v.size() != 6) {
                std::printf("  %-52s failed\n", qPrintable(c.nombre));
                ++conFuga;
                continue;
            }
            double f[6];
            for (int i = 0; i < 6; ++i)
                f[i] = v[i].toDouble();
            // A steady growth shows in both halves; a one-off (a table grown once) in one.
            const bool guarda = f[0] >= 1.0 && f[1] >= 0.5 && f[2] >= 0.5;
            conFuga += guarda ? 1 : 0;
            std::printf("  %-52s %7.2f %9.2f %9.2f %7.2f %9.2f %8.1f%s\n",
                        qPrintable(c.nombre),
                        f[0],
                        f[1],
                        f[2],
                        f[3],
                        f[4],
                        f[5],
                        guarda ? "   KEEPS MEMORY" : "");
            std::fflush(stdout);
        }
        std::printf("\n%s\n",
                    conFuga ? "Marked: an opening keeps 1 KiB or more, growing in both halves of "
                              "the run (or the case failed)."
                            : "Every opening keeps near nothing: under 1 KiB, or not growing in "
                              "both halves of the run.");
        return 0;
    }

    const QString nombre = parser.value(QStringLiteral("case"));
    const Caso *caso = nullptr;
    for (const Caso &c : todos)
        if (c.nombre == nombre)
            caso = &c;
    if (!caso)
        salir(QStringLiteral("no case named ") + nombre);

    Platform platform;
    auto dialogos = std::make_shared<DialogosBanco>();
    platform.setDialogs(dialogos);
    platform.setEndProgram(
        [](int code) { salir(QStringLiteral("the program ended (%1)").arg(code)); });
    platform.setSettingsFolder(QDir(carpeta.path()).filePath(QStringLiteral("ajustes")));
    platform.setScreenSize(QSize(1024, 768));
    platform.setDocumentOpener([](const QString &) { return true; });
    // The terminal's printers, as a venue has them: the print system of the computer is not
    // the bench's.
    platform.setPrinters(std::make_shared<FixedPrinters>(
        QStringList{QStringLiteral("Termica_Barra"), QStringLiteral("Laser_Oficina")}));
    Platform::setCurrent(&platform);
    // As every program sets up before its first screen.
    Appearance::install();
    InstalarAvisoFallos();

    if (pg && ServidorPg().isEmpty())
        salir(QStringLiteral("TEZ_TEST_PG is not set"));
    const Resultado r = ejecutar(*caso, asentar, veces, pg, *dialogos);
    borrarBasePg();
    const QString log = QDir(platform.programFolder()).filePath(QStringLiteral("Errores.log"));
    if (QFile f(log); f.open(QIODevice::ReadOnly))
        std::fprintf(stderr,
                     "%s: failure logged: %s\n",
                     qPrintable(nombre),
                     f.readAll().trimmed().constData());
    std::printf("%.3f %.3f %.3f %.3f %.3f %.1f\n",
                r.resto,
                r.resto1,
                r.resto2,
                r.sqlite,
                r.residente,
                r.segundos);
    std::fflush(stdout);
    // The program's windows go with the process, as a till's at the end of the day.
    std::_Exit(0);
}
