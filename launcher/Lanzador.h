#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class frmSplash;
class Recordset;
class SingleInstanceLock;

// Merlux_<edition>: the program the user starts to open an edition of the suite. It shows the
// splash window while it points the data source at the edition's database, fills the identity
// cache, makes sure of the colour schemes, takes the daily copy and keeps the control
// registration of the terminal, and then starts Principal from its own folder.
class Lanzador
{
public:
    // `producto`: the launcher's product name, which is its edition ("FASTFOOD").
    explicit Lanzador(const QString &producto);
    ~Lanzador();
    Lanzador(const Lanzador &) = delete;
    Lanzador &operator=(const Lanzador &) = delete;

    // The whole run: Main, then the splash window until it has closed itself. The exit code.
    int Ejecutar();

    // The start sequence. 0 when Principal was started (or another launcher already runs for
    // this user, in which case nothing at all happened); 1 when a failure ended the start,
    // which the user has been told of. A step the loss of the connection met runs again on the
    // connection opened again, told to nobody; a server still gone ends the start through the
    // connection-loss notice.
    int Main();

    // The steps of the sequence, each usable on its own. They work on Conexion and on the
    // reports database "informes".

    // True when the database behind Conexion may serve `edicion`: `opciones` has a row of that
    // edition, or no row at all. A failing statement throws DbError.
    bool EsBaseDeLaEdicion(const QString &edicion);
    // What the user is told when the data source leads to a server whose database is not of
    // this edition: which editions it holds and which this program is. The source is never
    // re-pointed then. A failing statement throws DbError.
    QString TextoServidorDeOtraEdicion();
    // Points the data source "hosteleria" at the edition's database file (ArchivoBaseEdicion).
    // False, with the reason in `error`, when the file is missing, the data source does not
    // exist, or odbc.ini does not say afterwards what was written; the source is then left as
    // it was, as far as it can be.
    bool ConfigurarOdbc(const QString &edicion, QString *error = nullptr);
    // Creates the identity cache table when it is missing. Failures are ignored.
    void CrearListadosTemporal();
    // Leaves exactly this computer's identity in the cache, in one transaction: the cache is
    // never left empty by a failure. A failure throws DbError.
    void GuardarIdentidadTerminal();
    // Creates `colores` with the four schemes when the table is missing; an existing table is
    // never touched. Failures are ignored.
    void CrearColores();
    // The daily copy of the shared database into the program folder, and that file copied on
    // into its "fotos" folder, named after the active company's database and the day of the
    // month. Opens Conexion itself and leaves it closed. Failures of the copies are logged and
    // passed over; any other failure throws.
    void CopiaDiariaBase();
    // Adds the registration columns of `opciones_terminal` when missing and runs the
    // registration step when the terminal's mark or version asks for it. Failures are ignored.
    void RegistrarOcx();
    // Its two parts: the terminal's registration mark, and the registration version last run.
    void RegistrarMarcaOcx();
    void RegistrarVersionOcx();
    // Runs the registration file of the program folder with /bin/sh and waits for it (bounded,
    // the windows kept alive). True only when it ran to the end without error; false when the
    // file is not there.
    bool EjecutarLoteOcx();

    // The name of a base name for the copies: a plain file name, nothing that leads elsewhere.
    static bool EsNombreArchivo(const QString &nombre);
    // The registration file, in the program folder, and the registration version.
    static QString ArchivoLoteOcx() { return QStringLiteral("zentravo.sh"); }
    static QString VersionOcx() { return QStringLiteral("2"); }

    // This program's name: one copy per user.
    QString NombrePrograma() const { return QStringLiteral("Merlux_") + TipoPrograma; }
    QString IdentificadorTerminal() const { return Identificador1 + Identificador2; }

    // Whether this run re-pointed the data source (failing steps are then passed over).
    bool reapuntado() const { return m_reapuntado; }
    frmSplash *splash() const { return m_splash.get(); }

    // How long the registration step may run.
    void setEsperaLoteMs(int ms) { m_esperaLoteMs = ms; }

    QString TipoPrograma;
    QString Identificador1;
    QString Identificador2;

private:
    enum class SiFalla { SegunReapuntado, Detiene };
    // Runs a step whose failure ends the start, unless the data source was re-pointed in this
    // run and the step is not one the suite cannot do without. A failure is logged under
    // `codigo`. False when the start has ended.
    bool paso(const QString &codigo,
              const std::function<void()> &accion,
              SiFalla siFalla = SiFalla::SegunReapuntado);
    // Runs a step that reads or writes the database: should the connection be lost under it, it
    // runs again on the connection opened again (PasoArranque). False when the connection could
    // not be opened again: its notice has ended the program, and the start ends.
    bool sinPerdida(const QString &codigo, const std::function<void()> &accion);
    // One of the registration's columns of this terminal's row (`columna`, one of the program's
    // own names): added when missing, with the registration run and `registrada` written in it;
    // else the registration run, and `registrada` written, when what it holds asks for it.
    void registrarColumnaOcx(const QString &columna,
                             const std::function<bool(const Recordset &)> &hayQueRegistrar,
                             const QVariant &registrada);
    void abrirConexion();
    void cerrarConexion();
    // Ends the start: the message (none when empty), no connection, no splash.
    void detener(const QString &texto, const QString &titulo);

    std::unique_ptr<SingleInstanceLock> m_lock;
    std::unique_ptr<frmSplash> m_splash;
    bool m_reapuntado = false;
    int m_esperaLoteMs = 120000;
};
