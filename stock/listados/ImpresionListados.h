#pragma once

#include "ReportData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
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
//
// A print of many lines hands them over in its report's order instead (enOrden()): the report
// then opens on the first lines while the rest are written in the background, a slice at a
// time whenever the window is idle, or at once when the report needs them; the transaction is
// committed once the last line is in.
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
    // The print's lines, sorted in the order its report reads them: `total` lines, line `i`
    // given by `linea(i)` (values in the order of columnas()); `grupos` the value of the
    // report's group column and the lines of each run of it, in that order. They are written
    // by comenzar(), the report and guardar(); `linea` is dropped once the last is in.
    void enOrden(qint64 total,
                 QVector<ReportStaging::Run> grupos,
                 std::function<QVariantList(qint64)> linea);
    // Before the report opens: the lines still being written, for the report to read as they
    // come, with the background writing started; null when every line is written and
    // committed now (no lines given in order, or an engine whose order of texts is not that
    // of their characters, by which the caller sorted them).
    std::shared_ptr<ReportStaging> comenzar();
    // Writes what is still waiting and commits the lines.
    void guardar();
    // Lines written so far.
    int filas() const { return m_filas; }

    // Lines held in memory before they are sent to the engine, and the insert of one line.
    static constexpr int Lote = 500;
    static QString insert(const QStringList &columnas);

private:
    class EnCurso;
    void escribir();
    // Writes the lines given in order up to `lineas`, and commits after the last.
    void escribirHasta(qint64 lineas);
    // One slice of the background writing.
    void seguir();

    std::shared_ptr<Connection> m_conexion;
    std::unique_ptr<Transaction> m_transaccion; // after the connection: it ends first
    QStringList m_columnas;
    QList<QVariantList> m_pendientes;
    int m_filas = 0;
    // The lines given in order.
    qint64 m_total = 0;
    std::function<QVariantList(qint64)> m_linea;
    std::shared_ptr<EnCurso> m_enCurso; // what the report sees of them
    QTimer m_fondo;
    QString m_fallo; // why the writing stopped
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

// Compares two texts as SQLite does: a Null text before every other (an empty one included),
// then by their characters' code points; with `sinMayusculas`, as the staging table's text
// columns compare them, with ASCII letters taken without their case.
int CompararTextos(const QString &a, const QString &b, bool sinMayusculas = false);

// The order of the groups of report `nombre`: the texts its definition lists first; empty when
// the definition cannot be read (showing the report will tell why).
QStringList OrdenGrupos(const QString &nombre);

// The steps after the lines: the progress window, then the report `nombre` read from the
// staging table and shown; lines given in order are written meanwhile, and all of them are
// committed before it returns. A missing definition or a report that fails is told to the
// user, naming the report, and logged; nothing reaches the caller. Returns whether it was
// shown.
bool MostrarInforme(QWidget *pantalla, const QString &nombre, TablaInformes &tabla);
