#pragma once

#include "Form.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class DisplayWindows;

// The small red window at the top right that shows the last logged failure. Each failure
// puts it above every window on the screen; a window of any program that comes up over it
// afterwards covers it, until the next failure.
class frmError : public Form
{
    Q_OBJECT
public:
    explicit frmError(QWidget *parent = nullptr);

    // Shows `texto` whole on a screen of `pantalla` pixels, at its top right: the window keeps
    // its design size while the text fits, grows to the left for a longer one and, wider than
    // the screen, wraps the text onto more lines.
    void mostrar(const QString &texto, const QSize &pantalla);
    // Puts the shown window above every window on the screen, the other programs' too, and
    // above the screen this program is opening at this moment (the one whose opening failed).
    void alzar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ventanaMostrada(quintptr ventana, const QRect &marco);
    void ventanaMovida(quintptr ventana, const QRect &marco);
    void cubierta();

    DisplayWindows *m_pantalla = nullptr;
    // Above every window since the last failure.
    bool m_encima = false;
    // The failure's moment: until the program's events are next handled.
    bool m_momento = false;
    // The screens of this program opened at that moment, not yet on the display.
    QList<QPointer<QWidget>> m_deAhora;
    // The windows that have come up since, none of them over it (yet).
    QSet<quintptr> m_posteriores;
};

// Keeps the last failure in <program folder>/Errores.log (one line, CRLF) and shows it in
// frmError: the description as ExplicarFallo tells it, its line breaks as blanks. Never
// throws: a log that cannot be written must not stop the caller.
// Returns false when the file could not be written (the window is updated all the same).
bool GrabarError(const QString &codigo, const QString &descripcion);

// Makes the screens' handlers report what they did not catch themselves: logged through
// GrabarError under "<form>_<handler>" and told in a message box over the screen, which stays
// usable. A failure that found the program's connection lost is told instead by what became of
// the touch once the connection is open again (DesenlaceToque, which this installs too). Each
// program's start calls it once (tests through their installation).
void InstalarAvisoFallos();

// The error window, once GrabarError has shown it (nullptr before).
frmError *VentanaError();
// Closes and forgets the error window (tests).
void CerrarVentanaError();
