#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// One customer as the customer list shows it.
struct EntradaCliente
{
    qint64 codigo = 0;
    QString nombre;
    QString apellidos;
    QDate ingreso; // 1 January 2000 when the column is null
    QString telefono;
    QString movil;
    QString cif;

    bool operator==(const EntradaCliente &) const = default;
};
// Moved in memory as a whole while a load of 100,000 customers grows the table.
Q_DECLARE_TYPEINFO(EntradaCliente, Q_RELOCATABLE_TYPE);

// The in-memory copy of the customer table behind the customer list: loaded once (streamed,
// never a widget per row) and kept in step with this terminal's own saves and deletions. A
// list or search view shows it through this model (a sort proxy sorts it without touching
// the entries): six columns, text for display, the raw value (code as a number, the date as
// a date) under Qt::UserRole.
class TablaClientes : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Columna { Telefono, Movil, Nombre, FechaAlta, CodCliente, Dni, NumeroColumnas };

    explicit TablaClientes(QObject *parent = nullptr);

    // Every customer with a code above 0, in the order the database returns them.
    void CargarTablaClientes(Connection &base);

    // A customer saved as new on this terminal: registered today.
    void AñadirClienteEnTablaClientes(const EntradaCliente &cliente, const QDate &hoy);
    // A changed customer: its registration date stays. False when the code is not listed.
    bool ModificarClienteEnTablaClientes(const EntradaCliente &cliente);
    // A deleted customer; the others keep their order. False when the code is not listed.
    bool BorrarClienteEnTablaClientes(qint64 codigo);

    int count() const { return int(m_entradas.size()); }
    const EntradaCliente &entrada(int i) const { return m_entradas.at(i); }
    // The first entry with the code, -1 when none.
    int indiceDe(qint64 codigo) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column's caption or alignment, as a grid set-up gives them.
    bool setHeaderData(int section,
                       Qt::Orientation orientation,
                       const QVariant &value,
                       int role = Qt::EditRole) override;

    // The text a column shows for an entry.
    static QString textoDe(const EntradaCliente &e, int columna);

    // The registration date of a customer whose column is null.
    static QDate fechaSinIngreso() { return QDate(2000, 1, 1); }

private:
    QVector<EntradaCliente> m_entradas;
    QStringList m_titulos;
    QVector<Qt::Alignment> m_alineaciones;
};
