#pragma once

#include "AperturaCajon.h"
#include "Form.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class frmopciones1024;

// The other options, opened modally from the configuration screen: till and sales switches,
// the invoice width, the suite's configuration tools (the year-end closing among them), the
// panel of the cash drawer's opening sequence of this terminal's ticket printer
// (AperturaCajon), and the dialog of this computer's opening and kitchen hours (Horarios).
// Every tile stores its change when it is pressed.
class frmOtrasOpciones : public Form
{
    Q_OBJECT
public:
    // How long a press must be held to show the help text instead of pressing the tile.
    static constexpr int kMantenerMs = 700;

    explicit frmOtrasOpciones(frmopciones1024 &opciones, QWidget *parent = nullptr);

    // Whether the database lies on another computer; the year-end closing runs only where it
    // does not.
    std::function<bool()> BaseEnOtroEquipo;

    // The port text of the chosen port option ("COM1:" .. "LPT2:", "USB"); "" until one is
    // chosen.
    QString puertoSeleccionado() const { return m_puertoSeleccionado; }
    // Which range the hours dialog edits (Horarios::Tipo): 0 opening hours, 1 kitchen hours.
    int tipoHorario() const { return m_tipoHorario; }

protected:
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void PantallaInicial();
    void ColorearPaneles();
    void PintarRotulos();
    void ponerInterruptor(const char *rotulo, const QString &texto, bool activado);

    // Till and sales options.
    void MostrarFacturacionTotal();
    void MostrarEmpleadoFijo();
    void MostrarFormatoFactura();
    void MostrarCompartirEnREd();
    bool HayVentasAbiertas();
    void cmd_EmpleadoFijo_Click();
    void cmd_CierreCaja_Click();
    void ModificarCompartirVentasRed();
    void GuardarFormatoFactura(const QString &formato);

    // Launchers.
    bool ModuloFacturaActivo();
    void Boton_SM4_Click();
    void Command3_Click();
    void Command7_Click();
    void cmd_EnviarInformes_Click();
    void cmd_Facturas_Click();

    // Cash drawer.
    struct FilaCajon
    {
        const char *boton;
        QStringList cajas;
        AperturaCajon::TipoPuerto puerto;
    };
    AperturaCajon::ImpresoraTickets LeerImpresoraTickets();
    void CargarSecuenciaGuardada();
    void cmd_AperturaCajon_Click();
    void CargarDatosApertura();
    void seleccionarPuerto(const QString &opcion);
    void ProbarFila(const FilaCajon &fila);
    // Sends a run to the chosen port or the ticket printer's queue; why it could not, or "".
    QString
    enviarCajon(AperturaCajon::TipoPuerto tipo, const QString &impresora, const QByteArray &bytes);
    void cmdUsb_Click();
    // This terminal's ticket printer read, the run `trama` makes for it sent (none: nothing to
    // send), then the port, the sequence and the kind stored on it; the user is told the end.
    void ProbarYGuardar(
        AperturaCajon::TipoPuerto tipo,
        const std::function<std::optional<QByteArray>(const AperturaCajon::ImpresoraTickets &)>
            &trama,
        const QString &puerto,
        const QString &secuencia,
        const QString &tipoGuardado);
    void OcultarCajon();
    void avisoCajon(const QString &texto, const QString &titulo, bool error);
    void avisoSinImpresora(bool usb);

    // Hours.
    void AbrirHorario(int tipo);
    void CargarHorarios();
    void cmdHorario_Click(int indice);

    void mostrarAyuda(const QString &control);
    void ayudaPorPulsacion();

    frmopciones1024 &m_opciones;
    QString m_puertoSeleccionado;
    int m_tipoHorario = 0;
    QHash<QString, QString> m_ayudaDe;                // control -> its help text
    QHash<QString, QString> m_botonDe;                // caption -> its tile's picture button
    QHash<QString, std::function<void()>> m_accionDe; // picture button -> its press
    // Press and hold shows a tile's help text instead of pressing it (touch screens have no
    // pointer passing over).
    QTimer *m_mantener = nullptr;
    QPointer<QWidget> m_pulsado;
    bool m_ayudaPorPulsacion = false;
    QList<FilaCajon> m_filas;
};
