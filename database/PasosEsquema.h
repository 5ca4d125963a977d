#pragma once

#include "Catalogue.h"
#include "ErrorTrap.h"
#include "Recordset.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class Connection;

// Keeps one copy of a database before its first change in this start that alters or creates a
// table or rewrites stored values, so that an upgrade that went wrong can be undone; a row
// added where none was is undone by deleting it and takes no copy. The copy is the engine's
// own (CopiarBaseDatos): a consistent copy of an SQLite file, or the server's dump of a
// PostgreSQL database. It goes beside the daily copies, in the program folder's "fotos"
// folder, as "<database>_antes_de_actualizar_<yyyyMMdd_HHmmss_zzz>" with the engine's
// extension; once it is written, only the newest CopiasConservadas of that database's copies
// stay there. A database behind another ODBC driver gets none. Either way every change of the
// upgrade runs in a transaction of its own, so a failed step leaves nothing half done.
class CopiaPrevia
{
public:
    static constexpr int CopiasConservadas = 3;

    // `carpeta`: where the copy goes; empty = <program folder>/fotos.
    explicit CopiaPrevia(QString carpeta = {});

    // Takes the copy the first time it is called. A copy that cannot be written is logged
    // (GrabarError) and not tried again in this start; the upgrade goes on.
    void asegurar(Connection &c);

    // The copy written, or "" when none was (yet) written.
    QString archivo() const { return m_archivo; }

private:
    QString m_carpeta;
    QString m_archivo;
    bool m_intentada = false;
};

// Holds the upgrade of a PostgreSQL database for one computer at a time: a session-level
// advisory lock on a fixed key, taken when made and released when it goes (or when the
// connection ends). Taken again on the same session it is had without asking the server, and
// given back when the outermost holder goes, so the start-up can hold it across both upgrades.
// A lock another computer keeps longer than the connection's lock time-out leaves the database
// "in use": the upgrade waits for the next start. Other engines get nothing here (an SQLite
// step's BEGIN IMMEDIATE already serialises writers).
class CerrojoActualizacion
{
public:
    explicit CerrojoActualizacion(Connection &c);
    ~CerrojoActualizacion();
    CerrojoActualizacion(const CerrojoActualizacion &) = delete;
    CerrojoActualizacion &operator=(const CerrojoActualizacion &) = delete;

    bool enUso() const { return m_enUso; }

    static constexpr qint64 Clave = 0x54657a4163747561; // "TezActua"

private:
    Connection &m_c;
    quint64 m_sesion = 0;
    bool m_tomado = false;
    bool m_enUso = false;
};

// The probe-and-repair mechanics of the schema upgrades. A step opens a probe that can only
// succeed when its change is in place (its rows are never read) and acts only when the engine
// says that a table or column is missing; any other failure (a locked or unreachable
// database) leaves the step for the next start. The statements of one step's change run as
// one transaction, after the database copy: a default update or a seed runs only when its own
// alter or create succeeded, and a step interrupted half-way is done again at the next start.
// Failures of a step are ignored: the last one stays pending in errores() and is not logged.
class PasosEsquema
{
public:
    enum class Sonda { Existe, Falta, Fallo };

    // A look-up: a select and its values.
    struct Consulta
    {
        QString sql;
        QVariantList valores;
        bool operator==(const Consulta &o) const { return sql == o.sql && valores == o.valores; }
    };

    // Works on `c`, which holds `base`; table layouts and column types come from the schema
    // catalogue. `copia` may be null (the reports database keeps no copy).
    PasosEsquema(Connection &c, Catalogue::Database base, CopiaPrevia *copia);

    Connection &conexion() { return m_c; }
    ErrorTrap &errores() { return m_trap; }
    // Steps left for the next start because a probe or look-up failed for another reason
    // than a missing table or column, and why (the pending failure), one reason per step.
    const QStringList &aplazados() const { return m_aplazados; }
    const QStringList &motivos() const { return m_motivos; }
    void aplazar(const QString &paso);
    // Why the first change that failed for another reason than another computer's lock (a
    // full disk, say) could not be made; "" when none failed. Its step is tried again at the
    // next start like any other.
    const QString &cambioFallido() const { return m_cambioFallido; }
    // Another connection held the database longer than a statement waits for a lock. From
    // then on nothing more is asked of the database in this run: every later step waits for
    // the next start rather than for the lock again.
    bool enUso() const { return m_enUso; }
    // The database is held before the run starts (CerrojoActualizacion): every step waits.
    void marcarEnUso() { m_enUso = true; }

    // Opens "select <columnas> from <tabla>" (all columns when `columnas` is empty) without
    // reading a row. What the engine's catalogue listed at the start of the run (every table,
    // column and index, read once in one statement, see Dialect::catalogueQuery) answers for a
    // table and columns that are there, without a statement; anything it lacks is probed.
    Sonda sondear(const QString &tabla, const QStringList &columnas = {});
    // Counts the rows of each look-up in one statement, before the steps that make them run.
    // Until the run changes something, filasPrevias() answers those look-ups from the counts,
    // so an up-to-date database is asked once for all of them. Nothing is kept when the
    // statement fails (a table that a step has yet to create, say); the steps then ask.
    void contarAntes(const QList<Consulta> &consultas);
    // The rows `q` had when counted; nullopt when it was not counted or the run has changed
    // the database since.
    std::optional<qint64> filasPrevias(const Consulta &q) const;
    // A look-up whose rows matter; nullopt when it failed (the failure is pending).
    std::optional<Recordset> consultar(const QString &sql, const QVariantList &params = {});
    // Whether a failure is pending and the driver's catalogue lacks the table or one of
    // `columnas` (the engine's text is not read: its wording is every driver's own).
    bool fallaPorFalta(const QString &tabla, const QStringList &columnas = {});
    // Whether the driver's catalogue lacks the table or one of `columnas`; nullopt when the
    // catalogue cannot be read.
    std::optional<bool> falta(const QString &tabla, const QStringList &columnas = {});
    // Runs `cambios` in one transaction, after the copy unless told that it only adds rows
    // or an index (Copia::Sin). False when it failed (pending).
    enum class Copia { Antes, Sin };
    // Sentencias::Una: `cambios` runs one statement, which is one change by itself: it runs
    // without the transaction's BEGIN and COMMIT (on a server, two round trips more).
    enum class Sentencias { Varias, Una };
    bool cambiar(const std::function<void()> &cambios,
                 Copia copia = Copia::Antes,
                 Sentencias sentencias = Sentencias::Varias);
    // A change of one statement, after the copy (cambiar() with Sentencias::Una).
    bool ejecutar(const QString &sql, const QVariantList &valores = {});

    // Column step: adds the column when the probe says it is missing, then runs `despues`
    // in the same transaction. True when the column was added.
    bool columna(const QString &paso,
                 const QString &tabla,
                 const QString &columna,
                 const std::function<void()> &despues = {});
    // The same with statements without values to run after it (a server takes them with the
    // column in one statement).
    bool columna(const QString &paso,
                 const QString &tabla,
                 const QString &columna,
                 const QStringList &despues);
    // Several columns probed at once: the missing ones are added one by one, then
    // `despues` gets their names, in the same transaction. True when columns were added.
    bool columnas(const QString &paso,
                  const QString &tabla,
                  const QStringList &columnas,
                  const std::function<void(const QStringList &añadidas)> &despues = {});
    // Columns that the rows already there get a value in: the missing ones of `columnas` are
    // added together in one transaction, and the rows there take `valores` (one per column;
    // an invalid QVariant for a column they leave Null) while rows added later get Null, as
    // for a column added without a value. PostgreSQL keeps such a value beside the table
    // instead of writing it into every row, so a sales table of a million lines is held for
    // an instant, and takes the columns in one statement; elsewhere one update gives every
    // row all of its values at once. True when columns were added.
    bool columnasConValor(const QString &paso,
                          const QString &tabla,
                          const QStringList &columnas,
                          const QVariantList &valores);
    // Table step: probes `columnasSonda` of the table (all columns when empty). A missing
    // table is created as the catalogue first creates it, with its indexes, and `semilla`
    // runs in the same transaction; a table that lacks only some of the probed columns gets
    // those columns. True when the table was created.
    bool tabla(const QString &paso,
               const QString &tabla,
               const QStringList &columnasSonda = {},
               const std::function<void()> &semilla = {});
    // Index step: creates the catalogue's indexes of the table that the engine's catalogue
    // lacks (a database made before they were declared), each in a transaction of its own
    // and without the database copy, as an index changes no stored value: one that cannot be
    // made (duplicates under a unique index) does not hold up the others. Nothing happens on
    // an engine whose catalogue is not known. True when an index was created.
    bool indices(const QString &paso, const QString &tabla);
    // The columns of the table as the catalogue first creates it.
    QStringList columnasCreadas(const QString &tabla) const;
    // Row step: runs `insertar` when the look-up returns no row (see añadirFila()). True when
    // the row was added.
    bool fila(const QString &paso,
              const QString &tabla,
              const QString &consulta,
              const QVariantList &valores,
              const std::function<void()> &insertar);
    // The change of a row step whose look-up has just found no row: `insertar`, one
    // statement, runs when the look-up finds none still, in one transaction with it, so that
    // two computers do not both add the row. While this session holds the upgrade's lock no
    // other computer upgrades: the look-up made holds, and the insert runs alone. Without the
    // copy. A step named `paso` that meets another computer's lock is left for the next
    // start. False when it failed (pending).
    bool añadirFila(const QString &paso,
                    const QString &consulta,
                    const QVariantList &valores,
                    const std::function<void()> &insertar,
                    bool *añadida = nullptr);

private:
    // The columns of `columnas` that the table lacks; nullopt when a probe failed otherwise.
    std::optional<QStringList> faltantes(const QString &tabla, const QStringList &columnas);
    // The columns of `columnas` that the table lacks, all probed at once first; nullopt when the
    // step cannot tell (it is then left for the next start).
    std::optional<QStringList>
    columnasQueFaltan(const QString &paso, const QString &tabla, const QStringList &columnas);
    // The statements that add `faltan` to `tabla`, the rows already there taking `valores`
    // (one per column; an invalid QVariant, or none, leaves them Null). A server keeps such a
    // value beside the table, in the statements; elsewhere the rows take them by the update
    // `asignaciones` = `asignados` after the statements. Throws DbError for a column the
    // catalogue lacks.
    QStringList altas(const QString &tabla,
                      const QStringList &faltan,
                      const QVariantList &valores,
                      QStringList *asignaciones = nullptr,
                      QVariantList *asignados = nullptr) const;
    // columnas() with statements without values `sentencias` run after the columns.
    bool columnasY(const QString &paso,
                   const QString &tabla,
                   const QStringList &columnas,
                   const QStringList &sentencias,
                   const std::function<void(const QStringList &añadidas)> &despues);
    // The statements without values `esquema` gives (a name the catalogue lacks throws
    // DbError), then `despues`, as one step's change: statements the engine takes as one go
    // without BEGIN and COMMIT when nothing follows them (Dialect::block).
    bool cambiarEsquema(const QString &paso,
                        const std::function<QStringList()> &esquema,
                        const std::function<void()> &despues);
    // cambiar() for a step: the step that meets another computer's lock is left for the next
    // start.
    bool cambiarPaso(const QString &paso,
                     const std::function<void()> &cambios,
                     Copia copia = Copia::Antes,
                     Sentencias sentencias = Sentencias::Varias);
    // The catalogue's table; throws DbError for a table it does not know.
    const Catalogue::Table &definicion(const QString &tabla) const;

    // Reads the engine's catalogue once per run (or takes what an earlier run on the same
    // session read, while no schema statement ran since).
    void leerCatalogo();
    // Notes in what was read what the run itself has just added.
    void anotar(const QString &tabla, const QStringList &columnas);
    void anotarIndice(const QString &indice);
    bool conocida(const QString &tabla, const QStringList &columnas) const;
    // Whether what was read of the catalogue is the whole schema still: read while this
    // session held the upgrade's lock (CerrojoActualizacion), which it holds yet, and kept up
    // to date since. Then a table or column it lacks is missing, asked of nobody.
    bool completo() const;
    // Whether this session holds the upgrade's lock now.
    bool bajoCerrojo() const;

    struct Esquema
    {
        QHash<QString, QSet<QString>> columnas; // by table, both in lower case
        QSet<QString> indices;                  // lower case
    };
    // The catalogue last read and kept up to date, by session, while that session runs no
    // other schema statement: the second upgrade of a start finds it read.
    void guardarCatalogo() const;

    Connection &m_c;
    Catalogue::Database m_base;
    CopiaPrevia *m_copia;
    bool m_catalogoLeido = false;
    std::optional<Esquema> m_esquema;
    quint64 m_mandato = 0;   // the lock's number the catalogue was read under, 0 for none
    bool m_cambiado = false; // a change was tried in this run
    QList<std::pair<Consulta, qint64>> m_cuentas;
    // Notes a failure; true when it was another connection's lock.
    bool bloqueo(const QString &texto);
    bool saltar();

    ErrorTrap m_trap;
    QStringList m_aplazados;
    QStringList m_motivos;
    QString m_cambioFallido;
    bool m_enUso = false;
};

struct ResultadoActualizacion;
// Writes the steps an upgrade left for the next start, and why, as one warning of the
// "tezmarin.actualizacion" category (steps that share a reason share a line); nothing when
// none was left. The start-up calls it once with what both upgrades left.
void RegistrarAplazados(const ResultadoActualizacion &r);

// What the user is told when another computer holds the database.
QString TextoBaseEnUso();

// The data source of this computer's reports database.
QString OrigenInformes();
