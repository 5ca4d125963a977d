#pragma once

#include <QString>

// A stock listing that the regularisation screen, as a product picker, can restrict to one
// product: the internal-store listing (1) and the movement listing (2). A listing registers
// itself while it exists; the pickers and the leave buttons write its filter only then.
class ListadoPorProducto
{
public:
    virtual ~ListadoPorProducto() = default;
    // ProductoABuscar: the product the listing is restricted to ("" = every product).
    virtual void setProductoABuscar(const QString &codigo) = 0;
    // The caption of its lblNombreProducto.
    virtual void setNombreProducto(const QString &nombre) = 0;
    // The picker has written both and is closing: the listing is active again.
    virtual void productoElegido() {}
};

enum class ListadoQuePide : int {
    Interno = 1,     // frmListadoInterno
    Movimientos = 2, // frmlistadoMovimientos
};

// Registers `listado` as the listing of that kind (nullptr: none exists now).
void RegistrarListadoPorProducto(ListadoQuePide cual, ListadoPorProducto *listado);
// The listing of that kind while it exists; nullptr otherwise.
ListadoPorProducto *ListadoRegistrado(ListadoQuePide cual);
