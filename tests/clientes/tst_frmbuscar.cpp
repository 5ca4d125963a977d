/*
 * Qt Test cases for the customer search form (frmBuscar). Each test builds a database through Base
 * and fills the clientes table. The Busqueda helper then opens the form, types into its boxes and
 * clicks cmdbuscar. Checks cover the codes in the result grid and their order, the text left in
 * each box, the dialogs Base recorded and the error log. The data-driven tests run every case on
 * both SQLite and PostgreSQL. Other tests check that the query plan reads through indexes, drive
 * the on-screen keyboard, pick a row into the shared result string, close the form from the record
 * screen and measure column widths against their texts.
 */
#include "Catalogue.h"
#include "EsquemaPruebas.h"
#include "GridModel.h"
#include "GridView.h"
#include "ModeloClientes.h"
#include "OnScreenKeyboard.h"
#include "PruebasClientes.h"
#include "frmBuscar.h"
#include "frmClientes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace PruebasClientes;

// Registers CriteriosBusquedaClientes as a metatype so it can be a QTest data column and be read
// back with QFETCH in searchesFindTheirRowsThroughAnIndex.
Q_DECLARE_METATYPE(CriteriosBusquedaClientes)

class tst_FrmBuscar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void search_data();
    void search();
    void apostropheAndBackquoteFindEachOther_data();
    void apostropheAndBackquoteFindEachOther();
    void nullColumnsShowAsEmptyTexts_data();
    void nullColumnsShowAsEmptyTexts();
    void eachSearchResetsTheGridAtMostOnce_data();
    void eachSearchResetsTheGridAtMostOnce();
    void searchesFindTheirRowsThroughAnIndex_data();
    void searchesFindTheirRowsThroughAnIndex();
    void keyboard();
    void pickingARow();
    void closingAnswersNoCustomer_data();
    void closingAnswersNoCustomer();
    void cellsShowTheirWholeText_data();
    void cellsShowTheirWholeText();
};

namespace {

// Fills the four customers most search tests expect. Sorted by name (Ana, Bea, Carlos, D'Artagnan)
// their codes read 1, 2, 3, 4, so an expected list of {1, 2, 3, 4} shows that the grid orders by
// name and not by insertion. Customers 4 and 2 carry apostrophes in the name and the surnames for
// the quote cases.
void clientesBusqueda(Base &b)
{
    // The mobile number goes into the fax column, and cif is "X" followed by the code, so customer
    // 1 gets "X1". search checks both of these in the grid.
    const auto alta = [&](qint64 codigo,
                          const char *nombre,
                          const char *apellidos,
                          const char *tel,
                          const char *movil,
                          const char *email,
                          const char *cp,
                          const char *dir) {
        b.c().execute(QStringLiteral("insert into clientes (codigo, nombre, apellidos, telefono, "
                                     "fax, e_mail, codigo_postal, direccion, cif) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {codigo,
                       QString::fromUtf8(nombre),
                       QString::fromUtf8(apellidos),
                       QString::fromUtf8(tel),
                       QString::fromUtf8(movil),
                       QString::fromUtf8(email),
                       QString::fromUtf8(cp),
                       QString::fromUtf8(dir),
                       QStringLiteral("X%1").arg(codigo)});
    };
    // Inserted out of name order.
    alta(3, "Carlos", "Diaz", "933", "655", "carlos@x.es", "28002", "Calle Luna");
    alta(1, "Ana", "Ruiz", "612", "699", "ana@x.es", "28001", "Calle Mayor");
    alta(4, "D'Artagnan", "Gascon", "618", "", "dar@z.fr", "64000", "Rue Neuve");
    alta(2, "Bea", "O'Neill", "915", "613", "bea@y.com", "08001", "Plaza Sol");
}

// Owns one search form tied to resultado. resultado is declared before f, so it is built first and
// destroyed last. Its starting text lets a test see whether the form wrote to it: pickingARow
// finds "-1" there after a click on an empty grid.
struct Busqueda
{
    QString resultado = QStringLiteral("sin tocar");
    std::unique_ptr<frmBuscar> f;
    Busqueda()
    {
        // The form is shown and pending events are run before any test touches it, so its widgets
        // are live when text is set or buttons are clicked.
        f = std::make_unique<frmBuscar>(resultado);
        f->showModeless();
        QCoreApplication::processEvents();
    }
    QLineEdit *caja(const QString &n) const { return f->ctl<QLineEdit>(n); }
    GridView *grid() const { return f->ctl<GridView>(QStringLiteral("gridResultado")); }
    // Reads the codigo column of every grid row in display order, so a comparison checks both
    // which rows were found and the order they come in.
    QList<qint64> codigos() const
    {
        QList<qint64> r;
        for (int i = 0; i < grid()->rowCount(); ++i)
            r << grid()->value(i, QStringLiteral("codigo")).toLongLong();
        return r;
    }
};

} // namespace

// Each case gives the box to type in, the text typed, the codes expected in order and the box's
// text after the search. Its 14 cases are repeated for both engines, giving 28 rows.
void tst_FrmBuscar::search_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<qint64>>("codigos");
    QTest::addColumn<QString>("despues"); // the box after the search
    struct Caso
    {
        const char *nombre, *caja, *texto;
        QList<qint64> codigos;
        const char *despues;
    };
    // Worked case for "phone: fixed or mobile": "61" matches Ana's 612 and D'Artagnan's 618 in the
    // phone column and Bea's 613 in the mobile column, but not Carlos (933/655), giving {1, 2, 4}.
    // "arlos" finds nothing, which shows that matches start at the beginning of the field. "*"
    // leaves the box empty, while "%" comes back as "*".
    const Caso casos[] = {
        {"all empty: everyone by name", "txtNombre", "", {1, 2, 3, 4}, ""},
        {"name star is no condition", "txtNombre", "*", {1, 2, 3, 4}, ""},
        {"name percent matches all, shows a star", "txtNombre", "%", {1, 2, 3, 4}, "*"},
        {"surnames percent shows a star", "txtApellidos", "%", {1, 2, 3, 4}, "*"},
        {"phone: fixed or mobile", "txtTelefono", "61", {1, 2, 4}, "61"},
        {"name, any case", "txtNombre", "an", {1}, "an"},
        {"underscore is a wildcard", "txtNombre", "c_r", {3}, "c_r"},
        {"apostrophe in the name", "txtNombre", "d'", {4}, "d'"},
        {"apostrophe in the surnames", "txtApellidos", "O'N", {2}, "O'N"},
        {"apostrophe alone", "txtDir", "'", {}, "'"},
        {"address column", "txtDir", "Calle", {1, 3}, "Calle"},
        {"e-mail column", "txtEmail", "carlos", {3}, "carlos"},
        {"postcode column", "txtCodigo", "280", {1, 3}, "280"},
        {"prefix, not anywhere", "txtNombre", "arlos", {}, "arlos"},
    };
    for (TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL})
        for (const Caso &c : casos)
            QTest::addRow("%s: %s", e == TestEngine::SQLite ? "sqlite" : "postgresql", c.nombre)
                << e << QString::fromLatin1(c.caja) << QString::fromLatin1(c.texto) << c.codigos
                << QString::fromLatin1(c.despues);
}

// Types into one box and searches. When nothing is found, exactly one message titled "Buscar" must
// appear and the form must stay open. Otherwise no dialog may appear.
void tst_FrmBuscar::search()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(QList<qint64>, codigos);
    QFETCH(QString, despues);
    Base b(engine);
    clientesBusqueda(b);
    Busqueda s;
    s.caja(caja)->setText(texto);
    clickControl(*s.f, QStringLiteral("cmdbuscar"));
    QCOMPARE(s.codigos(), codigos);
    QCOMPARE(s.caja(caja)->text(), despues);
    if (codigos.isEmpty()) {
        QCOMPARE(b.inst.dialogs().texts(),
                 QStringList{QStringLiteral("No existe ningún cliente con esas condiciones")});
        QCOMPARE(b.inst.dialogs().shown.first().title, QStringLiteral("Buscar"));
        QVERIFY(s.f->isVisible());
    } else {
        QVERIFY(b.inst.dialogs().shown.isEmpty());
        // Row content is only checked when Ana is the first row found. Her nombre cell must join
        // name and surnames, her fax cell shows her mobile number and her cif is derived from her
        // code.
        if (codigos.first() == 1) {
            QCOMPARE(s.grid()->text(0, QStringLiteral("nombre")), QStringLiteral("Ana Ruiz"));
            QCOMPARE(s.grid()->text(0, QStringLiteral("fax")), QStringLiteral("699"));
            QCOMPARE(s.grid()->text(0, QStringLiteral("cif")), QStringLiteral("X1"));
        }
    }
    QVERIFY(errorLogText(b.inst).isEmpty());
}

// Fifteen cases per engine, 30 rows in all. Customer 1 is saved through the model with backquotes,
// 2 is stored with apostrophes and 4 holds both kinds. Customers 3 and 5 put an "x" where the
// quote would be, so a quote treated as a wildcard would wrongly find them.
void tst_FrmBuscar::apostropheAndBackquoteFindEachOther_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<qint64>>("codigos");
    struct Caso
    {
        const char *nombre, *caja, *texto;
        QList<qint64> codigos;
    };
    // Worked case for "a quote first": every stored surname starts with "O`N", "D'A", "Ox" or is
    // empty, so a lone "'" matches none of them. "Marta O_Brien" finds both 1 and 3 because the
    // underscore is still a one-character wildcard.
    const Caso casos[] = {
        {"saved name, apostrophe typed", "txtNombre", "Marta O'Brien", {1}},
        {"saved name, backquote typed", "txtNombre", "marta o`brien", {1}},
        {"saved surnames", "txtApellidos", "O'Neill", {1}},
        {"saved surnames, an enye after", "txtApellidos", "o'neill PEÑ", {1}},
        {"saved address", "txtDir", "Calle O'Donnell", {1}},
        {"name put in with an apostrophe", "txtNombre", "Liam D'Arcy", {2}},
        {"name put in with an apostrophe, backquote typed", "txtNombre", "liam d`", {2}},
        {"surnames put in with an apostrophe, an enye after", "txtApellidos", "d`arcy ñ", {2}},
        {"address put in with an apostrophe", "txtDir", "rue d`al", {2}},
        {"the quote is no wildcard", "txtNombre", "Marta O'", {1}},
        {"nor a later one", "txtNombre", "ann o'dea o'h", {4}},
        {"both kinds in one name", "txtNombre", "Ann O`Dea O`Hara", {4}},
        {"a quote first", "txtApellidos", "'", {}},
        {"underscore still any one character", "txtNombre", "Marta O_Brien", {1, 3}},
        {"percent still any characters", "txtNombre", "Marta O%Brien", {1, 3}},
    };
    for (TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL})
        for (const Caso &c : casos)
            QTest::addRow("%s: %s", e == TestEngine::SQLite ? "sqlite" : "postgresql", c.nombre)
                << e << QString::fromLatin1(c.caja) << QString::fromUtf8(c.texto) << c.codigos;
}

// The customer file keeps a backquote for each apostrophe typed into the name, surnames and
// address boxes, and another program may keep the apostrophe: either one typed into the
// search finds both, and nothing else.
void tst_FrmBuscar::apostropheAndBackquoteFindEachOther()
{
    // Besides the codes, the test checks that a message appears exactly when the search finds
    // nothing, and that the error log stays empty.
    TEZ_FETCH_ENGINE(engine);
    QFETCH(QString, caja);
    QFETCH(QString, texto);
    QFETCH(QList<qint64>, codigos);
    Base b(engine);
    {
        // "Nuevo Cliente" as the record screen saves it.
        ModeloClientes m(b.c(), 0, [] { return kHoy; });
        // The model is opened with a fixed clock and flagged as an addition in progress, the way
        // the record screen starts a new customer, before GuardarCliente stores the record.
        m.Abrir();
        FichaCliente f = ModeloClientes::LimpiarFicha(QStringLiteral("1"));
        f.Nombre = QStringLiteral("Marta O'Brien");
        f.Apellidos = QStringLiteral("O'Neill Peñalver");
        f.Direccion = QStringLiteral("Calle O'Donnell");
        m.AltaEnCurso = true;
        QCOMPARE(m.GuardarCliente(f).resultado, ModeloClientes::Resultado::Hecho);
        // Confirms that the stored name has a backquote where the apostrophe was typed, which is
        // the condition the rest of this test depends on.
        QCOMPARE(b.c().scalar(QStringLiteral("select nombre from clientes where codigo = 1")),
                 QVariant(QStringLiteral("Marta O`Brien")));
    }
    // Inserts directly with SQL, bypassing the model, so these names keep exactly the quote
    // characters written here.
    const auto alta
        = [&](qint64 codigo, const char *nombre, const char *apellidos, const char *dir) {
              b.c().execute(
                  QStringLiteral("insert into clientes (codigo, nombre, apellidos, direccion) "
                                 "values (?, ?, ?, ?)"),
                  {codigo,
                   QString::fromUtf8(nombre),
                   QString::fromUtf8(apellidos),
                   QString::fromUtf8(dir)});
          };
    // As another program keeps them: the apostrophe itself, or both kinds.
    alta(2, "Liam D'Arcy", "D'Arcy Ñúñez", "Rue d'Alsace");
    alta(4, "Ann O`Dea O'Hara", "", "");
    // What a quote taken for any character would find too.
    alta(3, "Marta OxBrien", "OxNeill Peñalver", "Calle OxDonnell");
    // Customer 5 differs from customer 4 only at the second quote, so "nor a later one" proves
    // that a quote later in the text is no wildcard either.
    alta(5, "Ann O`Dea OxHara", "", "");
    Busqueda s;
    s.caja(caja)->setText(texto);
    clickControl(*s.f, QStringLiteral("cmdbuscar"));
    QCOMPARE(s.codigos(), codigos);
    QCOMPARE(b.inst.dialogs().texts().isEmpty(), !codigos.isEmpty());
    QVERIFY(errorLogText(b.inst).isEmpty());
}

void tst_FrmBuscar::nullColumnsShowAsEmptyTexts_data()
{
    addEngineRows();
}

// A customer with only some columns filled: the empty ones show as empty texts, and the name
// column still joins name and surnames with one blank.
void tst_FrmBuscar::nullColumnsShowAsEmptyTexts()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    // Customer 7 has only a name, and customer 8 has only surnames and a phone. Every other column
    // of both rows is left null.
    b.c().execute(QStringLiteral("insert into clientes (codigo, nombre) values (?, ?)"),
                  {7, QStringLiteral("Eva")});
    b.c().execute(
        QStringLiteral("insert into clientes (codigo, apellidos, telefono) values (?, ?, ?)"),
        {8, QStringLiteral("Zubiri"), QStringLiteral("944")});
    Busqueda s;
    clickControl(*s.f, QStringLiteral("cmdbuscar"));
    // Where a Null name sorts is the engine's business.
    QCOMPARE(s.grid()->rowCount(), 2);
    // Rows are keyed by code, so the checks hold whichever order the engine puts them in.
    QHash<qint64, QStringList> filas;
    for (int i = 0; i < 2; ++i) {
        QStringList &r = filas[s.grid()->value(i, QStringLiteral("codigo")).toLongLong()];
        for (const char *c : {"telefono", "fax", "nombre", "codigo_postal", "cif"})
            r << s.grid()->value(i, QLatin1String(c)).toString();
    }
    // A null name joined to "Zubiri" gives " Zubiri", and "Eva" with null surnames gives "Eva ".
    // The blank between the two parts stays, and each null becomes an empty text.
    QCOMPARE(filas.value(8), (QStringList{"944", "", " Zubiri", "", ""}));
    QCOMPARE(filas.value(7), (QStringList{"", "", "Eva ", "", ""}));
    QVERIFY(errorLogText(b.inst).isEmpty());
}

void tst_FrmBuscar::eachSearchResetsTheGridAtMostOnce_data()
{
    addEngineRows();
}

// Typing searches again on every keystroke: the grid is redrawn once per search, and not at
// all while the searches keep finding nothing.
void tst_FrmBuscar::eachSearchResetsTheGridAtMostOnce()
{
    TEZ_FETCH_ENGINE(engine);
    Base b(engine);
    clientesBusqueda(b);
    Busqueda s;
    // Counts the grid model's resets, one signal for each time the grid is redrawn from scratch.
    QSignalSpy reinicios(s.grid()->gridModel(), &QAbstractItemModel::modelReset);
    struct Tecla
    {
        const char *nombre;
        QList<qint64> codigos;
        int reinicios;
    };
    // "bz" finds nothing after "b" found Bea, so the grid is reset once to empty it. "bzz" also
    // finds nothing, and since the grid is already empty it is not reset. "c" then finds Carlos
    // and resets again.
    const Tecla teclas[] = {
        {"an", {1}, 1},
        {"b", {2}, 1},
        {"bz", {}, 1},
        {"bzz", {}, 0},
        {"c", {3}, 1},
    };
    for (const Tecla &t : teclas) {
        // The spy is cleared before each step, so each count belongs to one search only. Buscar is
        // called directly, as a keystroke would trigger it.
        reinicios.clear();
        s.caja(QStringLiteral("txtNombre"))->setText(QString::fromLatin1(t.nombre));
        s.f->Buscar();
        QCOMPARE(s.codigos(), t.codigos);
        QCOMPARE(reinicios.count(), t.reinicios);
    }
}

// Eleven criteria per engine. Each case lists the columns whose index the plan must name, and
// columnas follows casos position by position, so both arrays must keep the same order.
void tst_FrmBuscar::searchesFindTheirRowsThroughAnIndex_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<CriteriosBusquedaClientes>("criterios");
    QTest::addColumn<QStringList>("columnas");
    const QString t = QStringLiteral("ab");
    // A letter that has cases beyond ASCII, first and further in.
    const QString n = QStringLiteral("Ñu"), u = QStringLiteral("MUÑ\\");
    // A phone criterion expects both the telefono and fax indexes, because a phone search also
    // looks in the mobile number that is kept in fax.
    const std::pair<const char *, CriteriosBusquedaClientes> casos[] = {
        {"phone", {.telefono = t}},
        {"name", {.nombre = t}},
        {"surnames", {.apellidos = t}},
        {"e-mail", {.email = t}},
        {"postcode", {.codigoPostal = t}},
        {"address", {.direccion = t}},
        {"name from an enye", {.nombre = n}},
        {"surnames with an enye and a backslash", {.apellidos = u}},
        {"name with an apostrophe", {.nombre = QStringLiteral("Marta O'Br")}},
        {"surnames from a backquote", {.apellidos = QStringLiteral("`N")}},
        {"address with two quotes and an enye", {.direccion = QStringLiteral("d'ñ`x")}},
    };
    const QStringList columnas[] = {{QStringLiteral("telefono"), QStringLiteral("fax")},
                                    {QStringLiteral("nombre")},
                                    {QStringLiteral("apellidos")},
                                    {QStringLiteral("e_mail")},
                                    {QStringLiteral("codigo_postal")},
                                    {QStringLiteral("direccion")},
                                    {QStringLiteral("nombre")},
                                    {QStringLiteral("apellidos")},
                                    {QStringLiteral("nombre")},
                                    {QStringLiteral("apellidos")},
                                    {QStringLiteral("direccion")}};
    for (TestEngine e : {TestEngine::SQLite, TestEngine::PostgreSQL})
        for (int i = 0; i < int(std::size(casos)); ++i)
            QTest::addRow(
                "%s: %s", e == TestEngine::SQLite ? "sqlite" : "postgresql", casos[i].first)
                << e << casos[i].second << columnas[i];
}

// Creates every index the catalogue lists for clientes in the connection's dialect. It then builds
// the search query with its bound values and asks the engine for the plan. The plan must read no
// table whole and must name each expected index, and the plan text is printed on failure.
void tst_FrmBuscar::searchesFindTheirRowsThroughAnIndex()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(CriteriosBusquedaClientes, criterios);
    QFETCH(QStringList, columnas);
    Base b(engine);
    Connection &c = b.c();
    const Catalogue::Table *clientes
        = Catalogue::table(Catalogue::Database::Hosteleria, QStringLiteral("clientes"));
    for (const Catalogue::IndexStatement &ix :
         Catalogue::allIndexStatements(*clientes, c.dialect()))
        c.execute(ix.sql);
    QVariantList valores;
    const QString sql = ConsultaBuscarClientes(c.dialect(), criterios, valores);
    const PlanConsulta plan = planDe(c, sql, valores);
    QVERIFY2(plan.leidasEnteras.isEmpty(), qPrintable(plan.texto));
    for (const QString &columna : columnas) {
        // The index name is "ix_clientes_" plus the column name, with "_prefix" added on
        // PostgreSQL. For example, a surnames search there must use ix_clientes_apellidos_prefix.
        const QString indice
            = QStringLiteral("ix_clientes_") + columna
              + (engine == TestEngine::SQLite ? QString() : QStringLiteral("_prefix"));
        QVERIFY2(plan.texto.contains(indice), qPrintable(plan.texto));
    }
}

// Presses the form's on-screen key buttons, named bt_letra and chosen by key code, and checks what
// lands in the focused box.
void tst_FrmBuscar::keyboard()
{
    Base b(TestEngine::SQLite);
    clientesBusqueda(b);
    Busqueda s;
    const auto tecla
        = [&](int codigo) { s.f->ctl<QPushButton>(QStringLiteral("bt_letra"), codigo)->click(); };
    // The phone box takes digits only.
    s.caja(QStringLiteral("txtTelefono"))->setFocus();
    QCoreApplication::processEvents();
    tecla('6');
    tecla('A');
    tecla('1');
    QCOMPARE(s.caja(QStringLiteral("txtTelefono"))->text(), QStringLiteral("61"));
    // Erase removes the last character, turning "61" back into "6". The next key '1' restores
    // "61", which the search below relies on.
    tecla(OnScreenKeyboard::Erase);
    QCOMPARE(s.caja(QStringLiteral("txtTelefono"))->text(), QStringLiteral("6"));
    tecla('1');
    // The name box selects its text when it gets the focus: the first key replaces it.
    s.caja(QStringLiteral("txtNombre"))->setText(QStringLiteral("Ana"));
    s.caja(QStringLiteral("txtNombre"))->setFocus();
    // QTRY_COMPARE keeps processing events until the name box has selected its text, so the next
    // key replaces "Ana" instead of adding to it.
    QTRY_COMPARE(s.caja(QStringLiteral("txtNombre"))->selectedText(), QStringLiteral("Ana"));
    tecla('B');
    tecla('E');
    QCOMPARE(s.caja(QStringLiteral("txtNombre"))->text(), QStringLiteral("BE"));
    // OK searches.
    tecla(OnScreenKeyboard::Enter);
    QCOMPARE(s.codigos(), QList<qint64>{2});
    // Limpiar empties the boxes, the result stays.
    clickControl(*s.f, QStringLiteral("cmdLimpiar"));
    QVERIFY(s.caja(QStringLiteral("txtNombre"))->text().isEmpty());
    QVERIFY(s.caja(QStringLiteral("txtTelefono"))->text().isEmpty());
    QCOMPARE(s.codigos(), QList<qint64>{2});
}

// The grid takes a single click on a row as the choice. The code in that row is written to
// resultado and the form is hidden.
void tst_FrmBuscar::pickingARow()
{
    Base b(TestEngine::SQLite);
    clientesBusqueda(b);
    Busqueda s;
    // Before any search the grid holds only its header: a click there picks nothing.
    clickAtCentre(s.grid()->viewport());
    QCOMPARE(s.resultado, QStringLiteral("-1"));
    QVERIFY(s.f->isVisible());
    s.caja(QStringLiteral("txtCodigo"))->setText(QStringLiteral("280"));
    clickControl(*s.f, QStringLiteral("cmdbuscar"));
    QCOMPARE(s.codigos(), (QList<qint64>{1, 3}));
    // Row 1 of the postcode result {1, 3} is Carlos. Clicking his cell in column 3 writes "3" and
    // closes the form.
    const QRect r = s.grid()->visualRect(s.grid()->model()->index(1, 3));
    QTest::mouseClick(s.grid()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(s.resultado, QStringLiteral("3"));
    QVERIFY(!s.f->isVisible());
}

// como picks how the search form is left. esperado is the code the record screen shows afterwards:
// 2 means it stayed on the customer it opened with, and 4 is D'Artagnan, the first match for "D".
void tst_FrmBuscar::closingAnswersNoCustomer_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<qint64>("esperado"); // the code on the record screen afterwards
    QTest::newRow("close box after a pick before") << QStringLiteral("cierre") << qint64(2);
    QTest::newRow("Salir") << QStringLiteral("salir") << qint64(2);
    QTest::newRow("a row") << QStringLiteral("fila") << qint64(4);
}

// The record screen opens the search form. A zero-delay timer runs the chosen way of leaving once
// the search form is the active modal widget, and visto proves that it found one. Closing without
// a pick must set resultado_Bus to "-1" instead of keeping the earlier "3", and only a picked row
// changes the shown customer.
void tst_FrmBuscar::closingAnswersNoCustomer()
{
    QFETCH(QString, como);
    QFETCH(qint64, esperado);
    Base b(TestEngine::SQLite);
    clientesBusqueda(b);
    frmClientes f;
    f.showModeless();
    QCoreApplication::processEvents();
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblCod"))->text(), QStringLiteral("2"));
    // A code left by an earlier search must not come back.
    f.resultado_Bus = QStringLiteral("3");
    bool visto = false;
    QTimer::singleShot(0, &f, [&] {
        auto *s = qobject_cast<frmBuscar *>(QApplication::activeModalWidget());
        if (!s)
            return;
        visto = true;
        if (como == QLatin1String("cierre")) {
            s->close();
        } else if (como == QLatin1String("salir")) {
            clickControl(*s, QStringLiteral("cmdSalir"));
        } else {
            s->ctl<QLineEdit>(QStringLiteral("txtNombre"))->setText(QStringLiteral("D"));
            clickControl(*s, QStringLiteral("cmdbuscar"));
            auto *g = s->ctl<GridView>(QStringLiteral("gridResultado"));
            QTest::mouseClick(
                g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 3)).center());
        }
    });
    clickControl(f, QStringLiteral("cmdBuscar"));
    QVERIFY(visto);
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblCod"))->text(), QString::number(esperado));
    QCOMPARE(f.resultado_Bus,
             como == QLatin1String("fila") ? QStringLiteral("4") : QStringLiteral("-1"));
}

// Both screens' grids at a small and a large monitor size, four rows in all.
void tst_FrmBuscar::cellsShowTheirWholeText_data()
{
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QSize>("monitor");
    for (const char *pantalla : {"frmClientes", "frmBuscar"})
        for (const QSize monitor : {QSize(800, 600), QSize(1920, 1080)})
            QTest::addRow("%s %dx%d", pantalla, monitor.width(), monitor.height())
                << QString::fromLatin1(pantalla) << monitor;
}

// Each visible column must fit its cell text and its header title, each plus a 6 px margin. The
// sum of all visible column widths must fit within the viewport's width.
void tst_FrmBuscar::cellsShowTheirWholeText()
{
    QFETCH(QString, pantalla);
    QFETCH(QSize, monitor);
    Base b(TestEngine::SQLite);
    // The screen size is set before either form is built, so that their layout is worked out for
    // this monitor.
    b.inst.platform().setScreenSize(monitor);
    // A full NIF and a date: the widest texts of the date and document columns.
    b.c().execute(QStringLiteral("insert into clientes (codigo, nombre, apellidos, telefono, fax, "
                                 "codigo_postal, cif, ingreso) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {1,
                   QStringLiteral("Ana"),
                   QStringLiteral("Ruiz"),
                   QStringLiteral("912345678"),
                   QStringLiteral("612345678"),
                   QStringLiteral("28001"),
                   QStringLiteral("12345678W"),
                   QDate(2024, 12, 28)});
    frmClientes clientes;
    clientes.showModeless();
    QCoreApplication::processEvents();
    QString resultado;
    std::unique_ptr<frmBuscar> buscar;
    // The record screen's list is checked unless the row asks for the search form. In that case a
    // search with empty boxes lists the one customer in gridResultado.
    GridView *grid = clientes.ctl<GridView>(QStringLiteral("List2"));
    if (pantalla == QLatin1String("frmBuscar")) {
        buscar = std::make_unique<frmBuscar>(resultado, &clientes);
        buscar->showModeless();
        buscar->Buscar();
        QCoreApplication::processEvents();
        grid = buscar->ctl<GridView>(QStringLiteral("gridResultado"));
    }
    QAbstractItemModel *m = grid->model();
    QCOMPARE(m->rowCount(), 1);
    const QFontMetrics celdas(grid->font());
    const QFontMetrics cabecera(grid->horizontalHeader()->font());
    // The cell's own text margins.
    const int margen = 6;
    int total = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString titulo = m->headerData(c, Qt::Horizontal).toString();
        const QString texto = m->index(0, c).data().toString();
        QVERIFY2(celdas.horizontalAdvance(texto) + margen <= grid->columnWidth(c),
                 qPrintable(QStringLiteral("%1: \"%2\" in %3 px")
                                .arg(titulo, texto)
                                .arg(grid->columnWidth(c))));
        QVERIFY2(cabecera.horizontalAdvance(titulo) + margen <= grid->columnWidth(c),
                 qPrintable(titulo));
        total += grid->columnWidth(c);
    }
    // Every column within the grid: no sideways scrolling.
    QVERIFY2(
        total <= grid->viewport()->width(),
        qPrintable(
            QStringLiteral("%1 px of columns in %2 px").arg(total).arg(grid->viewport()->width())));
}

// QTEST_MAIN gives the test its main function. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(tst_FrmBuscar)
#include "tst_frmbuscar.moc"
