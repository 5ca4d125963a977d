#pragma once

#include "Form.h"

class PanelBusquedaProducto;

// Moves stock of the internal store (kitchen or bar). Only the write-off (modo 2) is used: the
// chosen product's kitchen stock falls by the typed quantity, recorded as one history row of
// kind 7 and one journal row. The warehouse stock is shown but never changed.
class frmTraspasosConsumoInterno : public Form
{
    Q_OBJECT
public:
    explicit frmTraspasosConsumoInterno(QWidget *parent = nullptr);

    // Set by the caller before it shows the screen; 2 is the write-off.
    int modo = 2;

    PanelBusquedaProducto &panel() const { return *m_panel; }

    // The two stocks of the product chosen, as read when it was chosen.
    double stockAlmacen() const { return m_stockAlmacen; }
    double stockCocina() const { return m_stockCocina; }

    // Reads and shows the warehouse and kitchen stock of a product.
    void PonerStocks(const QString &codigo);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void activar();
    void elegirLinea(const QString &codigo, const QString &nombre);
    void buscado(bool encontrados);
    void Text_Unidades_Change();
    void enterEnCantidad();
    void btnAceptar_Click();
    // The part of "Aceptar" that ends with the button hidden; false when nothing was posted.
    // `deshecho`: the posting failed and was undone whole, and can be made again as typed.
    bool aceptar(const QString &codigo, const QString &nombre, bool &deshecho);

    PanelBusquedaProducto *m_panel = nullptr;
    double m_stockAlmacen = 0;
    double m_stockCocina = 0;
    // The confirmation's close activates the screen; its search waits for "Aceptar" to end.
    bool m_enAceptar = false;
    bool m_activarPendiente = false;
};

// Sets the write-off mode and shows the screen of this run (created at its first use) above
// `encima`.
void MostrarBajaCocina(QWidget *encima);
