#pragma once

#include "Form.h"

#include <QList>
#include <QPair>
#include <QString>

// The product listings of the Stock menu: the products of one supplier or of all, of one
// type or all, with their stock and its running value; or, with BajoMinimo, only those whose
// stock is at or below their minimum.
class frmListado : public Form
{
    Q_OBJECT
public:
    explicit frmListado(QWidget *parent = nullptr);

    // Set by the menu before the screen shows: the below-minimum listing and its report.
    bool BajoMinimo = false;
    // The chosen supplier's code, "-1" for all; empty until a choice is made.
    QString ProveedorSeleccionado;

    // The suppliers (code, name) not deleted, in name order.
    const QList<QPair<QString, QString>> &proveedores() const { return TablaProveedores; }
    // The page of supplier tiles on show (0 the first) and the suppliers on it.
    int pagina() const { return int(m_inicios.size()) - 1; }
    int botonesEnPagina() const { return m_enPagina; }
    void SiguientePagina();
    void PaginaAnterior();
    // A click on supplier tile k of the page.
    void ElegirProveedor(int k);
    // "TODOS LOS PROVEEDORES".
    void ElegirTodos();
    // Stages the chosen products of type button `tipo` (0 sale, 1 kitchen, 2 both, 3 every
    // product) and shows the report. Returns whether the report was shown.
    bool CargarProductos(int tipo);

protected:
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void bCargarTablaDinamicaProveedores();
    void crearProveedores();
    void quitarBotones();
    void ocultarPaneles();

    QList<QPair<QString, QString>> TablaProveedores;
    // The first supplier of every page up to the one on show.
    QList<int> m_inicios;
    int m_enPagina = 0;
};

// Shows the product listing (or, with bajoMinimo, the below-minimum listing) over the menu.
frmListado &MostrarListado(bool bajoMinimo, QWidget *menu = nullptr);
