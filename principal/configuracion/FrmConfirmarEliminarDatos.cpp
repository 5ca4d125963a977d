/*
 * Shows the confirmation of the demo-data wipe and runs the wipe. The constructor lays out the
 * question panel and its two buttons, plus the result frame frOK and the exit button, both hidden.
 * Form_Load moves those two onto the panel's place and the Cancel button's place, so
 * MostrarEliminados can swap them in where the question was. Aceptar runs the wipe through
 * GuardarYMostrar and shows the result when the wipe reports success, or, after a lost connection,
 * when valores_fijos says the wipe was done. ComprobarEliminarDatos reads the same flag for the
 * configuration screen's button.
 */
#include "FrmConfirmarEliminarDatos.h"

#include "CargaPrincipal.h"
#include "Conexion.h"
#include "DbError.h"
#include "ExplicarFallo.h"
#include "Mantenimiento.h"
#include "Pictures.h"
#include "Platform.h"

#include <QDir>
#include <QPushButton>

FrmConfirmarEliminarDatos::FrmConfirmarEliminarDatos(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("FrmConfirmarEliminarDatos");
    // Sizes and places are in twips; 15360 by 11460 is 1024 by 764 pixels at 15 twips a pixel.
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.backColor = 0x46A462;
    diseno.borderless = true;
    diseno.showInTaskbar = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned text = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    build(diseno,
          {
              {.name = "lblTitulo", .kind = ControlKind::Label,
               .caption = "** Proceso de Eliminacion de datos de prueba **", .left = 480, .top = 600,
               .width = 14400, .height = 735, .font = {verdana, 24, true}, .foreColor = 0xFFFFFF,
               .flags = text | ControlFlag::Centred},
              {.name = "Frame1", .kind = ControlKind::Frame, .left = 2280, .top = 1920, .width = 10800,
               .height = 5640, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
              {.name = "Label1", .kind = ControlKind::Label, .container = "Frame1",
               .caption = "Solo utilice esta opcion cuando desee eliminar los datos de prueba del programa, "
                          "recuerde que despues de realizar este proceso tiene que empezar a ingresar sus "
                          "productos reales, empleados, familias, clientes, asi como las imagenes o colores de "
                          "sus productos para una localizacion rapida. El proceso tambien borrara todas las "
                          "ventas realizadas hasta el momento e inicializara la numeracion de la facturacion.",
               .left = 480, .top = 360, .width = 9840, .height = 3240, .font = {verdana, 14.25, true},
               .flags = text},
              {.name = "Label2", .kind = ControlKind::Label, .container = "Frame1",
               .caption = "Le recomendamos que no utilice esta opcion hasta que no haya probado todas las "
                          "opciones del programa.",
               .left = 480, .top = 3960, .width = 9840, .height = 1320, .font = {verdana, 14.25, true},
               .foreColor = 0x0000C0, .flags = text},
              {.name = "cmdCancelar", .kind = ControlKind::CommandButton, .caption = "Cancelar", .left = 2280,
               .top = 7920, .width = 5160, .height = 1320, .font = {verdana, 18, true}, .backColor = 0xFFFFFF,
               .flags = ControlFlag::Graphical},
              {.name = "cmdAceptar", .kind = ControlKind::CommandButton, .caption = "Aceptar", .left = 7920,
               .top = 7920, .width = 5160, .height = 1320, .font = {verdana, 18, true}, .backColor = 0xFFFFFF,
               .flags = ControlFlag::Graphical},
              {.name = "frOK", .kind = ControlKind::Frame, .left = 2280, .top = 9480, .width = 10800,
               .height = 5640, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder | ControlFlag::Hidden},
              {.name = "lblOK", .kind = ControlKind::Label, .container = "frOK", .caption = "OK", .left = 0,
               .top = 960, .width = 10800, .height = 2400, .font = {verdana, 96, true}, .foreColor = 0x46A462,
               .flags = text | ControlFlag::Centred},
              {.name = "lblProceso", .kind = ControlKind::Label, .container = "frOK",
               .caption = "Proceso de borrado de datos ", .left = 0, .top = 3720, .width = 10800, .height = 720,
               .font = {verdana, 18, true}, .flags = text | ControlFlag::Centred},
              {.name = "cmdSalir", .kind = ControlKind::CommandButton, .left = 2280, .top = 9600, .width = 10800,
               .height = 1320, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical | ControlFlag::Hidden},
          });
    // clang-format on

    // It closes the screen only.
    Pictures::setPicture(control(QStringLiteral("cmdSalir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    onClick(QStringLiteral("cmdAceptar"), &FrmConfirmarEliminarDatos::cmdAceptar_Click);
    onClick(QStringLiteral("cmdCancelar"), &FrmConfirmarEliminarDatos::cmdCancelar_Click);
    onClick(QStringLiteral("cmdSalir"), &FrmConfirmarEliminarDatos::cmdSalir_Click);
}

void FrmConfirmarEliminarDatos::Form_Load()
{
    QWidget *ok = control(QStringLiteral("frOK"));
    QWidget *panel = control(QStringLiteral("Frame1"));
    // frOK is laid out at its design top of 9480, below the question, and stays hidden until the
    // wipe is done.
    ok->hide();
    QRect g = twipsGeometry(ok);
    // Only the top left corner moves. frOK keeps its design size, which equals Frame1's 10800 by
    // 5640, so it covers Frame1 exactly.
    g.moveTopLeft(twipsGeometry(panel).topLeft());
    setTwipsGeometry(ok, g);
    QWidget *salir = control(QStringLiteral("cmdSalir"));
    g = twipsGeometry(salir);
    // The exit button takes the Cancel button's place, at top 7920.
    g.moveTopLeft(twipsGeometry(control(QStringLiteral("cmdCancelar"))).topLeft());
    setTwipsGeometry(salir, g);
    // Scaling and colours are applied after the moves, which are made in design twips.
    CargaPantalla(*this, DatosCargaPrincipal()).escalado().colores();
}

bool FrmConfirmarEliminarDatos::EliminarDatosPrueba()
{
    QString error;
    bool eliminados = false;
    // The wipe is given the fotos folder under the program folder.
    const QString copias
        = QDir(Platform::current().programFolder()).filePath(QStringLiteral("fotos"));
    // A wipe that the loss of the connection met is told by its reopening, once; the screen
    // then shows whether the database holds the demo data still.
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("FrmConfirmarEliminarDatos_cmdAceptar_Click"),
            [&] {
                // This calls the free function of the same name, not this member. On failure it
                // fills error.
                eliminados = ::EliminarDatosPrueba(Conexion(), copias, &error);
                // Only a lost connection is thrown. Any other failure returns with eliminados
                // false and reaches the error dialog below.
                if (!eliminados && ConexionPerdida())
                    throw DbError(error);
            },
            [this] {
                const QVariant v
                    = Conexion().scalar(QStringLiteral("select eliminardatos from valores_fijos"));
                // A Null or 0 flag leaves the screen as it is; any other value means the demo data
                // is gone.
                if (!v.isNull() && v.toInt() != 0)
                    MostrarEliminados();
            }))
        return false;
    if (eliminados)
        return true;
    // Reached when the wipe returned without success and GuardarYMostrar carried on. ExplicarFallo
    // supplies the message's second part from the error text.
    Platform::current().dialogs().error(
        QStringLiteral(
            "No se han podido eliminar los datos de prueba; los datos siguen como estaban.\n\n%1")
            .arg(ExplicarFallo(error)),
        QStringLiteral("Eliminar Datos de Prueba"),
        this);
    return false;
}

void FrmConfirmarEliminarDatos::MostrarEliminados()
{
    // raise puts the result frame above Frame1, which it now overlaps.
    control(QStringLiteral("frOK"))->show();
    control(QStringLiteral("frOK"))->raise();
    control(QStringLiteral("cmdAceptar"))->hide();
    control(QStringLiteral("cmdCancelar"))->hide();
    control(QStringLiteral("cmdSalir"))->show();
}

void FrmConfirmarEliminarDatos::cmdAceptar_Click()
{
    // On failure the question and its buttons stay up for another try.
    if (EliminarDatosPrueba())
        MostrarEliminados();
}

void FrmConfirmarEliminarDatos::cmdCancelar_Click()
{
    // Cancel and Salir both only unload the screen; neither touches the database.
    unload();
}

void FrmConfirmarEliminarDatos::cmdSalir_Click()
{
    unload();
}

void ComprobarEliminarDatos(QWidget *cmdEliminarDatos, Connection &c)
{
    // The button is hidden first, so no row, a Null flag or any value other than 0 leaves it
    // hidden. Only a stored 0 shows it.
    cmdEliminarDatos->hide();
    const Recordset rs = c.query(QStringLiteral("Select eliminardatos from valores_fijos"));
    if (!rs.isEmpty() && !rs.isNull(QStringLiteral("eliminardatos"))
        && rs.integer(QStringLiteral("eliminardatos")) == 0)
        cmdEliminarDatos->show();
}
