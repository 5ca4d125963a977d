#pragma once

#include "Form.h"

class GridView;

// "El Cliente Pide La Cuenta": the close-sale requests sent from mobile devices. It slides up
// at the bottom right of the screen; touching a request offers to take it off the list.
class frmCierrePedidoMovil : public Form
{
    Q_OBJECT
public:
    explicit frmCierrePedidoMovil(QWidget *parent = nullptr);

    // Whether any close-sale request is waiting.
    static bool HayPeticiones();

protected:
    void Form_Load() override;

private:
    GridView *Grid() const;
    void CargarPeticiones();
    void Grid_Click(int fila);
    void tmrSubir_Timer();
    void cmdCerrar_Click();

    int m_topFinal = 0;
};
