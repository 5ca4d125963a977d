/*
 * Shows a borderless screen that asks whether this terminal should look for updates automatically.
 * The constructor lays out the controls and wires the clicks, and Form_Load fills and colours the
 * screen with the box unticked. Ticking the box or pressing Aceptar stores the consent for the
 * terminal's identifier through GuardarYMostrar. Globales().BuscarActualizaciones is only changed
 * after that save goes through, or to whatever MostrarConsentimiento reads back from the database.
 * Aceptar also launches a separate program the first time consent is given, and both buttons close
 * the screen.
 */
#include "frmAceptarActualizaciones.h"

#include "Actualizaciones.h"
#include "CargaPrincipal.h"
#include "Conexion.h"
#include "Pictures.h"
#include "Programas.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

frmAceptarActualizaciones::frmAceptarActualizaciones(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmAceptarActualizaciones");
    diseno.width = 15360;
    diseno.height = 11280;
    diseno.borderless = true;
    diseno.showInTaskbar = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned text = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    build(diseno,
          {
              {.name = "lb_titulo", .kind = ControlKind::Label, .caption = "Activacion Actualizaciones Automaticas",
               .left = 480, .top = 360, .width = 14400, .height = 615, .font = {verdana, 20.25, true},
               .flags = text | ControlFlag::Centred},
              {.name = "lblPrograma", .kind = ControlKind::Label, .left = 480, .top = 1200, .width = 14400,
               .height = 1095, .font = {verdana, 36, true}, .flags = text | ControlFlag::Centred},
              {.name = "fr_Condiciones", .kind = ControlKind::Frame, .left = 1680, .top = 2520, .width = 12000,
               .height = 5520, .flags = ControlFlag::NoBorder},
              {.name = "lblCondiciones", .kind = ControlKind::Label, .container = "fr_Condiciones",
               .caption = "Condiciones de Uso", .left = 240, .top = 120, .width = 11520, .height = 495,
               .font = {verdana, 15.75, true}, .flags = text},
              {.name = "fr_Texto1", .kind = ControlKind::Frame, .container = "fr_Condiciones", .left = 240,
               .top = 720, .width = 11520, .height = 2160, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
              {.name = "Label1", .kind = ControlKind::Label, .container = "fr_Texto1",
               .caption = "Si usted activa esta opcion el programa le avisará cuando exista una actualizacion. "
                          "Le recomendamos que active si desea estar informado de las nuevas versiones.",
               .left = 240, .top = 240, .width = 11040, .height = 1680, .font = {verdana, 14.25, true},
               .flags = text},
              {.name = "fr_Texto2", .kind = ControlKind::Frame, .container = "fr_Condiciones", .left = 240,
               .top = 3120, .width = 11520, .height = 2160, .backColor = 0xFFFFFF, .flags = ControlFlag::NoBorder},
              {.name = "Label2", .kind = ControlKind::Label, .container = "fr_Texto2",
               .caption = "Si tiene un antivirus es posible que tenga que dar permiso a esta aplicacion para que el "
                          "programa se conecte a nuestro servidor y compruebe que existe una version nueva.",
               .left = 240, .top = 240, .width = 11040, .height = 1680, .font = {verdana, 14.25, true},
               .flags = text},
              {.name = "chkActualizaciones", .kind = ControlKind::CheckBox,
               .caption = "Activar actualizaciones automáticas", .left = 1920, .top = 8280, .width = 11520,
               .height = 615, .font = {verdana, 15.75, true}},
              {.name = "Command4", .kind = ControlKind::CommandButton, .caption = "Aceptar Actualizaciones Automaticas",
               .left = 1680, .top = 9240, .width = 9120, .height = 1215, .font = {verdana, 15.75, true},
               .flags = ControlFlag::Graphical},
              {.name = "Command1", .kind = ControlKind::CommandButton, .left = 11040, .top = 9240, .width = 2640,
               .height = 1215, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
          });
    // clang-format on

    // It closes the screen only.
    Pictures::setPicture(control(QStringLiteral("Command1")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    // Handlers are bound by control name, so these strings must match the names given to build
    // above.
    onClick(QStringLiteral("chkActualizaciones"),
            &frmAceptarActualizaciones::chkActualizaciones_Click);
    onClick(QStringLiteral("Command4"), &frmAceptarActualizaciones::Command4_Click);
    onClick(QStringLiteral("Command1"), &frmAceptarActualizaciones::Command1_Click);
}

void frmAceptarActualizaciones::Form_Load()
{
    // The large centred label shows the program type held in the globals, not a fixed caption.
    ctl<QLabel>(QStringLiteral("lblPrograma"))->setText(Globales().TipoPrograma);
    CargaPantalla(*this, DatosCargaPrincipal()).colores().escalado();
    // This runs after colores(), so the white background and missing border set here are the last
    // ones applied to the two text panels.
    for (const char *panel : {"fr_Texto1", "fr_Texto2"})
        Form::applyColours(control(QString::fromLatin1(panel)),
                           ControlKind::Frame,
                           -1,
                           0xFFFFFF,
                           ControlFlag::NoBorder);
    // Always opens unticked, whatever the consent.
    ctl<QCheckBox>(QStringLiteral("chkActualizaciones"))->setChecked(false);
}

void frmAceptarActualizaciones::MostrarConsentimiento()
{
    // Reads the stored consent for this terminal's identifier, the same key the two save paths
    // below write under.
    const bool activado
        = BuscarActualizacionesActivado(Conexion(), Globales().IdentificadorTerminal);
    ctl<QCheckBox>(QStringLiteral("chkActualizaciones"))->setChecked(activado);
    // Keeps the global flag in step with the box, so Command4_Click sees the database's answer.
    Globales().BuscarActualizaciones = activado;
}

void frmAceptarActualizaciones::chkActualizaciones_Click()
{
    // Read after the click has already toggled the box, so this is the state the user just chose.
    const bool marcado = ctl<QCheckBox>(QStringLiteral("chkActualizaciones"))->isChecked();
    // Should the connection go with the answer, the box and the consent this program goes by
    // are the database's: accepting afterwards stores it once.
    if (!GuardarYMostrar(
            *this,
            QStringLiteral("frmAceptarActualizaciones_chkActualizaciones_Click"),
            [&] {
                // Stores exactly what the box shows, so unticking it withdraws the consent.
                GuardarConsentimientoActualizaciones(
                    Conexion(), Globales().IdentificadorTerminal, marcado);
            },
            [this] { MostrarConsentimiento(); }))
        return;
    // Reached only when the save succeeded; a failed save returns above and leaves the flag as
    // MostrarConsentimiento set it.
    Globales().BuscarActualizaciones = marcado;
}

void frmAceptarActualizaciones::Command4_Click()
{
    // With consent already on, Aceptar only closes the screen: nothing is saved again and nothing
    // is launched.
    if (!Globales().BuscarActualizaciones) {
        if (!GuardarYMostrar(
                *this,
                QStringLiteral("frmAceptarActualizaciones_Command4_Click"),
                [] {
                    // Saves true whatever the box shows, so Aceptar grants consent even with the
                    // box unticked.
                    GuardarConsentimientoActualizaciones(
                        Conexion(), Globales().IdentificadorTerminal, true);
                },
                [this] { MostrarConsentimiento(); }))
            return;
        // Launched only after the save went through; if the save fails, the handler returns first,
        // the screen stays open and nothing is launched.
        EjecutarPrograma(QStringLiteral("Isquaren.exe"));
        // Set after the launch, so a second press on a later opening takes the early path above.
        Globales().BuscarActualizaciones = true;
    }
    // Reached when consent was already on or has just been saved; a failed save never gets here.
    unload();
}

void frmAceptarActualizaciones::Command1_Click()
{
    // Closes without saving, so the consent and the global flag keep their current values.
    unload();
}
