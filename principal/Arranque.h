#pragma once

#include "Form.h"

#include <functional>

class Connection;

// The status window shown while Principal starts.
class frmInfo : public Form
{
    Q_OBJECT
public:
    explicit frmInfo(QWidget *parent = nullptr);
    void Fin() { unload(); }
};

// What the start-up hands to the screens that come after it.
struct PantallasArranque
{
    // Reads what the login shows (active employees, the panel's colour option).
    std::function<void()> cargarDatosLogin;
    // Shows the login modally and returns when it has closed.
    std::function<void()> login;
    // Shows the main menu modeless and returns it.
    std::function<Form *()> menu;

    // The program's own screens.
    static PantallasArranque Principal();
};

enum class FinArranque {
    Menu,      // the main menu is up
    Terminado, // the program ended during the start (no connection, refused folder, failure)
};

// The start of Principal: status window, connection, edition, data-source repair, client
// tables, identity, program folder check, schema upgrade, terminal registration, settings of
// the run, first-run check, login or management mode, ticket template and printer fixes,
// main menu. A failure that ends the start is told in Spanish and logged. The connection lost
// meanwhile is opened again and the step it met runs again (PasoArranque), told to nobody.
FinArranque Main(const PantallasArranque &pantallas = PantallasArranque::Principal());

// The status window of the running start (nullptr before Main).
frmInfo *VentanaEstado();
// Releases the main menu and the status window (before the application object goes).
void LiberarPantallasArranque();

// Steps of the start that stand on their own.
QString TipoProgramaPorCarpeta(const QString &archivoBaseDatos);
// The database file whose folder names the edition: the connected file, or for a server
// database the installation's own edition database.
QString ArchivoBaseDatosEdicion(const Connection &c);
QString ObtenerTipoPrograma(Connection &c);
bool ComprobarNombreBaseDatos(const QString &archivoBaseDatos);
void CambiarAFastFood(Connection &c);
// False when the program folder is on a network mount (or cannot be told).
bool CarpetaProgramaLocal(const QString &carpeta);
// The first-run set-up when this computer has no Opciones row. `filaEncontrada`: the caller
// has just read the row and found it, so it is not asked for again. False when the start
// ends: the program is ending, or the computer still has no row after the set-up program's
// turn (the user has been told how to add it).
bool ComprobarPrimeraEjecucion(bool filaEncontrada);
// make_database of the program folder: its path, and as the first word of a command typed in a
// shell.
QString RutaMakeDatabase();
QString ProgramaMakeDatabase();
// What a computer without its Opciones row is told: the row missing, and the command that
// adds it (make_database of the program folder, for the edition).
QString TextoSinFilaEquipo(const QString &identificador1, const QString &edicion);
void GuardarPosicionMenu(Connection &c, const QString &identificador1, const QRect &menuTwips);
