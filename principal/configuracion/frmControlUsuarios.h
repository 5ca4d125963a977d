#pragma once

#include "Form.h"

class OnScreenKeyboard;
class QLineEdit;

// The security settings, opened modally from the configuration's "Permisos de usuario":
// whether this computer asks for the employee's password at login and at the coin drawer,
// whether management rights need the management password for every employee, whether
// changing employee at the till asks for a password, the management password itself, and
// the start of the permissions program. Every change is stored when its button is pressed.
class frmControlUsuarios : public Form
{
    Q_OBJECT
public:
    explicit frmControlUsuarios(QWidget *parent = nullptr);

    void ColorearMe();
    void CargarDatosPermisosEmpleados();
    // The switches as the database holds them, the management one read again.
    void MostrarInterruptores();
    void colocarpaneles();
    void mostrarTeclado(bool mostrar);
    // Stores a new management password; false, with the user told why, when it is refused.
    bool GrabarClaveGerencia(const QString &clave);
    // One tile per active employee in the employees' area, in code order.
    void crearEmpleados();

    // The box the keypad types into; null until a password box has had the focus since the
    // panel last showed.
    QLineEdit *cajaActiva() const;

    // Colours of the password boxes, as decimal colour texts.
    QString colorFocoClave;
    QString colorNormal;

protected:
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLineEdit *txtClave1() const;
    QLineEdit *txtClave2() const;

    void pintarInterruptor(const char *activado, const char *desactivado, bool encendido);
    void pintarCaja(QLineEdit *caja, const QString &color);
    void mensaje(const QString &texto,
                 const QString &titulo = QStringLiteral("Error Clave"),
                 bool critico = true);

    // The login and coin-drawer switches, on this computer's Opciones row.
    void interruptorEquipo(const QString &columna,
                           const char *activado,
                           const char *desactivado,
                           bool encendido);
    void interruptorGerencia(bool encendido);
    void interruptorCambioEmpleado(bool encendido);

    void abrirPanelClave();
    void cerrarPanelClave();
    // The panel asks for the current password before a new one replaces it.
    void pedirClaveActual(bool pedir);
    void EjecutarPermisos();

    void cmdModificarClaveGerencia_Click();
    void cmdGrabarClaveGerencia_Click();
    void Command4_Click();
    void cmdAyuda_Click();

    OnScreenKeyboard *m_teclado = nullptr;
    bool m_pideClaveActual = false;
    // The current password was typed right in this opening of the panel.
    bool m_claveComprobada = false;
};
