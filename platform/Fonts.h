#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

// The screens and reports name the families they were designed with ("Verdana", "Tahoma",
// "Times New Roman", ...). A Debian machine seldom has them, and what fontconfig offers instead
// depends on the font packages that happen to be there, so each named family is drawn with a
// font the installation itself guarantees (the Debian packages scripts/install-deps installs).
// Every program, the screenshot tool and the layout check use this one mapping.
namespace Fonts {

struct Mapping
{
    QString named;     // as the screens and reports name it
    QString installed; // the installed family it is drawn with
};

// Every family the screens and reports name, with the installed font chosen for it.
const QList<Mapping> &mappings();

// The installed family a named family is drawn with. An empty name or a family outside the
// mapping gets the default family, never fontconfig's guess.
QString installed(const QString &named);

// A font of the installed family for `named`.
QFont font(const QString &named, double points = -1);

// The installed families the mapping draws with (the default family first).
QStringList guaranteed();

// Makes every named family resolve to its installed font wherever a font is built from the
// name, and gives the application (and so Qt's own dialogs) the default family at the size
// the platform chose. Call once, after the QApplication exists.
void install();

} // namespace Fonts
