/*
 * Tests how Stock starts and how its main menu behaves, on a simulated computer built by Equipo.
 * Equipo gives the computer an identity, fake program control and a fake starter, and a settings
 * folder. It also writes a reports database with an identifier row, and builds and upgrades the
 * hosteleria database with its Opciones emptied. Each test starts Stock through MainStock, either
 * with a menu factory that is only counted (arrancar) or with the real menu (arrancarConMenu). The
 * test then checks the start's result, the globals, exit codes, dialogs, the one-copy lock, and
 * which programs were closed or started. init resets the globals before each test; cleanup
 * releases Stock and fails the test if any error text was shown.
 */
#include "ActualizarBaseDatos.h"
#include "ArranqueStock.h"
#include "ComputerSettings.h"
#include "Conexion.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "FRMALMACENINTERNO.h"
#include "GlobalesStock.h"
#include "Identity.h"
#include "ListadosStock.h"
#include "MtoVersiones.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "ShippedDatabase.h"
#include "SingleInstanceLock.h"
#include "frmMenu.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kParte1 = QStringLiteral("4660");
// kParte1 + kParte2, "4660AB12", is the key tests use for this computer's opciones_terminal row.
const QString kParte2 = QStringLiteral("AB12");

// A computer where Stock may start: its databases, identity cache, fake program control and
// starter. Conexion is left closed, as before Stock's start.
struct Equipo
{
    // The fake programs and the starter are shared with the platform, so a test can see what Stock
    // closed or launched after the start.
    TestInstallation inst;
    std::shared_ptr<FakeProgramControl> programas = std::make_shared<FakeProgramControl>();
    std::shared_ptr<FakeProgramStarter> arranques = std::make_shared<FakeProgramStarter>();

    // motor picks the engine only for hosteleria; the reports source is always SQLite.
    explicit Equipo(TestEngine motor = TestEngine::SQLite)
    {
        inst.platform().setIdentity(std::make_shared<FixedIdentity>(4660, QStringLiteral("m")));
        inst.platform().setProgramControl(programas);
        inst.platform().setProgramStarter(arranques);
        inst.platform().setSettingsFolder(inst.path());
        const QString informes = inst.addSqliteSource(QStringLiteral("informes"));
        {
            Connection c;
            c.open(informes);
            createReportsDatabase(c);
            c.execute(QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
                      {kParte2, kParte1});
        }
        inst.addSource(QStringLiteral("hosteleria"), motor);
        Connection c;
        c.open(QStringLiteral("hosteleria"));
        createShippedDatabase(c);
        // The database is upgraded as a FASTFOOD edition for this computer, then Opciones is
        // cleared. Each test adds only the rows it needs, and with none the start falls back to
        // edition "1".
        ActualizarBaseDatos(c, {QStringLiteral("FASTFOOD"), kParte1});
        c.execute(QStringLiteral("delete from opciones"));
    }

    // Opens lazily a second connection of its own, apart from Stock's Conexion, and keeps it open
    // while Equipo lives. pantallaConLaBaseOcupada uses it as the other computer that holds a
    // lock.
    Connection &base()
    {
        if (!m_base) {
            m_base = std::make_unique<Connection>();
            m_base->open(QStringLiteral("hosteleria"));
        }
        return *m_base;
    }

private:
    std::unique_ptr<Connection> m_base;
};

// Starts Stock with a menu that is only counted.
FinArranqueStock arrancar(int *menus = nullptr)
{
    // The factory is called once per start that reaches the menu; it returns nullptr, so no window
    // is built. menus may be null when the count is not wanted.
    return MainStock([menus]() -> Form * {
        if (menus)
            ++*menus;
        return nullptr;
    });
}

} // namespace

// Qt Test runs each private slot in turn, with init before it and cleanup after it. A slot ending
// in _data supplies the rows that its namesake runs once each.
class tst_MenuStock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void sinPrincipalNoArranca();
    void segundaCopiaTermina();
    void ajustesDelEquipo_data();
    void ajustesDelEquipo();
    void sinBaseDeDatosAvisaYTermina();
    void productoHechoEn();

    void ediciones_data();
    void ediciones();
    void restriccionesApaganEntradaYDibujo();
    void cadaEntradaSeRestringe();
    void pedidosCierraYArranca_data();
    void pedidosCierraYArranca();
    void salirCierraPedidosYTermina();
    void listadosYAlmacenInterno_data();
    void listadosYAlmacenInterno();
    void barraDeTareasVuelveAlTerminar();
    void entradaOcultaDeMantenimiento_data();
    void entradaOcultaDeMantenimiento();
    void pantallaConLaBaseOcupada();
};

void tst_MenuStock::init()
{
    // Clears the Stock globals so that settings read by one test do not carry over into the next.
    GlobalesDeStock() = {};
}

void tst_MenuStock::cleanup()
{
    // The shown text is read first, and the window is closed and Stock released before the
    // comparison. A failing QCOMPARE returns at once, so this order makes sure the cleanup still
    // happens.
    const QString logged = shownErrorText();
    CerrarVentanaError();
    LiberarStock();
    QCOMPARE(logged, QString());
}

void tst_MenuStock::sinPrincipalNoArranca()
{
    Equipo equipo;
    int menus = 0;
    // With no Principal running, the start ends quietly with code 0 and no dialog, and it never
    // opens Conexion.
    QCOMPARE(arrancar(&menus), FinArranqueStock::Terminado);
    QCOMPARE(menus, 0);
    QCOMPARE(equipo.inst.ended, QList<int>{0});
    QVERIFY(equipo.inst.dialogs().shown.isEmpty());
    QVERIFY(!ConexionSlot());
    // Nor does it take the one-copy lock.
    SingleInstanceLock otro(equipo.inst.platform().runtimeFolder(), QStringLiteral("Stock"));
    QVERIFY(otro.tryLock());
}

void tst_MenuStock::segundaCopiaTermina()
{
    Equipo equipo;
    // Principal must be running for the start to go ahead; the lock taken next stands for a copy
    // of Stock that is already open.
    equipo.programas->run(QStringLiteral("Principal"));
    SingleInstanceLock primera(equipo.inst.platform().runtimeFolder(), QStringLiteral("Stock"));
    QVERIFY(primera.tryLock());

    int menus = 0;
    QCOMPARE(arrancar(&menus), FinArranqueStock::Terminado);
    QCOMPARE(menus, 0);
    QCOMPARE(equipo.inst.ended, QList<int>{0});
    QVERIFY(equipo.inst.dialogs().shown.isEmpty());
    QVERIFY(primera.isLocked());

    // Once the first copy has gone, the next one runs and holds the lock itself.
    primera.unlock();
    // After the unlock the start reaches the menu, and Stock keeps the lock until LiberarStock in
    // cleanup, so a third copy cannot take it.
    QCOMPARE(arrancar(&menus), FinArranqueStock::Menu);
    QCOMPARE(menus, 1);
    SingleInstanceLock tercera(equipo.inst.platform().runtimeFolder(), QStringLiteral("Stock"));
    QVERIFY(!tercera.tryLock());
}

void tst_MenuStock::ajustesDelEquipo_data()
{
    QTest::addColumn<QString>("primeraEdicion"); // first Opciones row ("" = no rows)
    QTest::addColumn<bool>("filaPropia");        // this computer's row, with Null settings
    QTest::addColumn<bool>("terminal");          // opciones_terminal row with employee 7
    QTest::addColumn<QString>("tienda");
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<long>("empleado");
    // A first edition that is not TIENDAS leaves the store empty, even in lower case. With
    // filaPropia set, TipoPrograma still reads COPAS from this computer's row.
    QTest::newRow("restaurant edition in lower case: no store")
        << "restaurante" << true << true << ""
        << "CASTELLANO" << 7L;
    QTest::newRow("store edition: store from the computer's settings")
        << "TIENDAS" << true << true << "T01"
        << "CASTELLANO" << 7L;
    // With no rows, the store is still read, the language stays empty, and the employee is -1
    // because no terminal row exists.
    QTest::newRow("empty Opciones: edition 1, store read, no language")
        << "" << false << false << "T01"
        << "" << -1L;
}

void tst_MenuStock::ajustesDelEquipo()
{
    QFETCH(QString, primeraEdicion);
    QFETCH(bool, filaPropia);
    QFETCH(bool, terminal);
    QFETCH(QString, tienda);
    QFETCH(QString, idioma);
    QFETCH(long, empleado);
    Equipo equipo;
    equipo.programas->run(QStringLiteral("Principal"));
    equipo.inst.platform().computerSettings().GuardarDato(QStringLiteral("tienda"),
                                                          QStringLiteral("T01|Servidor Central"));
    Connection &c = equipo.base();
    if (!primeraEdicion.isEmpty())
        c.execute(QStringLiteral("insert into opciones (identificador, tipo_programa) values "
                                 "(?, ?)"),
                  {QStringLiteral("otro"), primeraEdicion});
    if (filaPropia)
        c.execute(QStringLiteral("insert into opciones (identificador, tipo_programa) values "
                                 "(?, ?)"),
                  {kParte1, QStringLiteral("COPAS")});
    // Cleared so that the only terminal row is the one the case adds, which makes the employee
    // either 7 or -1.
    c.execute(QStringLiteral("delete from opciones_terminal"));
    if (terminal)
        c.execute(QStringLiteral("insert into opciones_terminal (identificador, empleado) values "
                                 "(?, ?)"),
                  {kParte1 + kParte2, 7});

    QCOMPARE(arrancar(), FinArranqueStock::Menu);
    const GlobalesStock &g = GlobalesDeStock();
    QCOMPARE(g.Identificador1, kParte1);
    QCOMPARE(g.Identificador2, kParte2);
    QCOMPARE(g.CodigoTienda, tienda);
    QCOMPARE(g.TipoTienda, tienda.isEmpty() ? QString() : QStringLiteral("Servidor Central"));
    QCOMPARE(g.Idioma, idioma);
    QCOMPARE(g.EmpleadoActual, empleado);
    QCOMPARE(g.NumeroDecimales, 0);
    if (filaPropia) {
        // This computer's row replaces the edition, as stored.
        QCOMPARE(g.TipoPrograma, QStringLiteral("COPAS"));
        // The photos path is the program folder's "fotos" with a trailing slash only when this
        // computer's row exists; otherwise it stays empty.
        QCOMPARE(g.RutaFotos,
                 QDir(equipo.inst.programFolder()).filePath(QStringLiteral("fotos")) + "/");
    } else {
        QCOMPARE(g.TipoPrograma, QStringLiteral("1"));
        QCOMPARE(g.RutaFotos, QString());
    }
    // The screens' environment is the Stock globals object itself, seen through its
    // EntornoPantallas base.
    QCOMPARE(&Entorno(), static_cast<EntornoPantallas *>(&GlobalesDeStock()));
    QVERIFY(equipo.inst.dialogs().shown.isEmpty());
}

void tst_MenuStock::sinBaseDeDatosAvisaYTermina()
{
    Equipo equipo;
    equipo.programas->run(QStringLiteral("Principal"));
    // The SQLite file behind hosteleria is deleted, so Stock's own open of the database fails.
    QVERIFY(QFile::remove(equipo.base().databaseName()));
    int menus = 0;
    QCOMPARE(arrancar(&menus), FinArranqueStock::Terminado);
    QCOMPARE(menus, 0);
    // A failed connection ends Stock with code 1 after exactly one message box.
    QCOMPARE(equipo.inst.ended, QList<int>{1});
    QCOMPARE(equipo.inst.dialogs().shown.size(), 1);
    QVERIFY(equipo.inst.dialogs().texts().first().startsWith(
        QLatin1String("No se ha podido conectar con la base de datos.")));
    // The log says why, as the box does.
    QVERIFY2(errorLogText(equipo.inst).startsWith(QLatin1String("AbrirConexion, Descripcion: ")),
             qPrintable(errorLogText(equipo.inst)));
    // Closed here so that cleanup finds no shown error text; the failure was expected.
    CerrarVentanaError();
}

void tst_MenuStock::productoHechoEn()
{
    Equipo equipo;
    Connection &c = equipo.base();
    int n = 1;
    // A braced list is evaluated left to right, so n++ runs before arg(n). Code "1" is named P2,
    // "2" is P3 and "3" is P4, with hechoen 1, 2 and Null.
    for (const QVariant &hecho : {QVariant(1), QVariant(2), QVariant()})
        c.execute(QStringLiteral("insert into productos (codigo, nombre, hechoen) values (?, ?, "
                                 "?)"),
                  {QString::number(n++), QStringLiteral("P%1").arg(n), hecho});
    QString lugar = QStringLiteral("x");
    QString nombre = QStringLiteral("x");
    // hechoen 1 gives "Barra"; 2 and Null both give "Cocina".
    ObtenerProductoHechoEn(c, 1, lugar, nombre);
    QCOMPARE(lugar, QStringLiteral("Barra"));
    QCOMPARE(nombre, QStringLiteral("P2"));
    ObtenerProductoHechoEn(c, 2, lugar, nombre);
    QCOMPARE(lugar, QStringLiteral("Cocina"));
    ObtenerProductoHechoEn(c, 3, lugar, nombre);
    QCOMPARE(lugar, QStringLiteral("Cocina"));
    // For codes with no product both outputs are cleared, which is why they were first set to "x".
    for (qint64 codigo : {qint64(-1), qint64(99)}) {
        ObtenerProductoHechoEn(c, codigo, lugar, nombre);
        QCOMPARE(lugar, QString());
        QCOMPARE(nombre, QString());
    }
}

namespace {

// Stock started on the computer with the real menu; returns it.
frmMenu *arrancarConMenu(Equipo &equipo)
{
    // Principal must be running for the start to reach the menu; MainStock with no factory builds
    // the real frmMenu.
    equipo.programas->run(QStringLiteral("Principal"));
    if (MainStock() != FinArranqueStock::Menu)
        return nullptr;
    return MenuStock();
}

} // namespace

void tst_MenuStock::ediciones_data()
{
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("imagen");
    QTest::newRow("RESTAURANTE") << "RESTAURANTE"
                                 << "GESTION DE RESTAURANTES"
                                 << "Image1";
    QTest::newRow("COPAS") << "COPAS"
                           << "GESTION DE BARES DE COPAS"
                           << "Image2";
    QTest::newRow("FASTFOOD") << "FASTFOOD"
                              << "GESTION DE RESTAURANTES"
                              << "Image4";
    // The edition match is case-sensitive: lower-case "restaurante" gets the same picture as
    // FASTFOOD, not RESTAURANTE's Image1.
    QTest::newRow("restaurante in lower case") << "restaurante"
                                               << "GESTION DE RESTAURANTES"
                                               << "Image4";
}

void tst_MenuStock::ediciones()
{
    QFETCH(QString, edicion);
    QFETCH(QString, titulo);
    QFETCH(QString, imagen);
    Equipo equipo;
    equipo.base().execute(
        QStringLiteral("insert into opciones (identificador, tipo_programa, "
                       "nombre, idioma) values (?, ?, ?, ?)"),
        {kParte1, edicion, QStringLiteral("Bar Sol"), QStringLiteral("CASTELLANO")});
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("Label4"))->text(), titulo);
    QCOMPARE(menu->ctl<QLabel>(QStringLiteral("lb_titulo"))->text(), QStringLiteral("Bar Sol"));
    for (const char *nombre : {"Image1", "Image2", "Image4"})
        QCOMPARE(menu->control(QLatin1String(nombre))->isVisible(),
                 imagen == QLatin1String(nombre));
    // Every entry is there, with its caption (the kitchen entry's set at load).
    for (const frmMenu::Entrada &e : frmMenu::Entradas()) {
        // Captions may wrap over lines, so line breaks are turned into spaces before comparing
        // with the entry table.
        const QString caption = menu->ctl<QPushButton>(QLatin1String(e.boton))
                                    ->text()
                                    .replace(QLatin1Char('\n'), QLatin1Char(' '));
        QCOMPARE(caption,
                 QLatin1String(e.boton) == QLatin1String("LbCitas")
                     ? QStringLiteral("Traspasos y movimientos de cocina")
                     : QString::fromUtf8(e.caption));
        QVERIFY(menu->control(QLatin1String(e.dibujo))->isVisible());
    }
    // The hidden maintenance password box starts closed.
    QVERIFY(!menu->control(QStringLiteral("frContraseñaVersion"))->isVisible());
}

void tst_MenuStock::restriccionesApaganEntradaYDibujo()
{
    Equipo equipo;
    Connection &c = equipo.base();
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, empleado) values (?, "
                             "?)"),
              {kParte1 + kParte2, 5});
    // Entries 40 (orders) and 47 (inventory) are denied to employee 5.
    for (int atributo : {40, 47})
        c.execute(QStringLiteral("insert into EmpleadosAtributos (CodEmpleado, CodAtributo, "
                                 "Tienda) values (?, ?, ?)"),
                  {5, atributo, QStringLiteral("Tienda")});
    equipo.programas->run(QStringLiteral("Yastrino"));
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    QCOMPARE(GlobalesDeStock().EmpleadoActual, 5L);
    for (const frmMenu::Entrada &e : frmMenu::Entradas()) {
        const bool denegada = QLatin1String(e.boton) == QLatin1String("lblPedidos")
                              || QLatin1String(e.boton) == QLatin1String("lbl_inventario");
        // A denied entry has both its caption and its picture disabled; every other entry has both
        // enabled.
        QCOMPARE(menu->control(QLatin1String(e.boton))->isEnabled(), !denegada);
        QCOMPARE(menu->control(QLatin1String(e.dibujo))->isEnabled(), !denegada);
    }
    // A restricted entry's picture does nothing, even pressed by code.
    menu->ctl<QPushButton>(QStringLiteral("btnPedidos"))->click();
    QVERIFY(equipo.programas->closed().isEmpty());
    QVERIFY(equipo.arranques->started.isEmpty());
}

void tst_MenuStock::cadaEntradaSeRestringe()
{
    // Every entry has its row in the permission catalogue, as the upgrade leaves it, so that
    // the security screen can deny it; denied, both its buttons are off.
    Equipo equipo;
    Connection &c = equipo.base();
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, empleado) values (?, "
                             "?)"),
              {kParte1 + kParte2, 5});
    for (const frmMenu::Entrada &e : frmMenu::Entradas()) {
        // An entry's permission code is found by form "frmMenu" and button name; a Null result
        // means the upgrade left it out of the catalogue.
        const QVariant codigo
            = c.scalar(QStringLiteral("select codigo from atributos where form = ? and boton = ?"),
                       {QStringLiteral("frmMenu"), QLatin1String(e.boton)});
        QVERIFY2(!codigo.isNull(),
                 qPrintable(QStringLiteral("%1 no está en el catálogo de permisos")
                                .arg(QLatin1String(e.boton))));
        // Employee 5 is denied each entry in turn, so at the end every entry is denied.
        c.execute(QStringLiteral("insert into EmpleadosAtributos (CodEmpleado, CodAtributo, "
                                 "Tienda) values (?, ?, ?)"),
                  {5, codigo, QStringLiteral("Tienda")});
    }
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    for (const frmMenu::Entrada &e : frmMenu::Entradas()) {
        QVERIFY2(!menu->control(QLatin1String(e.boton))->isEnabled(), e.boton);
        QVERIFY2(!menu->control(QLatin1String(e.dibujo))->isEnabled(), e.dibujo);
    }
}

void tst_MenuStock::pedidosCierraYArranca_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("caption") << "lblPedidos";
    QTest::newRow("picture") << "btnPedidos";
}

void tst_MenuStock::pedidosCierraYArranca()
{
    QFETCH(QString, control);
    Equipo equipo;
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    // Yastrino is started only after the menu is up, so the close seen below comes from the click
    // and not from the start.
    equipo.programas->run(QStringLiteral("Yastrino"));
    clickControl(*menu, control);
    // Orders first close the running Yastrino and then launch Yastrino.exe from the program
    // folder; Stock itself keeps running.
    QCOMPARE(equipo.programas->closed(), QStringList{QStringLiteral("Yastrino")});
    QCOMPARE(
        equipo.arranques->started,
        QStringList{QDir(equipo.inst.programFolder()).filePath(QStringLiteral("Yastrino.exe"))});
    QVERIFY(equipo.inst.ended.isEmpty());
}

void tst_MenuStock::listadosYAlmacenInterno_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("listing caption") << "lb_listado"
                                     << "frmListado"
                                     << "LISTADO DE PRODUCTOS POR PROVEEDOR";
    QTest::newRow("listing picture") << "bt_listado"
                                     << "frmListado"
                                     << "LISTADO DE PRODUCTOS POR PROVEEDOR";
    QTest::newRow("below minimum caption") << "lblproductos"
                                           << "frmListado"
                                           << "LISTADO DE PRODUCTOS CON STOCK BAJO MINIMOS";
    QTest::newRow("below minimum picture") << "btnproductos"
                                           << "frmListado"
                                           << "LISTADO DE PRODUCTOS CON STOCK BAJO MINIMOS";
    QTest::newRow("internal store") << "LbCitas"
                                    << "FRMALMACENINTERNO" << QString();
    QTest::newRow("internal store picture") << "BtCitas"
                                            << "FRMALMACENINTERNO" << QString();
}

void tst_MenuStock::listadosYAlmacenInterno()
{
    QFETCH(QString, control);
    QFETCH(QString, pantalla);
    QFETCH(QString, titulo);
    Equipo equipo;
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    clickControl(*menu, control);
    Form *abierta = nullptr;
    // Searches the menu's child forms for a visible one with the expected object name; if several
    // match, the last one is kept.
    for (Form *f : menu->findChildren<Form *>())
        if (f->objectName() == pantalla && f->isVisible())
            abierta = f;
    QVERIFY2(abierta, qPrintable(pantalla));
    // The internal store rows give no title, so only the listing screens have their title checked.
    if (!titulo.isEmpty())
        QCOMPARE(abierta->ctl<QLabel>(QStringLiteral("lbl_titulo"))->text(), titulo);
}

void tst_MenuStock::barraDeTareasVuelveAlTerminar()
{
    QList<bool> barra;
    // The action records each show or hide of the taskbar: Ocultar gives false and LiberarStock
    // gives true.
    BarraTareas::setAccion([&](bool visible) { barra << visible; });
    BarraTareas::Ocultar();
    LiberarStock();
    // The action captures the local list by reference, so it is reset before the list goes out of
    // scope.
    BarraTareas::setAccion({});
    QCOMPARE(barra, (QList<bool>{false, true}));
    QVERIFY(!BarraTareas::Oculta());
}

void tst_MenuStock::salirCierraPedidosYTermina()
{
    Equipo equipo;
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    equipo.programas->run(QStringLiteral("Yastrino"));
    // Exit closes the running Yastrino, ends Stock with code 0 and starts nothing.
    clickControl(*menu, QStringLiteral("BtSalir"));
    QCOMPARE(equipo.programas->closed(), QStringList{QStringLiteral("Yastrino")});
    QCOMPARE(equipo.inst.ended, QList<int>{0});
    QVERIFY(equipo.arranques->started.isEmpty());
}

void tst_MenuStock::entradaOcultaDeMantenimiento_data()
{
    QTest::addColumn<long>("empleado");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<bool>("abre");
    // Employee 0 opens the editor with no password; any other employee must type ClaveGerencia
    // exactly, with case and no empty text accepted.
    QTest::newRow("management mode") << 0L << "" << true;
    QTest::newRow("management password") << 5L << "Gerente1" << true;
    QTest::newRow("password differs in case") << 5L << "gerente1" << false;
    QTest::newRow("the old built-in password") << 5L << "BimTux#" << false;
    QTest::newRow("nothing typed") << 5L << "" << false;
}

void tst_MenuStock::entradaOcultaDeMantenimiento()
{
    QFETCH(long, empleado);
    QFETCH(QString, clave);
    QFETCH(bool, abre);
    Equipo equipo;
    equipo.base().execute(QStringLiteral("update VALORES_FIJOS set ClaveGerencia = ?"),
                          {QStringLiteral("Gerente1")});
    equipo.base().execute(QStringLiteral("insert into opciones_terminal (identificador, "
                                         "empleado) values (?, ?)"),
                          {kParte1 + kParte2, qlonglong(empleado)});
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    QWidget *caja = menu->control(QStringLiteral("frContraseñaVersion"));
    // Label6 shows the hidden password box; Command1 inside it checks the typed text.
    clickControl(*menu, QStringLiteral("Label6"));
    QVERIFY(caja->isVisible());
    typeInto(*menu, QStringLiteral("txtContraseña"), clave);
    clickControl(*menu, QStringLiteral("Command1"));
    QCOMPARE(caja->isVisible(), !abre);
    auto *editor = menu->findChild<MtoVersiones *>();
    QCOMPARE(editor && editor->isVisible(), abre);
    if (abre) {
        // Closed with "salir", it opens again from the entry.
        clickControl(*editor, QStringLiteral("Command1"));
        QVERIFY(!editor->isVisible());
        clickControl(*menu, QStringLiteral("Label6"));
        clickControl(*menu, QStringLiteral("Command1"));
        editor = menu->findChild<MtoVersiones *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(menu->findChildren<MtoVersiones *>().size(), 1);
    }
    if (!abre) {
        // Salir hides it; the typed text stays for the next time.
        clickControl(*menu, QStringLiteral("Command2"));
        QVERIFY(!caja->isVisible());
        clickControl(*menu, QStringLiteral("Label6"));
        QCOMPARE(menu->ctl<QLineEdit>(QStringLiteral("txtContraseña"))->text(), clave);
    }
    QVERIFY(equipo.inst.dialogs().shown.isEmpty());
}

// Another computer holds a table a screen reads as it opens (a long change of its own): the
// screen still opens, and what is logged and shown says in Spanish that the database is busy,
// on the log's one line.
void tst_MenuStock::pantallaConLaBaseOcupada()
{
    // Needs a PostgreSQL test server because the case depends on table locks.
    if (TestInstallation::skipPostgres())
        QSKIP("PostgreSQL test server not available");
    Equipo equipo(TestEngine::PostgreSQL);
    frmMenu *menu = arrancarConMenu(equipo);
    QVERIFY(menu);
    // The wait for the lock, shortened for the test.
    Conexion().execute(QStringLiteral("set lock_timeout = 300"));
    {
        Connection &otro = equipo.base();
        // The exclusive lock on proveedores is held for the life of t, which covers the click that
        // opens frmEntradaStock.
        Transaction t(otro);
        otro.execute(QStringLiteral("lock table proveedores in access exclusive mode"));
        clickControl(*menu, QStringLiteral("btnEntrada"));
    }
    auto *pantalla = menu->findChild<Form *>(QStringLiteral("frmEntradaStock"));
    QVERIFY(pantalla && pantalla->isVisible());

    const QString log = errorLogText(equipo.inst);
    // The log holds exactly one line, the load routine's name followed by the busy text and ending
    // in CRLF.
    QCOMPARE(log,
             QStringLiteral("frmEntradaStock_Load, Descripcion: ") + TextoBaseOcupada()
                 + QStringLiteral("\r\n"));
    // The error window gives the full busy text as the tooltip of its lblError label.
    QCOMPARE(VentanaError()->ctl<QLabel>(QStringLiteral("lblError"))->toolTip(),
             TextoBaseOcupada());
    // Each shown text is checked to leave out that string, so only the Spanish wording reaches the
    // user.
    for (const QString &texto : equipo.inst.dialogs().texts())
        QVERIFY2(!texto.contains(QLatin1String("55P03")), qPrintable(texto));
    CerrarVentanaError();
    // The connection goes before the server's database does.
    LiberarStock();
}

// Creates the application object that the widgets need, then runs every test slot of
// tst_MenuStock.
QTEST_MAIN(tst_MenuStock)
#include "tst_menustock.moc"
