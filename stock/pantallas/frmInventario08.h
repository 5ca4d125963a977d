#pragma once

#include "Form.h"

class PanelBusquedaProducto;

// The physical count of one product at a time: the counted units replace the warehouse
// stock, the kitchen and bar stock goes to zero and one history row of kind 4 is written.
class frmInventario08 : public Form
{
    Q_OBJECT
public:
    explicit frmInventario08(QWidget *parent = nullptr);

    PanelBusquedaProducto &panel() const { return *m_panel; }

    // The warehouse and the kitchen and bar stock, 0 when empty or when the product is not
    // there, taken to 3 decimals.
    static void obtenerStock(const QString &codigo, double &stock, double &stockinterno);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void elegirLinea(const QString &codigo, const QString &nombre);
    void btnAceptar_Click();

    PanelBusquedaProducto *m_panel = nullptr;
};

// The screen of this run, created at its first use.
frmInventario08 &Inventario08();
