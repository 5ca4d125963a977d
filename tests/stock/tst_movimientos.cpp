/*
 * Qt Test cases that drive the stock movement screens (regularisation, direct entry, wastage,
 * return to supplier, inventory and the kitchen write-off) against SQLite and PostgreSQL, then
 * read Productos and HistoricoStock back to check what each posting wrote. Before every case, init
 * resets the stock globals and builds a fresh TestInstallation with a fixed clock and a Spanish
 * locale; abrir then creates the tables and seeds a small catalogue, and mostrar shows a form
 * after an optional setup callback. The cases type, click and scroll as a user does, and a
 * Contestador answers the confirmation windows while it lives. The product search list reads its
 * lines in batches of ResultadosBusqueda::PorLote, so several cases scroll it to the end and
 * compare it with todasLasLineas, which runs the search's whole statement at once. Rows built by
 * filasPorMotor run each case once per engine, and cleanup fails any case that left an error
 * shown.
 */
#include "Catalogue.h"
#include "Conexion.h"
#include "ConexionContada.h"
#include "ErrorLog.h"
#include "EsquemaPruebas.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ListadosProducto.h"
#include "OnScreenKeyboard.h"
#include "PanelBusquedaProducto.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "StorableText.h"
#include "ValoresHostiles.h"
#include "VbColor.h"
#include "frmAviso.h"
#include "frmDevProveedor.h"
#include "frmInventario08.h"
#include "frmRegularizacionStock.h"
#include "frmTraspasosConsumoInterno.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// init sets the installation clock to 10:00 on this date. Rows the cases seed into HistoricoStock
// carry the same date, so they count as the same day as the postings that the screens write.
const QDate kHoy(2026, 3, 14);
// init sets this as the terminal's store code. historico rows are split by it in
// devolucionesSeguidasNumeranPorTienda and compared with it in regularizacion.
const QString kTienda = QStringLiteral("T1");

// Only creates the tables, with no rows in them. abrir adds the small catalogue afterwards, and
// the batch tests add catalogoLargo instead.
void crearBase(Connection &c)
{
    for (const char *tabla : {"Productos",
                              "HistoricoStock",
                              "stockconsumointerno",
                              "proveedores",
                              "seccion",
                              "colores"})
        createCatalogueTable(c, QString::fromLatin1(tabla));
    InsertarEsquemasColor(c);
    // These two tables get only the columns listed here. The loop above passes
    // createCatalogueTable nothing but a table name.
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"ColorPredefinido", "bit"}});
    createTable(
        c, QStringLiteral("traducciones"), {{"caption", "text(255)"}, {"traduccion", "text(255)"}});
}

// One seed product. The defaults (section "2", supplier "P1", no bar code, not deleted, tipoprod
// 0) let each row in catalogo spell out only what differs. stock is a QVariant, so a Null stock
// can be bound as well.
struct Producto
{
    const char *codigo;
    const char *nombre;
    QVariant stock;
    const char *seccion = "2";
    const char *proveedor = "P1";
    const char *codigoBarras = "";
    bool borrado = false;
    int tipoprod = 0;
};

// Writes the stock into both stock and entrada, with salida and the internal-consumption stock at
// 0, so stock equals entrada minus salida from the start. A deleted product gets Borrar -1 and any
// other gets 0. The code and name are read as UTF-8, the other text fields as Latin-1.
void insertar(Connection &c, const Producto &p)
{
    c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, stock, entrada, salida, "
                             "stockconsumointerno, Coste, Seccion, proveedor, codigobarras, "
                             "Borrar, tipoprod) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QString::fromUtf8(p.codigo),
               QString::fromUtf8(p.nombre),
               p.stock,
               p.stock,
               0.0,
               0.0,
               1.5,
               QString::fromLatin1(p.seccion),
               QString::fromLatin1(p.proveedor),
               QString::fromLatin1(p.codigoBarras),
               p.borrado ? -1 : 0,
               p.tipoprod});
}

// The search fixture: names that order alike on both engines.
void catalogo(Connection &c)
{
    // Two suppliers and two sections, then ten products, each shaped for a row of busqueda_data.
    // Agua is deleted and is never listed. "Cerveza larga" begins the name of the 12-character
    // code. The quote, brackets, percent and underscore check that typed text matches literally:
    // "Vino_" must not also find Vinoxtinto, and "Zumo 50%" must not find "Zumo 500 ml". Section
    // "-1" has no seccion row. The tonics' tipoprod 1 and 2 tell the picker modes apart.
    c.execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
              {QStringLiteral("P1"), QStringLiteral("Distribuciones Norte"), 0});
    c.execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
              {QStringLiteral("P2"), QStringLiteral("Bodegas Sur"), 0});
    // The "family" row types "Vin" and gets only section 3's wines. The products in section "-1"
    // match no row here, which is what the "without family" rows find.
    c.execute(QStringLiteral("insert into seccion (codigo, nombre) values (?, ?)"),
              {QStringLiteral("2"), QStringLiteral("Bebidas")});
    c.execute(QStringLiteral("insert into seccion (codigo, nombre) values (?, ?)"),
              {QStringLiteral("3"), QStringLiteral("Vinos")});
    // clang-format off
    const Producto productos[] = {
        {"1", "Agua", 4.0, "2", "P1", "", true},
        {"2", "Cerveza larga", 10.0, "2", "P1", "8412345678901"},
        {"123456789012", "Cerveza larga de barril de la casa", 7.0, "2", "P1", "8412345678902"},
        {"4", "Pa d'Or", 3.0, "-1", "P2"},
        {"5", "Tonica [limon]", 2.0, "2", "P1", "", false, 1},
        {"6", "Tonica limon", 2.0, "-1", "P1", "", false, 2},
        {"7", "Vino_tinto", 1.0, "3", "P2"},
        {"8", "Vinoxtinto", 1.0, "3", "P2"},
        {"9", "Zumo 50% natural", 5.0, "2", "P1"},
        {"10", "Zumo 500 ml", 5.0, "2", "P1"},
    };
    // clang-format on
    for (const Producto &p : productos)
        insertar(c, p);
}

// A catalogue longer than several batches of the result list: `conNombre` named products, in
// groups of seven of one name written in three cases (equal names, codes that order as text,
// names that begin like others: "Producto 1", "Producto 10", "Producto 1-café", Spanish
// letters that a collation orders apart), every eleventh with an empty name and every
// thirteenth deleted; and `sinNombre` products whose name is Null.
void catalogoLargo(Connection &c, int sinNombre, int conNombre)
{
    // Five endings, picked by group number modulo five. The empty first ending makes names such as
    // "Producto 1" that the "-café" ending then extends into "Producto 1-café".
    const QString finales[] = {QString(),
                               QStringLiteral(" ñandú"),
                               QStringLiteral("-café"),
                               QStringLiteral(" nata"),
                               QStringLiteral(" Águila")};
    QList<QVariantList> filas;
    for (int i = 0; i < conNombre; ++i) {
        // i / 7 gives groups of seven rows that share one base name, and the ending cycles every
        // five groups. For example, i = 8 is group 1 with ending " ñandú", and 8 % 3 == 2 keeps
        // its case, giving "Producto 1 ñandú". i = 7 is lowered to "producto 1 ñandú", and i = 6
        // is upper-cased to "PRODUCTO 0".
        QString nombre = QStringLiteral("Producto %1").arg(i / 7) + finales[i / 7 % 5];
        if (i % 3 == 0)
            nombre = nombre.toUpper();
        else if (i % 3 == 1)
            nombre = nombre.toLower();
        // Applied after the case change, so rows 10, 21, 32 and so on get an empty string whatever
        // their group was.
        if (i % 11 == 10)
            nombre = QStringLiteral(""); // empty, not Null
        // The codes scatter the insertion order: i = 3 gives "23757". 7919 shares no factor with
        // 100000, so the codes stay distinct for any i below 100000. Rows 12, 25, 38 and so on (i
        // % 13 == 12) are marked deleted.
        filas << QVariantList{QString::number(i * 7919 % 100000), nombre, i % 13 == 12 ? -1 : 0};
    }
    // "N" codes: 37 shares no factor with 1000, so they are distinct up to 1000 rows (i = 2 gives
    // "N74"). An empty QVariant binds a Null name, unlike the empty strings above.
    for (int i = 0; i < sinNombre; ++i)
        filas << QVariantList{QStringLiteral("N%1").arg(i * 37 % 1000), QVariant(), 0};
    // One batched insert. Every column not named here keeps the table's default, so these products
    // carry no stock values.
    c.executeMany(QStringLiteral("insert into Productos (Codigo, Nombre, Borrar) values (?, ?, ?)"),
                  filas);
}

// The lines a search of the panel gave before its lines were read in batches: the whole
// statement, in its order, each line "name|code".
// Every line a search finds, in the list's order. The names are matched here, not by the
// search's statement: on a server the statement also bounds the name's order from the typed
// text, and that bound must take no product away.
QStringList todasLasLineas(Connection &c, const CriteriosBusqueda &k)
{
    // The name is cleared from a copy, so the statement returns every product the other criteria
    // allow. The name test is then done below in C++.
    CriteriosBusqueda todos = k;
    todos.nombre.clear();
    const ConsultaProductos q = PanelBusquedaProducto::Consulta(c.dialect(), todos);
    // Ordered by name, then code, which breaks ties between equal names. Where Null names land
    // (first or last) is up to the engine; lineaElegidaHonda asks the dialect's nullsSortFirst for
    // that.
    const Recordset rs = c.query(q.sql + QStringLiteral(" order by Nombre, Codigo"), q.valores);
    QStringList out;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        // Column 0 is read as the code and column 1 as the name. A Null name converts to an empty
        // string, and startsWith with an empty prefix is true, so products without a name are kept
        // only when no name was typed.
        const QString nombre = rs.row(i).at(1).toString();
        if (!nombre.startsWith(k.nombre, Qt::CaseInsensitive))
            continue;
        out << nombre + QLatin1Char('|') + rs.row(i).at(0).toString();
    }
    return out;
}

// The search panel's result list, which several cases scroll and click through directly.
QListView *lista(const Form &f)
{
    return f.ctl<QListView>(QStringLiteral("lst_resultado"));
}

// Only the rows the model holds now, so after a search this is the first batch at most, not what
// canFetchMore still has to read.
QStringList lineas(const Form &f)
{
    QStringList out;
    const QAbstractItemModel *m = lista(f)->model();
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->index(i, 0).data().toString();
    return out;
}

// indice -1 asks for a control that is not part of an array. For TxtBusProd, index 0 is the
// supplier box, 1 the family box and 2 the name box, as coloresDeFoco maps them.
QLineEdit *caja(const Form &f, const QString &nombre, int indice = -1)
{
    return f.ctl<QLineEdit>(nombre, indice);
}

// Types key by key, as the user does on the physical keyboard.
void teclear(QLineEdit *box, const QString &texto)
{
    // Focus comes first, so the focus handlers run as they would for a user, including the colour
    // changes that coloresDeFoco checks.
    box->setFocus();
    QTest::keyClicks(box, texto);
}

// Finds a product by the start of its name with Enter in the name box.
void buscarPorNombre(const Form &f, const QString &nombre)
{
    // Index 2 is the name box. Clearing it first makes each call a fresh search instead of adding
    // to text left from the previous one.
    QLineEdit *box = caja(f, QStringLiteral("TxtBusProd"), 2);
    box->clear();
    teclear(box, nombre);
    // Enter in the name box starts the search. When that search fails, the error text names
    // TxtBusProd_KeyPress, as lineaElegidaHonda checks.
    pressEnter(box);
}

// Scrolls the result list down to its end until it has read every line, checking that each
// scroll reads one batch at most; its lines then, each "name|code".
QStringList desplazarHastaElFinal(const Form &f)
{
    QListView *w = lista(f);
    QAbstractItemModel *m = w->model();
    // Each scrollToBottom lets the view ask the model for more. The 1000-turn cap stops the loop
    // if canFetchMore never turns false.
    for (int vueltas = 0; m->canFetchMore({}) && vueltas < 1000; ++vueltas) {
        const int antes = m->rowCount();
        w->scrollToBottom();
        const int leidas = m->rowCount() - antes;
        // A scroll that read nothing while more was said to exist, or that read more than one
        // batch, fails the case. Returning an empty list then makes the caller's comparison fail
        // as well.
        if (leidas <= 0 || leidas > ResultadosBusqueda::PorLote) {
            QTest::qFail(qPrintable(QStringLiteral("a scroll read %1 lines").arg(leidas)),
                         __FILE__,
                         __LINE__);
            return {};
        }
    }
    // The code comes from Qt::UserRole, which otraBusquedaQuitaLaLinea also reads, so two lines
    // with equal names still tell apart.
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->index(i, 0).data().toString() + QLatin1Char('|')
                   + m->index(i, 0).data(Qt::UserRole).toString();
    return out;
}

// Clicks (or double clicks) the result line of that name; whether it ends up selected.
bool elegir(const Form &f, const QString &nombre, bool doble = false)
{
    QListView *w = lista(f);
    const QAbstractItemModel *m = w->model();
    // Exact match over every row held (-1 hits). It must find exactly one, so a name listed twice
    // is never clicked at random.
    const QModelIndexList l
        = m->match(m->index(0, 0), Qt::DisplayRole, nombre, -1, Qt::MatchExactly);
    if (l.size() != 1)
        return false;
    // The row is scrolled into view first, because a click at a visual rectangle outside the
    // viewport would land on nothing.
    w->scrollTo(l.first());
    const QPoint centro = w->visualRect(l.first()).center();
    QWidget *v = w->viewport();
    QTest::mouseClick(v, Qt::LeftButton, {}, centro);
    if (doble) {
        // The double click follows the single click above, and its release is sent explicitly,
        // with a 1 ms delay on each event.
        QTest::mouseDClick(v, Qt::LeftButton, {}, centro, 1);
        QTest::mouseRelease(v, Qt::LeftButton, {}, centro, 1);
    }
    // The result is the selection after the clicks, so callers can QVERIFY that the click took.
    return w->selectionModel()->isSelected(l.first());
}

// Presses keys of the on-screen keyboard by their codes.
void teclas(const Form &f, std::initializer_list<int> codigos)
{
    // Each code picks one button of the bt_letra array. Besides characters such as '1' or ',',
    // tecladoEnCantidad presses 13 and 8, the keys its rows call OK and erase.
    for (int code : codigos)
        f.ctl<QAbstractButton>(QStringLiteral("bt_letra"), code)->click();
}

// Answers every confirmation window that shows up while it lives, and counts them.
class Contestador : public QObject
{
public:
    explicit Contestador(bool aceptar)
        : m_aceptar(aceptar)
    {
        // Polls every 10 ms from a timer. The answer can then come from inside whatever event loop
        // runs while the window is up, without the test's own code having to return first.
        m_t.setInterval(10);
        QObject::connect(&m_t, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *aviso = qobject_cast<frmAviso *>(w);
                // m_ultimo stops one window that is still visible on the next tick from being
                // counted and clicked twice. Being a QPointer, it turns null once that window is
                // destroyed.
                if (!aviso || !aviso->isVisible() || aviso == m_ultimo)
                    continue;
                m_ultimo = aviso;
                ++vistos;
                // Keeps the three labels of the latest window only. Earlier windows' text is
                // overwritten.
                lineas = {aviso->ctl<QLabel>(QStringLiteral("Label1"))->text(),
                          aviso->ctl<QLabel>(QStringLiteral("Label2"))->text(),
                          aviso->ctl<QLabel>(QStringLiteral("Label3"))->text()};
                // command1 accepts and command2 refuses, as chosen at construction.
                clickControl(*aviso,
                             m_aceptar ? QStringLiteral("command1") : QStringLiteral("command2"));
            }
        });
        m_t.start();
    }
    // Cases compare this with the confirmations they expect. A posting refused before its
    // confirmation leaves it at 0.
    int vistos = 0;
    QStringList lineas;

private:
    bool m_aceptar;
    QTimer m_t;
    QPointer<frmAviso> m_ultimo;
};

// One HistoricoStock row. historico fills the fields by position, in the order of its select list.
struct Fila
{
    QString codigo;
    int tipo = 0;
    int descripcion = 0;
    double cantidad = 0;
    QString observacionR;
    QString observacionC;
    QString tienda;
    qint64 indice = 0;
};

QList<Fila> historico(Connection &c)
{
    // Ordered by store, then indice, so each store's numbering reads in sequence.
    // devolucionesSeguidasNumeranPorTienda compares those lists in order.
    const Recordset rs = c.query(QStringLiteral(
        "select Codigo, Tipo, DescripcionTipo, Cantidad, ObservacionR, ObservacionC, "
        "Tienda, indice from HistoricoStock order by Tienda, indice"));
    QList<Fila> out;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVariantList r = rs.row(i);
        out << Fila{r[0].toString(),
                    r[1].toInt(),
                    r[2].toInt(),
                    r[3].toDouble(),
                    r[4].toString(),
                    r[5].toString(),
                    r[6].toString(),
                    r[7].toLongLong()};
    }
    return out;
}

// The column name is pasted into the statement, so callers pass only fixed names. The code is
// bound as a parameter.
QVariant columna(Connection &c, const QString &col, const QString &codigo)
{
    return c.scalar(QStringLiteral("select %1 from Productos where Codigo = ?").arg(col), {codigo});
}

// A Null never counts as near, so a stock that stayed Null fails every numeric check. The 1e-9
// tolerance still tells apart differences as small as the 0.0004 in devolucion's rows.
bool cerca(const QVariant &v, double esperado)
{
    return !v.isNull() && std::abs(v.toDouble() - esperado) < 1e-9;
}

// Adds one row per engine, named by the row name plus " sqlite" or " postgresql", with the engine
// as its first column. The lambda then streams the remaining values in the order their columns
// were added.
void filasPorMotor(const char *nombre, const std::function<void(QTestData &)> &valores)
{
    for (const auto &[motor, sufijo] : {std::pair{TestEngine::SQLite, "sqlite"},
                                        std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
        QTestData &fila = QTest::newRow(qPrintable(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(nombre), QString::fromLatin1(sufijo))));
        fila << motor;
        valores(fila);
    }
}

class ListadoFalso : public ListadoPorProducto
{
public:
    void setProductoABuscar(const QString &codigo) override { producto = codigo; }
    void setNombreProducto(const QString &texto) override { nombre = texto; }
    QString producto = QStringLiteral("sin tocar");
    QString nombre = QStringLiteral("sin tocar");
};

// Which line is chosen deep in the list of every product.
enum class Elegida {
    EntreIguales, // from row 3,000 on, between lines of the same name
    SinNombre,    // the last line whose name is Null
};

// What happens between the choice and the new search.
enum class Entretanto {
    Nada,
    HastaLaUltima,  // another terminal adds products before it: it moves to the last line held
    PasadaLaUltima, // one more: it moves past the lines the list held
    Falla,          // the new search cannot be read
};

} // namespace

// Declared as metatypes so QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(CriteriosBusqueda)
Q_DECLARE_METATYPE(Elegida)
Q_DECLARE_METATYPE(Entretanto)

class tst_Movimientos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void busqueda_data();
    void busqueda();
    void busquedaPorIndices_data();
    void busquedaPorIndices();
    void listaPorLotes_data();
    void listaPorLotes();
    void otraBusquedaSeAnade_data();
    void otraBusquedaSeAnade();
    void lineaElegidaHonda_data();
    void lineaElegidaHonda();
    void loteQueFalla();
    void coloresDeFoco_data();
    void coloresDeFoco();
    void listaComoElEstilo_data();
    void listaComoElEstilo();
    void tecladoEnCantidad_data();
    void tecladoEnCantidad();
    void regularizacion_data();
    void regularizacion();
    void sinCantidadOSinLinea_data();
    void sinCantidadOSinLinea();
    void cancelarNoEscribe();
    void otraBusquedaQuitaLaLinea_data();
    void otraBusquedaQuitaLaLinea();
    void selectorDeListados_data();
    void selectorDeListados();
    void inventario_data();
    void inventario();
    void devolucion_data();
    void devolucion();
    void devolucionesSeguidasNumeranPorTienda_data();
    void devolucionesSeguidasNumeranPorTienda();
    void textoHostilAlRegistrar_data();
    void textoHostilAlRegistrar();
    void titulosDeCadaModo_data();
    void titulosDeCadaModo();
    void cantidadQueNoCabe_data();
    void cantidadQueNoCabe();

private:
    Connection &abrir(TestEngine motor);
    template<class F>
    std::unique_ptr<F> mostrar(const std::function<void(F &)> &antes = {});

    // Replaced in every init and released in cleanup, so clock, locale and recorded dialogs never
    // carry over from one case to the next.
    std::unique_ptr<TestInstallation> m_inst;
    std::vector<std::unique_ptr<Form>> m_pantallas;
};

void tst_Movimientos::initTestCase()
{
    // Runs once, before any case.
    RegistrarEntornoStock();
}

void tst_Movimientos::init()
{
    // The reset to defaults comes first, so a field one case changed (focus colours, decimals,
    // RespuestaAviso) does not leak into the next.
    GlobalesDeStock() = {};
    GlobalesDeStock().IdColor = 1;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    GlobalesDeStock().CodigoTienda = kTienda;
    GlobalesDeStock().NumeroDecimales = 2;
    m_inst = std::make_unique<TestInstallation>();
    // The fixed time makes the dates of HistoricoStock postings the same as those of the rows the
    // cases seed.
    m_inst->clock().set(QDateTime(kHoy, QTime(10, 0)));
    m_inst->platform().setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
}

void tst_Movimientos::cleanup()
{
    // The shown text is read before its window is closed. The comparison comes last, so the
    // connection slot and installation are released even when it fails, since a failing QCOMPARE
    // returns at once.
    const QString logged = shownErrorText();
    CerrarVentanaError();
    // lineaElegidaHonda installs a statement-counting connection in this slot. Resetting it here
    // keeps that connection out of the next case.
    ConexionSlot().reset();
    m_inst.reset();
    QCOMPARE(logged, QString());
}

Connection &tst_Movimientos::abrir(TestEngine motor)
{
    // Every case that calls this gets the same tables and the same ten-product catalogue.
    Connection &c = openConexion(*m_inst, motor);
    crearBase(c);
    catalogo(c);
    return c;
}

template<class F>
std::unique_ptr<F> tst_Movimientos::mostrar(const std::function<void(F &)> &antes)
{
    auto f = std::make_unique<F>();
    // antes runs before the form is shown, so fields such as modo, Busqueda or modoBusqueda are
    // already set when the form first shows.
    if (antes)
        antes(*f);
    f->showModeless();
    // Waits until the window is active and then drains pending events, so focus and layout are
    // settled before the case types into it.
    waitUntilActive(f.get());
    QCoreApplication::processEvents();
    return f;
}

void tst_Movimientos::busqueda_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("proveedor");
    QTest::addColumn<QString>("familia");
    QTest::addColumn<bool>("sinAsignar");
    QTest::addColumn<QString>("barras");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<QString>("elegido"); // code of the line selected by itself
    // The nine products not deleted, in name order. Agua is missing because it is deleted.
    const QStringList todas{"Cerveza larga",
                            "Cerveza larga de barril de la casa",
                            "Pa d'Or",
                            "Tonica [limon]",
                            "Tonica limon",
                            "Vino_tinto",
                            "Vinoxtinto",
                            "Zumo 50% natural",
                            "Zumo 500 ml"};
    // A C++17 fold expression streams the values in the order given, after the engine column that
    // filasPorMotor adds.
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // Empty boxes and "*" both list every product. Only "*" is then cleared from the name box, as
    // busqueda checks.
    fila("every box empty", QString(), QString(), QString(), false, QString(), todas, QString());
    fila("star lists everything",
         QStringLiteral("*"),
         QString(),
         QString(),
         false,
         QString(),
         todas,
         QString());
    // A search with a single result chooses it by itself, so these rows give the expected code;
    // rows with several lines expect none.
    fila("quote",
         QStringLiteral("Pa d'Or"),
         QString(),
         QString(),
         false,
         QString(),
         QStringList{"Pa d'Or"},
         QStringLiteral("4"));
    fila("prefix, any case",
         QStringLiteral("cERVEZA"),
         QString(),
         QString(),
         false,
         QString(),
         QStringList{"Cerveza larga", "Cerveza larga de barril de la casa"},
         QString());
    fila("bracket",
         QStringLiteral("Tonica ["),
         QString(),
         QString(),
         false,
         QString(),
         QStringList{"Tonica [limon]"},
         QStringLiteral("5"));
    fila("percent",
         QStringLiteral("Zumo 50%"),
         QString(),
         QString(),
         false,
         QString(),
         QStringList{"Zumo 50% natural"},
         QStringLiteral("9"));
    fila("underscore",
         QStringLiteral("Vino_"),
         QString(),
         QString(),
         false,
         QString(),
         QStringList{"Vino_tinto"},
         QStringLiteral("7"));
    fila("supplier",
         QString(),
         QStringLiteral("bodegas"),
         QString(),
         false,
         QString(),
         QStringList{"Pa d'Or", "Vino_tinto", "Vinoxtinto"},
         QString());
    fila("family",
         QString(),
         QString(),
         QStringLiteral("Vin"),
         false,
         QString(),
         QStringList{"Vino_tinto", "Vinoxtinto"},
         QString());
    // The "without family" check box finds the products whose section has no seccion row: Pa d'Or
    // and Tonica limon.
    fila("without family alone",
         QString(),
         QString(),
         QString(),
         true,
         QString(),
         QStringList{"Pa d'Or", "Tonica limon"},
         QString());
    // The check box together with a typed family lists nothing, since no product is both without a
    // family and in "Beb".
    fila("without family and a family typed",
         QString(),
         QString(),
         QStringLiteral("Beb"),
         true,
         QString(),
         QStringList{},
         QString());
    // A whole bar code finds its one product and chooses it, even though its code differs from the
    // bar code.
    fila("bar code",
         QString(),
         QString(),
         QString(),
         false,
         QStringLiteral("8412345678902"),
         QStringList{"Cerveza larga de barril de la casa"},
         QStringLiteral("123456789012"));
    // Part of a bar code finds nothing: the bar code must match whole, unlike the name prefixes
    // above.
    fila("bar code is whole",
         QString(),
         QString(),
         QString(),
         false,
         QStringLiteral("841234"),
         QStringList{},
         QString());
}

void tst_Movimientos::busqueda()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(QString, nombre);
    QFETCH(QString, proveedor);
    QFETCH(QString, familia);
    QFETCH(bool, sinAsignar);
    QFETCH(QString, barras);
    QFETCH(QStringList, esperadas);
    QFETCH(QString, elegido);
    abrir(motor);
    auto f = mostrar<frmDevProveedor>();
    // FrProd must be on screen before its boxes are typed into.
    QVERIFY(f->control(QStringLiteral("FrProd"))->isVisible());
    teclear(caja(*f, QStringLiteral("TxtBusProd"), 2), nombre);
    teclear(caja(*f, QStringLiteral("TxtBusProd"), 0), proveedor);
    teclear(caja(*f, QStringLiteral("TxtBusProd"), 1), familia);
    f->ctl<QCheckBox>(QStringLiteral("chSinAsignar"))->setChecked(sinAsignar);
    teclear(caja(*f, QStringLiteral("txtCodBarras"), -1), barras);
    // Index 1 of BtnBusClie is the search button here. In the picker, selectorDeListados uses
    // index 0 to leave.
    f->ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 1)->click();
    QCOMPARE(lineas(*f), esperadas);
    QCOMPARE(f->panel().codigoElegido(), elegido);
    // The star is removed from the name box after the search, while any other text stays as typed.
    QCOMPARE(caja(*f, QStringLiteral("TxtBusProd"), 2)->text(),
             nombre == QLatin1String("*") ? QString() : nombre);
    if (!elegido.isEmpty()) {
        // The chosen line shows its product at once, its whole code kept.
        QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(),
                 esperadas.first().left(30).trimmed());
        QVERIFY(
            f->ctl<QLabel>(QStringLiteral("lblStockActual"))->text().startsWith("Stock Actual: "));
    }
}

void tst_Movimientos::busquedaPorIndices_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<CriteriosBusqueda>("criterios");
    QTest::addColumn<QString>("filtro"); // a screen's own condition
    QTest::addColumn<QStringList>("indices");
    // An underscore in the typed text: the search must still reach its rows through an index while
    // matching it literally.
    const QString t = QStringLiteral("Vi_");
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    fila("name", CriteriosBusqueda{.nombre = t}, QString(), QStringList{"productos_nombre"});
    fila("name from an enye",
         CriteriosBusqueda{.nombre = QStringLiteral("Ñu")},
         QString(),
         QStringList{"productos_nombre"});
    fila("supplier with an accent",
         CriteriosBusqueda{.proveedor = QStringLiteral("Pró")},
         QString(),
         QStringList{"proveedores_nombre", "productos_proveedor"});
    fila("supplier",
         CriteriosBusqueda{.proveedor = t},
         QString(),
         QStringList{"proveedores_nombre", "productos_proveedor"});
    fila("family",
         CriteriosBusqueda{.familia = t},
         QString(),
         QStringList{"seccion_nombre", "productos_seccion"});
    fila("every box",
         CriteriosBusqueda{.nombre = t, .proveedor = t, .familia = t},
         QString(),
         QStringList{"proveedores_nombre", "seccion_nombre"});
    // The screen's own condition, with two placeholders. busquedaPorIndices binds 0 and 2 to them
    // only when the condition is not empty.
    fila("name on the picker for the internal listing",
         CriteriosBusqueda{.nombre = t},
         QStringLiteral("tipoprod in (?, ?)"),
         QStringList{"productos_nombre"});
    fila("without family",
         CriteriosBusqueda{.sinAsignar = true},
         QString(),
         QStringList{"productos_seccion"});
    fila("bar code",
         CriteriosBusqueda{.codigoBarras = QStringLiteral("841")},
         QString(),
         QStringList{"productos_codigobarras"});
    // Every product: the batches walk the name's index in order.
    fila("every product", CriteriosBusqueda{}, QString(), QStringList{"productos_nombre"});
}

// Every search of the panel finds its rows through an index on both engines, however many
// products, suppliers and families there are: no table is read whole.
void tst_Movimientos::busquedaPorIndices()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(CriteriosBusqueda, criterios);
    QFETCH(QString, filtro);
    QFETCH(QStringList, indices);
    Connection &c = abrir(motor);
    // Builds every index the catalogue defines for the three searched tables, in this engine's
    // dialect, before any row goes in.
    for (const char *tabla : {"Productos", "proveedores", "seccion"})
        for (const Catalogue::IndexStatement &ix : Catalogue::allIndexStatements(
                 *Catalogue::table(Catalogue::Database::Hosteleria, QLatin1String(tabla)),
                 c.dialect()))
            c.execute(ix.sql);
    // A venue's catalogue, so that the server plans for its size (a window of an empty table
    // is read most cheaply by sorting it whole): many suppliers and families, a bar code each.
    QList<QVariantList> productos;
    // 3000 products. 7 shares no factor with 3000, so the names are distinct (i = 1 gives "Nombre
    // 7"). Suppliers run PR0 to PR39 and sections 10 to 34, and the bar codes are "84" plus i
    // padded to 8 digits (i = 5 gives "8400000005").
    for (int i = 0; i < 3000; ++i)
        productos << QVariantList{QStringLiteral("C%1").arg(i),
                                  QStringLiteral("Nombre %1").arg(i * 7 % 3000),
                                  QStringLiteral("PR%1").arg(i % 40),
                                  QString::number(i % 25 + 10),
                                  QStringLiteral("84%1").arg(i, 8, 10, QLatin1Char('0')),
                                  i % 3};
    c.executeMany(QStringLiteral("insert into Productos (Codigo, Nombre, proveedor, Seccion, "
                                 "codigobarras, tipoprod, Borrar) values (?, ?, ?, ?, ?, ?, 0)"),
                  productos);
    QList<QVariantList> proveedores;
    QList<QVariantList> secciones;
    for (int i = 0; i < 40; ++i)
        proveedores << QVariantList{QStringLiteral("PR%1").arg(i),
                                    QStringLiteral("Prov %1").arg(i)};
    for (int i = 10; i < 35; ++i)
        secciones << QVariantList{QString::number(i), QStringLiteral("Familia %1").arg(i)};
    c.executeMany(
        QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, 0)"),
        proveedores);
    c.executeMany(QStringLiteral("insert into seccion (codigo, nombre) values (?, ?)"), secciones);
    // Refreshes PostgreSQL's statistics for the rows just inserted, so the plans reflect the
    // catalogue's size.
    if (motor == TestEngine::PostgreSQL)
        c.execute(QStringLiteral("analyze"));
    const ConsultaProductos q = PanelBusquedaProducto::Consulta(
        c.dialect(), criterios, filtro, filtro.isEmpty() ? QVariantList() : QVariantList{0, 2});
    // Each statement a search reads its batches with: the first, and the stretches of named
    // and unnamed products, from their start and after a line.
    using R = ResultadosBusqueda;
    const R::Clave nada;
    const R::Clave conNombre{QStringLiteral("7"), QStringLiteral("Vi_x")};
    const R::Clave sinNombre{QStringLiteral("7"), QVariant()};
    const std::pair<R::Tramo, R::Clave> lotes[] = {{R::Tramo::Todo, nada},
                                                   {R::Tramo::ConNombre, nada},
                                                   {R::Tramo::ConNombre, conNombre},
                                                   {R::Tramo::SinNombre, nada},
                                                   {R::Tramo::SinNombre, sinNombre}};
    for (const auto &[tramo, despues] : lotes) {
        // Each batch statement is planned with a limit one larger than the list's batch.
        const ConsultaProductos lote = R::Lote(c.dialect(), q, tramo, despues, R::PorLote + 1);
        // leidasEnteras holds the tables the plan reads whole, and it must hold none.
        const PlanConsulta plan = planDe(c, lote.sql, lote.valores);
        QVERIFY2(plan.leidasEnteras.isEmpty(),
                 qPrintable(lote.sql + QLatin1Char('\n') + plan.texto));
        // The products without a name are found through the name's index or through the
        // search's own, whichever the engine takes.
        if (tramo == R::Tramo::SinNombre) {
            // The unnamed stretch accepts either the name index or the last index listed for the
            // row.
            const bool porIndice = plan.texto.contains(QLatin1String("ix_productos_nombre"))
                                   || plan.texto.contains(QLatin1String("ix_") + indices.last());
            QVERIFY2(porIndice, qPrintable(lote.sql + QLatin1Char('\n') + plan.texto));
            continue;
        }
        for (const QString &indice : indices) {
            // A prefix search on PostgreSQL goes through the column's second index; the
            // products' name has both (either serves, "ix_productos_nombre" names both).
            const bool prefijo = motor == TestEngine::PostgreSQL
                                 && indice.endsWith(QLatin1String("nombre"))
                                 && !indice.startsWith(QLatin1String("productos_"));
            const QString nombre = QStringLiteral("ix_") + indice
                                   + (prefijo ? QStringLiteral("_prefix") : QString());
            QVERIFY2(
                plan.texto.contains(nombre),
                qPrintable(nombre + QLatin1Char('\n') + lote.sql + QLatin1Char('\n') + plan.texto));
        }
    }
    // Where a chosen line stands in the new search: the counts that find it go through indexes
    // too.
    const ConsultaProductos posicion = R::Posicion(c.dialect(), q, QStringLiteral("C2999"));
    const PlanConsulta plan = planDe(c, posicion.sql, posicion.valores);
    // (SQLite reads the one row of the count's own select as a "SCAN CONSTANT ROW".)
    for (const char *tabla : {"productos", "proveedores", "seccion"})
        QVERIFY2(!plan.leidasEnteras.contains(QLatin1String(tabla)),
                 qPrintable(plan.texto + QLatin1Char('\n') + posicion.sql));
}

void tst_Movimientos::listaPorLotes_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<int>("sinNombre");
    QTest::addColumn<int>("conNombre");
    QTest::addColumn<QString>("nombre");     // typed into the name box
    QTest::addColumn<QString>("intercalar"); // the server's collation of the names, "": its own
    // l is one batch. The rows below place a batch's end inside each stretch, exactly at its end,
    // and just past it.
    const int l = ResultadosBusqueda::PorLote;
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // The products without a name come first on one engine and last on the other: the rows
    // put a batch's end inside, at and just past the end of each stretch on both.
    const QString ninguna;
    // For example, 3 * l + 7 named products take four batches, the last holding 7 lines.
    fila("named only, several batches", 0, 3 * l + 7, QString(), ninguna);
    fila("one without name beside a batch of named", 1, l, QString(), ninguna);
    fila("a batch without name, then named", l, l + 1, QString(), ninguna);
    fila("a batch ends among those without name", l + 3, 2, QString(), ninguna);
    fila("both stretches over several batches", 2 * l + 1, 2 * l - 1, QString(), ninguna);
    fila("a name's beginning over several batches",
         3,
         3 * l + 7,
         QStringLiteral("producto 1"),
         ninguna);
    // A venue's server may order the names in Spanish, not byte by byte as the test server.
    const QString espanol = QStringLiteral("es-ES-x-icu");
    // Added by hand rather than with filasPorMotor, because the collation and the citext column
    // type are set on PostgreSQL only.
    QTest::newRow("Spanish collation postgresql")
        << TestEngine::PostgreSQL << 3 << 3 * l + 7 << QString() << espanol;
    QTest::newRow("Spanish collation, a name's beginning postgresql")
        << TestEngine::PostgreSQL << 3 << 3 * l + 7 << QStringLiteral("producto 1") << espanol;
}

// However many batches the list reads as it scrolls, it ends up with the lines and the order
// of the whole search, and keeps the chosen line.
void tst_Movimientos::listaPorLotes()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(int, sinNombre);
    QFETCH(int, conNombre);
    QFETCH(QString, nombre);
    QFETCH(QString, intercalar);
    Connection &c = openConexion(*m_inst, motor);
    crearBase(c);
    // Changes the name column's type and collation before any product is inserted, so the
    // catalogue is ordered by that collation from the start.
    if (!intercalar.isEmpty())
        c.execute(
            QStringLiteral("alter table Productos alter column Nombre type citext collate \"%1\"")
                .arg(intercalar));
    catalogoLargo(c, sinNombre, conNombre);
    // The full search, name matched in C++. More than one line is needed for row 1 to be chosen
    // below.
    const QStringList todas = todasLasLineas(c, CriteriosBusqueda{.nombre = nombre});
    QVERIFY(todas.size() > 1);
    auto f = mostrar<frmDevProveedor>();
    buscarPorNombre(*f, nombre);
    const QAbstractItemModel *m = lista(*f)->model();
    // The search reads its first batch only, and knows whether there are more.
    QCOMPARE(m->rowCount(), std::min(int(todas.size()), ResultadosBusqueda::PorLote));
    QCOMPARE(m->canFetchMore({}), todas.size() > ResultadosBusqueda::PorLote);
    // Choosing row 1 before scrolling checks that reading later batches neither moves nor drops
    // the choice.
    lista(*f)->setCurrentIndex(m->index(1, 0));
    const QString elegido = f->panel().codigoElegido();
    QCOMPARE(desplazarHastaElFinal(*f), todas);
    QCOMPARE(f->panel().codigoElegido(), elegido);
    QCOMPARE(lista(*f)->currentIndex().row(), 1);
    // Searching again from the end of the list: the new lines show from the first, and only
    // the first batch is read.
    buscarPorNombre(*f, nombre);
    QCoreApplication::processEvents();
    // The row at the viewport's top-left pixel is row 0, so the view went back to the start.
    QCOMPARE(lista(*f)->indexAt(QPoint(1, 1)).row(), 0);
    QCOMPARE(m->rowCount(), std::min(int(todas.size()), ResultadosBusqueda::PorLote));
}

void tst_Movimientos::otraBusquedaSeAnade_data()
{
    QTest::addColumn<TestEngine>("motor");
    filasPorMotor("engine", [](QTestData &) {});
}

// BuscarProducto adds the lines of a second search after every line of the first, which the
// list had not read to its end; a search that adds the only line of the list chooses it.
void tst_Movimientos::otraBusquedaSeAnade()
{
    TEZ_FETCH_ENGINE(motor);
    const int l = ResultadosBusqueda::PorLote;
    Connection &c = openConexion(*m_inst, motor);
    crearBase(c);
    // l + 2 products without a name and 2 * l named, so the first search leaves more to read than
    // one batch.
    catalogoLargo(c, l + 2, 2 * l);
    auto f = mostrar<frmDevProveedor>();
    const CriteriosBusqueda todo;
    const CriteriosBusqueda segunda{.nombre = QStringLiteral("Producto 1")};
    buscarPorNombre(*f, QString());
    QVERIFY(lista(*f)->model()->canFetchMore({}));
    // The text is set without Enter, and BuscarProducto is called directly. This call adds its
    // lines after the first search's lines instead of replacing them.
    caja(*f, QStringLiteral("TxtBusProd"), 2)->setText(segunda.nombre);
    f->panel().BuscarProducto();
    QCOMPARE(desplazarHastaElFinal(*f), todasLasLineas(c, todo) + todasLasLineas(c, segunda));
    // With many lines added, nothing is chosen by itself.
    QCOMPARE(f->panel().codigoElegido(), QString());

    // A search with no match empties the list before the single-result case.
    buscarPorNombre(*f, QStringLiteral("no hay tal"));
    QCOMPARE(lista(*f)->model()->rowCount(), 0);
    // Inserted after the screen was shown, so the next search must read it from the table.
    insertar(c, {"UNO", "Solo uno", 1.0});
    caja(*f, QStringLiteral("TxtBusProd"), 2)->setText(QStringLiteral("Solo"));
    // The only line this search adds is chosen, as in busqueda's single-result rows.
    f->panel().BuscarProducto();
    QCOMPARE(lista(*f)->model()->rowCount(), 1);
    QCOMPARE(f->panel().codigoElegido(), QStringLiteral("UNO"));
}

void tst_Movimientos::lineaElegidaHonda_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<QString>("intercalar"); // the server's collation of the names, "": its own
    QTest::addColumn<Elegida>("elegida");
    QTest::addColumn<QString>("busca"); // the new search's name box; "=": the chosen line's name
    QTest::addColumn<Entretanto>("entretanto");
    QTest::addColumn<bool>("sigue"); // the line stays chosen
    const auto fila = [](const char *n, auto... v) {
        // Every row made here passes an empty collation first. The collation rows below add theirs
        // by hand.
        filasPorMotor(n, [&](QTestData &d) {
            d << QString();
            ((d << v), ...);
        });
    };
    const QString todo;
    const QString nadie = QStringLiteral("no hay tal");
    using E = Elegida;
    using T = Entretanto;
    fila("the same search", E::EntreIguales, todo, T::Nada, true);
    fila("a search by its name", E::EntreIguales, QStringLiteral("="), T::Nada, true);
    fila("a search that does not list it", E::EntreIguales, nadie, T::Nada, false);
    fila("moved to the last line held", E::EntreIguales, todo, T::HastaLaUltima, true);
    fila("moved past the last line held", E::EntreIguales, todo, T::PasadaLaUltima, false);
    fila("a line without a name", E::SinNombre, todo, T::Nada, true);
    fila("the search fails", E::EntreIguales, todo, T::Falla, false);
    // A venue's server may order the names in Spanish, not byte by byte as the test server.
    for (const E e : {E::EntreIguales, E::SinNombre})
        QTest::addRow("Spanish collation, %s postgresql",
                      e == E::SinNombre ? "a line without a name" : "the same search")
            << TestEngine::PostgreSQL << QStringLiteral("es-ES-x-icu") << e << todo << T::Nada
            << true;
}

// A line chosen deep in the list, 3,000 lines down, and a new search: the line stays chosen,
// and shown, when the new search lists it no further down than the list held before, and is let
// go otherwise; either way the new search sends at most one statement more than it does with
// no line chosen, however deep the line stood.
void tst_Movimientos::lineaElegidaHonda()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(QString, intercalar);
    QFETCH(Elegida, elegida);
    QFETCH(QString, busca);
    QFETCH(Entretanto, entretanto);
    QFETCH(bool, sigue);
    {
        Connection &c = openConexion(*m_inst, motor);
        crearBase(c);
        if (!intercalar.isEmpty())
            c.execute(QStringLiteral(
                          "alter table Productos alter column Nombre type citext collate \"%1\"")
                          .arg(intercalar));
        catalogoLargo(c, 60, 3400);
    }
    auto contada = std::make_unique<ConexionContada>();
    // Installed into ConexionSlot so the screen's searches go through it and add to c.sentencias.
    QVERIFY(contada->open(QStringLiteral("hosteleria")));
    ConexionContada &c = *contada;
    ConexionSlot() = std::move(contada);
    const QStringList todas = todasLasLineas(c, {});
    // The code is what follows the last '|', and the name is everything before it, so a name
    // holding '|' still splits correctly.
    const auto codigo = [](const QString &linea) { return linea.section(QLatin1Char('|'), -1); };
    const auto nombre = [](const QString &linea) { return linea.section(QLatin1Char('|'), 0, -2); };
    int fila = -1;
    if (elegida == Elegida::SinNombre) {
        // When Nulls sort first, the 60 products without a name take rows 0 to 59, so row 59 is
        // the last of them. Otherwise they end the list.
        const QString sinNombre = c.dialect().nullsSortFirst() ? todas.at(59) : todas.constLast();
        QVERIFY(codigo(sinNombre).startsWith(QLatin1Char('N')));
        fila = int(todas.indexOf(sinNombre));
    } else {
        // Looks from row 3000 on for a named line whose neighbours have the same name ignoring
        // case. The seven-row groups of catalogoLargo differ only in case, so one turns up soon.
        for (int i = 3000; fila < 0 && i + 1 < todas.size(); ++i)
            if (!nombre(todas.at(i)).isEmpty()
                && nombre(todas.at(i - 1)).compare(nombre(todas.at(i)), Qt::CaseInsensitive) == 0
                && nombre(todas.at(i + 1)).compare(nombre(todas.at(i)), Qt::CaseInsensitive) == 0)
                fila = i;
    }
    // The line must be past the first batch of 50, or the case would not test a deep choice.
    QVERIFY(fila >= 50);
    const QString linea = todas.at(fila);

    auto f = mostrar<frmDevProveedor>();
    QListView *w = lista(*f);
    QAbstractItemModel *m = w->model();
    // Scrolled down to it as the user does, and chosen.
    buscarPorNombre(*f, QString());
    // Scrolls one batch at a time until the chosen row is held, as a user scrolling down would.
    while (m->rowCount() <= fila && m->canFetchMore({}))
        w->scrollToBottom();
    const int filasAntes = m->rowCount();
    QVERIFY(filasAntes > fila);
    w->scrollTo(m->index(fila, 0));
    w->setCurrentIndex(m->index(fila, 0));
    QCOMPARE(f->panel().codigoElegido(), codigo(linea));
    auto *etiqueta = f->ctl<QLabel>(QStringLiteral("lblNombreProducto"));
    const QString mostrado = etiqueta->text();
    // An unnamed line may show an empty label. Any other must show its name.
    QVERIFY(!mostrado.isEmpty() || nombre(linea).isEmpty());

    if (entretanto == Entretanto::HastaLaUltima || entretanto == Entretanto::PasadaLaUltima) {
        // Named to come before every product of the list but those without a name.
        const int nuevas = filasAntes - 1 - fila + (entretanto == Entretanto::PasadaLaUltima);
        QList<QVariantList> filas;
        for (int i = 0; i < nuevas; ++i)
            filas << QVariantList{QStringLiteral("A%1").arg(i), QStringLiteral("Aceite %1").arg(i)};
        c.executeMany(
            QStringLiteral("insert into Productos (Codigo, Nombre, Borrar) values (?, ?, 0)"),
            filas);
    } else if (entretanto == Entretanto::Falla) {
        // Renaming the table makes the new search's statement fail. It is renamed back once the
        // failure has been checked, so todasLasLineas can read again.
        c.execute(QStringLiteral("alter table Productos rename to ProductosFuera"));
    }
    const CriteriosBusqueda k{.nombre = busca == QLatin1String("=") ? nombre(linea) : busca};
    // Counting starts just before the search, so enviadas holds only its statements.
    c.sentencias = 0;
    buscarPorNombre(*f, k.nombre);
    const int enviadas = c.sentencias;
    // Drawn, the list reads nothing more until the user scrolls on.
    QCoreApplication::processEvents();
    // Painting the list after the search must send no statement.
    QCOMPARE(c.sentencias, enviadas);
    if (entretanto == Entretanto::Falla) {
        const QString error = shownErrorText();
        CerrarVentanaError();
        // The failure is reported from the name box's key handler, and it leaves the list empty.
        QVERIFY2(error.contains(QLatin1String("TxtBusProd_KeyPress")), qPrintable(error));
        QCOMPARE(m->rowCount(), 0);
        c.execute(QStringLiteral("alter table ProductosFuera rename to Productos"));
    }
    const QStringList despues = todasLasLineas(c, k);
    QCOMPARE(f->panel().codigoElegido(), sigue ? codigo(linea) : QString());
    QCOMPARE(etiqueta->text(), sigue ? mostrado : QString());
    if (sigue) {
        // At its place in the new search, and in sight.
        const int ahora = int(despues.indexOf(linea));
        // The choice moves to its new row in the fresh search.
        QCOMPARE(w->currentIndex().row(), ahora);
        // The chosen row's rectangle must overlap the viewport, so the line is in sight.
        QVERIFY(w->viewport()->rect().intersects(w->visualRect(w->currentIndex())));
        // Whatever the list read at once, it goes on in the search's order without a gap.
        QCOMPARE(desplazarHastaElFinal(*f), despues);
        QCOMPARE(f->panel().codigoElegido(), codigo(linea));
    } else if (entretanto != Entretanto::Falla) {
        // Nothing read past the first batch.
        QCOMPARE(m->rowCount(), std::min(int(despues.size()), ResultadosBusqueda::PorLote));
    }

    // The same search with no line chosen sends the search's own statements.
    f->panel().quitarSeleccion();
    c.sentencias = 0;
    buscarPorNombre(*f, k.nombre);
    const int propias = c.sentencias;
    QVERIFY2(
        enviadas <= propias + 1,
        qPrintable(
            QStringLiteral("%1 statements, %2 without a line chosen").arg(enviadas).arg(propias)));
}

// A batch the list asks for as it scrolls that cannot be read: the failure is shown, the lines
// read stay, and the list stops asking.
void tst_Movimientos::loteQueFalla()
{
    Connection &c = openConexion(*m_inst, TestEngine::SQLite);
    crearBase(c);
    catalogoLargo(c, 0, 3 * ResultadosBusqueda::PorLote);
    auto f = mostrar<frmDevProveedor>();
    buscarPorNombre(*f, QString());
    const QAbstractItemModel *m = lista(*f)->model();
    QCOMPARE(m->rowCount(), ResultadosBusqueda::PorLote);
    // Dropped after the first batch, so the next batch the scroll asks for cannot be read.
    c.execute(QStringLiteral("drop table Productos"));
    lista(*f)->scrollToBottom();
    const QString error = shownErrorText();
    CerrarVentanaError();
    // The failure is reported from the list's scroll handler.
    QVERIFY2(error.contains(QLatin1String("lst_resultado_Scroll")), qPrintable(error));
    QCOMPARE(m->rowCount(), ResultadosBusqueda::PorLote);
    // After the failure the model reports nothing more to fetch, so further scrolls send nothing.
    QVERIFY(!m->canFetchMore({}));
}

void tst_Movimientos::listaComoElEstilo_data()
{
    QTest::addColumn<int>("ancho"); // of the list, 0: as designed
    QTest::addColumn<bool>("elegida");
    QTest::addColumn<bool>("foco");         // the list has the focus: a focus frame on its line
    QTest::addColumn<QStringList>("busca"); // names searched for first, in order
    QTest::newRow("as designed") << 0 << false << false << QStringList();
    QTest::newRow("a line chosen") << 0 << true << false << QStringList();
    QTest::newRow("chosen, the list has the focus") << 0 << true << true << QStringList();
    QTest::newRow("names cut to the width") << 110 << false << false << QStringList();
    QTest::newRow("cut and chosen") << 110 << true << false << QStringList();
    QTest::newRow("cut, chosen, focus") << 110 << true << true << QStringList();
    // Every line takes the first line's size: a long first name, then a short one again.
    QTest::newRow("first line wider than the list")
        << 110 << false << false << QStringList{QStringLiteral("Cerveza larga de")};
    QTest::newRow("a long first line, then a short")
        << 110 << false << false << QStringList{QStringLiteral("Cerveza larga de"), QString()};
    QTest::newRow("a short first line, then a long")
        << 110 << true << false << QStringList{QStringLiteral("T"), QStringLiteral("Cerveza")};
}

// The result list keeps its lines' laid-out text and sizes; it must draw exactly what the
// style does.
void tst_Movimientos::listaComoElEstilo()
{
    QFETCH(int, ancho);
    QFETCH(bool, elegida);
    QFETCH(bool, foco);
    QFETCH(QStringList, busca);
    abrir(TestEngine::SQLite);
    auto f = mostrar<frmDevProveedor>();
    QListView *w = lista(*f);
    // At 110 pixels the names are cut to the list's width.
    if (ancho)
        w->resize(ancho, w->height());
    // Each search replaces the list, so the final picture shows the last one. The rows that search
    // twice check that line sizes follow the new first line.
    for (const QString &nombre : busca) {
        QLineEdit *caja = f->ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2);
        caja->clear();
        teclear(caja, nombre);
        f->ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 1)->click();
    }
    QVERIFY(w->model()->rowCount() > (elegida ? 1 : 0));
    if (elegida)
        w->setCurrentIndex(w->model()->index(1, 0));
    if (foco) {
        w->setFocus();
        // Focus may arrive through the event loop, so this waits for it.
        QTRY_VERIFY(w->hasFocus());
    }
    QCoreApplication::processEvents();
    // The list as drawn by its own delegate is grabbed first. The same list is then drawn by a
    // plain QStyledItemDelegate, parented to the list, and both pictures must match pixel for
    // pixel.
    const QImage propia = w->grab().toImage();
    w->setItemDelegate(new QStyledItemDelegate(w));
    // Relays the items, so the new delegate's sizes apply before the second grab.
    w->doItemsLayout();
    const QImage delEstilo = w->grab().toImage();
    QCOMPARE(propia, delEstilo);
}

// Boxes by short names: n(ame), s(upplier), f(amily), b(ar code), q(uantity).
void tst_Movimientos::coloresDeFoco_data()
{
    QTest::addColumn<QString>("recorrido"); // boxes entered, in order
    QTest::addColumn<QString>("conFoco");   // boxes left in the focus colour
    QTest::newRow("name") << "n"
                          << "n";
    QTest::newRow("name then supplier") << "ns"
                                        << "s";
    QTest::newRow("search box keeps it for the quantity") << "nq"
                                                          << "nq";
    QTest::newRow("quantity gives it back") << "nqs"
                                            << "s";
    QTest::newRow("bar code clears the search boxes") << "nsb"
                                                      << "b";
    QTest::newRow("bar code gives it back") << "bq"
                                            << "q";
    // Returning to a box painted earlier gives it the focus colour again and leaves every other
    // box in the normal colour.
    QTest::newRow("back to a box painted before") << "nsfn"
                                                  << "n";
}

void tst_Movimientos::coloresDeFoco()
{
    QFETCH(QString, recorrido);
    QFETCH(QString, conFoco);
    // Colours in "&H" notation, which VbColor::parse reads below. Every box shows one of these
    // two.
    GlobalesDeStock().ColorFocoCajas = QStringLiteral("&HC0FFFF");
    GlobalesDeStock().ColorNormalCajas = QStringLiteral("&HFFFFFF");
    abrir(TestEngine::SQLite);
    auto f = mostrar<frmDevProveedor>();
    const QHash<QChar, QLineEdit *> cajas{
        {'n', caja(*f, QStringLiteral("TxtBusProd"), 2)},
        {'s', caja(*f, QStringLiteral("TxtBusProd"), 0)},
        {'f', caja(*f, QStringLiteral("TxtBusProd"), 1)},
        {'b', caja(*f, QStringLiteral("txtCodBarras"))},
        {'q', caja(*f, QStringLiteral("Text_Unidades"))},
    };
    // Every box has been entered once, so each holds one of the two colours.
    for (QChar k : QStringLiteral("bqsfn"))
        cajas.value(k)->setFocus();
    for (QChar k : recorrido)
        cajas.value(k)->setFocus();
    for (auto it = cajas.cbegin(); it != cajas.cend(); ++it) {
        // For example, in the "nsb" row only "b" is in conFoco. The bar code box clears and
        // repaints the search boxes, so n, s, f and q must show the normal colour.
        const QString esperado = conFoco.contains(it.key()) ? GlobalesDeStock().ColorFocoCajas
                                                            : GlobalesDeStock().ColorNormalCajas;
        // What the box shows, not only what it remembers.
        const QColor color = VbColor::toQColor(VbColor::parse(esperado));
        // The colour is read from the palette at the box's background role, so what the box shows
        // is checked rather than a stored value.
        const QColor visto = it.value()->palette().color(it.value()->backgroundRole());
        QVERIFY2(visto == color,
                 qPrintable(QStringLiteral("box %1: %2").arg(it.key()).arg(visto.name())));
    }
}

namespace {

// Keeps stock equal to entrada minus salida, as insertar does. A Null stock sets entrada to Null
// as well.
void ponerStock(Connection &c, const QString &codigo, const QVariant &stock)
{
    c.execute(QStringLiteral("update Productos set stock = ?, entrada = ?, salida = ? where "
                             "Codigo = ?"),
              {stock, stock, 0.0, codigo});
}

// Screen 0 is the regularisation screen, and only it takes a mode. Screen 1 is the return screen,
// and any other value gives the inventory screen.
std::unique_ptr<Form> crearPantalla(int cual, int modo = 0)
{
    switch (cual) {
    case 0: {
        auto f = std::make_unique<frmRegularizacionStock>();
        f->modo = modo;
        return f;
    }
    case 1:
        return std::make_unique<frmDevProveedor>();
    default:
        return std::make_unique<frmInventario08>();
    }
}

// The inventory screen names its accept button differently from the other two.
QString botonAceptar(int cual)
{
    return cual == 2 ? QStringLiteral("btnAceptar") : QStringLiteral("cmdAceptar");
}

void aceptar(const Form &f, int cual)
{
    // On the return screen the accept button is index 1 of a control array. On the others it is
    // not part of an array.
    f.ctl<QAbstractButton>(botonAceptar(cual), cual == 1 ? 1 : -1)->click();
}

} // namespace

void tst_Movimientos::tecladoEnCantidad_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<QLocale>("regional");
    QTest::addColumn<QList<int>>("codigos");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("cantidad");
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // The comma key types the locale's decimal separator: "1,5" in Spain and "1.5" in the United
    // States, both 1.5.
    fila("comma locale", es, QList<int>{'1', ',', '5'}, QStringLiteral("1,5"), 1.5);
    fila("point locale", en, QList<int>{'1', ',', '5'}, QStringLiteral("1.5"), 1.5);
    // A second separator is refused, so the 2 typed after it lands as the number's next digit:
    // "1,52".
    fila("second comma refused",
         es,
         QList<int>{'1', ',', '5', ',', '2'},
         QStringLiteral("1,52"),
         1.52);
    // A leading separator, a letter, a point and the OK key leave the box empty, so only the 2 is
    // kept.
    fila("leading comma, letters, point and OK ignored",
         es,
         QList<int>{',', 'A', '.', 13, '2'},
         QStringLiteral("2"),
         2.0);
    fila("erase", en, QList<int>{'3', '4', 8}, QStringLiteral("3"), 3.0);
}

void tst_Movimientos::tecladoEnCantidad()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(QLocale, regional);
    QFETCH(QList<int>, codigos);
    QFETCH(QString, texto);
    QFETCH(double, cantidad);
    // Set before the form is shown, so the screen takes its separator from this locale.
    m_inst->platform().setLocale(regional);
    Connection &c = abrir(motor);
    auto f = mostrar<frmRegularizacionStock>([](frmRegularizacionStock &r) { r.modo = 2; });
    QVERIFY(elegir(*f, QStringLiteral("Cerveza larga")));
    // Choosing a line moves focus into the quantity box.
    QCOMPARE(QApplication::focusWidget(), caja(*f, QStringLiteral("Text_Unidades")));
    for (int code : codigos)
        teclas(*f, {code});
    QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), texto);
    Contestador si(true);
    aceptar(*f, 0);
    QCOMPARE(si.vistos, 1);
    const QList<Fila> h = historico(c);
    QCOMPARE(h.size(), 1);
    QCOMPARE(h[0].codigo, QStringLiteral("2"));
    QVERIFY(cerca(h[0].cantidad, cantidad));
    // Screen mode 2 subtracts: 10 - 1.5 leaves 8.5.
    QVERIFY(cerca(columna(c, QStringLiteral("stock"), QStringLiteral("2")), 10 - cantidad));
}

void tst_Movimientos::regularizacion_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<int>("modo");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("observacion");
    QTest::addColumn<bool>("registrado");
    QTest::addColumn<double>("stockDespues");
    QTest::addColumn<double>("entradaDespues");
    QTest::addColumn<double>("salidaDespues");
    QTest::addColumn<int>("descripcion");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("unidadesCaption");
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // All 5 units regularised: stock 5 goes to 0, entrada stays 5 and salida rises to 5.
    fila("regularisation of all the stock",
         0,
         5.0,
         QStringLiteral("5"),
         QString(),
         true,
         0.0,
         5.0,
         5.0,
         3,
         2,
         QStringLiteral("Unidades a descontar:"));
    // 5,5 is above the stock of 5, so the notice shows and nothing changes (salida stays 0).
    fila("regularisation above the stock warns",
         0,
         5.0,
         QStringLiteral("5,5"),
         QString(),
         false,
         5.0,
         5.0,
         0.0,
         0,
         0,
         QStringLiteral("Unidades a descontar:"));
    // Wastage may go below zero: 3 - 10 gives -7, with salida 10.
    fila("wastage below zero",
         2,
         3.0,
         QStringLiteral("10"),
         QStringLiteral("rotas"),
         true,
         -7.0,
         3.0,
         10.0,
         10,
         2,
         QStringLiteral("Unidades a descontar:"));
    // Direct entry adds to both stock and entrada: 10 + 4 gives 14.
    fila("direct entry",
         1,
         10.0,
         QStringLiteral("4"),
         QStringLiteral("regalo"),
         true,
         14.0,
         14.0,
         0.0,
         1,
         1,
         QStringLiteral("Unidades a entrar:"));
}

void tst_Movimientos::regularizacion()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(int, modo);
    QFETCH(double, stock);
    QFETCH(QString, cantidad);
    QFETCH(QString, observacion);
    QFETCH(bool, registrado);
    QFETCH(double, stockDespues);
    QFETCH(double, entradaDespues);
    QFETCH(double, salidaDespues);
    QFETCH(int, descripcion);
    QFETCH(int, tipo);
    QFETCH(QString, unidadesCaption);
    Connection &c = abrir(motor);
    // A code of 12 characters, beside a product whose name starts alike.
    const QString codigo = QStringLiteral("123456789012");
    ponerStock(c, codigo, stock);
    auto f = mostrar<frmRegularizacionStock>([&](frmRegularizacionStock &r) { r.modo = modo; });
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("Label1"), 0)->text(), unidadesCaption);
    buscarPorNombre(*f, QStringLiteral("Cerveza larga de"));
    QCOMPARE(f->panel().codigoElegido(), codigo);
    teclear(caja(*f, QStringLiteral("Text_Unidades")), cantidad);
    caja(*f, QStringLiteral("Text5"))->setText(observacion);
    Contestador si(true);
    // Enter in the quantity box posts, just as the accept button does.
    pressEnter(caja(*f, QStringLiteral("Text_Unidades")));
    QCOMPARE(si.vistos, registrado ? 1 : 0);
    QCOMPARE(f->control(QStringLiteral("frMensajeCant"))->isVisible(), !registrado);
    QVERIFY(cerca(columna(c, QStringLiteral("stock"), codigo), stockDespues));
    QVERIFY(cerca(columna(c, QStringLiteral("entrada"), codigo), entradaDespues));
    QVERIFY(cerca(columna(c, QStringLiteral("salida"), codigo), salidaDespues));
    // Product "2", whose name starts alike, must keep its 10 units.
    QVERIFY(cerca(columna(c, QStringLiteral("stock"), QStringLiteral("2")), 10));
    const QList<Fila> h = historico(c);
    QCOMPARE(h.size(), registrado ? 1 : 0);
    if (!registrado) {
        QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), cantidad);
        return;
    }
    QCOMPARE(h[0].codigo, codigo);
    QCOMPARE(h[0].descripcion, descripcion);
    QCOMPARE(h[0].tipo, tipo);
    // An empty remark is stored as a single space.
    QCOMPARE(h[0].observacionR, observacion.isEmpty() ? QStringLiteral(" ") : observacion);
    QCOMPARE(h[0].observacionC, QStringLiteral(" "));
    QCOMPARE(h[0].tienda, kTienda);
    // The confirmation's second label holds the product's name cut to 20 characters: "Cerveza
    // larga de bar".
    QCOMPARE(si.lineas.value(1), QStringLiteral("Cerveza larga de bar"));
    // Ready for the next posting: boxes empty, no line chosen, and nothing typed to undo (the
    // screen lives all day, and its boxes' undo history with it).
    QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), QString());
    QVERIFY(!caja(*f, QStringLiteral("Text_Unidades"))->isUndoAvailable());
    QCOMPARE(f->panel().codigoElegido(), QString());
}

void tst_Movimientos::sinCantidadOSinLinea_data()
{
    QTest::addColumn<int>("pantalla");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<bool>("conLinea");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("aviso");
    const QString sinValor = QStringLiteral("Tiene que introducir un valor en cantidad");
    const QString sinProducto = QStringLiteral("Primero debe seleccionar un producto");
    QTest::newRow("wastage, empty quantity") << 0 << 2 << "" << true << sinValor << false;
    QTest::newRow("return, empty quantity") << 1 << 0 << "" << true << sinValor << false;
    QTest::newRow("inventory, empty quantity and no line")
        << 2 << 0 << "" << false << "Es necesario indicar la cantidad en almacen." << false;
    QTest::newRow("wastage, no line") << 0 << 2 << "1" << false << sinProducto << false;
    QTest::newRow("entry, no line") << 0 << 1 << "1" << false << sinProducto << false;
    QTest::newRow("inventory, no line") << 2 << 0 << "1" << false << sinProducto << false;
    // No product has no stock: the notice, as for a quantity above it.
    QTest::newRow("return, no line") << 1 << 0 << "1" << false << QString() << true;
    QTest::newRow("regularisation, no line") << 0 << 0 << "1" << false << QString() << true;
}

void tst_Movimientos::sinCantidadOSinLinea()
{
    QFETCH(int, pantalla);
    QFETCH(int, modo);
    QFETCH(QString, cantidad);
    QFETCH(bool, conLinea);
    QFETCH(QString, mensaje);
    QFETCH(bool, aviso);
    Connection &c = abrir(TestEngine::SQLite);
    // A confirmation accepted earlier must not stand for this one.
    GlobalesDeStock().RespuestaAviso = QStringLiteral("ACEPTAR");
    std::unique_ptr<Form> f = crearPantalla(pantalla, modo);
    f->showModeless();
    waitUntilActive(f.get());
    if (conLinea)
        QVERIFY(elegir(*f, QStringLiteral("Pa d'Or")));
    caja(*f, QStringLiteral("Text_Unidades"))->setText(cantidad);
    Contestador si(true);
    aceptar(*f, pantalla);
    QCOMPARE(si.vistos, 0);
    // The installation records the messages shown. Exactly the expected one, or none, must appear.
    QCOMPARE(m_inst->dialogs().texts(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    // Only some screens have this notice, so it is checked only where it exists.
    if (QWidget *notice = f->findControl(QStringLiteral("frMensajeCant")))
        QCOMPARE(notice->isVisible(), aviso);
    QCOMPARE(historico(c).size(), 0);
    // A refused posting keeps the typed quantity.
    QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), cantidad);
}

void tst_Movimientos::otraBusquedaQuitaLaLinea_data()
{
    QTest::addColumn<int>("pantalla");
    QTest::addColumn<bool>("doble");
    QTest::newRow("wastage, click") << 0 << false;
    QTest::newRow("wastage, double click") << 0 << true;
    QTest::newRow("inventory, click") << 2 << false;
    QTest::newRow("inventory, double click") << 2 << true;
}

// A new search that still lists the line chosen keeps it chosen, and the product shown; one
// that does not list it takes both away: nothing may be posted to it, nor to whatever product
// now stands in its place.
void tst_Movimientos::otraBusquedaQuitaLaLinea()
{
    QFETCH(int, pantalla);
    QFETCH(bool, doble);
    Connection &c = abrir(TestEngine::SQLite);
    // Mode 2 matters only for screen 0 (wastage). The inventory screen ignores it.
    std::unique_ptr<Form> f = crearPantalla(pantalla, 2);
    f->showModeless();
    waitUntilActive(f.get());
    auto *panel = f->findChild<PanelBusquedaProducto *>();
    QVERIFY(panel);
    // Line 1 of every product; line 1 of the next search is another product.
    QVERIFY(elegir(*f, QStringLiteral("Cerveza larga de barril de la casa"), doble));
    QCOMPARE(panel->codigoElegido(), QStringLiteral("123456789012"));
    QCOMPARE(panel->nombreElegido(), QStringLiteral("Cerveza larga de barril de la casa"));
    auto *nombre = f->ctl<QLabel>(QStringLiteral("lblNombreProducto"));
    const QString mostrado = nombre->text();
    QVERIFY(!mostrado.isEmpty());
    // "Cerveza" still lists the chosen product, so it stays chosen and shown.
    buscarPorNombre(*f, QStringLiteral("Cerveza"));
    QVERIFY(lineas(*f).size() > 1);
    QCOMPARE(panel->codigoElegido(), QStringLiteral("123456789012"));
    QCOMPARE(nombre->text(), mostrado);
    buscarPorNombre(*f, QStringLiteral("Zumo"));
    QCOMPARE(nombre->text(), QString());
    QCOMPARE(lineas(*f),
             (QStringList{QStringLiteral("Zumo 50% natural"), QStringLiteral("Zumo 500 ml")}));
    // Row 1 now holds code "10", a different product in the same place, which must not receive the
    // posting.
    QCOMPARE(lista(*f)->model()->index(1, 0).data(Qt::UserRole).toString(), QStringLiteral("10"));
    QCOMPARE(panel->codigoElegido(), QString());
    caja(*f, QStringLiteral("Text_Unidades"))->setText(QStringLiteral("1"));
    Contestador si(true);
    aceptar(*f, pantalla);
    QCOMPARE(si.vistos, 0);
    QCOMPARE(m_inst->dialogs().texts(),
             QStringList{QStringLiteral("Primero debe seleccionar un producto")});
    QCOMPARE(historico(c).size(), 0);
}

void tst_Movimientos::cancelarNoEscribe()
{
    Connection &c = abrir(TestEngine::SQLite);
    auto f = mostrar<frmRegularizacionStock>();
    QVERIFY(elegir(*f, QStringLiteral("Pa d'Or")));
    teclear(caja(*f, QStringLiteral("Text_Unidades")), QStringLiteral("1"));
    // Refuses the confirmation.
    Contestador no(false);
    aceptar(*f, 0);
    QCOMPARE(no.vistos, 1);
    // The first label ends with a space, as the screen writes it.
    QCOMPARE(no.lineas.value(0), QStringLiteral("ESTA HACIENDO UNA REGULARIZACION DE "));
    QCOMPARE(historico(c).size(), 0);
    // Pa d'Or keeps its 3 units of stock.
    QVERIFY(cerca(columna(c, QStringLiteral("stock"), QStringLiteral("4")), 3));
    // After a refusal the quantity and the product shown stay for another try.
    QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), QStringLiteral("1"));
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(),
             QStringLiteral("Pa d'Or"));
}

void tst_Movimientos::selectorDeListados_data()
{
    QTest::addColumn<int>("modoBusqueda");
    QTest::addColumn<bool>("conTipo1");
    // Mode 1 hides Tonica [limon] (tipoprod 1), while mode 2 lists it. Tonica limon (tipoprod 2)
    // shows in both.
    QTest::newRow("internal-store listing") << 1 << false;
    QTest::newRow("movement listing") << 2 << true;
}

void tst_Movimientos::selectorDeListados()
{
    QFETCH(int, modoBusqueda);
    QFETCH(bool, conTipo1);
    abrir(TestEngine::SQLite);
    ListadoFalso interno;
    ListadoFalso movimientos;
    // Each kind of listing gets its own fake, so the case can see which one the picker wrote to
    // and that the other stayed "sin tocar".
    RegistrarListadoPorProducto(ListadoQuePide::Interno, &interno);
    RegistrarListadoPorProducto(ListadoQuePide::Movimientos, &movimientos);
    ListadoFalso &pide = modoBusqueda == 1 ? interno : movimientos;
    ListadoFalso &otro = modoBusqueda == 1 ? movimientos : interno;
    const auto abrirSelector = [&] {
        return mostrar<frmRegularizacionStock>([&](frmRegularizacionStock &r) {
            r.Busqueda = true;
            r.modoBusqueda = modoBusqueda;
        });
    };
    auto f = abrirSelector();
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lbl_buscar"))->text(),
             QStringLiteral("Buscar Producto"));
    // As a picker, the screen hides the quantity frame.
    QVERIFY(!f->control(QStringLiteral("frCantidad"))->isVisible());
    QCOMPARE(lineas(*f).contains(QStringLiteral("Tonica [limon]")), conTipo1);
    QVERIFY(lineas(*f).contains(QStringLiteral("Tonica limon")));
    QVERIFY(elegir(*f, QStringLiteral("Cerveza larga de barril de la casa")));
    aceptar(*f, 0);
    QVERIFY(!f->isVisible());
    QCOMPARE(pide.producto, QStringLiteral("123456789012"));
    // The name passed to the listing is cut to 30 characters and trimmed.
    QCOMPARE(pide.nombre, QStringLiteral("Cerveza larga de barril de la"));
    QCOMPARE(otro.producto, QStringLiteral("sin tocar"));
    // Picking posts nothing.
    QCOMPARE(historico(Conexion()).size(), 0);

    // Leaving empties the internal-store listing's filter only.
    f = abrirSelector();
    // Index 0 of BtnBusClie leaves the picker.
    f->ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 0)->click();
    QVERIFY(!f->isVisible());
    // Leaving sets the internal listing's product to empty in either mode. The movement listing
    // keeps the code picked first in mode 2 and stays untouched in mode 1.
    QCOMPARE(interno.producto, QString());
    QCOMPARE(movimientos.producto,
             modoBusqueda == 2 ? QStringLiteral("123456789012") : QStringLiteral("sin tocar"));
    // With no listing open nothing is written anywhere.
    RegistrarListadoPorProducto(ListadoQuePide::Interno, nullptr);
    RegistrarListadoPorProducto(ListadoQuePide::Movimientos, nullptr);
    f = abrirSelector();
    QVERIFY(elegir(*f, QStringLiteral("Pa d'Or")));
    aceptar(*f, 0);
    QVERIFY(!f->isVisible());
}

void tst_Movimientos::inventario_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("observacion");
    QTest::addColumn<double>("contado");
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    fila("count with a remark", QStringLiteral("10"), QStringLiteral("conteo mensual"), 10.0);
    fila("count with decimals, no remark", QStringLiteral("12,5"), QString(), 12.5);
}

void tst_Movimientos::inventario()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(QString, cantidad);
    QFETCH(QString, observacion);
    QFETCH(double, contado);
    Connection &c = abrir(motor);
    // Product 2 starts with stock 3, internal consumption 7, entrada 40 and salida 37.
    c.execute(QStringLiteral("update Productos set stock = ?, stockconsumointerno = ?, entrada = "
                             "?, salida = ? where Codigo = ?"),
              {3.0, 7.0, 40.0, 37.0, QStringLiteral("2")});
    // Inventories number over every store of the day.
    c.execute(QStringLiteral("insert into HistoricoStock (fecha, Tienda, indice, Codigo, "
                             "DescripcionTipo) values (?, ?, ?, ?, ?)"),
              {kHoy, QStringLiteral("T2"), 5, QStringLiteral("99"), 1});
    auto f = mostrar<frmInventario08>();
    QVERIFY(elegir(*f, QStringLiteral("Cerveza larga")));
    // The label shows the stock of 3, not the internal consumption of 7.
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockActual"))->text(),
             QStringLiteral("Stock Almacen: 3"));
    teclear(caja(*f, QStringLiteral("Text_Unidades")), cantidad);
    teclear(caja(*f, QStringLiteral("Text5")), observacion);
    Contestador si(true);
    aceptar(*f, 2);
    QCOMPARE(si.vistos, 1);
    QCOMPARE(si.lineas.value(0), QStringLiteral("ESTA HACIENDO UN INVENTARIO DE PRODUCTO"));
    // The count becomes both stock and entrada, and salida and internal consumption are set to 0.
    for (const char *col : {"stock", "entrada"})
        QVERIFY(cerca(columna(c, QLatin1String(col), QStringLiteral("2")), contado));
    for (const char *col : {"salida", "stockconsumointerno"})
        QVERIFY(cerca(columna(c, QLatin1String(col), QStringLiteral("2")), 0));
    const QList<Fila> h = historico(c);
    QCOMPARE(h.size(), 2);
    // The new row is the one with descripcion 4. The other is the T2 row seeded above.
    const Fila &fila = h[0].descripcion == 4 ? h[0] : h[1];
    QCOMPARE(fila.descripcion, 4);
    QCOMPARE(fila.tipo, 1);
    QVERIFY(cerca(fila.cantidad, contado));
    QCOMPARE(fila.indice, 6);
    // What was typed as the count's remark is kept.
    QCOMPARE(fila.observacionR, observacion.isEmpty() ? QStringLiteral(" ") : observacion);
    // No row is written to the stockconsumointerno table.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from stockconsumointerno")).toInt(), 0);
    QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), QString());
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockActual"))->text(),
             QStringLiteral("Stock Almacen: "));
    // The quantity and the stock label are emptied, but the product stays chosen.
    QCOMPARE(f->panel().codigoElegido(), QStringLiteral("2"));
}

void tst_Movimientos::devolucion_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<QVariant>("stock");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<bool>("registrado");
    QTest::addColumn<double>("stockDespues"); // NaN: still empty
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // The stock is shown with three decimals and a Spanish comma: 4 shows as "4,000".
    fila("all the stock", QVariant(4.0), QStringLiteral("4,000"), QStringLiteral("4"), true, 0.0);
    fila("stock shown rounded",
         QVariant(2.0004),
         QStringLiteral("2,000"),
         QStringLiteral("2"),
         true,
         0.0004);
    // 1.9996 shows as "2,000", and 2 units are still accepted, leaving -0.0004.
    fila("stock just under, shown rounded",
         QVariant(1.9996),
         QStringLiteral("2,000"),
         QStringLiteral("2"),
         true,
         -0.0004);
    fila("above the stock",
         QVariant(3.0),
         QStringLiteral("3,000"),
         QStringLiteral("3,5"),
         false,
         3.0);
    // A Null stock shows "0" and refuses. NaN marks that the column must still be Null.
    fila("empty stock refuses",
         QVariant(),
         QStringLiteral("0"),
         QStringLiteral("1"),
         false,
         std::nan(""));
    // Thousands are grouped with a point: 1234.5 shows as "1.234,500", and 1000 units leave 234.5.
    fila("thousands shown grouped",
         QVariant(1234.5),
         QStringLiteral("1.234,500"),
         QStringLiteral("1000"),
         true,
         234.5);
}

void tst_Movimientos::devolucion()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(QVariant, stock);
    QFETCH(QString, mostrado);
    QFETCH(QString, cantidad);
    QFETCH(bool, registrado);
    QFETCH(double, stockDespues);
    Connection &c = abrir(motor);
    ponerStock(c, QStringLiteral("4"), stock);
    auto f = mostrar<frmDevProveedor>();
    QVERIFY(elegir(*f, QStringLiteral("Pa d'Or")));
    QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblStockActual"))->text(),
             QStringLiteral("Stock Actual: ") + mostrado);
    teclear(caja(*f, QStringLiteral("Text_Unidades")), cantidad);
    teclear(caja(*f, QStringLiteral("Text5")), QStringLiteral("caja rota"));
    Contestador si(true);
    aceptar(*f, 1);
    QCOMPARE(si.vistos, registrado ? 1 : 0);
    // The notice shows exactly when the posting is refused, and no other message appears in either
    // case.
    QCOMPARE(f->control(QStringLiteral("frMensajeCant"))->isVisible(), !registrado);
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    const QVariant despues = columna(c, QStringLiteral("stock"), QStringLiteral("4"));
    // A NaN expectation means the column must still be Null, where a numeric comparison would not
    // hold.
    if (std::isnan(stockDespues))
        QVERIFY(despues.isNull());
    else
        QVERIFY2(std::abs(despues.toDouble() - stockDespues) < 1e-9,
                 qPrintable(despues.toString()));
    const QList<Fila> h = historico(c);
    QCOMPARE(h.size(), registrado ? 1 : 0);
    if (registrado) {
        QCOMPARE(h[0].descripcion, 9);
        QCOMPARE(h[0].tipo, 2);
        // A return stores its remark in ObservacionC and a single space in ObservacionR.
        QCOMPARE(h[0].observacionC, QStringLiteral("caja rota"));
        QCOMPARE(h[0].observacionR, QStringLiteral(" "));
        QCOMPARE(si.lineas.value(0), QStringLiteral("ESTA HACIENDO UNA DEVOLUCION DE PRODUCTO"));
    }
}

void tst_Movimientos::devolucionesSeguidasNumeranPorTienda_data()
{
    addEngineRows();
}

void tst_Movimientos::devolucionesSeguidasNumeranPorTienda()
{
    TEZ_FETCH_ENGINE(engine);
    // The column is named "engine" by addEngineRows, and it is copied into motor for abrir.
    const TestEngine motor = engine;
    Connection &c = abrir(motor);
    // T1 starts at indice 4 and T2 at 9 on the same day. Three returns from T1 must number 5, 6
    // and 7, and T2 keeps only its own row.
    for (const auto &[tienda, indice] : {std::pair{"T1", 4}, std::pair{"T2", 9}})
        c.execute(QStringLiteral("insert into HistoricoStock (fecha, Tienda, indice, Codigo, "
                                 "DescripcionTipo) values (?, ?, ?, ?, ?)"),
                  {kHoy, QString::fromLatin1(tienda), indice, QStringLiteral("99"), 1});
    auto f = mostrar<frmDevProveedor>();
    Contestador si(true);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(elegir(*f, QStringLiteral("Cerveza larga")));
        teclear(caja(*f, QStringLiteral("Text_Unidades")), QStringLiteral("1"));
        aceptar(*f, 1);
        // Ready for the next: quantity empty, no line chosen, the labels as they were.
        QCOMPARE(caja(*f, QStringLiteral("Text_Unidades"))->text(), QString());
        QCOMPARE(f->panel().codigoElegido(), QString());
        // The name label still shows the product after the choice is cleared. Each turn chooses
        // the line again through elegir.
        QCOMPARE(f->ctl<QLabel>(QStringLiteral("lblNombreProducto"))->text(),
                 QStringLiteral("Cerveza larga"));
    }
    QCOMPARE(si.vistos, 3);
    QList<qint64> t1;
    QList<qint64> t2;
    for (const Fila &fila : historico(c))
        (fila.tienda == kTienda ? t1 : t2) << fila.indice;
    QCOMPARE(t1, (QList<qint64>{4, 5, 6, 7}));
    QCOMPARE(t2, QList<qint64>{9});
    // Three returns of one unit each: 10 - 3 leaves 7.
    QVERIFY(cerca(columna(c, QStringLiteral("stock"), QStringLiteral("2")), 7));
}

void tst_Movimientos::titulosDeCadaModo_data()
{
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<int>("modo"); // -1: the regularisation screen as a product picker
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("texto");
    // Row names join screen, mode and control, so each caption checked gets its own row.
    const auto fila = [](const char *pantalla, int modo, const char *control, const char *texto) {
        QTest::addRow("%s %d %s", pantalla, modo, control)
            << QString::fromLatin1(pantalla) << modo << QString::fromLatin1(control)
            << QString::fromUtf8(texto);
    };
    fila("regularizacion", 0, "lbl_buscar", "REGULARIZACION DE PRODUCTOS");
    fila("regularizacion", 0, "Label4", "Observaciones de la regularizacion");
    fila("regularizacion", 0, "Label1", "Unidades a descontar:");
    fila("regularizacion", 1, "lbl_buscar", "Entrada de productos");
    fila("regularizacion", 1, "Label4", "Observaciones de la entrada");
    fila("regularizacion", 1, "Label1", "Unidades a entrar:");
    fila("regularizacion", 2, "lbl_buscar", "Mermas / Consumo");
    fila("regularizacion", 2, "Label4", "Observaciones de la merma");
    fila("regularizacion", 2, "Label1", "Unidades a descontar:");
    fila("regularizacion", -1, "lbl_buscar", "Buscar Producto");
    fila("inventario", 0, "lbl_titulo", "INVENTARIO DE PRODUCTOS");
    fila("inventario", 0, "Label1", "Unidades a inventariar:");
    fila("inventario", 0, "Label4", "Observaciones del conteo");
    fila("bajaCocina", 2, "lbl_buscar", "Baja de productos elaborados en cocina");
    fila("bajaCocina", 2, "Label1", "Unidades a dar de baja");
    fila("devolucion", 0, "lbl_titulo", "DEVOLUCION DE PRODUCTOS");
    fila("devolucion", 0, "Label1", "Unidades a descontar:");
    fila("devolucion", 0, "Label4", "Observaciones de la devolucion");
}

// Each movement screen's titles and captions in each of its modes, as the user sees them.
void tst_Movimientos::titulosDeCadaModo()
{
    QFETCH(QString, pantalla);
    QFETCH(int, modo);
    QFETCH(QString, control);
    QFETCH(QString, texto);
    abrir(TestEngine::SQLite);
    std::unique_ptr<Form> f;
    if (pantalla == QLatin1String("regularizacion")) {
        f = mostrar<frmRegularizacionStock>([&](frmRegularizacionStock &r) {
            // Mode -1 becomes mode 0 with Busqueda set, which shows the screen as a product
            // picker. Other modes show it as a posting screen.
            r.modo = qMax(0, modo);
            r.Busqueda = modo < 0;
            r.modoBusqueda = 2;
        });
    } else if (pantalla == QLatin1String("inventario")) {
        f = mostrar<frmInventario08>();
    } else if (pantalla == QLatin1String("bajaCocina")) {
        f = mostrar<frmTraspasosConsumoInterno>(
            [&](frmTraspasosConsumoInterno &b) { b.modo = modo; });
    } else {
        f = mostrar<frmDevProveedor>();
    }
    // Label1 is index 0 of a control array. The other labels are not in an array.
    auto *rotulo = f->ctl<QLabel>(control, control == QLatin1String("Label1") ? 0 : -1);
    QCOMPARE(rotulo->text(), texto);
    QVERIFY(rotulo->isVisible());
}

void tst_Movimientos::cantidadQueNoCabe_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<int>("pantalla"); // crearPantalla's
    QTest::addColumn<int>("modo");
    QTest::addColumn<QVariant>("stock");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("pegado"); // pasted, past the key filter, not typed
    QTest::addColumn<int>("estado");  // EstadoRegistro: Registrado, or why it is refused
    QTest::addColumn<QString>("guardada");
    const auto fila = [](const char *n, auto... v) {
        filasPorMotor(n, [&](QTestData &d) { ((d << v), ...); });
    };
    // The regularisation screen's mode numbers for direct entry and wastage.
    const int entrada = 1, merma = 2;
    const QVariant diez(10.0);
    const QString nada;
    using E = EstadoRegistro;
    // Pasted text skips the key filter. Hexadecimal, exponents and grouping are refused as not
    // valid quantities.
    fila("hexadecimal pasted, direct entry",
         0,
         entrada,
         diez,
         QStringLiteral("&H10"),
         true,
         int(E::CantidadNoValida),
         nada);
    fila("exponent pasted, wastage",
         0,
         merma,
         diez,
         QStringLiteral("1e3"),
         true,
         int(E::CantidadNoValida),
         nada);
    fila("grouping pasted, inventory",
         2,
         0,
         diez,
         QStringLiteral("1.234,5"),
         true,
         int(E::CantidadNoValida),
         nada);
    // Typed digits pass the key filter, and a quantity past the limit is refused as excessive.
    fila("308 nines, direct entry",
         0,
         entrada,
         diez,
         QString(308, QLatin1Char('9')),
         false,
         int(E::CantidadExcesiva),
         nada);
    fila("a figure a double cannot hold, inventory",
         2,
         0,
         diez,
         QStringLiteral("9007199254740993"),
         false,
         int(E::CantidadExcesiva),
         nada);
    // A 13-digit bar code scanned into the quantity box is read as a quantity past the limit.
    fila("a bar code scanned, wastage",
         0,
         merma,
         diez,
         QStringLiteral("8412345678901"),
         false,
         int(E::CantidadExcesiva),
         nada);
    fila("a bar code scanned, inventory",
         2,
         0,
         diez,
         QStringLiteral("8412345678901"),
         false,
         int(E::CantidadExcesiva),
         nada);
    // 999999999999 + 1 reaches the limit, so the resulting stock is out of range.
    fila("the stock would reach the limit, direct entry",
         0,
         entrada,
         QVariant(999999999999.0),
         QStringLiteral("1"),
         false,
         int(E::FueraDeRango),
         nada);
    // 1e308 + 100 equals 1e308 in a double, so the units would be lost and the posting is refused.
    fila("units lost to rounding, direct entry",
         0,
         entrada,
         QVariant(1e308),
         QStringLiteral("100"),
         false,
         int(E::FueraDeRango),
         nada);
    fila("just below the limit, inventory",
         2,
         0,
         diez,
         QStringLiteral("999999999999,999"),
         false,
         int(E::Registrado),
         QStringLiteral("999.999.999.999,999"));
    // 999999999998.509 + 1.49 gives 999999999999.999, just under the limit, and it is stored with
    // every decimal.
    fila("just below the limit, direct entry",
         0,
         entrada,
         QVariant(999999999998.509),
         QStringLiteral("1,49"),
         false,
         int(E::Registrado),
         QStringLiteral("999.999.999.999,999"));
}

// A quantity box takes decimal numbers as a person types them, and a posting whose quantity
// or resulting stock is past what the columns hold with their decimals is refused with the
// limit in its message, before the confirmation or after it, with nothing written.
void tst_Movimientos::cantidadQueNoCabe()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(int, pantalla);
    QFETCH(int, modo);
    QFETCH(QVariant, stock);
    QFETCH(QString, tecleado);
    QFETCH(bool, pegado);
    QFETCH(int, estado);
    QFETCH(QString, guardada);
    // Quantities as the stock shows them, with three decimals.
    GlobalesDeStock().NumeroDecimales = 3;
    Connection &c = abrir(motor);
    ponerStock(c, QStringLiteral("2"), stock);
    std::unique_ptr<Form> f = crearPantalla(pantalla, modo);
    f->showModeless();
    waitUntilActive(f.get());
    QVERIFY(elegir(*f, QStringLiteral("Cerveza larga")));
    QLineEdit *unidades = caja(*f, QStringLiteral("Text_Unidades"));
    // setText stands for pasting, past the key filter. teclear types key by key through it.
    if (pegado)
        unidades->setText(tecleado);
    else
        teclear(unidades, tecleado);
    // Every character the row gives must reach the box, so the refusal comes from the posting and
    // not from the box.
    QCOMPARE(unidades->text(), tecleado);
    Contestador si(true);
    aceptar(*f, pantalla);
    // Lets messages and notices triggered by the accept click appear before the checks.
    QCoreApplication::processEvents();
    const QList<Fila> h = historico(c);
    if (EstadoRegistro(estado) == EstadoRegistro::Registrado) {
        QCOMPARE(m_inst->dialogs().texts(), QStringList());
        QCOMPARE(h.size(), 1);
        // Every decimal is kept, in the quantity and in the stock.
        const Formats formatos = Platform::current().formats();
        // The quantity stored, formatted back, must equal the text typed, so no decimal is lost.
        QCOMPARE(formatos.text(h[0].cantidad), tecleado);
        const double despues = columna(c, QStringLiteral("stock"), QStringLiteral("2")).toDouble();
        QCOMPARE(formatos.fixed(despues, 3), guardada);
        return;
    }
    // A ResultadoRegistro holding only the state yields the message that the screen must have
    // shown.
    const ResultadoRegistro r{EstadoRegistro(estado)};
    QCOMPARE(m_inst->dialogs().texts(), QStringList{r.mensaje()});
    if (EstadoRegistro(estado) != EstadoRegistro::CantidadNoValida)
        QVERIFY2(r.mensaje().contains(QLatin1String("1.000.000.000.000")), qPrintable(r.mensaje()));
    QCOMPARE(h.size(), 0);
    // Stock and entrada are compared as QVariant, so a stock that held a value still holds that
    // same value.
    QCOMPARE(columna(c, QStringLiteral("stock"), QStringLiteral("2")), stock);
    QCOMPARE(columna(c, QStringLiteral("entrada"), QStringLiteral("2")), stock);
    // The quantity stays for another try.
    QCOMPARE(unidades->text(), tecleado);
}

QTEST_MAIN(tst_Movimientos)
#include "tst_movimientos.moc"

void tst_Movimientos::textoHostilAlRegistrar_data()
{
    QTest::addColumn<TestEngine>("motor");
    QTest::addColumn<int>("pantalla");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("probada");
    QTest::addColumn<QString>("texto");
    struct Pantalla
    {
        const char *nombre;
        int cual;
        int modo;
    };
    // Each posting screen with the mode that selects it.
    const Pantalla pantallas[] = {{"wastage", 0, 2},
                                  {"entry", 0, 1},
                                  {"regularisation", 0, 0},
                                  {"return", 1, 0},
                                  {"inventory", 2, 0}};
    for (const Pantalla &p : pantallas)
        for (const char *probada : {"Text_Unidades", "Text5"})
            for (const ValorHostil &v : valoresHostiles())
                for (const auto &[motor, sufijo] :
                     {std::pair{TestEngine::SQLite, "sqlite"},
                      std::pair{TestEngine::PostgreSQL, "postgresql"}}) {
                    // The remark is text of its own on each engine; the quantity is read
                    // before any statement, so one engine tells.
                    if (motor == TestEngine::PostgreSQL && QLatin1String(probada) != "Text5")
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                 .arg(QLatin1String(p.nombre),
                                                      QLatin1String(probada),
                                                      QLatin1String(v.nombre),
                                                      QLatin1String(sufijo))))
                        << motor << p.cual << p.modo << QString::fromLatin1(probada) << v.texto;
                }
}

// Hostile text pasted into the quantity or the remark of every posting screen, then Aceptar
// and its confirmation: the posting is written whole, with the remark exactly as the box
// holds it and a quantity the box reads as a number, or it is refused with a message and
// nothing is written.
void tst_Movimientos::textoHostilAlRegistrar()
{
    TEZ_FETCH_ENGINE(motor);
    QFETCH(int, pantalla);
    QFETCH(int, modo);
    QFETCH(QString, probada);
    QFETCH(QString, texto);
    Connection &c = abrir(motor);
    // Pa d'Or gets a stock of 20, so a posting of 1 fits on every screen and any change shows
    // below.
    ponerStock(c, QStringLiteral("4"), 20.0);
    std::unique_ptr<Form> f = crearPantalla(pantalla, modo);
    f->showModeless();
    waitUntilActive(f.get());
    QVERIFY(elegir(*f, QStringLiteral("Pa d'Or")));
    const bool esNota = probada == QLatin1String("Text5");
    // The other box gets a valid value ("1" or "nota"), so a refusal can only come from the probed
    // box.
    caja(*f, esNota ? QStringLiteral("Text_Unidades") : QStringLiteral("Text5"))
        ->setText(esNota ? QStringLiteral("1") : QStringLiteral("nota"));
    // Pasted over what the box holds, as the user does: the box's own limits apply.
    QLineEdit *box = caja(*f, probada);
    box->setFocus();
    // Selecting everything and inserting replaces the box's text through its own limits, so
    // tecleado is what the box kept, not what was sent.
    box->selectAll();
    box->insert(texto);
    const QString tecleado = box->text();

    Contestador si(true);
    aceptar(*f, pantalla);
    QCoreApplication::processEvents();
    const QList<Fila> h = historico(c);
    const QVariant stock = columna(c, QStringLiteral("stock"), QStringLiteral("4"));
    const QWidget *aviso = f->findControl(QStringLiteral("frMensajeCant"));
    // A refusal is either a recorded message or the visible notice.
    const bool rechazado = !m_inst->dialogs().texts().isEmpty() || (aviso && aviso->isVisible());
    if (h.isEmpty()) {
        QVERIFY2(rechazado, qPrintable(QStringLiteral("neither posted nor refused")));
        QVERIFY(cerca(stock, 20.0));
        // A remark no column keeps exactly is told with the words every write uses.
        if (esNota && !isStorableText(tecleado))
            QCOMPARE(m_inst->dialogs().texts(), QStringList{unstorableTextMessage()});
        return;
    }
    QVERIFY2(!esNota || isStorableText(tecleado), "a remark no column keeps exactly was posted");
    QCOMPARE(h.size(), 1);
    QCOMPARE(si.vistos, 1);
    if (esNota) {
        // The return screen stores the remark in ObservacionC, and the other screens in
        // ObservacionR.
        const QString guardada = pantalla == 1 ? h[0].observacionC : h[0].observacionR;
        QCOMPARE(guardada, tecleado.isEmpty() ? QStringLiteral(" ") : tecleado);
        return;
    }
    // Only a number is ever posted, under the terminal's separator or a point.
    bool esNumero = false;
    // The quantity must read as a number either in Spanish or with the comma replaced by a point.
    QLocale(QLocale::Spanish, QLocale::Spain).toDouble(tecleado, &esNumero);
    if (!esNumero)
        QString(tecleado).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&esNumero);
    QVERIFY2(esNumero, qPrintable(QStringLiteral("posted \"%1\"").arg(tecleado.left(40))));
    // A posted quantity must have changed the stock of 20.
    QVERIFY(!cerca(stock, 20.0));
}
