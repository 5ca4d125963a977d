/*
 * Builds a borderless white screen that lists nine numbered terms of use, with two notes below
 * them and a picture button that unloads it. The constructor fills a FormSpec and a list of
 * ControlSpec entries, then hands both to build(). The term labels are appended in a loop so that
 * they stack under the introduction. Form_Load then only scales the built controls, using the
 * principal program's load data.
 */
#include "frmCondiciones.h"

#include "CargaPrincipal.h"
#include "ErrorTrap.h"
#include "Fabricante.h"
#include "ModificarTamanos.h"
#include "Pictures.h"

#include <QPushButton>

namespace {

// Each entry is UTF-8 text. Adjacent literals join into one term. A "%1" in a term is replaced by
// the manufacturer's company name when its label is made.
const char *const kCondiciones[] = {
    "1.- El programa se cede bajo licencia de uso; su propiedad intelectual pertenece a %1.",
    "2.- La licencia permite instalar el programa en los equipos del establecimiento para el que "
    "se adquirió.",
    "3.- No está permitido copiar, ceder, alquilar ni distribuir el programa sin autorización "
    "escrita del "
    "fabricante.",
    "4.- No está permitido modificar, descompilar ni desensamblar el programa.",
    "5.- El usuario es responsable de los datos que introduce y de hacer copias de seguridad "
    "periódicas.",
    "6.- El fabricante no responde de pérdidas de datos o de negocio causadas por un uso indebido, "
    "por averías "
    "del equipo o por cortes de luz.",
    "7.- Los datos de prueba que acompañan al programa son ficticios y deben eliminarse antes de "
    "empezar a "
    "trabajar.",
    "8.- Las actualizaciones y la asistencia técnica se prestan según el contrato de mantenimiento "
    "vigente.",
    "9.- El usuario cumplirá la normativa fiscal y de protección de datos que corresponda a su "
    "actividad.",
};

} // namespace

frmCondiciones::frmCondiciones(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmCondiciones");
    diseno.caption = QStringLiteral("Condiciones de uso");
    diseno.width = 12405;
    diseno.height = 9360;
    diseno.backColor = 0xFFFFFF;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    diseno.scaling = WindowScaling::Proportional;
    // The about box places it over its own frame.
    diseno.centred = false;

    const QString verdana = QStringLiteral("Verdana");
    // Every text label is transparent over the white background and wraps within its width.
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    QVector<ControlSpec> controles = {
        {.name = "lblTitulo", .kind = ControlKind::Label, .caption = "CONDICIONES DE USO", .left = 0, .top = 240,
         .width = 12405, .height = 600, .font = {verdana, 18, true}, .flags = texto | ControlFlag::Centred},
        {.name = "lblIntroduccion", .kind = ControlKind::Label,
         .caption = "El uso de este programa supone la aceptación de las condiciones siguientes:", .left = 480,
         .top = 1020, .width = 11445, .height = 360, .font = {verdana, 9.75, true}, .flags = texto},
    };
    // The first term starts just below the introduction, which ends at 1020 + 360 = 1380.
    int top = 1500;
    int indice = 1;
    // The terms share the name lblCondicion and take indices 1 to 9. Each label is 540 high and
    // top advances by 560, leaving a 20 gap. For example, term 9 sits at 1500 + 8 × 560 = 5980 and
    // ends at 6520, above the first note at 6720.
    for (const char *condicion : kCondiciones) {
        // replace() leaves a term without "%1" unchanged.
        controles.append({.name = "lblCondicion", .kind = ControlKind::Label, .caption = QString::fromUtf8(condicion).replace(QStringLiteral("%1"), RazonSocialFabricante()),
                          .left = 480, .top = top, .width = 11445, .height = 540, .font = {verdana, 9, false},
                          .flags = texto, .index = indice++});
        top += 560;
    }
    // The two notes share the name lblNota as indices 1 and 2. The second note's contact address
    // is built from "info".
    controles += {
        {.name = "lblNota", .kind = ControlKind::Label,
         .caption = "Nota: estas condiciones pueden cambiar con las nuevas versiones del programa; las vigentes son "
                    "las que muestra esta pantalla.",
         .left = 480, .top = 6720, .width = 11445, .height = 480, .font = {verdana, 8.25, false, true},
         .flags = texto, .index = 1},
        {.name = "lblNota", .kind = ControlKind::Label,
         .caption = QStringLiteral("Nota: para cualquier consulta sobre estas condiciones escriba a %1.")
                        .arg(CorreoFabricante(QStringLiteral("info"))),
         .left = 480, .top = 7200, .width = 11445, .height = 360, .font = {verdana, 8.25, false, true},
         .flags = texto, .index = 2},
        {.name = "Command1", .kind = ControlKind::CommandButton, .left = 3600, .top = 7800, .width = 5205,
         .height = 1200, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
    };
    // ctl() and onClick() look controls up by name, so they must come after build().
    build(diseno, controles);
    // clang-format on

    auto *cerrar = ctl<QPushButton>(QStringLiteral("Command1"));
    Pictures::setPicture(cerrar, Pictures::exitPicture(QStringLiteral("Salir")));
    // Stops the button from becoming the default button when it takes focus.
    cerrar->setAutoDefault(false);
    onClick(QStringLiteral("Command1"), &frmCondiciones::Command1_Click);
}

void frmCondiciones::Form_Load()
{
    // Only scaling is applied; unlike the other screens, no colour scheme is loaded here.
    CargaPantalla(*this, DatosCargaPrincipal()).escalado();
}

void frmCondiciones::Command1_Click()
{
    unload();
}
