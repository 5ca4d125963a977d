/*
 * Tests frmListado, the screen that pages supplier tiles ten at a time and stages a product
 * listing for the chosen supplier and product type. Listado_ builds the catalogue tables on one
 * engine, adds the "informes" source and replaces the print hooks, so the report lands in mostrado
 * and progress windows are counted, not shown. A test fills suppliers and products, opens or loads
 * the form, clicks a tile or cmdTodos, then a cmdTipo button; staged rows are read back from the
 * "informes" table by numerico14, and one test renders the captured report to PDF.
 */
#include "Conexion.h"
#include "Formats.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "Platform.h"
#include "Recordset.h"
#include "ReportEngine.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmListado.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

// Suppliers, sections and products on one engine, with the reports database beside them and
// a print whose two windows the test replaces.
struct Listado_
{
    TestInstallation inst;
    Connection *c = nullptr;
    // Counts each run of the progress hook; a listing that finds nothing leaves it unchanged.
    int progresos = 0;
    // Copy of the last report handed to the viewer; empty until a listing is shown, and tests
    // reset it to see whether a new one comes.
    std::optional<Report> mostrado;

    explicit Listado_(TestEngine engine)
    {
        c = &openConexion(inst, engine);
        inst.addSource(QStringLiteral("informes"), engine);
        for (const char *t : {"Opciones", "Productos", "proveedores", "seccion", "colores"})
            createCatalogueTable(*c, QLatin1String(t));
        // Hooks are reset before being replaced and again on destruction, so no test keeps
        // another's viewer.
        RestablecerImpresion();
        Impresion().progreso = [this](QWidget *) { ++progresos; };
        Impresion().visor = [this](const Report &r, QWidget *) { mostrado = r; };
        Impresion().carpetaDefiniciones = [] { return QStringLiteral(TEZ_REPORTS_DIR); };
        GlobalesDeStock().XMenu = 0;
        GlobalesDeStock().YMenu = 0;
        GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    }
    ~Listado_() { RestablecerImpresion(); }

    // nombre is a QVariant so a test can store a Null supplier name; borrado fills borrar, and a
    // deleted supplier gets no tile.
    void proveedor(const QString &codigo, const QVariant &nombre, bool borrado = false)
    {
        c->execute(
            QStringLiteral("insert into proveedores (codigo, nombre, borrar) values (?, ?, ?)"),
            {codigo, nombre, borrado});
    }
    void seccion(const QString &codigo, const QString &nombre)
    {
        c->execute(QStringLiteral("insert into seccion (codigo, nombre) values (?, ?)"),
                   {codigo, nombre});
    }
    // Designated initializers leave unnamed members at these defaults: type 1, zero stock, minimum
    // and cost, Null section, not deleted; stock, minimo and coste are QVariants so Null values
    // can be stored.
    struct Producto
    {
        QString codigo;
        QString nombre;
        QString proveedor;
        int tipo = 1;
        QVariant stock = 0;
        QVariant minimo = 0;
        QVariant coste = 0;
        QVariant seccion = QVariant();
        bool borrado = false;
    };
    void producto(const Producto &p)
    {
        // precio is always 3.5, whatever the product.
        c->execute(
            QStringLiteral("insert into productos (codigo, nombre, proveedor, tipoprod, stock, "
                           "stockminimo, coste, precio, seccion, borrar) values (?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {p.codigo,
             p.nombre,
             p.proveedor,
             p.tipo,
             p.stock,
             p.minimo,
             p.coste,
             3.5,
             p.seccion,
             p.borrado});
    }
    // The staging rows in the listing's order.
    Recordset staging(const QString &columnas)
    {
        // Opens its own connection to the "informes" source on each call and stops the run if it
        // cannot; numerico14 is taken as the listing's line order.
        Connection informes;
        if (!informes.open(QStringLiteral("informes")))
            qFatal("informes");
        return informes.query(
            QStringLiteral("select %1 from informes order by numerico14").arg(columnas));
    }
    QStringList nombresStaging()
    {
        QStringList out;
        // texto2 holds each staged product's name.
        const Recordset rs = staging(QStringLiteral("texto2"));
        for (int i = 0; i < rs.RecordCount(); ++i)
            out << rs.row(i).at(0).toString();
        return out;
    }
};

bool visible(frmListado &f, const char *nombre)
{
    // isVisibleTo(&f) answers for the form's own layout, so it also works on a form that was only
    // loaded and never shown.
    return f.control(QLatin1String(nombre))->isVisibleTo(&f);
}

QString nombreEnTile(frmListado &f, int k)
{
    // Reads the tile's "nombre" property, not its label; k is the control-array index on the
    // current page.
    return f.control(QStringLiteral("picProveedor"), k)->property("nombre").toString();
}

} // namespace

class tst_Listado : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void paging_data();
    void paging();
    void supplierCodesSelectTheirProducts_data();
    void supplierCodesSelectTheirProducts();
    void stagingRows_data();
    void stagingRows();
    void belowMinimum_data();
    void belowMinimum();
    void pdfOfEachLayout_data();
    void pdfOfEachLayout();
};

void tst_Listado::initTestCase()
{
    // pdfText needs the pdftotext tool, so the whole run stops at once without it.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed");
}

void tst_Listado::paging_data()
{
    QTest::addColumn<int>("proveedores");
    // Per page going forward: tiles on it.
    QTest::addColumn<QList<int>>("paginas");
    // Zero suppliers still make one page, with no tile shown.
    QTest::newRow("none") << 0 << QList<int>{0};
    QTest::newRow("ten") << 10 << QList<int>{10};
    // Eleven suppliers fill one page and leave one for the next.
    QTest::newRow("eleven") << 11 << QList<int>{10, 1};
    QTest::newRow("twenty") << 20 << QList<int>{10, 10};
    QTest::newRow("twenty-five") << 25 << QList<int>{10, 10, 5};
}

void tst_Listado::paging()
{
    QFETCH(int, proveedores);
    QFETCH(QList<int>, paginas);
    Listado_ l(TestEngine::SQLite);
    // Names are zero-padded to two digits so their name order follows their number order.
    for (int i = 1; i <= proveedores; ++i)
        l.proveedor(QString::number(i),
                    QStringLiteral("Proveedor %1").arg(i, 2, 10, QLatin1Char('0')));
    // A deleted supplier never gets a tile, so proveedores() counts only the live ones.
    l.proveedor(QStringLiteral("99"), QStringLiteral("Borrado"), true);
    frmListado f;
    f.showModeless();
    QCOMPARE(f.proveedores().size(), proveedores);
    // The type buttons stay hidden until a supplier is chosen.
    QVERIFY(!visible(f, "frTipo"));

    // Number of the first supplier on the current page: for "twenty-five" it is 1, then 11, then
    // 21.
    int primero = 1;
    for (int p = 0; p < paginas.size(); ++p) {
        QCOMPARE(f.pagina(), p);
        QCOMPARE(f.botonesEnPagina(), paginas.at(p));
        // The tile array keeps at least one element even when the page has none, and that one is
        // hidden.
        QCOMPARE(f.elementIndices(QStringLiteral("picProveedor")).size(), qMax(1, paginas.at(p)));
        QCOMPARE(f.control(QStringLiteral("picProveedor"), 0)->isVisibleTo(&f), paginas.at(p) > 0);
        for (int k = 0; k < paginas.at(p); ++k) {
            const QString nombre
                = QStringLiteral("Proveedor %1").arg(primero + k, 2, 10, QLatin1Char('0'));
            QCOMPARE(nombreEnTile(f, k), nombre);
            QVERIFY(f.control(QStringLiteral("lblProveedorImagen"), k)->isVisibleTo(&f));
        }
        const bool ultima = p == paginas.size() - 1;
        // The forward controls hide on the last page and the back controls on the first.
        for (const char *s : {"pic_SiguienteProveedor", "lbl_SiguienteProveedor"})
            QCOMPARE(visible(f, s), !ultima);
        for (const char *a : {"pic_AtrasProveedor", "lbl_AtrasProveedor"})
            QCOMPARE(visible(f, a), p > 0);
        primero += paginas.at(p);
        if (!ultima)
            QTest::mouseClick(f.control(QStringLiteral("lbl_SiguienteProveedor")), Qt::LeftButton);
    }
    // Past the last page nothing changes.
    f.SiguientePagina();
    QCOMPARE(f.pagina(), paginas.size() - 1);

    // Back from the last page gives the page before it, whole.
    if (paginas.size() > 1) {
        QTest::mouseClick(f.control(QStringLiteral("pic_AtrasProveedor")), Qt::LeftButton);
        const int p = int(paginas.size()) - 2;
        QCOMPARE(f.pagina(), p);
        QCOMPARE(f.botonesEnPagina(), paginas.at(p));
        int antes = 1;
        for (int i = 0; i < p; ++i)
            antes += paginas.at(i);
        QCOMPARE(nombreEnTile(f, 0),
                 QStringLiteral("Proveedor %1").arg(antes, 2, 10, QLatin1Char('0')));
        QVERIFY(visible(f, "pic_SiguienteProveedor"));
    }
}

void tst_Listado::supplierCodesSelectTheirProducts_data()
{
    addEngineRows();
}

void tst_Listado::supplierCodesSelectTheirProducts()
{
    TEZ_FETCH_ENGINE(engine);
    Listado_ l(engine);
    // In name order: the long code, the text code, the one without a name (first, as "").
    l.proveedor(QStringLiteral("ABCDEF1234567"), QStringLiteral("Almacenes Largos"));
    l.proveedor(QStringLiteral("1234567"), QStringLiteral("Bodegas Uno"));
    l.proveedor(QStringLiteral("PAN"), QStringLiteral("Panaderia Sol"));
    l.proveedor(QStringLiteral("N1"), QVariant());
    // Same last nine characters as the long code, and a code a number would confuse.
    l.proveedor(QStringLiteral("XYDEF1234567"), QStringLiteral("Zeta"));
    // Product 3's supplier "01234567" equals "1234567" only as a number and has no supplier row,
    // so a numeric match would list it under Bodegas Uno; no tile may list it.
    l.producto({.codigo = "1", .nombre = "Aceite", .proveedor = "ABCDEF1234567"});
    l.producto({.codigo = "2", .nombre = "Vino", .proveedor = "1234567"});
    l.producto({.codigo = "3", .nombre = "Vino joven", .proveedor = "01234567"});
    l.producto({.codigo = "4", .nombre = "Barra", .proveedor = "PAN"});
    l.producto({.codigo = "5", .nombre = "Sal", .proveedor = "XYDEF1234567"});
    l.producto({.codigo = "6", .nombre = "Agua", .proveedor = "N1"});

    frmListado f;
    f.showModeless();
    // The five live suppliers fit on one page.
    QCOMPARE(f.botonesEnPagina(), 5);
    // Engines put a Null name first or last: the tiles are found by their code.
    const QHash<QString, QPair<QString, QStringList>> esperado = {
        {"ABCDEF1234567", {"ALMACENES LARGOS", {"Aceite"}}},
        {"1234567", {"BODEGAS UNO", {"Vino"}}},
        {"PAN", {"PANADERIA SOL", {"Barra"}}},
        {"N1", {"", {"Agua"}}},
        {"XYDEF1234567", {"ZETA", {"Sal"}}},
    };
    // vistos proves each of the five codes has a tile of its own.
    QSet<QString> vistos;
    for (int k = 0; k < 5; ++k) {
        const QString codigo
            = f.control(QStringLiteral("picProveedor"), k)->property("codigo").toString();
        QVERIFY2(esperado.contains(codigo), qPrintable(codigo));
        vistos << codigo;
        // A Null name is an empty caption, not a copy of another tile's.
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblProveedorImagen"), k)->text().isEmpty(),
                 codigo == QLatin1String("N1"));
        // Choosing a tile shows the type buttons, records the code and puts the name, upper-cased,
        // in lblProveedorListar.
        f.ctl<QPushButton>(QStringLiteral("picProveedor"), k)->click();
        QVERIFY(visible(f, "frTipo"));
        QCOMPARE(f.ProveedorSeleccionado, codigo);
        QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblProveedorListar"))->text(),
                 esperado.value(codigo).first);
        // cmdTipo 3 lists every product type, so each supplier's listing is exactly its one
        // product.
        f.ctl<QPushButton>(QStringLiteral("cmdTipo"), 3)->click();
        QCOMPARE(l.nombresStaging(), esperado.value(codigo).second);
    }
    QCOMPARE(vistos.size(), 5);
    // The tile's caption shows the name alone.
    QCOMPARE(
        f.ctl<QLabel>(QStringLiteral("lblProveedorImagen"), nombreEnTile(f, 0).isEmpty() ? 1 : 0)
            ->text(),
        QStringLiteral("Almacenes Largos"));
    // All suppliers keeps the last name on show.
    const QString ultimo = f.ctl<QLabel>(QStringLiteral("lblProveedorListar"))->text();
    f.ctl<QPushButton>(QStringLiteral("cmdTodos"))->click();
    // cmdTodos stands for every supplier with the code "-1".
    QCOMPARE(f.ProveedorSeleccionado, QStringLiteral("-1"));
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lblProveedorListar"))->text(), ultimo);
    f.ctl<QPushButton>(QStringLiteral("cmdTipo"), 3)->click();
    // All six products, including the one whose supplier code matches no supplier.
    QCOMPARE(l.nombresStaging().size(), 6);
}

void tst_Listado::stagingRows_data()
{
    addEngineRows();
}

void tst_Listado::stagingRows()
{
    TEZ_FETCH_ENGINE(engine);
    Listado_ l(engine);
    // The company name and address are copied onto every staged row.
    l.c->execute(QStringLiteral("insert into opciones (nombre, direccion) values (?, ?)"),
                 {QStringLiteral("Bar Sol"), QStringLiteral("Calle Mayor 1")});
    l.proveedor(QStringLiteral("B"), QStringLiteral("Bebidas"));
    l.proveedor(QStringLiteral("A"), QStringLiteral("Zumos"));
    l.seccion(QStringLiteral("1"), QStringLiteral("Cocina"));
    // Listing order: supplier code, then name.
    l.producto({.codigo = "1",
                .nombre = "Tarta",
                .proveedor = "B",
                .tipo = 3,
                .stock = 2,
                .coste = 4.0,
                .seccion = "1"});
    // Cola's negative stock is what the listing marks with "*".
    l.producto(
        {.codigo = "2", .nombre = "Cola", .proveedor = "B", .tipo = 1, .stock = -3, .coste = 0.5});
    l.producto({.codigo = "3",
                .nombre = "Naranja",
                .proveedor = "A",
                .tipo = 2,
                .stock = 10,
                .coste = 1.0,
                .seccion = "1"});
    // Limon's Null cost stages as 0.
    l.producto({.codigo = "4",
                .nombre = "Limon",
                .proveedor = "A",
                .tipo = 0,
                .stock = 5,
                .coste = QVariant()});
    l.producto({.codigo = "5",
                .nombre = "Borrado",
                .proveedor = "A",
                .stock = 9,
                .coste = 9.0,
                .borrado = true});

    frmListado f;
    // load() builds the form without showing it; ElegirTodos selects every supplier and
    // CargarProductos(3) stages all types.
    f.load();
    f.ElegirTodos();
    QVERIFY(f.CargarProductos(3));
    // One progress window and one report; the deleted product is left out, so four rows remain.
    QCOMPARE(l.progresos, 1);
    QVERIFY(l.mostrado);
    QCOMPARE(l.mostrado->rowCount(), 4);
    // Frame10 is hidden again once the listing is done.
    QVERIFY(!visible(f, "Frame10"));
    const Recordset rs = l.staging(QStringLiteral(
        "texto35, texto34, texto2, texto3, texto4, texto32, numerico1, numerico5, numerico15"));
    QCOMPARE(rs.RecordCount(), 4);
    struct Fila
    {
        const char *nombre, *seccion, *proveedor, *marca;
        double coste, stock, acumulado;
    };
    // clang-format off
    const Fila filas[] = {
        {"Limon",   "Sin Asignar", "Zumos",       "",  0.0, 5,   0.0},
        {"Naranja", "Cocina",      "Zumos",       "",  1.0, 10,  10.0},
        {"Cola",    "Sin Asignar", "Bebidas",     "*", 0.5, -3,  8.5},
        {"Tarta",   "Cocina",      "P.Elaborado", "",  4.0, 2,   16.5},
    };
    // clang-format on
    for (int i = 0; i < 4; ++i) {
        const QVector<QVariant> &r = rs.row(i);
        QCOMPARE(r.at(0).toString(), QStringLiteral("Bar Sol"));
        QCOMPARE(r.at(1).toString(), QStringLiteral("Calle Mayor 1"));
        QCOMPARE(r.at(2).toString(), QLatin1String(filas[i].nombre));
        QCOMPARE(r.at(3).toString(), QLatin1String(filas[i].seccion));
        QCOMPARE(r.at(4).toString(), QLatin1String(filas[i].proveedor));
        QCOMPARE(r.at(5).toString(), QLatin1String(filas[i].marca));
        QCOMPARE(r.at(6).toDouble(), filas[i].coste);
        QCOMPARE(r.at(7).toDouble(), filas[i].stock);
        QCOMPARE(r.at(8).toDouble(), filas[i].acumulado);
    }

    // Each type button lists its type only.
    const QStringList porTipo[] = {{"Cola"}, {"Limon"}, {"Naranja"}};
    for (int k = 0; k < 3; ++k) {
        f.ctl<QPushButton>(QStringLiteral("cmdTipo"), k)->click();
        QCOMPARE(l.nombresStaging(), porTipo[k]);
    }
}

void tst_Listado::belowMinimum_data()
{
    addEngineRows();
}

void tst_Listado::belowMinimum()
{
    TEZ_FETCH_ENGINE(engine);
    Listado_ l(engine);
    l.proveedor(QStringLiteral("A"), QStringLiteral("Zumos"));
    l.proveedor(QStringLiteral("B"), QStringLiteral("Bebidas"));
    // Against each minimum: Bajo (1 of 5) and Negativo (-1 of 0) are below, Justo (5 of 5) is
    // listed too, Sobra (6 of 5) is not, and the deleted product is left out.
    l.producto(
        {.codigo = "1", .nombre = "Bajo", .proveedor = "A", .tipo = 0, .stock = 1, .minimo = 5});
    l.producto(
        {.codigo = "2", .nombre = "Justo", .proveedor = "B", .tipo = 3, .stock = 5, .minimo = 5});
    l.producto(
        {.codigo = "3", .nombre = "Sobra", .proveedor = "A", .tipo = 1, .stock = 6, .minimo = 5});
    l.producto({.codigo = "4",
                .nombre = "Negativo",
                .proveedor = "B",
                .tipo = 2,
                .stock = -1,
                .minimo = 0});
    l.producto({.codigo = "5",
                .nombre = "Borrado",
                .proveedor = "B",
                .stock = 0,
                .minimo = 5,
                .borrado = true});

    // MostrarListado returns the shared form, here in below-minimum mode, which sets its title.
    frmListado &f = MostrarListado(true);
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lbl_titulo"))->text(),
             QStringLiteral("LISTADO DE PRODUCTOS CON STOCK BAJO MINIMOS"));
    f.ctl<QPushButton>(QStringLiteral("cmdTodos"))->click();
    f.ctl<QPushButton>(QStringLiteral("cmdTipo"), 3)->click();
    QCOMPARE(l.nombresStaging(), (QStringList{"Bajo", "Justo", "Negativo"}));
    QVERIFY(l.mostrado);
    // The below-minimum listing uses its own report definition.
    QCOMPARE(l.mostrado->definition().name, QStringLiteral("hosteleria_productos_bajominimos"));

    // Nothing below minimum for that supplier and type: told, nothing staged, nothing shown.
    l.mostrado.reset();
    // Tile 1 is Zumos because Bebidas sorts before it by name; with button 0 only Sobra is left,
    // and it is above its minimum.
    f.ctl<QPushButton>(QStringLiteral("picProveedor"), 1)->click(); // Zumos
    f.ctl<QPushButton>(QStringLiteral("cmdTipo"), 0)->click();      // sale products
    QVERIFY(!l.mostrado);
    // No new progress window, and the staging table holds none of the previous listing's rows.
    QCOMPARE(l.progresos, 1);
    QCOMPARE(l.nombresStaging(), QStringList());
    QCOMPARE(l.inst.dialogs().shown.size(), 1);
    QCOMPARE(l.inst.dialogs().shown.first().text,
             QStringLiteral("No hay datos para ser mostrados."));
    QCOMPARE(l.inst.dialogs().shown.first().title, QStringLiteral("ATENCION"));

    // The same screen serves the plain listing again.
    MostrarListado(false);
    // The same form is reused, titled for the plain listing; Zumos is still chosen, so button 0
    // now lists Sobra.
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("lbl_titulo"))->text(),
             QStringLiteral("LISTADO DE PRODUCTOS POR PROVEEDOR"));
    f.ctl<QPushButton>(QStringLiteral("cmdTipo"), 0)->click();
    QCOMPARE(l.nombresStaging(), QStringList{"Sobra"});
    QCOMPARE(l.mostrado->definition().name, QStringLiteral("hosteleria_productos"));
    // The form from MostrarListado is unloaded and deleted by the test itself.
    f.unload();
    delete &f;
}

void tst_Listado::pdfOfEachLayout_data()
{
    QTest::addColumn<bool>("bajoMinimo");
    QTest::newRow("products") << false;
    QTest::newRow("below minimum") << true;
}

void tst_Listado::pdfOfEachLayout()
{
    QFETCH(bool, bajoMinimo);
    Listado_ l(TestEngine::SQLite);
    l.c->execute(QStringLiteral("insert into opciones (nombre, direccion) values (?, ?)"),
                 {QStringLiteral("Bar Sol"), QStringLiteral("Calle Mayor 1")});
    l.proveedor(QStringLiteral("A"), QStringLiteral("Zumos del Sur"));
    l.proveedor(QStringLiteral("B"), QStringLiteral("Bebidas Norte"));
    l.seccion(QStringLiteral("1"), QStringLiteral("Cocina"));
    // Sixty products over two suppliers and all four types: stocks run from -2 to 4 against a
    // minimum of 2, and every third product has no section, so both layouts get marked and
    // unassigned lines over several pages.
    for (int i = 1; i <= 60; ++i)
        l.producto({.codigo = QString::number(i),
                    .nombre = QStringLiteral("Producto %1").arg(i, 2, 10, QLatin1Char('0')),
                    .proveedor = i % 2 ? "A" : "B",
                    .tipo = i % 4,
                    .stock = i % 7 - 2,
                    .minimo = 2,
                    .coste = 1.25,
                    .seccion = i % 3 ? QVariant("1") : QVariant()});
    frmListado f;
    // BajoMinimo is set before load so the form is built in that mode.
    f.BajoMinimo = bajoMinimo;
    f.load();
    f.ElegirTodos();
    QVERIFY(f.CargarProductos(3));
    QVERIFY(l.mostrado);
    const QString pdf = QDir(l.inst.path()).filePath(QStringLiteral("productos.pdf"));
    ReportEngine::writePdf(*l.mostrado, pdf);
    // Setting TEZ_KEEP_PDF to a path prefix keeps a copy of each PDF for inspection.
    if (qEnvironmentVariableIsSet("TEZ_KEEP_PDF"))
        QFile::copy(pdf,
                    qEnvironmentVariable("TEZ_KEEP_PDF") + (bajoMinimo ? "_bajo.pdf" : ".pdf"));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Bar Sol")));
    QVERIFY(text.contains(QStringLiteral("Página 1 de")));
    const Formats fm = Platform::current().formats();
    // Every staged line is printed with its running value, in the listing's order.
    const Recordset rs = l.staging(QStringLiteral("texto2, numerico15"));
    QVERIFY(rs.RecordCount() > 0);
    // desde moves to each name found, so the names must appear in the PDF in staging order.
    qsizetype desde = 0;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QString nombre = rs.row(i).at(0).toString();
        const qsizetype at = text.indexOf(nombre, desde);
        QVERIFY2(at >= 0, qPrintable(nombre));
        desde = at;
        if (!bajoMinimo) {
            // In the plain layout a name's line ends with its running value (numerico15), two
            // decimals as the platform writes numbers.
            const QString linea = text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
            QVERIFY2(linea.trimmed().endsWith(fm.number(rs.row(i).at(1).toDouble(), "#,##0.00")),
                     qPrintable(linea));
        }
    }
    // Both layouts print the type 3 supplier text and the unassigned section text.
    QVERIFY(text.contains(QStringLiteral("P.Elaborado")));
    QVERIFY(text.contains(QStringLiteral("Sin Asignar")));
}

QTEST_MAIN(tst_Listado)
#include "tst_listado.moc"
