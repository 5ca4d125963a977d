#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every screen of the suite that is reviewed at several screen sizes: the screenshot tool
// renders them and the layout check measures them. A new screen joins both by being added to
// the table in PantallasRegistradas.cpp.
namespace PantallasRegistradas {

// The registered names, in alphabetical order.
QStringList nombres();

// Creates the screen as its program shows it (on a throw-away demo database where it needs
// one) and shows it, laid out for the current Platform's screen size; nullptr for a name that
// is not registered. The caller owns the window it gets back.
QWidget *crear(const QString &nombre);

} // namespace PantallasRegistradas
