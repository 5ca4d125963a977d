#include "TablaClientes.h"

#include "Connection.h"

TablaClientes::TablaClientes(QObject *parent)
    : QAbstractTableModel(parent)
    , m_titulos({QStringLiteral("Telefono"),
                 QStringLiteral("Movil"),
                 QStringLiteral("Nombre del Cliente"),
                 QStringLiteral("Fecha Alta"),
                 QStringLiteral("CodCliente"),
                 QStringLiteral("Dni")})
    , m_alineaciones(NumeroColumnas, Qt::AlignLeft | Qt::AlignVCenter)
{}

void TablaClientes::CargarTablaClientes(Connection &base)
{
    QVector<EntradaCliente> entradas;
    base.forEachRow(QStringLiteral("Select codigo, nombre, apellidos, fax, telefono, ingreso, cif "
                                   "from clientes where codigo > ?"),
                    {0},
                    [&](const QueryRow &fila) {
                        const QVariant ingreso = fila.value(QStringLiteral("ingreso"));
                        entradas.append(
                            {.codigo = fila.value(QStringLiteral("codigo")).toLongLong(),
                             .nombre = fila.text(QStringLiteral("nombre")),
                             .apellidos = fila.text(QStringLiteral("apellidos")),
                             .ingreso = ingreso.isNull() ? fechaSinIngreso() : ingreso.toDate(),
                             .telefono = fila.text(QStringLiteral("telefono")),
                             .movil = fila.text(QStringLiteral("fax")),
                             .cif = fila.text(QStringLiteral("cif"))});
                        return true;
                    });
    beginResetModel();
    m_entradas = std::move(entradas);
    endResetModel();
}

void TablaClientes::AñadirClienteEnTablaClientes(const EntradaCliente &cliente, const QDate &hoy)
{
    const int fila = count();
    beginInsertRows({}, fila, fila);
    m_entradas.append(cliente);
    m_entradas.last().ingreso = hoy;
    endInsertRows();
}

bool TablaClientes::ModificarClienteEnTablaClientes(const EntradaCliente &cliente)
{
    const int i = indiceDe(cliente.codigo);
    if (i < 0)
        return false;
    EntradaCliente &e = m_entradas[i];
    e.nombre = cliente.nombre;
    e.apellidos = cliente.apellidos;
    e.telefono = cliente.telefono;
    e.movil = cliente.movil;
    e.cif = cliente.cif;
    Q_EMIT dataChanged(index(i, 0), index(i, NumeroColumnas - 1));
    return true;
}

bool TablaClientes::BorrarClienteEnTablaClientes(qint64 codigo)
{
    const int i = indiceDe(codigo);
    if (i < 0)
        return false;
    beginRemoveRows({}, i, i);
    m_entradas.remove(i);
    endRemoveRows();
    return true;
}

int TablaClientes::indiceDe(qint64 codigo) const
{
    for (int i = 0; i < count(); ++i)
        if (m_entradas.at(i).codigo == codigo)
            return i;
    return -1;
}

int TablaClientes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int TablaClientes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColumnas;
}

QVariant TablaClientes::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(m_alineaciones.value(index.column()));
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return {};
    const EntradaCliente &e = m_entradas.at(index.row());
    const bool texto = role == Qt::DisplayRole;
    switch (index.column()) {
    case Telefono:
        return e.telefono;
    case Movil:
        return e.movil;
    case Nombre:
        return e.nombre + QLatin1Char(' ') + e.apellidos;
    case FechaAlta:
        return texto ? QVariant(e.ingreso.toString(QStringLiteral("dd/MM/yyyy")))
                     : QVariant(e.ingreso);
    case CodCliente:
        return texto ? QVariant(QString::number(e.codigo)) : QVariant(e.codigo);
    case Dni:
        return e.cif;
    default:
        return {};
    }
}

QVariant TablaClientes::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= NumeroColumnas)
        return {};
    if (role == Qt::DisplayRole)
        return m_titulos.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(m_alineaciones.at(section));
    return {};
}

bool TablaClientes::setHeaderData(int section,
                                  Qt::Orientation orientation,
                                  const QVariant &value,
                                  int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= NumeroColumnas)
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_titulos[section] = value.toString();
    else if (role == Qt::TextAlignmentRole)
        m_alineaciones[section] = Qt::Alignment(value.toInt());
    else
        return false;
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
