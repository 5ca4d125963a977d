#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QList>
#include <QStringList>

// A listing's grid over the rows its screen keeps, so no cell is copied into the view: the
// captions, the columns shown centred, and each row's texts and back colour, which the
// screen's model gives.
class ModeloListado : public QAbstractTableModel
{
public:
    ModeloListado(QStringList titulos, QList<int> centradas, QObject *parent = nullptr);

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;

protected:
    virtual int filas() const = 0;
    virtual QString texto(int fila, int columna) const = 0;
    // No brush: the row keeps the grid's colour.
    virtual QBrush fondo(int fila) const = 0;

private:
    QStringList m_titulos;
    QList<int> m_centradas;
};
