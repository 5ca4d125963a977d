#pragma once

#include "Form.h"
#include "ListadosProducto.h"
#include "ListadosStock.h"

#include <QDate>

class QCalendarWidget;
class QTableView;
class ModeloDiario;

// "Listado de Consumo Interno": the journal of the internal store between two days, for one
// kind of move and one product or all, and its print.
class frmListadoInterno : public Form, public ListadoPorProducto
{
    Q_OBJECT
public:
    explicit frmListadoInterno(QWidget *parent = nullptr);
    ~frmListadoInterno() override;

    // The screen's design table (the calendars and the grid are added by the screen), and
    // the place its load gives it (twips, on the reference screen).
    static FormSpec DisenoFormulario();
    static QVector<ControlSpec> DisenoControles();
    static QPoint Lugar();

    // The one product to list (its code); "" lists every product. The product picker writes
    // it together with the caption of lblNombreProducto.
    QString ProductoABuscar;
    // -1 every kind, 1 transfers to the kitchen, 2 write-offs, 3 returns to the warehouse.
    int TipoAMostrar = -1;

    void setProductoABuscar(const QString &codigo) override { ProductoABuscar = codigo; }
    void setNombreProducto(const QString &nombre) override;
    // Back from the picker, as when the screen is active again.
    void productoElegido() override { Form_Activate(); }

    // Rebuilds the grid from the calendars' days, TipoAMostrar and ProductoABuscar.
    void CargarGrid();
    void CargarTiendas();
    // Stages the grid's rows and shows "consumo". Returns whether the report was shown.
    bool Imprimir();

    QTableView *Grid() const;
    QCalendarWidget *calendario(int n) const;
    // The days of the last load, which the print carries.
    QDate desdeCargado() const { return m_desde; }
    QDate hastaCargado() const { return m_hasta; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void calendario_Click();
    void cmd_buscar_Click();
    void command3_Click();
    void kind_Click(int tipo);
    void Timer1_Timer();
    void tm_barra_Timer();

    int SentidoBarra = 1;
    DeslizamientoListado m_deslizamiento{*this};
    QDate m_desde;
    QDate m_hasta;
    // The grid's rows as loaded: the texts shown and the figures behind them.
    ModeloDiario *m_modelo = nullptr;
    QWidget *m_pulsado = nullptr;
};
