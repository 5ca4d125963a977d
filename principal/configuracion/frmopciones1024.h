#pragma once

#include "Form.h"
#include "Recordset.h"

#include <QList>
#include <QPointer>

#include <functional>

class Index21024;
class PaginaSalones;
class OnScreenKeyboard;
class PaginaImpresoras;
class QLineEdit;

// The configuration screen, opened modally from the main menu: the company data printed on
// the tickets, the tax mode, and the launchers of the venue's configuration. Its pages lie
// over one another above an on-screen keyboard that is always there. It closes with its exit
// button, or through cerrar(), which makes the menu end the program after it.
// The name the configuration screen and its pages read their texts and rights under.
inline const QString kFormularioOpciones = QStringLiteral("frmopciones1024");
// Saves tried when another computer took the new code first.
inline constexpr int kIntentosGuardarCodigo = 3;

class frmopciones1024 : public Form
{
    Q_OBJECT
public:
    explicit frmopciones1024(Index21024 &menu, QWidget *parent = nullptr);

    // Handed over by the menu; restrictions follow the employee working on the terminal.
    long iUser = 0;
    // Set by the year-end closing of the other-options screen; false after every load.
    bool CierraMe = false;

    // Makes the main menu take the second way out once this screen is gone, and unloads it.
    void cerrar();

    // Shows the main page and hides the others.
    void PantallaInicial();

    // Makes `caja` a target of the on-screen keyboard: yellow while it has the focus, the
    // keyboard's box once it had it. A numeric box takes digits only from the keys.
    void cajaDelTeclado(QLineEdit *caja, bool soloNumeros = false);
    // The same for a box whose keys pass through `filtro` (the key to type, 0 for none).
    void cajaNumericaDelTeclado(QLineEdit *caja, std::function<int(int, QWidget *)> filtro);
    // The box the keys type into; null when none has had the focus or its page was hidden.
    QLineEdit *cajaActiva() const;

    // The rooms-and-bars frame.
    PaginaSalones &paginaSalones() const { return *m_salones; }

    // Focus colours of the target boxes, as decimal colour texts.
    QString colorFoco;
    QString colorNormal;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLineEdit *caja(const char *nombre) const;

    void colocarpaneles();
    void ColorearFormulario();
    void comprobacionArchivo();
    void ComprobarEliminarDatos();
    void CargarDatosEmpresa();
    void MostrarIdentificadorFiscal();
    void PromocionesPorEdicion();
    void BuscarActualizacionesDelDia();

    void mostrarAceptarCancelar(bool mostrar);
    void pintarCaja(QLineEdit *caja, const QString &color);
    void GuardarIdentificadorFiscal();

    void cmd_aceptar_Click();
    void cmd_cancelar_Click();
    void cmd_salir_Click();
    void btcopia_Click();
    void cmd_Asistencia_Click();
    void cmdComunicaciones_Click();
    void cmdDiseñoSalones_Click();
    void Command3_Click();
    void Command4_Click();
    void cmd_red_Click();
    void cmdEliminarDatos_Click();
    void cmdAyuda_Click();
    void cmd_OtrasOpciones_Click();
    void cmd_ayuda_Click();

    Index21024 &m_menu;
    // The rooms-and-bars frame.
    PaginaSalones *m_salones = nullptr;
    OnScreenKeyboard *m_teclado = nullptr;
    PaginaImpresoras *m_impresoras = nullptr;
    QList<QPointer<QLineEdit>> m_cajas;
    // The bars, kept open for the rooms-and-bars page.
    Recordset rsBarras;
    // Only the activation that follows the load hides Aceptar and Cancelar: a return from a
    // screen opened from here keeps unsaved edits savable.
    bool m_primeraActivacion = false;
    // The fiscal-id caption as stored, to write it only when it changed.
    QString m_idFiscalGuardado;
    bool m_idFiscalLeido = false;
};
