#pragma once

#include "Connection.h"
#include "DesenlaceToque.h"
#include "Form.h"

#include <functional>
#include <memory>
#include <optional>

// The program's one connection to the shared database, open from start to end.
std::unique_ptr<Connection> &ConexionSlot();
// The connection itself; throws DbError when none was ever opened.
Connection &Conexion();

// The data source of the shared database.
inline QString NombreOrigenDatos()
{
    return QStringLiteral("hosteleria");
}

// Opens Conexion on the shared database: one retry at once; when both fail, why in a plain box
// (a server this computer cannot connect with, the driver's words after it), then the
// connection-loss notice (which only ends the program). An open
// Conexion on the same server database hands its session over, made new, instead of a new
// login (Connection::takeOverSession).
// `escalarAviso`: the launcher shows the notice at its design size (RecuperarConexion's too, from
// then on).
void AbrirConexion(bool escalarAviso = true);

// Opens `c` on the programs' data source. What the server refused when the open went to end a
// session lost with a change on its way (Connection::settleRefusal) is logged under `donde`: the
// open waited out what the server allows that change, and the role lacks a right the programs
// need.
bool AbrirOrigen(Connection &c, const QString &donde);

// Whether the server lost the program's connection under it (Connection::lost).
bool ConexionPerdida();

// Opens the program's connection again when the server lost it: before the next statement
// outside a transaction (Connection's loss handler), after a handler that met the loss, after a
// screen's load or activation. Reopens on the same object (the screens keep references to it),
// trying again while the server restarts for at most Platform::reconnectWaitMs in all, each
// attempt's wait for the server included, with the busy pointer and the windows painting
// between attempts. Then reports what the loss took (DesenlaceToque), which tells the user once
// the touch is over; the box belongs to `parent`, or to the screen the user is on. Nothing is run
// again. When it cannot be reopened: the cause logged and in a plain box, then the
// connection-loss notice; nothing is logged after it (ConexionSinRemedio). Does nothing when
// the connection is not lost, inside a transaction, or while it is already at work.
// `sabido`: what a failed change took with it, for a caller that knows (a handler that a failure
// ended, a change undone whole); a read, or a change whose confirmation the loss cut, is known
// by the connection.
void RecuperarConexion(QWidget *parent = nullptr, std::optional<QueSePerdio> sabido = {});
// Whether the program's connection could not be opened again: the program is ending through
// the connection-loss notice, and what fails after it is that loss's doing.
bool ConexionSinRemedio();

// Runs `guardar`, a save the user asked for (one transaction, or a change on its own); true when
// it went through. When the connection is lost under it, the failure is logged under `donde`,
// the connection opened again and what the loss took noted for the touch's one box (the change
// undone whole, or perhaps made when its confirmation was cut); then `mostrar` shows on
// `pantalla` what the database holds, read again should the loss cut its reads, and false is
// returned: nothing that was to follow the save runs, unless `mostrar` finds the save stored and
// offers it. Any other failure leaves as it came.
bool GuardarYMostrar(Form &pantalla,
                     const QString &donde,
                     const std::function<void()> &guardar,
                     const std::function<void()> &mostrar);

// Runs `cambio`, a change that is its own commit (statements outside a transaction), then
// `mostrar`, which shows what the database holds. When the connection is lost under the change,
// the server may have made it and the answer be lost: the failure is logged under `donde`, the
// connection opened again, and the user told once the touch is over that the change may have
// been saved (or that it was not, when it never went out). `mostrar` then shows what the
// database holds, read again should the loss cut its reads (the change's fate alone decides
// the box). Any other failure leaves as it came.
void CambioSuelto(Form &pantalla,
                  const QString &donde,
                  const std::function<void()> &cambio,
                  const std::function<void()> &mostrar);
// Runs `paso`, a step of the program's start: its reads, and its own writes, each made only where
// what it reads shows it still to be made, or in one transaction with what it depends on. A loss
// of the connection that the step meets, whether it failed the step or the step's failure net let
// it go on, is logged under `donde`, the connection opened again (RecuperarConexion, within the
// wait) and the step run again whole: what it reads is read again, and what it writes is made
// once. Nothing is told (DesenlaceToque::Arrancando). False when the connection could not be
// opened again: the connection-loss notice has ended the program, and the log says why. A step
// that meets the loss on each of three runs fails with it; a failure of any other kind leaves as
// it came. A screen is no step: its load runs again by itself, and its touches are the user's.
bool PasoArranque(const QString &donde, const std::function<void()> &paso);

// Whether RecuperarConexion is at work (statements refused meanwhile are the loss's doing).
bool ReconexionEnCurso();

// What the user is told when the lost connection cannot be opened again: the cause as a venue
// understands it, the driver's own words included.
QString TextoSinReconexion(const QString &motivo);

// The full-screen connection-loss notice. Its only way out is its button, which ends the
// program; the keyboard and the window manager cannot close it.
class frmAvisoConexion : public Form
{
    Q_OBJECT
public:
    explicit frmAvisoConexion(bool escalar = true, QWidget *parent = nullptr);

    static QString correoSoporte();

protected:
    void Form_Load() override;

private:
    void tmrAlerta2_Timer();
    void Command3_Click();

    bool m_escalar;
};
