#pragma once

#include "Dialogs.h"
#include "Form.h"

class ButtonPanel;
class OnScreenKeyboard;
class QLineEdit;

// The employee login: an employee chosen on the button panel with that employee's password,
// or management mode ("Director", employee 0) with the management password. On success the
// choice becomes this terminal's current employee and the screen unloads itself; its only
// other way out ends the program.
//
// Passwords are read from the database when the choice is confirmed, never kept on the
// panel, so a dismissed employee or a changed password counts at once.
class frmClave1024 : public Form
{
    Q_OBJECT
public:
    explicit frmClave1024(QWidget *parent = nullptr);

    void ColorearMe();
    // The panel's backgrounds take `color` (a colour number as text) and its buttons go white,
    // so that it blends with the frame behind it.
    void colorearPanel(ButtonPanel &panel, const QString &color);
    // Shows the chosen employee's user name; a demo employee whose user name and password are
    // both still its demo name gets the password filled in.
    void PonerUsuarioContraseña(int codigo);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLineEdit *txtUsuario() const;
    QLineEdit *txtClave() const;
    ButtonPanel *PanelEmpleados() const;

    // The box that receives the on-screen keys, highlighted with the scheme's focus colour.
    void enfocar(QLineEdit *caja);
    void marcarCaja(QLineEdit *caja);
    // One message box at a time.
    void mensaje(const QString &texto, const QString &titulo, Dialogs::Icon icono);

    void PanelEmpleados_BotonPulsado(const QString &codigo, const QString &caption, int indice);
    void cmdAdministrador_Click();
    void bt_letra_Enter(QWidget *caja);
    void cmd_aceptar_Click();
    // The chosen employee or management mode becomes this terminal's, and the screen goes.
    void entrar();
    // Stores the chosen employee as this terminal's: why it could not, or "" (a lost
    // connection is thrown).
    QString grabarEmpleado();
    // After grabarEmpleado: the screen goes, or says why the employee was not stored.
    void entrarCon(const QString &sinEmpleado);
    // Management mode while no management password is stored: a new one is typed twice
    // (step 1 and 2) and stored before the screen lets management in. Step 0: not asked.
    void pasoClaveNueva(int paso);
    void empezarClaveNueva();
    void claveNuevaAceptar();
    void cmdsalir_Click();
    void CuentaAtras_Timer();

    OnScreenKeyboard *m_teclado = nullptr;
    int m_codigoElegido = -1; // -1 nobody, 0 management mode, else an employee's code
    bool m_modoDireccion = false;
    int m_pasoClaveNueva = 0;
    QString m_claveNueva;
    QLineEdit *m_cajaUsar = nullptr;
    QString m_colorFoco;
    QString m_colorCajaTexto;
    bool m_mensajeAbierto = false;
};
