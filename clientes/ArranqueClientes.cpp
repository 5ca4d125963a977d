/*
 * Starts Clientes in this order: a per-user lock, a check that Principal is running, the
 * connection, the cached identity copied into the globals, and then the database steps. Those
 * steps run inside PasoArranque, so a lost connection repeats them. Last comes the record screen,
 * shown modeless. The step functions read and write the hand-over rows of relaciones_Fijas under
 * the LlamadaClientes keys. The lock and the screen live in file-scope pointers, and
 * LiberarPantallaClientes releases them, the screen first. Any exception during the start is
 * logged, shown in Spanish and ends the program with code 1.
 */
#include "ArranqueClientes.h"

#include "Conexion.h"
#include "Connection.h"
#include "DbError.h"
#include "DesenlaceToque.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "GlobalesClientes.h"
#include "Identidad.h"
#include "PasosEsquema.h"
#include "Platform.h"
#include "SingleInstanceLock.h"
#include "VariablesIniciales.h"
#include "Ventanas.h"
#include "frmClientes.h"

#include <QApplication>

#include <memory>

namespace {

// Held for the whole run; resetting the pointer gives the lock up.
std::unique_ptr<SingleInstanceLock> g_copiaUnica;
std::unique_ptr<frmClientes> g_pantalla;

bool conectado()
{
    // The null check comes first, so a slot with no connection yet counts as not connected instead
    // of being dereferenced.
    return ConexionSlot() && ConexionSlot()->isOpen();
}

} // namespace

frmClientes *PantallaClientes()
{
    return g_pantalla.get();
}

void LiberarPantallaClientes()
{
    g_pantalla.reset();
    g_copiaUnica.reset();
}

bool EsNuevoClienteTelefonico(Connection &c)
{
    // Any row under that key counts, whatever it holds.
    return !c.query(QStringLiteral("Select indice from relaciones_Fijas where indice = ?"),
                    {LlamadaClientes::NuevoCliente})
                .isEmpty();
}

bool EsModificarClienteTelefonico(Connection &c, QString &codigo)
{
    const Recordset rs
        = c.query(QStringLiteral("Select daton from relaciones_Fijas where indice = ?"),
                  {LlamadaClientes::ModificarCliente});
    if (rs.isEmpty())
        return false;
    // Only the first row's daton is taken, as text.
    codigo = rs.text(QStringLiteral("daton"));
    return true;
}

void BorrarAltaClienteClinicas(Connection &c,
                               const QString &identificadorTerminal,
                               std::optional<int> *quedaran)
{
    // The select and the delete share this condition and its values, so the delete removes exactly
    // the rows just read.
    const QString condicion = QStringLiteral("datoA = ? and indice = ?");
    const QVariantList valores{identificadorTerminal, LlamadaClientes::AltaClinicas};
    // The read, the delete and the reinserts share one transaction, committed only at the end; the
    // early returns leave before commit.
    Transaction t(c);
    const Recordset rs
        = c.query(QStringLiteral("select indice, daton, datoa, otros from relaciones_fijas where ")
                      + condicion,
                  valores);
    if (rs.isEmpty())
        return;
    // Already made, when as many rows are left as the deletion a loss cut was to leave.
    if (quedaran) {
        // Trace: 3 rows read with `quedaran` empty sets it to 2, deletes all 3 and puts back rows
        // 1 and 2. A run again after a loss then reads 2 rows, equal to 2, and returns, so a
        // second row is not deleted. An empty optional never equals a count.
        if (*quedaran == rs.RecordCount())
            return;
        *quedaran = rs.RecordCount() - 1;
    }
    // The rows cannot be told apart by a key: all go and the others come back.
    c.execute(QStringLiteral("delete from relaciones_fijas where ") + condicion, valores);
    // Starting at 1 leaves out the first row read, which is the one this call deletes; the rest go
    // back with their four columns as read.
    for (int i = 1; i < rs.RecordCount(); ++i)
        c.execute(
            QStringLiteral(
                "insert into relaciones_fijas (indice, daton, datoa, otros) values (?, ?, ?, ?)"),
            {rs.row(i).value(0), rs.row(i).value(1), rs.row(i).value(2), rs.row(i).value(3)});
    t.commit();
}

void CargarOpciones(Connection &c)
{
    GlobalesClientes &g = VariablesClientes();
    g.IdColor = VariablesIniciales(g.Identificador2).id_color(c);
    const Recordset rs = c.query(QStringLiteral("select Idioma from Opciones"));
    // No row in Opciones clears Idioma; a row with a blank Idioma gives "CASTELLANO"; otherwise
    // the stored value.
    if (rs.isEmpty())
        g.Idioma.clear();
    else if (rs.text(QStringLiteral("Idioma")).isEmpty())
        g.Idioma = QStringLiteral("CASTELLANO");
    else
        g.Idioma = rs.text(QStringLiteral("Idioma"));
}

bool EscribirRespuestaLlamada(Connection &c, const QString &indice, const QString &codigo)
{
    bool ok = false;
    // A code that is not a whole number after trimming, such as "" or "12a", returns false before
    // any query.
    const qint64 numero = codigo.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    const Recordset rs = c.query(
        QStringLiteral("select codigo, telefono, nombre, apellidos from Clientes where codigo = ?"),
        {numero});
    if (rs.isEmpty())
        return false;
    // otros gets the name and the surnames joined by one space; daton gets the code as a number.
    c.execute(QStringLiteral(
                  "update relaciones_fijas set daton = ?, datoa = ?, otros = ? where indice = ?"),
              {numero,
               rs.text(QStringLiteral("telefono")),
               rs.text(QStringLiteral("nombre")) + QLatin1Char(' ')
                   + rs.text(QStringLiteral("apellidos")),
               indice});
    return true;
}

FinArranqueClientes MainClientes()
{
    Platform &platform = Platform::current();
    GlobalesClientes &g = VariablesClientes();
    RegistrarEntorno(g);

    // 1. One copy per user; a second one ends without a word.
    g_copiaUnica = std::make_unique<SingleInstanceLock>(platform.runtimeFolder(),
                                                        QStringLiteral("Clientes"));
    // A second copy drops the lock object it failed to take and ends with code 0.
    if (!g_copiaUnica->tryLock()) {
        g_copiaUnica.reset();
        platform.endProgram(0);
        return FinArranqueClientes::Terminado;
    }
    // 2. Only while our own main program runs.
    if (!SigueAbierto(QStringLiteral("Principal"))) {
        platform.endProgram(0);
        return FinArranqueClientes::Terminado;
    }

    // What a loss meets during the start is run again, not told (PasoArranque).
    const DesenlaceToque::Arrancando arrancando;
    try {
        // 3.
        AbrirConexion();
        if (!conectado())
            return FinArranqueClientes::Terminado;
        // 4.
        const IdentidadPrograma identidad = IdentidadDesdeCache();
        g.Identificador1 = identidad.Identificador1;
        g.Identificador2 = identidad.Identificador2;
        // 5 to 9, run again whole should the connection be lost under them: the clinic row's
        // deletion is found made, by what it leaves, or made then.
        std::optional<int> quedaran;
        // The lambda may run more than once. `quedaran` is declared outside it so the clinic
        // deletion's count survives from one run to the next.
        if (!PasoArranque(QStringLiteral("MainClientes"), [&] {
                CargarOpciones(Conexion());
                BorrarAltaClienteClinicas(Conexion(), g.IdentificadorTerminal(), &quedaran);
                g.LlamadaNuevoCliente = EsNuevoClienteTelefonico(Conexion());
                g.LlamadaModificarCliente
                    = EsModificarClienteTelefonico(Conexion(), g.CodigoClienteLlamada);
                g.EmpleadoActual = ObtenerEmpleadoTerminal(Conexion(), g.IdentificadorTerminal());
            }))
            return FinArranqueClientes::Terminado;
        // 10. AbrirMantenimiento; the screen goes before the application object.
        static bool enganchado = false;
        if (!enganchado) {
            qAddPostRoutine([] { g_pantalla.reset(); });
            enganchado = true;
        }
        g_pantalla = std::make_unique<frmClientes>();
        g_pantalla->showModeless();
        // Showing the screen may itself have ended the program, and that is reported as Terminado.
        if (platform.ending())
            return FinArranqueClientes::Terminado;
        return FinArranqueClientes::Pantalla;
    } catch (const std::exception &e) {
        // A DbError gives its own message. When it is a lock conflict of the open connection's
        // dialect, that message is replaced with the text for a database in use.
        const auto *dbError = dynamic_cast<const DbError *>(&e);
        QString why = dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
        if (dbError && ConexionSlot() && ConexionSlot()->dialect().isLockConflict(why))
            why = TextoBaseEnUso();
        why = ExplicarFallo(why);
        // The log's last line says why the program ends.
        GrabarError(QStringLiteral("MainClientes"), why);
        platform.dialogs().error(
            QStringLiteral("No se ha podido iniciar el programa.\n\n%1").arg(why),
            QStringLiteral("Clientes"));
        platform.endProgram(1);
        return FinArranqueClientes::Terminado;
    }
}
