#pragma once

#include "EmpleadoTerminal.h"

#include <QString>

#include <optional>

class Connection;
class frmClientes;

// The keys of the hand-over rows in Relaciones_Fijas.
namespace LlamadaClientes {
inline const QString NuevoCliente = QStringLiteral("NuevoClientePTelefonico");
inline const QString ModificarCliente = QStringLiteral("ModificarClientePTelefonico");
inline const QString AltaClinicas = QStringLiteral("AltaClienteClinicas");
} // namespace LlamadaClientes

enum class FinArranqueClientes {
    Pantalla,  // the record screen is up
    Terminado, // the program ended during the start (second copy, no Principal, failure)
};

// The start of Clientes: one copy per user, only while our own Principal runs; then the
// connection, identity, settings, the call mode of another program, the terminal's employee
// and the record screen, shown modeless. A failure is told in Spanish and ends the program; the
// connection lost meanwhile is opened again and the steps it met run again (PasoArranque).
FinArranqueClientes MainClientes();

// The record screen of the running program (nullptr before the start shows it).
frmClientes *PantallaClientes();
// Releases the record screen and the one-copy lock (before the application object goes).
void LiberarPantallaClientes();

// Steps of the start.
bool EsNuevoClienteTelefonico(Connection &c);
// True when the modify call row is there; `codigo` gets its DatoN as text.
bool EsModificarClienteTelefonico(Connection &c, QString &codigo);
// Deletes one AltaClienteClinicas row of this terminal (the first one read), in one transaction.
// `quedaran`, when given, keeps from one call to the next how many rows the deletion leaves: a
// call again after a loss cut the last finds the deletion made when that many are left, and
// deletes nothing more.
void BorrarAltaClienteClinicas(Connection &c,
                               const QString &identificadorTerminal,
                               std::optional<int> *quedaran = nullptr);
// IdColor (this terminal's scheme, -1 without a row) and Idioma ("CASTELLANO" when blank,
// "" when Opciones has no row).
void CargarOpciones(Connection &c);

// The answer to a call: the call row of `indice` gets the customer `codigo` with its fixed
// phone and its name and surnames, as stored. A code no customer has (an unsaved new one)
// leaves the row as it was; returns whether it was written.
bool EscribirRespuestaLlamada(Connection &c, const QString &indice, const QString &codigo);
