#pragma once

#include "Connection.h"
#include "Form.h"

#include <memory>

// The program's one connection to the shared database, open from start to end.
std::unique_ptr<Connection> &ConexionSlot();
// The connection itself; throws DbError when none was ever opened.
Connection &Conexion();

// The data source of the shared database.
inline QString NombreOrigenDatos()
{
    return QStringLiteral("hosteleria");
}

// Opens Conexion on the shared database: one retry at once; when both fail, the driver's
// text in a plain box, then the connection-loss notice (which only ends the program). An open
// Conexion on the same server database hands its session over, made new, instead of a new
// login (Connection::takeOverSession).
// `escalarAviso`: the launcher shows the notice at its design size.
void AbrirConexion(bool escalarAviso = true);

// Whether the server lost the program's connection under it (Connection::lost).
bool ConexionPerdida();

// After a handler that found the program's connection lost: reopens it on the same object
// (the screens keep references to it), trying again while the server restarts for at most
// Platform::reconnectWaitMs, with the busy pointer and the windows painting. Then tells the
// user that the last action was not saved and can be done again (or, when the loss cut its
// confirmation, that it may have been saved); nothing is run again. When it cannot be
// reopened: the driver's text in a plain box, then the connection-loss notice. Does nothing
// when the connection is not lost, or while it is already at work.
void RecuperarConexion(QWidget *parent = nullptr);

// What the user is told once the lost connection is open again: `confirmacionCortada` when
// the loss cut the last action's confirmation.
QString TextoConexionRecuperada(bool confirmacionCortada);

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
