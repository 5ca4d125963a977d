#pragma once

#include "Form.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

class frmopciones1024;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

// The printers pages of the configuration screen: the kind chooser FrAltaImpresoras, the
// printers frame fr_Impresoras with the computer's installed printers and the ones this
// terminal has registered, the wizard that adds or changes a registration (model with the
// ticket font and size, name, connection), and the uses panel frUsosImpresora. The rows
// written here are read by the suite's tills, so their formats stay as they have always been.
class PaginaImpresoras : public QObject
{
public:
    // The pages' controls, inside the frames fr_Impresoras and FrAltaImpresoras of the screen.
    static QVector<ControlSpec> diseno();

    // Connects the pages' handlers; the screen has been built with diseno()'s rows.
    explicit PaginaImpresoras(frmopciones1024 &f);

    // The font and size lists, filled once at the end of the screen's load.
    void CargarComboFuentes();
    void CargarComboTam();

    // What the wizard is doing: nothing yet, adding an installed printer, changing a
    // registered one. Set when a wizard starts, reset each time the printers frame opens, a
    // save ends or the wizard is cancelled.
    enum class Modo { Ninguno, Alta, Cambios };
    Modo modoImpresora() const { return m_modo; }
    QString tipoAlta() const { return m_tipoAlta; }
    QString fuenteImpresora() const { return m_fuente; }

private:
    QWidget *w(const char *nombre) const;
    QListWidget *lista(const char *nombre) const;
    QRadioButton *opcion(const char *nombre) const;
    QCheckBox *casilla(const char *nombre) const;
    QLineEdit *cajaNombre() const;
    QComboBox *combo(const char *nombre) const;
    // This terminal's name as its printers and uses are stored and found: a computer without
    // one has the empty name, and rows stored with Null are that name's (compared through
    // coalesce(terminal, '')).
    static QString terminal();

    // The kind chooser and the printers frame.
    void cmd_impresoras_Click();
    void cmdSalirImpresoras_Click();
    void AbrirAltaImpresora(const QString &tipo, const char *boton, const QString &pregunta);
    void cargarimpresoras();
    void CargarImpresorasUtilizadas();
    // The same read, its failure left to the caller.
    void LeerImpresorasUtilizadas();
    void seleccionarUtilizada(qint64 codigo);
    void LimpiarDatosImpresoras();
    void LimpiarDatosPanelImpresoras();
    void ocultarPaneles();
    void ocultarBotonesImpresoras();
    void modoCambiosImpresora();
    void mostrarNombre();
    // Back to the lists, both read again; `sinAtrapar`: a failing read of the configured ones is
    // the caller's.
    void RecargarImpresoras(bool sinAtrapar = false);

    // The lists.
    void lb_Impresoras_Click(QListWidgetItem *item);
    void lb_Impresoras_DblClick();
    void lb_ImpresorasUtilizadas_Click(QListWidgetItem *item);
    void EmpezarCambios(qint64 codigo);

    // The wizard's steps.
    void Command1_Click();
    void cmd_AceptarNombre_Click();
    void conexionElegida();
    void seleccionarConexion(const QString &tipo);
    QString conexion() const;
    void cmd_AceptarImp_Click();
    void cmd_CancelarImp_Click();
    void cmd_eliminarImpresora_Click();
    void cmd_SalirImpresoras_Click();

    // The save of the printer row: the code it wrote, nothing when it wrote nothing.
    std::optional<qint64> GuardarImpresora();
    // Whether the row of that code holds what a save of this terminal wrote.
    static bool GuardadaComoSeEscribio(qint64 codigo, const QString &nombre, const QString &tipo);
    // The registered printer this save would write: the selected configured one when
    // changing, this terminal's registration of the installed printer when adding.
    std::optional<qint64> codigoDestino() const;
    std::optional<qint64> codigoSeleccionado() const;
    QString dispositivoSeleccionado() const;

    // Fonts and size.
    std::optional<QString> fuenteDeLista() const;
    std::optional<int> tamanoLetra() const;
    void mostrarFuente(const QString &fuente);

    // The uses panel.
    void AbrirUsos(qint64 codigo);
    void usoDeVentaCambiado();
    void chListados_Click();
    void cmd_AceptarImpresoras_Click();

    frmopciones1024 &m_f;
    QString m_tipoAlta;
    Modo m_modo = Modo::Ninguno;
    QString m_ubicacion;
    QString m_fuente;
};
