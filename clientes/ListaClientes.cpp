/*
 * Maps grid rows onto table entries through m_filas, a list of table row numbers in display order,
 * plus an optional fixed first row (show-all or blank) that shifts every customer row down by one.
 * The constructor wires the table's signals: an insertion appends rows, while a removal, a data
 * change or a reset refills everything in table order. rellenar and cargaInicial always set
 * m_filas and m_fija together, and the public loads wrap them in a model reset. Ordenar permutes
 * m_filas by keys built from the entries and carries persistent indexes across. match adds a
 * prefix search that treats apostrophes and backquotes alike.
 */
#include "ListaClientes.h"

#include <algorithm>
#include <numeric>

namespace {

// How the grid's generic sort compares cells: numbers as numbers before texts, texts without
// regard to case.
struct Clave
{
    bool texto = false;
    double numero = 0;
    QString plegado;
};

// A trimmed text that parses as a double becomes a numeric key, so "10" sorts after "9". Anything
// else, including a blank cell, becomes a text key folded for case from the untrimmed text.
Clave claveDeTexto(const QString &mostrado)
{
    bool ok = false;
    const QString limpio = mostrado.trimmed();
    const double n = limpio.toDouble(&ok);
    if (ok && !limpio.isEmpty())
        return {false, n, {}};
    return {true, 0, mostrado.toCaseFolded()};
}

// Straight from the entry: the date by its value, never through the text the grid shows.
Clave claveDe(const EntradaCliente &e, int columna)
{
    // The date goes by its Julian day and the code by its integer, so dates sort in calendar order
    // rather than by the day digits that lead the shown text.
    switch (columna) {
    case TablaClientes::FechaAlta:
        return {false, double(e.ingreso.toJulianDay()), {}};
    case TablaClientes::CodCliente:
        return {false, double(e.codigo), {}};
    default:
        return claveDeTexto(TablaClientes::textoDe(e, columna));
    }
}

// A name and surnames hold a backquote for each apostrophe typed (the record screen stores
// them so), or the apostrophe where another program kept it.
QString comillasIguales(QString texto)
{
    // The parameter is a copy, so replace changes only this local text.
    return texto.replace(QLatin1Char('`'), QLatin1Char('\''));
}

// Numeric keys come before every text key. Within one kind, numbers compare by value and texts by
// their folded strings, code unit by code unit. For example, keys 9, "abc" and 10 sort as 9, 10,
// "abc".
bool menor(const Clave &a, const Clave &b)
{
    if (a.texto != b.texto)
        return !a.texto;
    return a.texto ? a.plegado < b.plegado : a.numero < b.numero;
}

} // namespace

ListaClientes::ListaClientes(TablaClientes &tabla, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_tabla(tabla)
{
    QAbstractProxyModel::setSourceModel(&tabla);
    // Insertion is the only incremental update; alInsertar appends the new entries at the end of
    // the grid.
    connect(&tabla,
            &QAbstractItemModel::rowsInserted,
            this,
            [this](const QModelIndex &, int a, int b) { alInsertar(a, b); });
    // A change or a removal: the full fill, as the screen has always redrawn the list then.
    connect(&tabla, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { beginResetModel(); });
    // rellenar is asked for the whole table, so after any removal the 31-row limit of the first
    // fill and any sort order are gone.
    connect(&tabla, &QAbstractItemModel::rowsRemoved, this, [this] {
        rellenar(m_tabla.count());
        endResetModel();
    });
    // A change to a single cell also resets the whole list through CargarTodos, back to table
    // order.
    connect(&tabla, &QAbstractItemModel::dataChanged, this, &ListaClientes::CargarTodos);
    connect(&tabla, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&tabla, &QAbstractItemModel::modelReset, this, [this] {
        rellenar(m_tabla.count());
        endResetModel();
    });
    // Passed on unchanged because headerData reads straight from the table.
    connect(&tabla,
            &QAbstractItemModel::headerDataChanged,
            this,
            &QAbstractItemModel::headerDataChanged);
    // As the grid starts: a view given this list lays out at most 32 rows, not the whole file.
    cargaInicial();
}

// Resets m_filas to the first min(cuantos, count) table rows in table order, then picks the fixed
// row. It is Vacia when the table is empty, MostrarTodos when some entries are left out, and none
// otherwise. For example, cuantos 31 with 40 entries gives 31 rows under show-all, so rowCount is
// 32.
void ListaClientes::rellenar(int cuantos)
{
    const int n = std::min(cuantos, m_tabla.count());
    m_filas.resize(n);
    std::iota(m_filas.begin(), m_filas.end(), 0);
    if (m_tabla.count() == 0)
        m_fija = Fija::Vacia;
    else if (n < m_tabla.count())
        m_fija = Fija::MostrarTodos;
    else
        m_fija = Fija::Ninguna;
}

void ListaClientes::cargaInicial()
{
    // From 31 customers on, the first 31 under the show-all row.
    if (m_tabla.count() >= MaxCargaInicial) {
        rellenar(MaxCargaInicial);
        // Set here as well because, with exactly 31 customers, rellenar(31) sees every entry shown
        // and would choose Ninguna. A table of exactly 31 customers therefore still shows the
        // show-all row.
        m_fija = Fija::MostrarTodos;
    } else {
        rellenar(m_tabla.count());
    }
}

// The reset makes views drop every row and persistent index before the first fill replaces them.
void ListaClientes::CargaInicial()
{
    beginResetModel();
    cargaInicial();
    endResetModel();
}

void ListaClientes::CargarTodos()
{
    beginResetModel();
    rellenar(m_tabla.count());
    endResetModel();
}

void ListaClientes::Ordenar(int columna)
{
    // An out-of-range column leaves the order untouched.
    if (columna < 0 || columna >= TablaClientes::NumeroColumnas)
        return;
    // Each key is built once per row, so the sort never reads the table again.
    QVector<Clave> claves(m_filas.size());
    for (int i = 0; i < m_filas.size(); ++i)
        claves[i] = claveDe(m_tabla.entrada(m_filas.at(i)), columna);
    QVector<int> orden(m_filas.size());
    std::iota(orden.begin(), orden.end(), 0);
    // The sort runs over positions and is stable, so rows with equal keys keep their current
    // relative order.
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
        return menor(claves.at(a), claves.at(b));
    });
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    // nuevaFila maps each old position to its new one. For example, m_filas {5,2,7} with orden
    // {1,2,0} gives filas {2,7,5} and nuevaFila {2,0,1}.
    QVector<int> nuevaFila(m_filas.size());
    QVector<int> filas(m_filas.size());
    for (int i = 0; i < orden.size(); ++i) {
        filas[i] = m_filas.at(orden.at(i));
        nuevaFila[orden.at(i)] = i;
    }
    m_filas = std::move(filas);
    // Persistent indexes are shifted by the fixed row. One on the fixed row gets r = -1 and stays
    // where it is, which keeps the show-all row first.
    const int base = primeraFilaCliente();
    QModelIndexList despues;
    for (const QModelIndex &p : antes) {
        const int r = p.row() - base;
        despues << (r >= 0 && r < nuevaFila.size() ? index(nuevaFila.at(r) + base, p.column()) : p);
    }
    changePersistentIndexList(antes, despues);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListaClientes::alInsertar(int primera, int ultima)
{
    // Inserted table rows push later entries down. Every stored row number at or after primera
    // therefore moves by k, so it still names the same entry. For example, two rows inserted at 3
    // turn a stored 3 into 5.
    const int k = ultima - primera + 1;
    for (int &f : m_filas)
        if (f >= primera)
            f += k;
    // The blank row goes first, so the new customers start at grid row 0 instead of after it. A
    // show-all row stays, with the new rows appended after the partial list.
    if (m_fija == Fija::Vacia) {
        beginRemoveRows({}, 0, 0);
        m_fija = Fija::Ninguna;
        endRemoveRows();
    }
    // The new entries go at the end whatever the current sort.
    const int fila = rowCount();
    beginInsertRows({}, fila, fila + k - 1);
    for (int i = primera; i <= ultima; ++i)
        m_filas.append(i);
    endInsertRows();
}

qint64 ListaClientes::codigoDeFila(int fila) const
{
    if (fila < 0 || fila >= rowCount())
        return -1;
    // A row before the first customer row is the fixed row, which has code 0.
    const int r = fila - primeraFilaCliente();
    if (r < 0)
        return 0;
    return m_tabla.entrada(m_filas.at(r)).codigo;
}

int ListaClientes::filaDeCodigo(qint64 codigo) const
{
    // A linear search over the shown rows only; an entry left out of the first fill gives -1.
    for (int i = 0; i < m_filas.size(); ++i)
        if (m_tabla.entrada(m_filas.at(i)).codigo == codigo)
            return i + primeraFilaCliente();
    return -1;
}

QModelIndex ListaClientes::index(int row, int column, const QModelIndex &parent) const
{
    // The valid rows include the fixed row, so index(0, c) exists even when m_filas is empty.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0
        || column >= TablaClientes::NumeroColumnas)
        return {};
    return createIndex(row, column);
}

QModelIndex ListaClientes::parent(const QModelIndex &) const
{
    return {};
}

int ListaClientes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_filas.size()) + primeraFilaCliente();
}

int ListaClientes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TablaClientes::NumeroColumnas;
}

QModelIndex ListaClientes::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    // The fixed row has no table entry and maps to an invalid index.
    const int r = proxyIndex.row() - primeraFilaCliente();
    if (r < 0 || r >= m_filas.size())
        return {};
    return m_tabla.index(m_filas.at(r), proxyIndex.column());
}

QModelIndex ListaClientes::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // A linear search; an entry not in the list maps to an invalid index.
    const int r = int(m_filas.indexOf(sourceIndex.row()));
    return r < 0 ? QModelIndex() : index(r + primeraFilaCliente(), sourceIndex.column());
}

QVariant ListaClientes::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (idx.row() >= primeraFilaCliente())
        return m_tabla.data(mapToSource(idx), role);
    // The fixed row takes each column's header alignment, so its cells line up with the customer
    // rows.
    if (role == Qt::TextAlignmentRole)
        return m_tabla.headerData(idx.column(), Qt::Horizontal, role);
    if (m_fija == Fija::MostrarTodos) {
        // The show-all caption appears only in the Nombre column; the row's other cells stay empty
        // apart from the optional background.
        if (role == Qt::DisplayRole && idx.column() == TablaClientes::Nombre)
            return textoMostrarTodos();
        if (role == Qt::BackgroundRole && m_colorMostrarTodos.isValid())
            return m_colorMostrarTodos;
        return {};
    }
    // The blank row of an empty file: code 0.
    if (idx.column() == TablaClientes::CodCliente
        && (role == Qt::DisplayRole || role == Qt::UserRole))
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("0")) : QVariant(qint64(0));
    return {};
}

QVariant ListaClientes::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The headers live in the table, so captions and alignments set through this list show in any
    // view of the table.
    return m_tabla.headerData(section, orientation, role);
}

bool ListaClientes::setHeaderData(int section,
                                  Qt::Orientation orientation,
                                  const QVariant &value,
                                  int role)
{
    return m_tabla.setHeaderData(section, orientation, value, role);
}

Qt::ItemFlags ListaClientes::flags(const QModelIndex &idx) const
{
    // The fixed row is selectable too, so clicking it can select it like a customer row.
    return idx.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QModelIndexList ListaClientes::match(
    const QModelIndex &start, int role, const QVariant &value, int hits, Qt::MatchFlags flags) const
{
    // Only a plain display-role prefix search on a string within this model takes the custom path;
    // any other request goes to Qt's own match.
    const Qt::MatchFlags tipo = flags & Qt::MatchTypeMask;
    if (role != Qt::DisplayRole || tipo != Qt::MatchStartsWith || flags & Qt::MatchRecursive
        || value.typeId() != QMetaType::QString || !start.isValid() || start.model() != this)
        return QAbstractProxyModel::match(start, role, value, hits, flags);
    const Qt::CaseSensitivity mayusculas
        = flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Both sides turn backquotes into apostrophes, so a typed prefix with an apostrophe matches a
    // name stored with a backquote.
    const QString buscado = comillasIguales(value.toString());
    QModelIndexList out;
    const int filas = rowCount();
    // With MatchWrap the scan covers every row starting at start; without it, only start to the
    // last row. For example, with 10 rows, start 7 and wrap, the order is 7, 8, 9, 0, … 6. The
    // start is valid, so filas is never 0 here.
    const int vueltas = flags & Qt::MatchWrap ? filas : filas - start.row();
    // A negative hits means no limit.
    for (int i = 0; i < vueltas && (hits < 0 || out.size() < hits); ++i) {
        const QModelIndex celda = index((start.row() + i) % filas, start.column());
        if (comillasIguales(data(celda, role).toString()).startsWith(buscado, mayusculas))
            out << celda;
    }
    return out;
}
