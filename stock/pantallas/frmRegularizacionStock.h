#pragma once

#include "Form.h"
#include "RegistroStock.h"

class PanelBusquedaProducto;

// Posts one quantity of one product as a regularisation (modo 0), a direct entry without an
// order (1) or a wastage (2); opened with Busqueda true it only picks a product for the
// listing modoBusqueda names (1 internal store, 2 movements) and hands it back.
class frmRegularizacionStock : public Form
{
    Q_OBJECT
public:
    explicit frmRegularizacionStock(QWidget *parent = nullptr);

    // Set by the caller before it shows the screen.
    int modo = 0;
    bool Busqueda = false;
    int modoBusqueda = 0;

    PanelBusquedaProducto &panel() const { return *m_panel; }

    // The quantity panel, notice and buttons shared with the supplier returns: `frCantidad`
    // (name and stock labels, `Text_Unidades`, `Text5`), `frMensajeCant`, `cmd_ayuda`, the
    // accept button `aceptar` (index `indiceAceptar`, -1 for none) and the leave button
    // `BtnBusClie(0)`.
    static QVector<ControlSpec>
    disenoCantidad(const QString &observaciones, const QString &aceptar, int indiceAceptar);
    // Pictures of the help, accept and leave buttons.
    static void ponerDibujos(Form &f, QWidget *aceptar);
    // The product's stock as the screen shows it: three decimals with grouping, "0" when the
    // product is not there or its stock is empty; and the same as a number.
    static QString dobtenerStock(const QString &codigo);
    static double stockMostrado(const QString &codigo);
    // Where the confirmation covers the list and the quantity panel, in twips.
    static QRect lugarAviso(const Form &f, const QString &panelCantidad);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void pantallaprincipal();
    void elegirLinea(const QString &codigo, const QString &nombre);
    // The product's name and its stock as the database holds it now.
    void mostrarProducto(const QString &codigo, const QString &nombre);
    void cmdAceptar_Click();
    void aceptarBusqueda();
    bool AceptarAntiguo(double cantidad);
    void cmd_ayuda_Click();
    void BtnBusClie0_Click();

    PanelBusquedaProducto *m_panel = nullptr;
};

// The screen of this run, created at its first use.
frmRegularizacionStock &RegularizacionStock();
