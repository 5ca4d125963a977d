#pragma once

#include "Form.h"
#include "ListadosProducto.h"
#include "ListadosStock.h"
#include "MovimientosStock.h"

#include <QList>
#include <QSet>

class QCalendarWidget;
class QTableView;

// The grid's rows: the loaded rows themselves, each kind's block in its colour.
class ModeloMovimientos;

// "Ver Movimientos": the stock movements of a range of days, one coloured block per kind the
// user adds, with a row filter and the movement report.
class frmlistadoMovimientos : public Form, public ListadoPorProducto
{
    Q_OBJECT
public:
    explicit frmlistadoMovimientos(QWidget *parent = nullptr);
    ~frmlistadoMovimientos() override;

    // The one product to list (its code); "" lists every product. The product picker writes
    // it together with the caption of lblNombreProducto; it applies to kinds added later.
    QString ProductoABuscar;
    void setProductoABuscar(const QString &codigo) override { ProductoABuscar = codigo; }
    void setNombreProducto(const QString &nombre) override;

    // The kinds, in the order of their buttons.
    enum Clase {
        Entradas,
        Ventas,
        Regularizaciones,
        Inventarios,
        Mermas,
        DevProveedor,
        Traspasos,
        DevolucionesAlmacen,
        Bajas,
        NumClases
    };
    // Adds a kind's rows below those shown, unless the kind is already in the grid.
    void agregarClase(Clase clase);
    // The rows of the grid, beside what it shows; the grid's row i is filas()[i].
    const QList<Movimientos::Fila> &filas() const;

    void PrepararGrid();
    int obtenerIndice() const;
    bool bTienePestaña(const QString &texto) const;
    void OcultarPestañas();
    void incrementaBarra(int pasos = 1);
    // The row filter on a cell, and its undo.
    void filtrar(int fila, int columna);
    void deshacerFiltro();
    // Stages the rows shown and shows "movimientogeneralesalmacen".
    bool Imprimir();

    QTableView *Grid() const;
    QCalendarWidget *calendario(int n) const;

protected:
    void Form_Load() override;

private:
    void vaciar();
    void calendario_Click();
    void cmd_buscar_Click();
    void cmdLimpiar_Click();
    void tmrMov_Timer();
    void Timer1_Timer();
    void tm_barra_Timer();
    void soltarCaja();

    // Fits the shown columns to their captions and longest texts within the grid.
    void ajustarColumnas();

    int SentidoBarra = 1;
    DeslizamientoListado m_deslizamiento{*this};
    // Designed widths in pixels, and the longest text of each column.
    int m_anchos[8] = {};
    QString m_masLargos[8];
    ModeloMovimientos *m_modelo = nullptr;
    // Kinds loaded since the grid was last emptied.
    QSet<int> m_agregadas;
};

// Opens the movement listing from the Stock menu.
frmlistadoMovimientos &MostrarListadoMovimientos(QWidget *menu = nullptr);
