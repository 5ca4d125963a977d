#pragma once

#include <QMap>
#include <QString>

class Form;

// What a user sees of a shown screen, one line per control keyed by its name (and index):
// place and size on the screen and in twips, font (and its parts' fonts), shown or hidden,
// enabled, check mark, colours, picture size, grid column widths, list lines and the chosen
// one; its caption or box text under "<name> text". The key "" holds the window's own size,
// place, title and back colour.
QMap<QString, QString> screenState(const Form &f);

// The lines that differ between two states, "name: before -> after" each; "" when none does.
QString stateDifferences(const QMap<QString, QString> &before, const QMap<QString, QString> &after);
