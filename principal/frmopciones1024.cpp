/*
 * Builds the configuration screen's frame: a title and a data frame that is hidden until load,
 * holding an exit button. The screen keeps a reference to the main menu. cerrar() sets the menu's
 * CierraMe before unloading, while the exit button unloads without touching the menu.
 */
#include "frmopciones1024.h"

#include "CargaPrincipal.h"
#include "Index21024.h"
#include "Pictures.h"

#include <QPushButton>

frmopciones1024::frmopciones1024(Index21024 &menu, QWidget *parent)
    : Form(parent)
    , m_menu(menu)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmopciones1024");
    diseno.caption = QStringLiteral("CONFIGURACIÓN");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    // Keys cannot close it, so only its buttons lead out.
    diseno.closableByKeyboard = false;

    const QString verdana = QStringLiteral("Verdana");
    // clang-format off
    build(diseno,
          {
              {.name = "frCabecera", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 15360,
               .height = 11280, .flags = ControlFlag::NoBorder},
              {.name = "lb_titulo", .kind = ControlKind::Label, .container = "frCabecera", .caption = "CONFIGURACIÓN",
               .left = 240, .top = 120, .width = 14880, .height = 615, .font = {verdana, 24, true},
               .flags = ControlFlag::Transparent | ControlFlag::Centred},
              {.name = "fr_datos", .kind = ControlKind::Frame, .container = "frCabecera", .left = 660, .top = 900,
               .width = 14040, .height = 6945, .flags = ControlFlag::NoBorder | ControlFlag::Hidden},
              {.name = "cmd_salir", .kind = ControlKind::CommandButton, .container = "fr_datos", .left = 11520,
               .top = 5760, .width = 2280, .height = 945, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
          });
    // clang-format on
    // It closes the configuration only.
    Pictures::setPicture(control(QStringLiteral("cmd_salir")),
                         Pictures::exitPicture(QStringLiteral("Salir")));
    onClick(QStringLiteral("cmd_salir"), &frmopciones1024::cmd_salir_Click);
}

void frmopciones1024::Form_Load()
{
    // Reset on every load so that a flag left by an earlier showing does not carry over.
    CierraMe = false;
    // Shown before colours, scaling and restrictions are applied, so they reach it too.
    control(QStringLiteral("fr_datos"))->show();
    CargaPantalla(*this, DatosCargaPrincipal()).colores().escalado().restricciones();
}

void frmopciones1024::cerrar()
{
    // Set before unloading, so the flag is already in place when the menu resumes after this modal
    // screen.
    m_menu.CierraMe = true;
    unload();
}

void frmopciones1024::cmd_salir_Click()
{
    unload();
}
