/*
 * Qt Test cases for the customer record screen (frmClientes). The Pantalla helper opens the form
 * and gives short ways to read boxes, press on-screen keys and move the focus. Each test seeds
 * customers through Base and then drives the navigation buttons, the keyboard, the list grid and
 * the Nuevo, Eliminar, Aceptar and Cancelar buttons. Afterwards it checks the shown code, the box
 * texts, edit mode, which panels are visible, the recorded dialogs and the rows in the database.
 * Tests whose data function calls addEngineRows take an engine per row and run on both SQLite and
 * PostgreSQL.
 */
#include "GridView.h"
#include "ListaClientes.h"
#include "OnScreenKeyboard.h"
#include "PruebasClientes.h"
#include "frmClientes.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace PruebasClientes;

class tst_FrmClientes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheSecondCustomer_data() { addEngineRows(); }
    void opensOnTheSecondCustomer();
    void fillsWhatTheWindowManagerLeaves_data();
    void fillsWhatTheWindowManagerLeaves();
    void navigationButtons();
    void newCustomerOnTheKeyboard_data() { addEngineRows(); }
    void newCustomerOnTheKeyboard();
    void refusedSaveKeepsTheTypedValues();
    void deleteQuestionTurnsIntoAChange();
    void deletion_data() { addEngineRows(); }
    void deletion();
    void emptyFileStartsANewCustomerOnTheFirstChange();
    void keyboard_data();
    void keyboard();
    void typedKeysInThePhoneBoxes();
    void guardedControls_data();
    void guardedControls();
    void listClickShowsTheCustomer_data() { addEngineRows(); }
    void listClickShowsTheCustomer();
    void listClickInEditModeKeepsTheTypedChanges();
    void listShowAllRowAndSortButtons();
    void listFollowsSavesAndDeletions();
};

namespace {

// Owns one record screen. It is shown and pending events are run at construction, so its controls
// respond as soon as a test starts, and the form is destroyed with the helper.
struct Pantalla
{
    std::unique_ptr<frmClientes> f;

    Pantalla()
    {
        f = std::make_unique<frmClientes>();
        f->showModeless();
        QCoreApplication::processEvents();
    }
    ~Pantalla() { f.reset(); }

    QString texto(const char *caja) const { return f->ctl<QLineEdit>(QLatin1String(caja))->text(); }
    QString codigo() const { return f->ctl<QLabel>(QStringLiteral("lblCod"))->text(); }
    void tecla(int codigo) { f->ctl<QPushButton>(QStringLiteral("bt_letra"), codigo)->click(); }
    // A blank goes as the Blank key and every other character as its upper-case code, so "6A5"
    // presses '6', 'A' and '5'.
    void teclas(const QString &t)
    {
        for (QChar ch : t)
            tecla(ch == QLatin1Char(' ') ? OnScreenKeyboard::Blank : ch.toUpper().unicode());
    }
    // Events are run after setting the focus, so whatever the form does on focus-in has happened
    // before the next key is pressed.
    void foco(const char *caja)
    {
        QLineEdit *e = f->ctl<QLineEdit>(QLatin1String(caja));
        e->setFocus();
        QCoreApplication::processEvents();
    }
    // isHidden looks at the control's own hidden flag and not at its parents, so this reports what
    // the form chose to show or hide.
    bool visible(const char *control) const
    {
        return !f->control(QLatin1String(control))->isHidden();
    }
};

// Scrolls the row into view first, because an off-screen row's rectangle lies outside the viewport
// and a click there would miss it. It then clicks the centre of the row's column-2 cell.
void clicFila(frmClientes &f, int fila)
{
    auto *g = f.ctl<GridView>(QStringLiteral("List2"));
    g->scrollTo(g->model()->index(fila, 2));
    QTest::mouseClick(
        g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(fila, 2)).center());
}

// Inserted as 4, 2, 9. The screen steps through them in code order (2, 4, 9) and opens on the
// second of these, customer 4.
void tresClientes(Base &b)
{
    b.cliente(4, QStringLiteral("Luis"), QStringLiteral("Mora"), QStringLiteral("911"));
    b.cliente(2, QStringLiteral("Ana"), QStringLiteral("Ruiz"), QStringLiteral("922"));
    b.cliente(9, QStringLiteral("Eva"), QStringLiteral("Sanz"), QStringLiteral("933"));
}

} // namespace

// Customer 4 gets a sale, so the Atendido box shows its employee and the last-visit box shows its
// date as day/month/year.
void tst_FrmClientes::opensOnTheSecondCustomer()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    tresClientes(b);
    b.venta(1, 4, QStringLiteral("Marta"), QDate(2025, 6, 1));
    Pantalla p;
    QCOMPARE(p.codigo(), QStringLiteral("4"));
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Luis"));
    QCOMPARE(p.texto("txtTlfFijo"), QStringLiteral("911"));
    QCOMPARE(p.texto("txtAtendido"), QStringLiteral("Marta"));
    QCOMPARE(p.texto("txtUltimaVisita"), QStringLiteral("01/06/2025"));
    QVERIFY(!p.f->modoEdicion());
    QVERIFY(p.visible("frm_botones"));
    QVERIFY(!p.visible("fr_teclas"));
    QVERIFY(errorLogText(b.inst).isEmpty());
    // The list marks no customer but the one touched: not its first row while the record
    // shows the second, also once the list has the focus.
    auto *g = p.f->ctl<GridView>(QStringLiteral("List2"));
    p.f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.f.get()));
    g->setFocus(Qt::TabFocusReason);
    QVERIFY(g->hasFocus());
    // Taking the focus must not make a list row current or selected.
    QVERIFY(!g->currentIndex().isValid());
    QVERIFY(!g->selectionModel()->hasSelection());
    clicFila(*p.f, 2);
    QCOMPARE(g->currentIndex().row(), 2);
    // The clicked row's code is looked up through the list, since its row order is the list's own
    // and not the record screen's.
    QCOMPARE(p.codigo(), QString::number(p.f->lista().codigoDeFila(2)));
}

void tst_FrmClientes::fillsWhatTheWindowManagerLeaves_data()
{
    QTest::addColumn<QRect>("libre");
    QTest::newRow("whole screen") << QRect(0, 0, 1024, 768);
    QTest::newRow("panel at the top") << QRect(0, 28, 1024, 740);
    QTest::newRow("panel at the left") << QRect(40, 0, 984, 768);
}

// No strip of the screen beneath stays in sight (or within reach of a finger).
void tst_FrmClientes::fillsWhatTheWindowManagerLeaves()
{
    // The screen is given this available area before the form opens, and the form's geometry must
    // match it exactly.
    QFETCH(QRect, libre);
    Base b(TestEngine::SQLite);
    tresClientes(b);
    b.inst.platform().setAvailableGeometry(libre);
    Pantalla p;
    QCOMPARE(p.f->geometry(), libre);
}

// Walks 2 → 4 → 9 and back. The buttons that lead before the first row or past the last are
// hidden.
void tst_FrmClientes::navigationButtons()
{
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    clickControl(*p.f, QStringLiteral("cmdPrimero"));
    QCOMPARE(p.codigo(), QStringLiteral("2"));
    QVERIFY(!p.visible("cmdPrimero") && !p.visible("cmdAnterior"));
    QVERIFY(p.visible("cmdSiguiente") && p.visible("cmdUltimo"));
    clickControl(*p.f, QStringLiteral("cmdSiguiente"));
    clickControl(*p.f, QStringLiteral("cmdSiguiente"));
    QCOMPARE(p.codigo(), QStringLiteral("9"));
    // On the last row, not yet past it.
    QVERIFY(p.visible("cmdSiguiente"));
    QVERIFY(p.visible("cmdPrimero") && p.visible("cmdAnterior"));
    // Siguiente on the last row keeps customer 9. Only then are Siguiente and Ultimo hidden.
    clickControl(*p.f, QStringLiteral("cmdSiguiente"));
    QCOMPARE(p.codigo(), QStringLiteral("9"));
    QVERIFY(!p.visible("cmdSiguiente") && !p.visible("cmdUltimo"));
    clickControl(*p.f, QStringLiteral("cmdAnterior"));
    QCOMPARE(p.codigo(), QStringLiteral("4"));
    QVERIFY(p.visible("cmdSiguiente") && p.visible("cmdUltimo"));
    clickControl(*p.f, QStringLiteral("cmdUltimo"));
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Eva"));
    // Navigation shows; it never starts a change.
    QVERIFY(!p.f->modoEdicion());
}

void tst_FrmClientes::newCustomerOnTheKeyboard()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    tresClientes(b);
    Pantalla p;
    // Nuevo enters edit mode, swaps the buttons for the keyboard panel and offers code 10, one
    // above the highest code 9. It then moves the focus to the fixed phone box.
    clickControl(*p.f, QStringLiteral("cmdNuevo"));
    QVERIFY(p.f->modoEdicion());
    QVERIFY(p.visible("fr_teclas"));
    QVERIFY(!p.visible("frm_botones"));
    QCOMPARE(p.codigo(), QStringLiteral("10"));
    QCOMPARE(p.texto("txtNombre"), QString());
    QCOMPARE(p.texto("txtAtendido"), QString());
    QTRY_COMPARE(QApplication::focusWidget(), p.f->control(QStringLiteral("txtTlfFijo")));
    p.teclas(QStringLiteral("6A5"));
    QCOMPARE(p.texto("txtTlfFijo"), QStringLiteral("65"));
    p.foco("txtNombre");
    p.teclas(QStringLiteral("ODIA"));
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("ODIA"));
    p.foco("txtApellidos");
    // The apostrophe typed in "d'Or" is stored and shown back as a backquote, and the admission
    // date comes from the test clock kHoy.
    typeInto(*p.f, QStringLiteral("txtApellidos"), QStringLiteral("d'Or"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QVERIFY(b.inst.dialogs().shown.isEmpty());
    QVERIFY(!p.f->modoEdicion());
    const Recordset rs = b.c().query(QStringLiteral(
        "select nombre, apellidos, telefono, ingreso from clientes where codigo = 10"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("apellidos")), QStringLiteral("d`Or"));
    QCOMPARE(rs.text(QStringLiteral("telefono")), QStringLiteral("65"));
    QCOMPARE(rs.value(QStringLiteral("ingreso")).toDate(), kHoy);
    // Shown as stored; the list has it.
    QCOMPARE(p.texto("txtApellidos"), QStringLiteral("d`Or"));
    QCOMPARE(p.f->modelo().tabla().count(), 4);

    // A change, typed straight into a box in browse mode.
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("X"));
    QVERIFY(p.f->modoEdicion());
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(b.c().scalar(QStringLiteral("select count(*) from clientes")).toLongLong(), 4);
    QCOMPARE(
        b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 10")).toString(),
        p.texto("txtNombre"));
}

void tst_FrmClientes::refusedSaveKeepsTheTypedValues()
{
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    // A new customer with only a phone is refused with the required-fields message. The form
    // leaves edit mode but keeps the typed "777" and the addition in progress, and no row is
    // inserted.
    clickControl(*p.f, QStringLiteral("cmdNuevo"));
    typeInto(*p.f, QStringLiteral("txtTlfFijo"), QStringLiteral("777"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(b.inst.dialogs().texts(),
             QStringList{QStringLiteral("Rellene los campos que estén marcados con *.")});
    QCOMPARE(b.inst.dialogs().shown.first().title, QStringLiteral("Mantenimiento"));
    QVERIFY(!p.f->modoEdicion());
    QCOMPARE(p.texto("txtTlfFijo"), QStringLiteral("777"));
    QVERIFY(p.f->modelo().AltaEnCurso);
    QCOMPARE(b.c().scalar(QStringLiteral("select count(*) from clientes")).toLongLong(), 3);

    // "x|y" is refused with its own message.
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("x|y"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(
        b.inst.dialogs().shown.last().text,
        QStringLiteral("Esta utilizando caracteres no permitidos ('|', '='), revise los datos."));
    QCOMPARE(b.inst.dialogs().shown.last().icon, Dialogs::Icon::Critical);
    QCOMPARE(b.c().scalar(QStringLiteral("select count(*) from clientes")).toLongLong(), 3);

    // Cancel goes back to the customer shown before.
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("z"));
    clickControl(*p.f, QStringLiteral("cmdCancelar"));
    QVERIFY(!p.f->modelo().AltaEnCurso);
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Luis"));
    QCOMPARE(p.codigo(), QStringLiteral("4"));
}

void tst_FrmClientes::deleteQuestionTurnsIntoAChange()
{
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    // Eliminar enters edit mode and shows the question label Label9. A key typed into a box hides
    // the label and turns the deletion into a change: "S" is appended, Luis becomes LuisS, and the
    // customer is kept.
    clickControl(*p.f, QStringLiteral("cmdEliminar"));
    QVERIFY(p.f->modoEdicion());
    QVERIFY(p.visible("Label9"));
    p.foco("txtNombre");
    p.teclas(QStringLiteral("S"));
    QVERIFY(!p.visible("Label9"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(
        b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 4")).toString(),
        QStringLiteral("LuisS"));
    QCOMPARE(b.c().scalar(QStringLiteral("select count(*) from clientes")).toLongLong(), 3);
}

void tst_FrmClientes::deletion()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    tresClientes(b);
    // Customer 4 has an open sale, so deleting it is refused with a message and all three
    // customers remain.
    b.ventaAbierta(5, 4);
    Pantalla p;
    clickControl(*p.f, QStringLiteral("cmdEliminar"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(b.inst.dialogs().texts(),
             QStringList{
                 QStringLiteral("El cliente tiene ventas activas, para poder borrarlo antes tiene "
                                "que cerrar sus ventas activas.")});
    QCOMPARE(b.c().scalar(QStringLiteral("select count(*) from clientes")).toLongLong(), 3);
    QVERIFY(!p.f->modoEdicion());

    clickControl(*p.f, QStringLiteral("cmdUltimo"));
    // Eliminar followed by Cancelar leaves BorradoConfirmado at 0 and deletes nothing. Eliminar
    // followed by Aceptar then removes customer 9 and shows customer 2, the first one.
    clickControl(*p.f, QStringLiteral("cmdEliminar"));
    clickControl(*p.f, QStringLiteral("cmdCancelar"));
    QCOMPARE(p.f->BorradoConfirmado, 0);
    QCOMPARE(b.c().scalar(QStringLiteral("select count(*) from clientes")).toLongLong(), 3);

    clickControl(*p.f, QStringLiteral("cmdEliminar"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(
        b.c().scalar(QStringLiteral("select count(*) from clientes where codigo = 9")).toLongLong(),
        0);
    // The first customer afterwards.
    QCOMPARE(p.codigo(), QStringLiteral("2"));
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Ana"));
    QVERIFY(!p.f->modoEdicion());
}

void tst_FrmClientes::emptyFileStartsANewCustomerOnTheFirstChange()
{
    Base b(TestEngine::SQLite);
    Pantalla p;
    QCOMPARE(p.texto("txtNombre"), QString());
    // With no customers, Siguiente leaves the boxes empty instead of failing.
    clickControl(*p.f, QStringLiteral("cmdSiguiente"));
    QCOMPARE(p.texto("txtNombre"), QString());
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("A"));
    // The typed character is lost; the new customer takes code 1 and the fixed phone box.
    QVERIFY(p.f->modoEdicion());
    QVERIFY(p.f->modelo().AltaEnCurso);
    QCOMPARE(p.codigo(), QStringLiteral("1"));
    QCOMPARE(p.texto("txtNombre"), QString());
    QTRY_COMPARE(QApplication::focusWidget(), p.f->control(QStringLiteral("txtTlfFijo")));
    // Once the new customer has started, typing works normally and the save stores "Ana" under
    // code 1.
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("Ana"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(
        b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 1")).toString(),
        QStringLiteral("Ana"));
}

// Each row gives a box, its starting text, the key codes pressed and the text expected. For
// example, {'A', '1', ',', '2'} in the fixed phone keeps only the digits, "12". A comma alone
// stays out of txtPiso, but after "2" it is kept.
void tst_FrmClientes::keyboard_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("despues");
    QTest::newRow("letters into the fixed phone") << "txtTlfFijo"
                                                  << "" << QList<int>{'A', '1', ',', '2'} << "12";
    QTest::newRow("letters into the mobile") << "txtTlfMovil"
                                             << "6" << QList<int>{'Z', '7'} << "67";
    QTest::newRow("letters into the number") << "txtNum"
                                             << "" << QList<int>{'B', '3'} << "3";
    QTest::newRow("a lone comma") << "txtPiso"
                                  << "" << QList<int>{','} << "";
    QTest::newRow("comma after text") << "txtPiso"
                                      << "" << QList<int>{'2', ','} << "2,";
    QTest::newRow("erase on empty") << "txtPuerta"
                                    << "" << QList<int>{8} << "";
    QTest::newRow("erase") << "txtNombre"
                           << "" << QList<int>{'A', 'B', 8} << "A";
    // In the e-mail row, 'A' and key 64 each add a character while key 13 adds nothing, giving
    // "A@".
    QTest::newRow("ok types nothing") << "txtEmail"
                                      << "" << QList<int>{'A', 13, 64} << "A@";
    QTest::newRow("enye and blank") << "txtApellidos"
                                    << "" << QList<int>{'N', 209, 32, 'A'} << "NÑ A";
}

void tst_FrmClientes::keyboard()
{
    QFETCH(QString, caja);
    QFETCH(QString, antes);
    QFETCH(QList<int>, teclas);
    QFETCH(QString, despues);
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    // Keys do nothing before a box has had the focus.
    p.tecla('A');
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Luis"));
    // Nuevo opens the boxes for typing, and setting the starting text before the focus moves gives
    // the keys a known base to build on.
    clickControl(*p.f, QStringLiteral("cmdNuevo"));
    p.f->ctl<QLineEdit>(caja)->setText(antes);
    p.foco(caja.toLatin1().constData());
    for (int t : teclas)
        p.tecla(t);
    QCOMPARE(p.texto(caja.toLatin1().constData()), despues);
    // The box the keys go to is yellow.
    QCOMPARE(Form::backColour(p.f->control(caja)), 0xFFFF);
}

// Keys typed on a physical keyboard are filtered too: "9a1.2,3 4" leaves "91234" in the fixed
// phone box, and Backspace still deletes.
void tst_FrmClientes::typedKeysInThePhoneBoxes()
{
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    clickControl(*p.f, QStringLiteral("cmdNuevo"));
    typeInto(*p.f, QStringLiteral("txtTlfFijo"), QStringLiteral("9a1.2,3 4"));
    QCOMPARE(p.texto("txtTlfFijo"), QStringLiteral("91234"));
    QTest::keyClick(p.f->control(QStringLiteral("txtTlfFijo")), Qt::Key_Backspace);
    QCOMPARE(p.texto("txtTlfFijo"), QStringLiteral("9123"));
    // Enter in the name goes on to the surnames.
    p.foco("txtNombre");
    QTest::keyClick(p.f->control(QStringLiteral("txtNombre")), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), p.f->control(QStringLiteral("txtApellidos")));
}

// empleado is the current employee and denegado the attribute code denied to that employee, with 0
// meaning none. The four booleans are the expected enabled states of Nuevo, Command3 and Eliminar,
// and whether the name box takes typing. Employee -1 is refused everything, employee 0 is allowed
// everything, and denying 18 or 19 turns off change or delete respectively.
void tst_FrmClientes::guardedControls_data()
{
    QTest::addColumn<long>("empleado");
    QTest::addColumn<int>("denegado");
    QTest::addColumn<bool>("nuevo");
    QTest::addColumn<bool>("modificar");
    QTest::addColumn<bool>("eliminar");
    QTest::addColumn<bool>("escribe");
    QTest::newRow("management") << 0L << 0 << true << true << true << true;
    QTest::newRow("nobody known") << -1L << 0 << false << false << false << false;
    QTest::newRow("denied change") << 3L << 18 << true << false << true << false;
    QTest::newRow("denied delete") << 3L << 19 << true << true << false << true;
}

void tst_FrmClientes::guardedControls()
{
    QFETCH(long, empleado);
    QFETCH(int, denegado);
    QFETCH(bool, nuevo);
    QFETCH(bool, modificar);
    QFETCH(bool, eliminar);
    QFETCH(bool, escribe);
    Base b(TestEngine::SQLite);
    tresClientes(b);
    // Ties attribute codes 17, 18 and 19 to cmdNuevo, Command3 and cmdEliminar on frmClientes,
    // which is how denegado reaches a control.
    b.c().execute(
        QStringLiteral("insert into atributos (codigo, form, boton) values (17, 'frmClientes', "
                       "'cmdNuevo'), (18, 'frmClientes', 'Command3'), (19, 'frmClientes', "
                       "'cmdEliminar')"));
    if (denegado)
        b.denegar(empleado, denegado);
    // The employee is set before Pantalla builds the form, so the form sees these rights when it
    // opens.
    VariablesClientes().EmpleadoActual = empleado;
    Pantalla p;
    QCOMPARE(p.f->control(QStringLiteral("cmdNuevo"))->isEnabled(), nuevo);
    QCOMPARE(p.f->control(QStringLiteral("Command3"))->isEnabled(), modificar);
    QCOMPARE(p.f->control(QStringLiteral("cmdEliminar"))->isEnabled(), eliminar);
    QCOMPARE(p.f->ctl<QLineEdit>(QStringLiteral("txtNombre"))->isReadOnly(), !escribe);
    // A denied employee's typing changes nothing.
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("Z"));
    QCOMPARE(p.texto("txtNombre"), escribe ? QStringLiteral("LuisZ") : QStringLiteral("Luis"));
    QCOMPARE(p.f->modoEdicion(), escribe);
    // When adding is allowed, any change started above is cancelled first. Nuevo then makes the
    // name box writable even for an employee who may not change customers.
    if (nuevo) {
        if (p.f->modoEdicion())
            clickControl(*p.f, QStringLiteral("cmdCancelar"));
        // Adding is allowed: the boxes take text while the new customer is entered.
        clickControl(*p.f, QStringLiteral("cmdNuevo"));
        QVERIFY(!p.f->ctl<QLineEdit>(QStringLiteral("txtNombre"))->isReadOnly());
    }
}

void tst_FrmClientes::listClickShowsTheCustomer()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    tresClientes(b);
    Pantalla p;
    ListaClientes &l = p.f->lista();
    QCOMPARE(l.rowCount(), 3);
    // A click on customer 9's row shows Eva in browse mode, without starting a change.
    clicFila(*p.f, l.filaDeCodigo(9));
    QCOMPARE(p.codigo(), QStringLiteral("9"));
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Eva"));
    QVERIFY(!p.f->modoEdicion());
    // Below the last row and on the header: nothing.
    auto *g = p.f->ctl<GridView>(QStringLiteral("List2"));
    // A click below the last row and one on the header must both leave customer 9 shown and raise
    // no dialog.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(5, g->viewport()->height() - 3));
    clickAtCentre(g->horizontalHeader());
    QCOMPARE(p.codigo(), QStringLiteral("9"));
    QVERIFY(b.inst.dialogs().shown.isEmpty());
}

void tst_FrmClientes::listClickInEditModeKeepsTheTypedChanges()
{
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("ito"));
    QVERIFY(p.f->modoEdicion());
    // While a change is pending, a click in the list keeps customer 4 and the typed "Luisito" and
    // shows a message. Aceptar then saves to 4 and leaves 9 untouched.
    clicFila(*p.f, p.f->lista().filaDeCodigo(9));
    QCOMPARE(p.codigo(), QStringLiteral("4"));
    QCOMPARE(p.texto("txtNombre"), QStringLiteral("Luisito"));
    QVERIFY(p.f->modoEdicion());
    QCOMPARE(
        b.inst.dialogs().texts(),
        QStringList{QStringLiteral("Acepte o cancele los cambios antes de elegir otro cliente.")});
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(
        b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 4")).toString(),
        QStringLiteral("Luisito"));
    QCOMPARE(
        b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 9")).toString(),
        QStringLiteral("Eva"));
}

void tst_FrmClientes::listShowAllRowAndSortButtons()
{
    Base b(TestEngine::SQLite);
    // Inserts codes 40 down to 1. Each customer gets a name N01 to N40, phone 1000 - i and an
    // admission date that grows with its code.
    for (int i = 40; i >= 1; --i)
        b.cliente(i,
                  QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')),
                  {},
                  QString::number(1000 - i),
                  QDate(2020, 1, 1).addDays(i * 37));
    Pantalla p;
    ListaClientes &l = p.f->lista();
    // The list starts with 31 customers, codes 40 down to 10, below a show-all row at row 0, which
    // makes 32 rows. The code column is hidden.
    QCOMPARE(l.rowCount(), 32);
    QVERIFY(l.esMostrarTodos(0));
    auto *g = p.f->ctl<GridView>(QStringLiteral("List2"));
    QCOMPARE(g->currentIndex().row(), 0);
    QVERIFY(g->isColumnHidden(TablaClientes::CodCliente));
    clickControl(*p.f, QStringLiteral("cmdOrdenarNom"));
    QVERIFY(l.esMostrarTodos(0));
    QCOMPARE(l.codigoDeFila(1), 10); // the load order gave 40 down to 10
    clickControl(*p.f, QStringLiteral("cmdOrdenarCod"));
    // Among codes 10 to 40, code 40 has the lowest phone number, 1000 - 40 = 960, so it comes
    // first after this sort.
    QCOMPARE(l.codigoDeFila(1), 40); // phone 960
    clickControl(*p.f, QStringLiteral("cmdOrdenarAlta"));
    QCOMPARE(l.codigoDeFila(1), 10);
    // The show-all row still answers after a sort.
    const QString antes = p.codigo();
    // Clicking the show-all row loads all 40 customers without changing the one on the record.
    clicFila(*p.f, 0);
    QCOMPARE(l.rowCount(), 40);
    QCOMPARE(p.codigo(), antes);
}

void tst_FrmClientes::listFollowsSavesAndDeletions()
{
    Base b(TestEngine::SQLite);
    tresClientes(b);
    Pantalla p;
    ListaClientes &l = p.f->lista();
    // A new customer saved from the record screen appears in the list at once, as row 3 with code
    // 10 and its admission date filled in.
    clickControl(*p.f, QStringLiteral("cmdNuevo"));
    typeInto(*p.f, QStringLiteral("txtNombre"), QStringLiteral("Rosa"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(l.rowCount(), 4);
    QCOMPARE(l.codigoDeFila(3), 10);
    QCOMPARE(l.index(3, TablaClientes::FechaAlta).data().toString(), QStringLiteral("14/05/2026"));
    clicFila(*p.f, l.filaDeCodigo(2));
    // Setting the text starts a change. After saving, the list's name column shows the new name
    // joined with the surnames.
    p.f->ctl<QLineEdit>(QStringLiteral("txtNombre"))->setText(QStringLiteral("Anita"));
    QVERIFY(p.f->modoEdicion());
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(l.index(l.filaDeCodigo(2), TablaClientes::Nombre).data().toString(),
             QStringLiteral("Anita Ruiz"));
    // Deleting the shown customer removes its row, and filaDeCodigo answers -1 for a code the list
    // no longer holds.
    clickControl(*p.f, QStringLiteral("cmdEliminar"));
    clickControl(*p.f, QStringLiteral("cmdAceptar"));
    QCOMPARE(l.rowCount(), 3);
    QCOMPARE(l.filaDeCodigo(2), -1);
}

// QTEST_MAIN gives the test its main function. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(tst_FrmClientes)
#include "tst_frmclientes.moc"
