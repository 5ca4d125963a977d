#pragma once

#include "ButtonPanel.h"
#include "Form.h"
#include "Recordset.h"

#include <QObject>
#include <QStringList>

#include <optional>

class Connection;
class QLineEdit;
class frmopciones1024;

// The rooms-and-bars frame of the configuration screen: the selection panel, the record page
// with its browse and edit modes, the preview of a room's tables, the table look chooser and
// the saving. Rooms and bars share one numbering in `Salones`; tables are rows of `mesas`.
class PaginaSalones : public QObject
{
    Q_OBJECT
public:
    explicit PaginaSalones(frmopciones1024 &f);

    // The frame's controls, inside `fr_DatosSalones`, for the screen's layout table.
    static QVector<ControlSpec> diseno();

    // The screen's load: chooser hidden, preview stopped, no pending operation, palette and
    // pictures set; after the colours, so the preview and the panel keep their own.
    void alCargar();

    // "Salones" (true) or "Barras" (false).
    void AbrirSalonesBarras(bool salon);
    // The selection page, rebuilt from the database.
    void MostrarPanelSalones();
    // Shows the room or bar of that code on the record page, as a panel button does.
    void MostrarRegistro(const QString &codigo);

    // The state the record page is in.
    enum Operacion { Ninguna = 0, Nuevo = 1, Cambio = 2 };
    bool esSalon() const { return m_esSalon; }
    Operacion operacionSalon() const { return m_operacion; }
    bool modoCambios() const;
    bool marcaEliminar() const;
    bool opcionColorPanel() const { return m_opcionColorPanel; }
    const QVector<DatosBotonPanel> &botonesSalones() const { return m_botones; }

    // The table preview's state, for the screen and its tests.
    int contadorMesas() const { return m_contadorMesas; }
    int totalMesas() const { return m_totalMesas; }

    // Whether the room of that code has open sales on any till.
    static bool HayVentasAbiertas(Connection &c, qlonglong codigo);
    // Deletes the open sales of a room, lines and headers together.
    static void EliminarVentasAbiertas(Connection &c, qlonglong codigo);
    // The code a new room or bar takes: after the highest code other than 100, never 100.
    // Inside a transaction; on a server it waits for another computer's new room to commit.
    static qlonglong SiguienteCodigoSalon(Connection &c);
    // Brings a room's plain tables (tipoMesa 0) to `mesas`: the first ones stay as they are,
    // missing ones are added after the highest table number, surplus ones go from the highest
    // number down. The designer's other pieces are never touched.
    static void AjustarMesas(Connection &c, qlonglong salon, int mesas);
    // An `imagen` value of the database that names a file of the pictures folder, nothing else.
    static bool esNombreDeArchivo(const QString &nombre);

    // The palette of the look chooser (decimal colour numbers).
    static const QStringList &coloresMesa();
    // The chooser's pictures, by image index 0 to 10.
    static QString archivoTipoMesa(int indice);

private:
    QWidget *ctl(const char *nombre, int indice = -1) const;
    QLineEdit *caja(const char *nombre) const;
    ButtonPanel *panel() const;
    std::optional<qlonglong> codigoMostrado() const;
    bool eligiendoAspecto() const;
    int posicion() const;
    void ponerPosicion(int valor);

    // The selection panel's rooms or bars read again, the page left where it is.
    void LeerPanelSalones();
    void CargarDiseñoPaneles();
    void CargarSalones();
    void PanelSalones_BotonPulsado(const QString &codigo);
    void cargarSalon();
    void cargarBarra();
    void crearMesa();
    void timerMesa_Timer();
    void limpiarVista();
    QPixmap imagenDeMesa(const QString &archivo) const;
    void ponerAspecto(QAbstractButton *boton, const QPixmap &imagen) const;
    // The table's picture as large as the button lets it be beside `numero`, the widest
    // table number of the preview, so that every table shows it at one size.
    static void ajustarIcono(QAbstractButton *boton, const QString &numero);

    void ModoNavegacionSalones();
    void ModoCambiosSalones();
    void LimpiarDatos();
    void volverANavegar();
    void cmd_SalirSalones_Click();
    void cmd_cancelarSalones_Click();
    void cmdSalir_Click();
    void Command2_Click();
    void Command5_Click();
    void cmd_modificar_Click();
    void cmdEliminarSalon_Click();
    // The open-sales guard as a change or a deletion starts: true when the room has none; the
    // sales the user agrees to delete go, and the change starts at the button's next touch.
    bool sinVentasAbiertas(bool eliminar);
    // Whether the user agrees to delete the room's open sales before its change or deletion.
    bool EliminarVentasPreguntado(bool eliminar);
    // The guard as "Aceptar" saves a change or a deletion, its look-up part of the save: nothing
    // when the save is not to go on, else whether it deletes the room's open sales (in its own
    // transaction, so that a loss takes both or neither).
    std::optional<bool> VentasAlGuardar(bool eliminar);
    void bt_antpelab_Click();
    void bt_sigpelab_Click();

    void cmd_aceptarSalones_Click();
    void GuardarSalon(int mesas, double recargo, bool borrarVentas);
    // The record page after a save: the record from the database, in browse mode; a room's
    // tables, with the look chooser over its fields.
    void MostrarGuardado();
    // Whether the database holds the record as the last save wrote it (its code, fields and
    // tables), for when the loss hid whether the save went through.
    bool GuardadoComoSeEscribio() const;
    // Whether the shown room's tables carry the look chosen.
    bool AspectoGuardado() const;

    void SeleccionarTipoMesa();
    void imgMesaTipo_Click(int indice);
    void cmd_AceptarTipoMesa_Click();
    // Hides the chooser and its choice; nothing is written.
    void cerrarSelector();
    void GuardarImgColor();

    bool eventFilter(QObject *watched, QEvent *e) override;

    frmopciones1024 &m_f;
    bool m_esSalon = true;
    Operacion m_operacion = Ninguna;
    bool m_opcionColorPanel = false;
    QVector<DatosBotonPanel> m_botones;
    Recordset rsSalones;
    Recordset rsBarras;
    Recordset rsMesas;
    QString m_imagenSalon;
    // What the last save wrote, once its statements are through (the code of a new record is
    // taken inside the save).
    struct SalonEscrito
    {
        std::optional<qlonglong> codigo;
        QString nombre;
        int capacidad = 0;
        double recargo = 0;
        int activo = 0;
        int barra = 0;
        int posicion = 0;
        int mesas = 0;
    };
    SalonEscrito m_escrito;
    int m_contadorMesas = 0;
    int m_totalMesas = 0;
    QString m_numeroMasAncho; // the widest table number of the preview
    int m_topUltimaMesa = 0;
    int m_leftUltimaMesa = 0;
    int m_tipoSeleccion = 0;
    QString m_imagenMesa;
};
