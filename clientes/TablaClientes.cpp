/*
 * Keeps the customer entries in a vector and shows them as a flat six-column table model.
 * CargarTablaClientes streams the whole table into a new vector and swaps it in under one model
 * reset. Adding, changing and deleting touch a single entry and emit the matching row signals, so
 * attached views and proxies stay in step. data gives display text through textoDe, and the raw
 * code or date under Qt::UserRole. Per-column titles and alignments are kept beside the entries,
 * and setHeaderData can change them.
 */
#include "TablaClientes.h"

#include "Connection.h"
#include "Recordset.h"

// Titles follow the order of the Columna enum. Every column starts left-aligned and vertically
// centred.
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
    // A venue may hold 100,000 customers: columns read by position, each text taken straight
    // from the row and the date without a date-time.
    QVector<EntradaCliente> entradas;
    // A reload finds about as many customers as the last load did.
    entradas.reserve(m_entradas.size());
    // Fields are read by select position: 0 codigo, 1 nombre, 2 apellidos, 3 fax, 4 telefono, 5
    // ingreso, 6 cif. The bound 0 leaves out codes of 0 and below.
    base.forEachRow(QStringLiteral("Select codigo, nombre, apellidos, fax, telefono, ingreso, cif "
                                   "from clientes where codigo > ?"),
                    {0},
                    [&](const QueryRow &fila) {
                        // Filled where it lies: no entry built aside and moved in.
                        EntradaCliente &e = entradas.emplaceBack();
                        e.codigo = qint64(fila.number(0));
                        e.nombre = fila.text(1);
                        e.apellidos = fila.text(2);
                        // Any date that is not valid is replaced, so each entry has a valid
                        // registration date.
                        e.ingreso = fila.date(5);
                        if (!e.ingreso.isValid())
                            e.ingreso = fechaSinIngreso();
                        e.telefono = fila.text(4);
                        // The fax column is what the list shows as Movil.
                        e.movil = fila.text(3);
                        e.cif = fila.text(6);
                        return true;
                    });
    // The reset starts only once the load is complete. If the query throws, the old entries and
    // the views stay as they were.
    beginResetModel();
    m_entradas = std::move(entradas);
    endResetModel();
}

void TablaClientes::AñadirClienteEnTablaClientes(const EntradaCliente &cliente, const QDate &hoy)
{
    // The new row always goes last. Codes are not checked here, and indiceDe finds the first of
    // equal codes.
    const int fila = count();
    beginInsertRows({}, fila, fila);
    m_entradas.append(cliente);
    // The registration date passed in is overwritten with hoy.
    m_entradas.last().ingreso = hoy;
    endInsertRows();
}

bool TablaClientes::ModificarClienteEnTablaClientes(const EntradaCliente &cliente)
{
    const int i = indiceDe(cliente.codigo);
    if (i < 0)
        return false;
    // codigo and ingreso are not copied, so the entry keeps its code and registration date.
    EntradaCliente &e = m_entradas[i];
    e.nombre = cliente.nombre;
    e.apellidos = cliente.apellidos;
    e.telefono = cliente.telefono;
    e.movil = cliente.movil;
    e.cif = cliente.cif;
    // The whole row is signalled, since the Nombre column is built from two fields.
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
    // A linear scan, so up to one comparison per loaded customer.
    for (int i = 0; i < count(); ++i)
        if (m_entradas.at(i).codigo == codigo)
            return i;
    return -1;
}

int TablaClientes::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

int TablaClientes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColumnas;
}

QVariant TablaClientes::data(const QModelIndex &index, int role) const
{
    // A row past the end, left by a stale index, gives an empty value.
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(m_alineaciones.value(index.column()));
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return {};
    const EntradaCliente &e = m_entradas.at(index.row());
    // Only FechaAlta and CodCliente have raw values. Sorting on Qt::UserRole orders dates by date
    // and codes by number, not by their dd/MM/yyyy or digit text, and other columns fall through
    // to their display text.
    if (role == Qt::UserRole) {
        if (index.column() == FechaAlta)
            return e.ingreso;
        if (index.column() == CodCliente)
            return e.codigo;
    }
    return textoDe(e, index.column());
}

QString TablaClientes::textoDe(const EntradaCliente &e, int columna)
{
    switch (columna) {
    case Telefono:
        return e.telefono;
    case Movil:
        return e.movil;
    case Nombre:
        // "Ana" and "Ruiz" give "Ana Ruiz"; empty surnames leave a trailing space.
        return e.nombre + QLatin1Char(' ') + e.apellidos;
    case FechaAlta:
        return e.ingreso.toString(QStringLiteral("dd/MM/yyyy"));
    case CodCliente:
        return QString::number(e.codigo);
    case Dni:
        return e.cif;
    default:
        return {};
    }
}

QVariant TablaClientes::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers within the six columns are answered; anything else is empty.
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
    // DisplayRole and EditRole both set the caption. Any other role returns false and emits
    // nothing.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_titulos[section] = value.toString();
    else if (role == Qt::TextAlignmentRole)
        m_alineaciones[section] = Qt::Alignment(value.toInt());
    else
        return false;
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
