#pragma once

#include "TablaClientes.h"

#include <QAbstractProxyModel>
#include <QColor>
#include <QVector>

// The customer list of the record screen over the in-memory customer table: which customers
// the grid shows and in what order, never a copy of them.
//
// The list starts as the first fill, which shows at most 31 customers under a "Clik para
// mostrar todos" row; the full fill shows them all in the table's order. With no customer
// the grid shows one blank row (code 0). The show-all row stays the first row whatever the
// order. A customer added to the table adds one row at the end (the blank row goes); a
// change or a removal in the table brings the full fill, as the record screen has always
// redrawn then.
class ListaClientes : public QAbstractProxyModel
{
    Q_OBJECT
public:
    static constexpr int MaxCargaInicial = 31;
    static QString textoMostrarTodos() { return QStringLiteral("Clik para mostrar todos"); }

    explicit ListaClientes(TablaClientes &tabla, QObject *parent = nullptr);

    void CargaInicial();
    void CargarTodos();
    // Ascending on one column (dates by date, numbers as numbers, other texts as texts,
    // ignoring case); ties keep their order. The show-all row stays first.
    void Ordenar(int columna);

    bool esMostrarTodos(int fila) const { return fila == 0 && m_fija == Fija::MostrarTodos; }
    // The customer code of a row; 0 for the show-all and the blank row, -1 outside the list.
    qint64 codigoDeFila(int fila) const;
    // The row of a customer code, -1 when the list does not show it.
    int filaDeCodigo(qint64 codigo) const;
    void setColorMostrarTodos(const QColor &color) { m_colorMostrarTodos = color; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section,
                       Qt::Orientation orientation,
                       const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The view's look-up of typed keys (the beginning of a cell's text): an apostrophe and a
    // backquote find each other, as in the customer search. Any other look-up as Qt makes it.
    QModelIndexList match(const QModelIndex &start,
                          int role,
                          const QVariant &value,
                          int hits = 1,
                          Qt::MatchFlags flags
                          = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    enum class Fija { Ninguna, MostrarTodos, Vacia };

    int primeraFilaCliente() const { return m_fija == Fija::Ninguna ? 0 : 1; }
    void rellenar(int cuantos);
    void cargaInicial();
    void alInsertar(int primera, int ultima);

    TablaClientes &m_tabla;
    Fija m_fija = Fija::Vacia;
    QVector<int> m_filas; // entries of the table, in the grid's order
    QColor m_colorMostrarTodos;
};
