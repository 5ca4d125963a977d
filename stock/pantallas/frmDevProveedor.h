#pragma once

#include "Form.h"

class PanelBusquedaProducto;

// Returns a quantity of one product to its supplier: the units leave the stock and one
// history row of kind 9 records the return.
class frmDevProveedor : public Form
{
    Q_OBJECT
public:
    explicit frmDevProveedor(QWidget *parent = nullptr);

    // The screen's design; its load puts it at the top left corner.
    static FormSpec DisenoFormulario();
    static QVector<ControlSpec> DisenoControles();

    PanelBusquedaProducto &panel() const { return *m_panel; }

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void elegirLinea(const QString &codigo, const QString &nombre);
    // The product's name and its stock as the database holds it now.
    void mostrarProducto(const QString &codigo, const QString &nombre);
    void cmdAceptar_Click();
    bool AceptarAntiguo(double cantidad);
    void BtnBusClie0_Click();

    PanelBusquedaProducto *m_panel = nullptr;
};

// The screen of this run, created at its first use.
frmDevProveedor &DevProveedor();
