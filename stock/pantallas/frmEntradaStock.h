#pragma once

#include "Form.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVector>

class GridView;

// Goods received against supplier orders: the supplier tiles and the pending and closed
// orders above, the lines of the chosen order with what has come in so far below, and the
// entry panel in which the units received and their cost are typed and posted.
class frmEntradaStock : public Form
{
    Q_OBJECT
public:
    explicit frmEntradaStock(QWidget *parent = nullptr);

    struct DatosProveedor
    {
        QString codigo;
        QString nombre;
    };

    // The chosen supplier's code: filters the closed orders (the pending list always holds
    // every supplier's). Kept while the object lives, across closings of the screen.
    QString proveedorSeleccionado;
    // The closed orders were asked for last (read-only lines, no closing).
    bool verCerrados = false;

    // The order whose lines are shown (0 = none).
    qint64 pedidoActual() const { return m_pedidoActual; }
    // The entry of the supplier table on the first tile of the page.
    int indiceProveedor() const { return m_inicioPagina; }

    void PrepararCabeceraGridPedidos();
    void PrepararCabeceraGridDetalles();
    void MostrarPedidos();
    void MostrarPedidosEntregados();
    void MostrarDetallesPedido(const QString &num);
    void MostrarCierre(bool Mostrar);

protected:
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    GridView *grid(const char *nombre) const;

    void ColocarPaneles();
    void bCargarTablaDinamicaProveedores();
    void crearProveedores();
    void quitarMosaicos();
    void CargarPedidosGen();
    void CargarPedidosEntregados();
    void cambiarcolorcabecera();
    void ponerTitulosProveedor(const QString &nombre);

    void lblPPrev_Click();
    void lblsinPed_Click();
    void proveedor_Click(const QWidget *mosaico);
    void siguiente_Click();
    void atras_Click();
    void cmdPendientes_Click();
    void cmdCerrados_Click();
    void cmdTodosProveedores_Click();
    void grid_pedidosGen_Click(int fila);
    void grid_Pedidos_Click(int fila);

    void CargarProductos(qint64 pedido);
    void grid_DetallesPedido_Click(int fila);
    void CargarLupa(int fila);
    void colocarPanelCantidad(int fila);
    void cerrarPanelCantidad();
    void teclaNumerica(int digito);
    void cmd_BorrarCantidad_Click();
    void btnAceptar_Click();
    void modificarfila(double unidades, double coste);
    void CalcularCosteTotal();
    void cmd_cerrarPedido_Click();
    void cmd_DejarPedidoAbierto_Click();
    void cmd_ayuda_Click();
    void cmd_salir_Click();
    void cajaConFoco(QLineEdit *caja);
    bool filtrarTecla(QLineEdit *caja, QKeyEvent *e);

    QVector<DatosProveedor> m_proveedores;
    int m_inicioPagina = 0;
    int m_finPagina = 0;              // first entry after the page
    QVector<int> m_paginasAnteriores; // where the earlier pages started
    qint64 m_pedidoActual = 0;
    int m_filaActual = -1;            // line of the entry panel
    QPointer<QLineEdit> m_cajaActiva; // the box the keypad types into
    QPointer<QWidget> m_pulsado;      // pressed tile or arrow, clicked on release
};
