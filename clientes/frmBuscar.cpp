/*
 * Customer search screen. It builds its form from a table of control specs and takes criteria in
 * six boxes, typed or entered on the on-screen keyboard. ConsultaBuscarClientes turns the criteria
 * into a bound prefix query, BuscarClientes streams the rows into flat cells for gridResultado,
 * and a click on a row writes that customer's code into the caller's string and unloads the
 * screen. The string holds "-1" until a row is chosen. Form_Load runs in a fixed order: position,
 * colours, grid set-up, scaling, then grid font and columns. An event filter swaps the box colours
 * on focus.
 */
#include "frmBuscar.h"

#include "CargaGrid.h"
#include "CargaPantalla.h"
#include "Colorear.h"
#include "Conexion.h"
#include "Connection.h"
#include "Dialect.h"
#include "GlobalesClientes.h"
#include "GridModel.h"
#include "GridView.h"
#include "OnScreenKeyboard.h"
#include "Pictures.h"
#include "Platform.h"
#include "Proporcion.h"
#include "Recordset.h"
#include "Utilidades.h"
#include "VbColor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kFormulario = QStringLiteral("frmBuscar");

// The boxes in the order the search reads them.
constexpr const char *kCajas[]
    = {"txtTelefono", "txtNombre", "txtApellidos", "txtEmail", "txtCodigo", "txtDir"};

// The pen width is a tenth of the width and at least 2: a picture 48 pixels wide gets 4.8.
QPixmap dibujoLogo(const QSize &tam)
{
    QPixmap pm(tam);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = tam.width(), h = tam.height();
    p.setPen(QPen(QColor(30, 90, 160), qMax(2.0, w / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(w * 0.12, h * 0.12, w * 0.5, h * 0.5));
    p.drawLine(QPointF(w * 0.55, h * 0.55), QPointF(w * 0.88, h * 0.88));
    return pm;
}

} // namespace

// Returns the SQL and appends each bound value to valores in placeholder order.
QString ConsultaBuscarClientes(const Dialect &dialect,
                               const CriteriosBusquedaClientes &criterios,
                               QVariantList &valores)
{
    // Each box's text as typed, followed by "%": its own "%" and "_" stay wildcards, and the
    // text is bound, so a quote or a backslash in it is just a character. The dialect's prefix
    // search finds the same rows on every engine, through an index.
    // The engine joins name and surnames: the grid shows them in one column.
    QString sql = QStringLiteral("select codigo, telefono, fax, coalesce(nombre, '') || ' ' || "
                                 "coalesce(apellidos, ''), codigo_postal, cif from clientes "
                                 "where 1 = 1");
    // The name, surnames and address hold a backquote for each apostrophe typed (the record
    // screen stores them so, as the suite's other programs read them), or the apostrophe
    // where another program kept it: either one typed finds both.
    const QString comillas = QStringLiteral("'`");
    // An empty box adds nothing. Several columns are joined with "or", so one box can match any of
    // them; each box's group is joined to the others with "and".
    const auto condicion = [&](const QString &texto,
                               std::initializer_list<const char *> columnas,
                               const QString &iguales = {}) {
        if (texto.isEmpty())
            return;
        QStringList alguna;
        for (const char *columna : columnas) {
            const Dialect::Condition c = dialect.prefixSearch(
                QLatin1String(columna), texto, Dialect::Wildcards::Active, iguales);
            alguna << c.sql;
            valores << c.values;
        }
        sql += QStringLiteral(" and (%1)").arg(alguna.join(QStringLiteral(" or ")));
    };
    // One phone number is looked up both in telefono and in fax.
    condicion(criterios.telefono, {"telefono", "fax"});
    condicion(criterios.nombre, {"nombre"}, comillas);
    condicion(criterios.apellidos, {"apellidos"}, comillas);
    condicion(criterios.email, {"e_mail"});
    condicion(criterios.codigoPostal, {"codigo_postal"});
    condicion(criterios.direccion, {"direccion"}, comillas);
    // Ordered by the nombre column alone, not by the joined name and surnames shown.
    return sql + QStringLiteral(" order by nombre");
}

// Cells are row-major, ColumnasBusquedaClientes per row, each row starting with the code as a
// qint64: three matching customers give three times that many cells.
QVector<QVariant> BuscarClientes(Connection &base, const CriteriosBusquedaClientes &criterios)
{
    QVariantList valores;
    const QString sql = ConsultaBuscarClientes(base.dialect(), criterios, valores);
    QVector<QVariant> celdas;
    // A text goes into its cell as the engine gives it, without a copy on the way; anything
    // else (a Null, a number an old file holds) as its text.
    const auto texto = [&](const QueryRow &f, int i) {
        // The value is moved into the cell only when it is a non-null string; a null goes through
        // FieldValue::text.
        QVariant v = f.value(i);
        if (v.typeId() == QMetaType::QString && !v.isNull())
            celdas.append(std::move(v));
        else
            celdas.append(QVariant(FieldValue::text(v)));
    };
    base.forEachRow(sql, valores, [&](const QueryRow &f) {
        celdas.append(qint64(f.number(0)));
        for (int i = 1; i < ColumnasBusquedaClientes; ++i)
            texto(f, i);
        return true;
    });
    return celdas;
}

// Each width entry is "twips/alignment", in the select's column order. The code column's width of
// 0 keeps it out of view while its value is still read on a click.
void InicializarGridBusqueda(QTableView &grid)
{
    CargaGrid::InicializarGrid(grid,
                               QStringLiteral("Codigo;Telefono;Movil;Nombre;C. Postal;Dni"),
                               QStringLiteral("0/Izquierda;1300/Centrado;1300/Centrado;"
                                              "3200/Izquierda;900/Centrado;900/Centrado"));
}

// m_resultado refers to the caller's string, which must outlive the form; the chosen code or "-1"
// is written there.
frmBuscar::frmBuscar(QString &resultado, QWidget *parent)
    : Form(parent)
    , m_resultado(resultado)
{
    FormSpec diseno;
    diseno.name = kFormulario;
    diseno.caption = QStringLiteral("Buscar Clientes");
    // Design size in twips, before Proporcion scales it to the monitor.
    diseno.width = 15270;
    diseno.height = 10710;
    diseno.centred = false;
    // Scaled to the monitor like the record screen it covers, so without a frame of its own.
    diseno.borderless = true;

    const QString verdana = QStringLiteral("Verdana");
    const FontSpec rotulo{verdana, 9.75, true};
    const FontSpec pequena{verdana, 11.25};
    const unsigned transparente = ControlFlag::Transparent;
    // clang-format off
    QVector<ControlSpec> c = {
        {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15270, .height = 10710,
         .flags = ControlFlag::NoBorder},
        {.name = "Picture1", .kind = ControlKind::Image, .container = "frCabecera", .left = 450, .top = 135,
         .width = 705, .height = 705},
        {.name = "lbl_Titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "BUSCAR",
         .left = 1380, .top = 165, .width = 3000, .height = 480, .font = {verdana, 18, true}, .flags = transparente},
        {.name = "FrCli", .kind = ControlKind::Frame, .container = "frCabecera", .left = 135, .top = 1260,
         .width = 6765, .height = 5160, .flags = ControlFlag::Hidden},
        {.name = "Label13", .kind = ControlKind::Label, .container = "FrCli", .caption = "CLIENTES", .left = 255,
         .top = 225, .width = 6255, .height = 480, .font = {verdana, 18, true},
         .flags = transparente | ControlFlag::Centred},
        {.name = "Label3", .kind = ControlKind::Label, .container = "FrCli", .caption = "Teléfono:", .left = 75,
         .top = 1065, .width = 1425, .height = 255, .font = rotulo, .flags = transparente},
        {.name = "Label5", .kind = ControlKind::Label, .container = "FrCli", .caption = "Fijo / Movil", .left = 75,
         .top = 1320, .width = 1425, .height = 255, .font = {verdana, 8.25}, .flags = transparente},
        {.name = "txtTelefono", .kind = ControlKind::TextBox, .container = "FrCli", .left = 1530, .top = 900,
         .width = 4410, .height = 795, .font = {verdana, 27.75, true}, .flags = ControlFlag::Centred},
        {.name = "Label1", .kind = ControlKind::Label, .container = "FrCli", .caption = "Nombre:", .left = 75,
         .top = 1950, .width = 1425, .height = 285, .font = rotulo, .flags = transparente, .index = 1},
        {.name = "txtNombre", .kind = ControlKind::TextBox, .container = "FrCli", .left = 1530, .top = 1890,
         .width = 4425, .height = 420, .font = {verdana, 15.75, true}},
        {.name = "Label1", .kind = ControlKind::Label, .container = "FrCli", .caption = "Apellidos:", .left = 75,
         .top = 2520, .width = 1425, .height = 285, .font = rotulo, .flags = transparente, .index = 2},
        {.name = "txtApellidos", .kind = ControlKind::TextBox, .container = "FrCli", .left = 1530, .top = 2460,
         .width = 4440, .height = 420, .font = {verdana, 15.75, true}},
        {.name = "Label7", .kind = ControlKind::Label, .container = "FrCli", .caption = "Direccion:", .left = 75,
         .top = 3090, .width = 1425, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtDir", .kind = ControlKind::TextBox, .container = "FrCli", .left = 1530, .top = 3045,
         .width = 4440, .height = 360, .font = pequena},
        {.name = "Label4", .kind = ControlKind::Label, .container = "FrCli", .caption = "C. Postal:", .left = 75,
         .top = 3630, .width = 1425, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtCodigo", .kind = ControlKind::TextBox, .container = "FrCli", .left = 1530, .top = 3585,
         .width = 1515, .height = 360, .font = pequena},
        {.name = "Label2", .kind = ControlKind::Label, .container = "FrCli", .caption = "Email:", .left = 75,
         .top = 4140, .width = 1425, .height = 285, .font = rotulo, .flags = transparente},
        {.name = "txtEmail", .kind = ControlKind::TextBox, .container = "FrCli", .left = 1530, .top = 4095,
         .width = 4440, .height = 360, .font = pequena},

        {.name = "Label11", .kind = ControlKind::Label, .container = "frCabecera",
         .caption = "Resultado de la Busqueda", .left = 6945, .top = 960, .width = 4500, .height = 285,
         .font = rotulo, .flags = transparente},
        {.name = "gridResultado", .kind = ControlKind::Grid, .container = "frCabecera", .left = 6915, .top = 1275,
         .width = 8175, .height = 6555,
         .columns = {{.name = "codigo", .caption = "Codigo", .width = 0, .hidden = true},
                     {.name = "telefono", .caption = "Telefono", .width = 1300},
                     {.name = "fax", .caption = "Movil", .width = 1300},
                     {.name = "nombre", .caption = "Nombre", .width = 3200},
                     {.name = "codigo_postal", .caption = "C. Postal", .width = 900},
                     {.name = "cif", .caption = "Dni", .width = 900}}},
        {.name = "Label12", .kind = ControlKind::Label, .container = "frCabecera",
         .caption = "* Doble click para seleccionar", .left = 7380, .top = 7830, .width = 4500, .height = 255,
         .font = {verdana, 8.25}, .flags = transparente},

        {.name = "frBotones", .kind = ControlKind::Frame, .container = "frCabecera", .left = 135, .top = 6480,
         .width = 6765, .height = 1020, .flags = ControlFlag::NoBorder},
        {.name = "cmdLimpiar", .kind = ControlKind::CommandButton, .container = "frBotones", .caption = "Limpiar",
         .left = 255, .top = 150, .width = 1800, .height = 720, .font = {verdana, 12, true}},
        {.name = "cmdbuscar", .kind = ControlKind::CommandButton, .container = "frBotones", .caption = "Buscar",
         .left = 2130, .top = 150, .width = 2300, .height = 720, .font = {verdana, 12, true}},
        {.name = "cmdSalir", .kind = ControlKind::CommandButton, .container = "frBotones", .caption = "Salir",
         .left = 4515, .top = 150, .width = 1800, .height = 720, .font = {verdana, 12, true}},

        {.name = "fr_teclas", .kind = ControlKind::Frame, .container = "frCabecera", .left = 165, .top = 8100,
         .width = 14940, .height = 2595, .flags = ControlFlag::NoBorder},
    };
    // The search keyboard: letters, "Ñ", digits, ",", blank, erase and OK.
    for (const ControlSpec &k : OnScreenKeyboard::fullLayout(QStringLiteral("fr_teclas"),
                                                             QRect(60, 60, 14820, 2475),
                                                             {verdana, 12, true}))
        if (k.index != '-' && k.index != '_' && k.index != '@' && k.index != '.')
            c << k;
    // clang-format on
    build(diseno, c);

    Pictures::setPicture(control(QStringLiteral("Picture1")), dibujoLogo);
    // With auto-default off on every button, focus on Limpiar or Salir does not make Enter press
    // them.
    for (QWidget *w : controls())
        if (auto *b = qobject_cast<QPushButton *>(w))
            b->setAutoDefault(false);
    // Enter anywhere searches.
    ctl<QPushButton>(QStringLiteral("cmdbuscar"))->setDefault(true);

    m_teclado = new OnScreenKeyboard(this);
    QList<QWidget *> objetivos;
    // The boxes are the keyboard's targets in kCajas order. Each box also goes through this form's
    // event filter for its focus colours.
    for (const char *n : kCajas) {
        objetivos << caja(n);
        caja(n)->installEventFilter(this);
    }
    m_teclado->setTargets(objetivos);
    // The first key replaces a selected text, the next ones append.
    m_teclado->setReplaceSelection(true);
    // On the phone box the keyboard keeps the digit keys as they are and maps every other key code
    // to 0.
    m_teclado->setKeyFilter(caja("txtTelefono"), [](int codigo, QWidget *) {
        return codigo >= '0' && codigo <= '9' ? codigo : 0;
    });
    // OK on the keyboard runs the same search as the Buscar button.
    on(m_teclado,
       &OnScreenKeyboard::enterPressed,
       QStringLiteral("bt_letra_Click"),
       &frmBuscar::Buscar);

    onClick(QStringLiteral("cmdbuscar"), &frmBuscar::Buscar);
    onClick(QStringLiteral("cmdLimpiar"), &frmBuscar::cmdLimpiar_Click);
    // Salir leaves "-1", so the caller knows no customer was chosen.
    onClick(QStringLiteral("cmdSalir"), [this] {
        m_resultado = QStringLiteral("-1");
        unload();
    });
    // A single row click is enough to choose.
    on(QStringLiteral("gridResultado"),
       &GridView::rowClicked,
       QStringLiteral("gridResultado_Click"),
       &frmBuscar::gridResultado_Click);
}

frmBuscar::~frmBuscar() = default;

QLineEdit *frmBuscar::caja(const char *nombre) const
{
    return ctl<QLineEdit>(QLatin1String(nombre));
}

void frmBuscar::Form_Load()
{
    // Whatever closes the screen, no customer until one is chosen.
    m_resultado = QStringLiteral("-1");
    const GlobalesClientes &g = VariablesClientes();
    CargaPantalla carga(*this, {g.IdColor, g.Idioma, g.EmpleadoActual});
    carga.paso([&] {
        // Placed at the top-left of the window it is opened from, which it covers, since the
        // design has no frame.
        if (QWidget *w = parentWidget())
            move(w->window()->pos());
    });
    carga.paso([&] { colorearme(); });
    // The grid is set up before the scaling, so that its columns fill the scaled grid.
    carga.paso([&] { pantallaInicial(); });
    // The out values are not used here; the ratios stay in the shared Proporcion for the next
    // step.
    carga.paso([&] {
        double anchoNuevo = 0, altoNuevo = 0, anchoAnt = 0, altoAnt = 0;
        ProporcionClientes().ModificarTamaños(
            Conexion(), *this, anchoNuevo, altoNuevo, anchoAnt, altoAnt);
    });
    carga.paso([&] {
        const Proporcion &p = ProporcionClientes();
        auto *grid = ctl<GridView>(QStringLiteral("gridResultado"));
        // The scaling does not change a grid's font, so the grid gets the mean ratio here: 0.8 and
        // 0.9 give 0.85.
        CargaGrid::AjustarFuente(*grid, (p.ProporcionAncho() + p.ProporcionAlto()) / 2);
        // Telefono, Movil, Nombre, C. Postal, Dni after the hidden code.
        CargaGrid::EnsancharColumnas(*grid, {{5, CargaGrid::MuestraDni()}}, 3);
    });
    // Translation comes last, after the controls have their final size and colours.
    carga.traduccion();
}

void frmBuscar::colorearme()
{
    const GlobalesClientes &g = VariablesClientes();
    Colorear::Colorear(*this, g.IdColor, Conexion());
    // The normal colour is read from txtNombre after colouring, and every box gets it back on
    // losing focus.
    m_colorFoco = VbColor::parse(Colorear::ColorFoco(Conexion(), g.IdColor));
    m_colorNormal = Form::backColour(caja("txtNombre"));
}

void frmBuscar::pantallaInicial()
{
    control(QStringLiteral("FrCli"))->setVisible(true);
    auto *grid = ctl<GridView>(QStringLiteral("gridResultado"));
    // Old rows are cleared before the grid is set up again.
    grid->gridModel()->clear();
    InicializarGridBusqueda(*grid);
}

void frmBuscar::Buscar()
{
    QLineEdit *nombre = caja("txtNombre");
    // A lone "*" in the name box means every customer. Cleared, it adds no condition, and with all
    // boxes empty the query lists everyone.
    if (nombre->text() == QLatin1String("*"))
        nombre->clear();
    const CriteriosBusquedaClientes criterios{.telefono = caja("txtTelefono")->text(),
                                              .nombre = nombre->text(),
                                              .apellidos = caja("txtApellidos")->text(),
                                              .email = caja("txtEmail")->text(),
                                              .codigoPostal = caja("txtCodigo")->text(),
                                              .direccion = caja("txtDir")->text()};
    // A text no engine searches for alike (a NUL a scanner sent) is refused on every one.
    if (!TextosBuscables({criterios.telefono,
                          criterios.nombre,
                          criterios.apellidos,
                          criterios.email,
                          criterios.codigoPostal,
                          criterios.direccion},
                         this,
                         QStringLiteral("Buscar")))
        return;
    auto *grid = ctl<GridView>(QStringLiteral("gridResultado"));
    // One reset of the grid per search: the rows replace the old ones at once, so a keystroke
    // lays out and draws the grid once.
    QVector<QVariant> filas;
    // On failure the grid is emptied, so old results do not stay beside new criteria, and the
    // exception goes on to the caller.
    try {
        filas = BuscarClientes(Conexion(), criterios);
    } catch (...) {
        grid->gridModel()->clear();
        throw;
    }
    // No match empties the grid and tells the user instead of keeping old rows.
    if (filas.isEmpty()) {
        grid->gridModel()->clear();
        Platform::current().dialogs().information(
            QStringLiteral("No existe ningún cliente con esas condiciones"),
            QStringLiteral("Buscar"),
            this);
    } else {
        grid->gridModel()->setCells(std::move(filas));
    }
    // A lone "%" matched everything: the box shows the star that means it.
    for (const char *n : {"txtNombre", "txtApellidos", "txtTelefono", "txtCodigo", "txtDir"})
        if (caja(n)->text() == QLatin1String("%")) {
            caja(n)->setText(QStringLiteral("*"));
            break;
        }
}

void frmBuscar::cmdLimpiar_Click()
{
    // All six boxes are emptied, and the grid keeps its rows.
    for (const char *n : kCajas)
        caja(n)->clear();
    caja("txtNombre")->setFocus();
}

void frmBuscar::gridResultado_Click(int fila)
{
    auto *grid = ctl<GridView>(QStringLiteral("gridResultado"));
    // A row outside the grid, such as -1, chooses nothing.
    if (fila < 0 || fila >= grid->rowCount())
        return;
    // The code comes from the hidden codigo column, read as a number and handed back as text.
    m_resultado = QString::number(grid->value(fila, QStringLiteral("codigo")).toLongLong());
    unload();
}

void frmBuscar::keyPressEvent(QKeyEvent *e)
{
    // Escape empties the boxes (the cancel button is "Limpiar"), it does not close.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Run through guard under the handler's name, like a click on Limpiar.
        guard(QStringLiteral("cmdLimpiar_Click"), [this] { cmdLimpiar_Click(); });
        return;
    }
    Form::keyPressEvent(e);
}

bool frmBuscar::eventFilter(QObject *watched, QEvent *e)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Only line edits are handled here; any other object goes straight to the base filter.
    if (!box)
        return Form::eventFilter(watched, e);
    const QString nombre = box->objectName();
    if (e->type() == QEvent::FocusIn) {
        guard(nombre + QStringLiteral("_GotFocus"), [&] {
            Form::applyColours(box,
                               ControlKind::TextBox,
                               Form::foreColour(box),
                               m_colorFoco,
                               Form::colourFlags(box));
            // Selecting is deferred to the event loop so it runs after the focus change completes;
            // a mouse click would otherwise place the cursor over it. The phone, email and
            // postcode boxes keep their cursor.
            if (nombre == QLatin1String("txtNombre") || nombre == QLatin1String("txtApellidos")
                || nombre == QLatin1String("txtDir"))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        });
    } else if (e->type() == QEvent::FocusOut) {
        guard(nombre + QStringLiteral("_LostFocus"), [&] {
            Form::applyColours(box,
                               ControlKind::TextBox,
                               Form::foreColour(box),
                               m_colorNormal,
                               Form::colourFlags(box));
        });
    }
    // The event is always passed on; this filter only recolours and never consumes focus events.
    return Form::eventFilter(watched, e);
}
