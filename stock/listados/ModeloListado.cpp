/*
 * Serves a listing's rows to Qt views as a flat table: subclasses give the row count, cell texts
 * and row brushes, while the captions and centred column indexes fixed at construction give the
 * headers, column count and alignment.
 */
#include "ModeloListado.h"

ModeloListado::ModeloListado(QStringList titulos, QList<int> centradas, QObject *parent)
    : QAbstractTableModel(parent)
    , m_titulos(std::move(titulos))
    , m_centradas(std::move(centradas))
{}

int ModeloListado::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : filas();
}

int ModeloListado::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(m_titulos.size());
}

QVariant ModeloListado::data(const QModelIndex &i, int rol) const
{
    // A row past filas() reads as empty, so a row count that has shrunk is never read beyond.
    if (!i.isValid() || i.row() >= filas())
        return {};
    switch (rol) {
    case Qt::DisplayRole:
        return texto(i.row(), i.column());
    case Qt::BackgroundRole: {
        const QBrush b = fondo(i.row());
        // An empty variant rather than a NoBrush brush lets the view keep its own colour.
        return b.style() == Qt::NoBrush ? QVariant() : QVariant(b);
    }
    case Qt::TextAlignmentRole:
        return int((m_centradas.contains(i.column()) ? Qt::AlignHCenter : Qt::AlignLeft)
                   | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ModeloListado::headerData(int seccion, Qt::Orientation o, int rol) const
{
    if (o != Qt::Horizontal || seccion < 0 || seccion >= m_titulos.size())
        return QAbstractTableModel::headerData(seccion, o, rol);
    if (rol == Qt::DisplayRole)
        return m_titulos.at(seccion);
    return {};
}
