#pragma once

#include "Form.h"

#include <QPointer>

class QLabel;

// The main menu of Principal: the suite's programs are started from here one at a time, and
// the program ends from here (the exit button, or the second way out after the configuration
// screen started the backup or the year-end closing program).
//
// The start-up creates it once, shows it modeless and leaves it up until the program ends.
class Index21024 : public Form
{
    Q_OBJECT
public:
    explicit Index21024(QWidget *parent = nullptr);
    ~Index21024() override;

    // Opens the till at activation (nothing sets it).
    bool PermisoAccesoCaja = false;
    // Set by the configuration screen when the menu must end the program after it.
    bool CierraMe = false;
    // The notice the banner scrolls, in its current rotation.
    QString strText;

    // The terminal's colour scheme, with the menu's own fixed colours on top.
    void ColorearMe();
    // Lets a button fly off the top of the screen (when animations are on) and puts it back.
    void MoverBoton(QWidget *boton);
    // Puts the button that flew off last back in its place.
    void colocarBotonAnterior();
    // The till at activation, for an employee with access to it.
    void ComprobarAccesoCaja();

    // True while an entry is being launched or the till test program is waited for; entries
    // chosen meanwhile are not run.
    bool lanzando() const { return m_ocupado; }

    // The daily copy of the shared database: "hosteleria" + day of the month + the copy's
    // extension in the program folder's "fotos" (created when missing). A copy that cannot be
    // made is logged; the caller goes on.
    static void CopiaDiaria();

    // One entry of the two button columns.
    struct Entrada;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    // Whether the shared database lies on another computer (this one is a client terminal).
    virtual bool BaseDatosEnOtroEquipo() const;

private:
    class Ocupado;

    void PantallaInicial();
    void ajustarFranja();
    void MostrarControlesPedidosMoviles();
    void IniciarBanner();
    void ponerDibujos();

    // Runs the entry of a button or its caption label (handlers run it under the button's name).
    void clickEntrada(const QString &control);
    void lanzarPrograma(const Entrada &e);
    void cmd_Caja_Click();
    void cmd_Configuracion_Click();
    void cmd_AcercaDe_Click();
    void cmdMenuEntradas_Click();
    void Command3_Click();
    void cmdAyuda_Click();
    void cmdConexionREd_Click();
    void lbl_Salir_Click();
    void lblAnimaciones_Click();
    void Frame2x_Click(int idColor);
    void Command10_Click();
    void Command12_Click();
    void Command9_Click();
    void cmdActiva_Click();
    void cmdCierreMovil_Click();

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void tmrComprobacion_Timer();
    void tmrBanner_Timer();
    void tmrConsultaPedidosAndroid_Timer();

    // Closes the program until it is gone, then starts it. False when it would not close.
    bool cerrarYLanzar(const QString &programa, const QString &archivo);
    // Waits for the till test program to end, keeping the menu alive.
    bool esperarPruebaCaja();
    void Temblar(QWidget *boton);
    void terminarTemblor();
    void mostrarCierrePedidos();
    void colorearConsentimiento();
    // Both ways out: copy, close, end. Only the exit button stops the mobile-order programs
    // and starts the update checker.
    void Salir(bool botonSalida);

    bool m_ocupado = false;
    QPointer<QWidget> m_pulsado;

    // Shake and fly-off state.
    QPointer<QWidget> BotonTiembla;
    bool SentidoTiembla = false;
    int PasosTiembla = 0;
    QRect m_origenTiembla;
    QPointer<QWidget> BotonAnterior;
    int TopAnterior = 0;
    int LeftAnterior = 0;

    QPointer<Form> m_acercaDe;
};
