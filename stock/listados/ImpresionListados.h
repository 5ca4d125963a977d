#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class Connection;
class Transaction;
class QWidget;
class Report;

// The business name and address printed on every listing: the first row of `Opciones`;
// empty when the table has none (a Null reads as empty).
struct CabeceraEmpresa
{
    QString nombre;
    QString direccion;
};
CabeceraEmpresa LeerCabeceraEmpresa(Connection &conexion);

// The staging table `informes` of this computer's reports database for one print: opened on
// the data source "informes" (which needs no password), created with its generic columns when
// missing, and emptied. Lines are sent in batches, all of them in one transaction that
// guardar() commits (a print that fails before leaves the table empty). Failures throw DbError.
class TablaInformes
{
public:
    TablaInformes();
    ~TablaInformes();
    TablaInformes(const TablaInformes &) = delete;
    TablaInformes &operator=(const TablaInformes &) = delete;

    Connection &conexion() { return *m_conexion; }
    // The connection, for the report to read the lines through once guardar() has committed
    // them: it has their pages in its cache already.
    std::shared_ptr<Connection> conexionCompartida() const { return m_conexion; }

    // The staging columns every line of this print fills, in the order agregar() gets them.
    void columnas(const QStringList &columnas);
    void agregar(const QVariantList &valores);
    // Writes what is still waiting and commits the lines.
    void guardar();
    // Lines written so far.
    int filas() const { return m_filas; }

    // Lines held in memory before they are sent to the engine, and the insert of one line.
    static constexpr int Lote = 500;
    static QString insert(const QStringList &columnas);

private:
    void escribir();

    std::shared_ptr<Connection> m_conexion;
    std::unique_ptr<Transaction> m_transaccion; // after the connection: it ends first
    QStringList m_columnas;
    QList<QVariantList> m_pendientes;
    int m_filas = 0;
};

// How a print shows itself; tests and benchmarks replace the two windows.
struct PasosImpresion
{
    // The progress window, modal, before the report (frmparar).
    std::function<void(QWidget *pantalla)> progreso;
    // The report in its preview window.
    std::function<void(const Report &informe, QWidget *pantalla)> visor;
    // Where the report definitions lie (the program folder's "reports").
    std::function<QString()> carpetaDefiniciones;
};
PasosImpresion &Impresion();
void RestablecerImpresion();

// The steps after the lines: the progress window, then the report `nombre` read from the
// staging table and shown. A missing definition or a report that fails is told to the user,
// naming the report, and logged; nothing reaches the caller. Returns whether it was shown.
bool MostrarInforme(QWidget *pantalla, const QString &nombre, TablaInformes &tabla);
