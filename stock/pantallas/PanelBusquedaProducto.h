#pragma once

#include "Form.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>

#include "OnScreenKeyboard.h"
class QLineEdit;
class QListView;
class Connection;
class Dialect;
class Recordset;

// What the search boxes ask for.
struct CriteriosBusqueda
{
    QString nombre;    // beginning of the product's name
    QString proveedor; // beginning of the supplier's name
    QString familia;   // beginning of the family's name
    bool sinAsignar = false;
    QString codigoBarras; // whole
};

// The product query of the search panel: SQL with its values.
struct ConsultaProductos
{
    QString sql;
    QVariantList valores;
};

// What each screen that carries the panel decides for itself.
struct OpcionesPanelBusqueda
{
    // A further condition on Productos with its values ("tipoprod in (?, ?)"); empty = none.
    std::function<void(QString &condicion, QVariantList &valores)> filtro;
    // Decimals the quantity box takes from the physical keyboard.
    std::function<int()> decimales;
    // Enter in the quantity box.
    std::function<void()> enter;
    // A result line chosen (click, double click, or the only line of a search).
    std::function<void(const QString &codigo, const QString &nombre)> lineaElegida;
    // After each search, with the number of products it found.
    std::function<void(int encontrados)> buscado;
};

// The lines of the result list: the product's name shown, its code kept whole as
// Qt::UserRole. Read-only, filled from a query's rows in one pass.
class ResultadosBusqueda : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Adds one line per row, in order: the code from column 0, the name from column 1.
    void anadir(const Recordset &rs);
    // Replaces every line with one per row.
    void poner(const Recordset &rs);
    void vaciar();

    QString codigo(int fila) const { return m_filas.value(fila).codigo; }
    QString nombre(int fila) const { return m_filas.value(fila).nombre; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Linea
    {
        QString codigo;
        QString nombre;
    };
    QVector<Linea> m_filas;
};

// The product search panel of the stock movement screens: the search boxes (name, supplier,
// family, "sin asignar", bar code), the result list, the on-screen keyboard, the key filters
// and focus colours of the boxes and the box clearing. The screen puts diseno()'s rows into
// its layout table beside its own quantity box `Text_Unidades` (and, where it has one, the
// observation box `Text5`), builds, and then creates the panel on itself.
class PanelBusquedaProducto : public QObject
{
    Q_OBJECT
public:
    // The rows of the panel: the search frame `FrProd` at `arriba` (twips from the top), its
    // two buttons and hint under it, the result list beside it and the keyboard `fr_teclas`.
    static QVector<ControlSpec> diseno(int arriba, int arribaTeclado);

    PanelBusquedaProducto(Form *form, OpcionesPanelBusqueda opciones);
    ~PanelBusquedaProducto() override;

    // The query BuscarProducto runs on an engine of `dialecto`: typed text is bound, its LIKE
    // wildcards taken literally.
    static ConsultaProductos Consulta(const Dialect &dialecto,
                                      const CriteriosBusqueda &criterios,
                                      const QString &condicionExtra = {},
                                      const QVariantList &valoresExtra = {});

    void Mostrar();
    void Buscar();
    void BuscarProducto();
    void limpiarcajas();
    // The character an on-screen key adds to the quantity box (0: none).
    int teclaNumerica(int key, const QWidget *box) const;

    // The chosen line: its product code (empty when none is chosen) and name.
    QString codigoElegido() const;
    QString nombreElegido() const;
    void quitarSeleccion();

    QLineEdit *Text_Unidades() const;
    QLineEdit *Text5() const; // nullptr on screens without one
    QListView *lst_resultado() const;
    ResultadosBusqueda *resultados() const { return m_resultados; }
    OnScreenKeyboard *teclado() const { return m_teclado; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLineEdit *caja(const QString &name, int index = -1) const;
    void alEntrar(QLineEdit *box);
    void alSalir(QLineEdit *box);
    void pintar(QLineEdit *box, const QString &color);
    bool teclaFisica(QLineEdit *box, class QKeyEvent *k);
    void elegirLinea();
    int filaElegida() const;
    void ponerLista();
    void buscar(bool sustituir);

    QPointer<Form> m_form;
    OpcionesPanelBusqueda m_opciones;
    QPointer<OnScreenKeyboard> m_teclado;
    QList<QPointer<QLineEdit>> m_busqueda; // TxtBusProd(0..2)
    QPointer<QLineEdit> m_unidades;
    QPointer<QLineEdit> m_barras;
    QPointer<QLineEdit> m_text5;
    QPointer<QListView> m_lista;
    ResultadosBusqueda *m_resultados = nullptr;
    QList<QMetaObject::Connection> m_conexiones;
    bool m_eligiendo = false; // the panel itself is selecting: no line handling from the signal
};

// A copy of `texto` cut to its first `n` characters, blanks around removed: what the labels
// and the confirmation show of a product's name.
QString RecortarNombre(const QString &texto, int n);

// A stock as the screens show it and check it: rounded to 3 decimals (half away from zero).
double RedondearStock(double stock);
