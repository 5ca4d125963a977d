#pragma once

#include "Form.h"

#include <QString>

#include <memory>

// The small red window at the top right that shows the last logged failure. It stays above
// the programs' full-screen windows and is raised at each failure.
class frmError : public Form
{
    Q_OBJECT
public:
    explicit frmError(QWidget *parent = nullptr);

    // Shows `texto` whole on a screen of `pantalla` pixels, at its top right: the window keeps
    // its design size while the text fits, grows to the left for a longer one and, wider than
    // the screen, wraps the text onto more lines.
    void mostrar(const QString &texto, const QSize &pantalla);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Keeps the last failure in <program folder>/Errores.log (one line, CRLF) and shows it in
// frmError: the description as ExplicarFallo tells it, its line breaks as blanks. Never
// throws: a log that cannot be written must not stop the caller.
// Returns false when the file could not be written (the window is updated all the same).
bool GrabarError(const QString &codigo, const QString &descripcion);

// Makes the screens' handlers report what they did not catch themselves: logged through
// GrabarError under "<form>_<handler>" and told in a message box over the screen, which stays
// usable. A handler that found the program's connection lost is followed by its reopening
// (RecuperarConexion), which tells the user instead. Each program's start calls it once
// (tests through their installation).
void InstalarAvisoFallos();

// The error window, once GrabarError has shown it (nullptr before).
frmError *VentanaError();
// Closes and forgets the error window (tests).
void CerrarVentanaError();
