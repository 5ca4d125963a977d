// A program lives a venue's whole day and keeps some of its screens for the whole run. Every
// screen a user can open more than once is opened again and again, at three screen sizes, in
// every mode and in mixed orders of modes: each opening shows exactly what the first opening
// in its mode showed (places, sizes, fonts, captions, boxes, lists), whatever was done on the
// screen before it was left.
#include "ActualizarBaseDatos.h"
#include "ComputerSettings.h"
#include "Conexion.h"
#include "DemoData.h"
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
#include "MtoVersiones.h"
#include "PanelBusquedaProducto.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "ScreenState.h"
#include "ShippedDatabase.h"
#include "frmAceptarActualizaciones.h"
#include "frmBuscar.h"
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
#include "frmTraspasosConsumoInterno.h"
#include "frmlistadoMovimientos.h"
#include "frmopciones1024.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

const QString kId1 = QStringLiteral("111");
const QString kId2 = QStringLiteral("AB");

// The main windows of the program a screen belongs to, made anew for each run of openings:
// the screens a program keeps for its run hang from them and go with them.
struct Ejecucion
{
    std::unique_ptr<frmMenu> menuStock;
    std::unique_ptr<Index21024> menuPrincipal;
    std::unique_ptr<frmClientes> clientes;
    std::unique_ptr<frmopciones1024> opciones;
    // A screen its program makes for one opening, as a variable of the handler that shows it.
    std::unique_ptr<Form> deUnaVez;
    // A screen the program keeps outside any window (the about box of the main menu).
    std::unique_ptr<Form> guardada;

    ~Ejecucion()
    {
        // Children first, as the program's own windows would go.
        deUnaVez.reset();
        guardada.reset();
        opciones.reset();
        menuPrincipal.reset();
        clientes.reset();
        menuStock.reset();
    }

    frmMenu &stock()
    {
        if (!menuStock) {
            RegistrarEntornoStock();
            menuStock = std::make_unique<frmMenu>();
            menuStock->showModeless();
        }
        return *menuStock;
    }
    Index21024 &principal()
    {
        if (!menuPrincipal) {
            RegistrarEntorno(Globales());
            menuPrincipal = std::make_unique<Index21024>();
            menuPrincipal->showModeless();
        }
        return *menuPrincipal;
    }
    frmopciones1024 &configuracion()
    {
        if (!opciones) {
            opciones = std::make_unique<frmopciones1024>(principal(), &principal());
            opciones->showModeless();
        }
        return *opciones;
    }
    frmClientes &fichero()
    {
        if (!clientes) {
            RegistrarEntorno(VariablesClientes());
            clientes = std::make_unique<frmClientes>();
            clientes->showModeless();
        }
        return *clientes;
    }
    // A screen made for this opening only, shown as its handler shows it.
    template<class F, class... A>
    Form *unaVez(A &&...args)
    {
        deUnaVez.reset();
        deUnaVez = std::make_unique<F>(std::forward<A>(args)...);
        deUnaVez->showModeless();
        return deUnaVez.get();
    }
};

void pulsar(const Form &f, const char *nombre, int indice = -1)
{
    auto *b = f.ctl<QAbstractButton>(QString::fromUtf8(nombre), indice);
    if (!b)
        qFatal("%s is no button of %s", nombre, qPrintable(f.formName()));
    b->click();
}

template<class F>
F *abierta(const QObject &duena)
{
    for (F *f : duena.findChildren<F *>())
        if (f->isVisible())
            return f;
    qFatal("no %s shown", F::staticMetaObject.className());
}

// What a user does on a screen with the product search: searches, picks the first line, types
// a quantity and a note, ticks the family box.
void usarBusqueda(Form &f)
{
    f.ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2)->setText(QStringLiteral("a"));
    pulsar(f, "BtnBusClie", 1);
    auto *lista = f.ctl<QListView>(QStringLiteral("lst_resultado"));
    if (lista->model()->rowCount() > 0)
        lista->setCurrentIndex(lista->model()->index(0, 0));
    if (QWidget *unidades = f.findControl(QStringLiteral("Text_Unidades")))
        if (unidades->isVisible())
            typeInto(f, QStringLiteral("Text_Unidades"), QStringLiteral("3"));
    if (auto *nota = qobject_cast<QLineEdit *>(f.findControl(QStringLiteral("Text5"))))
        nota->setText(QStringLiteral("nota"));
    f.ctl<QCheckBox>(QStringLiteral("chSinAsignar"))->setChecked(true);
}

// Every text box of the screen filled, as a user leaves them.
void escribirEnCajas(Form &f)
{
    for (QWidget *w : f.controls())
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isVisible() && !e->isReadOnly())
            e->setText(QStringLiteral("12"));
}

const QStringList kPanelCantidad{QStringLiteral("Label1(0) text"), QStringLiteral("Label4 text")};

struct Escenario
{
    // Opens the screen in `modo` the way its program opens it; the screen shown.
    std::function<Form *(Ejecucion &, const QString &modo)> abrir;
    // What a user does on it before leaving it.
    std::function<void(Form &, const QString &modo)> usar;
    // Leaves it the way a user does.
    std::function<void(Form &)> cerrar;
    // By mode, lines of the screen's state that a user never sees in that mode and that may
    // differ from its first opening.
    QMap<QString, QStringList> noVistas = {};
};

// The posting and picking screen of Stock in each of its modes.
Form *abrirRegularizacion(Ejecucion &p, const QString &modo)
{
    frmMenu &menu = p.stock();
    if (modo == QLatin1String("regularizacion")) {
        pulsar(menu, "lblregularizacion");
    } else if (modo == QLatin1String("mermas")) {
        pulsar(menu, "lblmermas");
    } else if (modo == QLatin1String("sin pedido")) {
        pulsar(menu, "lblEntrada");
        pulsar(*abierta<frmEntradaStock>(menu), "lblsinPed");
    } else if (modo == QLatin1String("buscar movimientos")) {
        pulsar(menu, "lblCompras");
        pulsar(*abierta<frmlistadoMovimientos>(menu), "cmd_buscar");
    } else if (modo == QLatin1String("buscar interno")) {
        pulsar(menu, "LbCitas");
        pulsar(*abierta<FRMALMACENINTERNO>(menu), "lb_entrada");
        pulsar(*abierta<frmListadoInterno>(menu), "cmd_buscar");
    } else {
        qFatal("no mode %s", qPrintable(modo));
    }
    return &RegularizacionStock();
}

void salirPorBtnBusClie(Form &f)
{
    pulsar(f, "BtnBusClie", 0);
}

// A screen of Stock opened from its menu entry; `pantalla` is the screen the entry shows.
Escenario desdeMenuStock(const char *entrada,
                         std::function<Form *(frmMenu &)> pantalla,
                         const char *salida,
                         bool busqueda)
{
    return {[entrada, pantalla](Ejecucion &p, const QString &) {
                pulsar(p.stock(), entrada);
                return pantalla(p.stock());
            },
            [busqueda](Form &f, const QString &) {
                if (busqueda)
                    usarBusqueda(f);
            },
            [salida](Form &f) {
                if (qstrcmp(salida, "BtnBusClie") == 0)
                    salirPorBtnBusClie(f);
                else
                    pulsar(f, salida);
            }};
}

// A screen its program makes anew for each opening, its boxes filled before it is left.
Escenario deUnaVez(std::function<Form *(Ejecucion &)> crear)
{
    return {[crear](Ejecucion &p, const QString &) { return crear(p); },
            [](Form &f, const QString &) { escribirEnCajas(f); },
            [](Form &f) { f.unload(); }};
}

const std::map<QString, Escenario> &escenarios()
{
    static const std::map<QString, Escenario> todos = {
        // Stock: the screens it keeps for its whole run.
        {QStringLiteral("Entrada de Stock"),
         {[](Ejecucion &p, const QString &) -> Form * {
              pulsar(p.stock(), "lblEntrada");
              return abierta<frmEntradaStock>(p.stock());
          },
          [](Form &f, const QString &) {
              pulsar(f, "lblPPrev");
              clickAtCentre(f.control(QStringLiteral("picProveedor"), 0));
              auto *pendientes = f.ctl<GridView>(QStringLiteral("grid_pedidosGen"));
              if (pendientes->rowCount() > 0)
                  Q_EMIT pendientes->rowClicked(0);
              auto *lineas = f.ctl<GridView>(QStringLiteral("grid_DetallesPedido"));
              if (lineas->isVisible() && lineas->rowCount() > 0)
                  Q_EMIT lineas->rowClicked(0);
              escribirEnCajas(f);
              // The entry panel hides the exit until it is cancelled.
              if (f.control(QStringLiteral("fraCantidad"))->isVisible())
                  pulsar(f, "btnCancelar");
              // The supplier chosen last is kept for the next opening (it filters the closed
              // orders), so the user goes back to all of them.
              pulsar(f, "cmdTodosProveedores");
          },
          [](Form &f) { pulsar(f, "cmd_salir"); }}},
        {QStringLiteral("Regularización"),
         {abrirRegularizacion,
          [](Form &f, const QString &) { usarBusqueda(f); },
          salirPorBtnBusClie,
          // A picker never shows its quantity panel, whose captions are those of the last
          // posting mode (the listings set none).
          {{QStringLiteral("buscar movimientos"), kPanelCantidad},
           {QStringLiteral("buscar interno"), kPanelCantidad}}}},
        {QStringLiteral("Inventario"),
         desdeMenuStock(
             "lbl_inventario", [](frmMenu &) { return &Inventario08(); }, "btnSalir", true)},
        {QStringLiteral("Devolución"),
         desdeMenuStock(
             "lbl_proveedor", [](frmMenu &) { return &DevProveedor(); }, "BtnBusClie", true)},
        {QStringLiteral("Listado"),
         {[](Ejecucion &p, const QString &modo) -> Form * {
              pulsar(p.stock(),
                     modo == QLatin1String("bajo minimo") ? "lblproductos" : "lb_listado");
              return abierta<frmListado>(p.stock());
          },
          [](Form &f, const QString &) {
              auto &listado = static_cast<frmListado &>(f);
              if (listado.botonesEnPagina() > 0)
                  listado.ElegirProveedor(0);
          },
          [](Form &f) { pulsar(f, "btnCancelar"); }}},
        {QStringLiteral("Ver Movimientos"),
         {[](Ejecucion &p, const QString &) -> Form * {
              pulsar(p.stock(), "lblCompras");
              return abierta<frmlistadoMovimientos>(p.stock());
          },
          [](Form &f, const QString &) {
              auto &listado = static_cast<frmlistadoMovimientos &>(f);
              listado.calendario(1)->setSelectedDate(
                  listado.calendario(2)->selectedDate().addYears(-1));
              // Left while the kind's box still drops.
              pulsar(f, "cmdVentas");
          },
          [](Form &f) { pulsar(f, "command2"); }}},
        {QStringLiteral("Consumo interno"),
         desdeMenuStock(
             "LbCitas",
             [](frmMenu &menu) { return abierta<FRMALMACENINTERNO>(menu); },
             "br_salir",
             false)},
        {QStringLiteral("Listado de consumo interno"),
         {[](Ejecucion &p, const QString &) -> Form * {
              pulsar(p.stock(), "LbCitas");
              pulsar(*abierta<FRMALMACENINTERNO>(p.stock()), "lb_entrada");
              return abierta<frmListadoInterno>(p.stock());
          },
          [](Form &f, const QString &) {
              clickAtCentre(f.control(QStringLiteral("picTraspasos")));
          },
          [](Form &f) { pulsar(f, "command2"); }}},
        {QStringLiteral("Baja de cocina"),
         {[](Ejecucion &p, const QString &) -> Form * {
              pulsar(p.stock(), "LbCitas");
              auto *almacen = abierta<FRMALMACENINTERNO>(p.stock());
              pulsar(*almacen, "lb_regu");
              return abierta<frmTraspasosConsumoInterno>(p.stock());
          },
          [](Form &f, const QString &) { usarBusqueda(f); },
          [](Form &f) { pulsar(f, "btnSalir"); }}},
        {QStringLiteral("Versiones de pantallas"),
         {[](Ejecucion &p, const QString &) -> Form * {
              clickAtCentre(p.stock().control(QStringLiteral("Label6")));
              pulsar(p.stock(), "Command1");
              return abierta<MtoVersiones>(p.stock());
          },
          [](Form &f, const QString &) {
              for (const auto &[combo, fila] :
                   {std::pair{"cb_Version", 1}, std::pair{"cb_Formularios", 2}}) {
                  auto *cb = f.ctl<QComboBox>(QString::fromLatin1(combo));
                  cb->setCurrentIndex(fila);
                  Q_EMIT cb->activated(fila);
              }
          },
          [](Form &f) { pulsar(f, "Command1"); }}},

        // Principal: the about box the main menu keeps, and the screens it makes for each
        // opening.
        {QStringLiteral("Acerca de"),
         {[](Ejecucion &p, const QString &) -> Form * {
              RegistrarEntorno(Globales());
              if (!p.guardada)
                  p.guardada = std::make_unique<FRMABOUT>();
              p.guardada->showModeless();
              return p.guardada.get();
          },
          nullptr,
          // Its exit closes another program of the suite before it unloads.
          [](Form &f) { f.unload(); }}},
        {QStringLiteral("Configuración"), deUnaVez([](Ejecucion &p) {
             return p.unaVez<frmopciones1024>(p.principal(), &p.principal());
         })},
        {QStringLiteral("Otras opciones"), deUnaVez([](Ejecucion &p) {
             return p.unaVez<frmOtrasOpciones>(p.configuracion(), &p.configuracion());
         })},
        {QStringLiteral("Seguridad"),
         deUnaVez([](Ejecucion &p) { return p.unaVez<frmControlUsuarios>(&p.configuracion()); })},
        {QStringLiteral("Identificación"),
         deUnaVez([](Ejecucion &p) { return p.unaVez<frmClave1024>(&p.principal()); })},
        {QStringLiteral("Menú de entradas"),
         deUnaVez([](Ejecucion &p) { return p.unaVez<frmMenuEntradas>(&p.principal()); })},
        {QStringLiteral("Conexión de red"),
         deUnaVez([](Ejecucion &p) { return p.unaVez<frmConexionODBC>(&p.principal()); })},
        {QStringLiteral("Actualizaciones"), deUnaVez([](Ejecucion &p) {
             return p.unaVez<frmAceptarActualizaciones>(&p.principal());
         })},
        {QStringLiteral("Borrar datos de prueba"), deUnaVez([](Ejecucion &p) {
             return p.unaVez<FrmConfirmarEliminarDatos>(&p.configuracion());
         })},
        {QStringLiteral("Condiciones"), deUnaVez([](Ejecucion &p) {
             RegistrarEntorno(Globales());
             return p.unaVez<frmCondiciones>();
         })},

        // Clientes: the search, made for each opening over the record screen.
        {QStringLiteral("Buscar cliente"),
         {[](Ejecucion &p, const QString &) -> Form * {
              frmClientes &fichero = p.fichero();
              return p.unaVez<frmBuscar>(fichero.resultado_Bus, &fichero);
          },
          [](Form &f, const QString &) {
              escribirEnCajas(f);
              static_cast<frmBuscar &>(f).Buscar();
          },
          [](Form &f) { f.unload(); }}},
    };
    return todos;
}

} // namespace

class tst_Reapertura : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cadaAperturaComoLaPrimera_data();
    void cadaAperturaComoLaPrimera();

private:
    // The screen opened in `modo` in a program that has shown nothing yet, as it looks.
    QMap<QString, QString> primeraApertura(const Escenario &e, const QString &modo);

    std::unique_ptr<TestInstallation> m_inst;
};

void tst_Reapertura::initTestCase()
{
    m_inst = std::make_unique<TestInstallation>();
    m_inst->platform().setProgramControl(std::make_shared<FakeProgramControl>());
    m_inst->platform().setProgramStarter(std::make_shared<FakeProgramStarter>());
    m_inst->platform().setSettingsFolder(m_inst->path());
    // The listings come in without sliding.
    m_inst->platform().computerSettings().GuardarDato(QStringLiteral("Animaciones"),
                                                      QStringLiteral("0"));
    m_inst->addSource(QStringLiteral("informes"), TestEngine::SQLite);
    m_inst->addSource(QStringLiteral("hosteleria"), TestEngine::SQLite);
    AbrirConexion();
    Connection &c = Conexion();
    QVERIFY(c.isOpen());
    createShippedDatabase(c);
    DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), m_inst->clock().today());
    ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kId1});
    // Translations that would build on each other if a caption were translated twice.
    for (const auto &[caption, traduccion] : {std::pair{"Aceptar", "Accept"},
                                              std::pair{"Accept", "Accepted"},
                                              std::pair{"Buscar", "Search"},
                                              std::pair{"Search", "Searched"},
                                              std::pair{"Ayuda", "Help"},
                                              std::pair{"Help", "Helped"}})
        c.execute(QStringLiteral("insert into traducciones (caption, traduccion) values (?, ?)"),
                  {QString::fromUtf8(caption), QString::fromUtf8(traduccion)});

    GlobalesStock &s = GlobalesDeStock();
    s.TipoPrograma = QStringLiteral("FASTFOOD");
    s.IdColor = 1;
    s.NumeroDecimales = 2;
    s.EmpleadoActual = 0;

    GlobalesPrincipal &g = Globales();
    g.TipoPrograma = QStringLiteral("FASTFOOD");
    g.Identificador1 = kId1;
    g.Identificador2 = kId2;
    g.IdentificadorTerminal = kId1 + kId2;
    g.NombreEmpresa = QStringLiteral("Bar Pruebas");
    g.IdColor = 1;
    g.FechaActualizacion = QStringLiteral("03/04/2026");
    g.codis = [] { return kId1; };
    CargarEmpleados(c, g);
    CargarOpcionColorPanel(c, g);

    GlobalesClientes &k = VariablesClientes();
    k.IdColor = 1;
    k.EmpleadoActual = 0;
}

void tst_Reapertura::cleanup()
{
    const QString fallo = shownErrorText();
    CerrarVentanaError();
    QCOMPARE(fallo, QString());
}

void tst_Reapertura::cadaAperturaComoLaPrimera_data()
{
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QStringList>("modos");
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<QString>("idioma");

    const QString castellano = QStringLiteral("CASTELLANO");
    const auto tres = [](const char *modo) { return QStringList(3, QString::fromUtf8(modo)); };
    struct Fila
    {
        QString pantalla;
        const char *orden;
        QStringList modos;
    };
    QList<Fila> filas;
    for (const auto &[nombre, e] : escenarios())
        if (nombre != QStringLiteral("Regularización") && nombre != QStringLiteral("Listado"))
            filas.append({nombre, "", tres("")});
    // The posting screen of three kinds of movement and the product picker of two listings,
    // and the listing of products or of those below their minimum: each mode three times in a
    // row, and the modes mixed.
    filas.append({QStringLiteral("Regularización"),
                  " en fila",
                  tres("regularizacion") + tres("mermas") + tres("sin pedido")
                      + tres("buscar movimientos") + tres("buscar interno")});
    filas.append({QStringLiteral("Regularización"),
                  " mezclados",
                  {QStringLiteral("sin pedido"),
                   QStringLiteral("regularizacion"),
                   QStringLiteral("mermas"),
                   QStringLiteral("buscar interno"),
                   QStringLiteral("regularizacion"),
                   QStringLiteral("sin pedido"),
                   QStringLiteral("buscar movimientos"),
                   QStringLiteral("mermas"),
                   QStringLiteral("regularizacion"),
                   QStringLiteral("buscar interno"),
                   QStringLiteral("sin pedido"),
                   QStringLiteral("mermas"),
                   QStringLiteral("buscar movimientos")}});
    filas.append({QStringLiteral("Listado"),
                  " en fila y mezclados",
                  tres("productos") + tres("bajo minimo")
                      + QStringList{QStringLiteral("productos"),
                                    QStringLiteral("bajo minimo"),
                                    QStringLiteral("productos")}});
    for (const QSize tamano : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)})
        for (const Fila &f : std::as_const(filas))
            QTest::addRow(
                "%s%s %dx%d", qPrintable(f.pantalla), f.orden, tamano.width(), tamano.height())
                << f.pantalla << f.modos << tamano << castellano;
    // In another language the captions are looked up once at each opening.
    const QStringList traducidos{QStringLiteral("regularizacion"),
                                 QStringLiteral("mermas"),
                                 QStringLiteral("regularizacion"),
                                 QStringLiteral("regularizacion")};
    for (const char *nombre : {"Regularización", "Inventario", "Acerca de", "Configuración"}) {
        const QString pantalla = QString::fromUtf8(nombre);
        QTest::addRow("%s traducida 1024x768", nombre)
            << pantalla << (pantalla == QStringLiteral("Regularización") ? traducidos : tres(""))
            << QSize(1024, 768) << QStringLiteral("INGLES");
    }
}

QMap<QString, QString> tst_Reapertura::primeraApertura(const Escenario &e, const QString &modo)
{
    Ejecucion p;
    Form *f = e.abrir(p, modo);
    QApplication::processEvents();
    return screenState(*f);
}

void tst_Reapertura::cadaAperturaComoLaPrimera()
{
    QFETCH(QString, pantalla);
    QFETCH(QStringList, modos);
    QFETCH(QSize, tamano);
    QFETCH(QString, idioma);
    m_inst->platform().setScreenSize(tamano);
    GlobalesDeStock().Idioma = idioma;
    Globales().Idioma = idioma;
    VariablesClientes().Idioma = idioma;
    const Escenario &e = escenarios().at(pantalla);

    // The first opening of each mode in a program that has shown nothing yet; the first mode's
    // is the first opening below.
    QMap<QString, QMap<QString, QString>> primeras;
    for (const QString &modo : modos.mid(1))
        if (modo != modos.first() && !primeras.contains(modo))
            primeras.insert(modo, primeraApertura(e, modo));

    Ejecucion p;
    QStringList informe;
    for (int i = 0; i < modos.size(); ++i) {
        const QString &modo = modos.at(i);
        Form *f = e.abrir(p, modo);
        QApplication::processEvents();
        QMap<QString, QString> ahora = screenState(*f);
        if (i == 0)
            primeras.insert(modo, ahora);
        QMap<QString, QString> primera = primeras.value(modo);
        for (const QString &linea : e.noVistas.value(modo)) {
            QVERIFY2(ahora.remove(linea) == 1, qPrintable(linea));
            primera.remove(linea);
        }
        const QString diferencias = stateDifferences(primera, ahora);
        if (!diferencias.isEmpty())
            informe << QStringLiteral("opening %1 (%2):\n%3").arg(i + 1).arg(modo, diferencias);
        if (e.usar)
            e.usar(*f, modo);
        e.cerrar(*f);
        QVERIFY2(!f->isLoaded(), qPrintable(modo));
    }
    // QFAIL, not QVERIFY2: the latter cuts long messages short.
    if (!informe.isEmpty())
        QFAIL(qPrintable(QLatin1Char('\n') + informe.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_Reapertura)
#include "tst_reapertura.moc"
