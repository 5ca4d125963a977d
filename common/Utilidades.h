#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;

// The kind of cash program chosen for the computer `identificador1` (its 'TipoCaja' row of
// `Relaciones_Fijas`): 0 not chosen yet (also when there is no row), 1 and 2 the two programs.
int ObtenerTipoCaja(const QString &identificador1);

// The invoice paper format ('10cm', '14cm' or 'A4') of the 'FormatoFactura' row; "False",
// which is no format, when there is no row.
QString ObtenerFormatoFactura();

// The length of the name of the first plain file that `ruta` matches (its file name may hold
// the wildcards * and ?, compared without regard to case); 0 when no file matches. Folders and
// hidden files never match.
int ExisteArchivo(const QString &ruta);

// The country's flag of `configuracionregional` into `imagen`, with the country's name as
// its tool tip. A picture that cannot be loaded leaves the old one; an empty path clears it;
// without a row nothing changes.
void MostrarBandera(QLabel *imagen);

// Opens a help page: the help base address followed by `pagina`, or `pagina` unchanged when
// it is an address already (it holds "www." or "http", in any case). When the computer has
// nothing to open it with, the user is told so.
void AbrirAyuda(const QString &pagina);

// `palabra` as a POSIX shell reads it as one word, for a command a person types: as it is when
// it holds only characters no shell treats specially, else in single quotes (a ' in it written
// '\'').
QString PalabraShell(const QString &palabra);

// A command for a person to type from the screen (`palabras`: the program, then its arguments)
// as lines each of which `cabe` takes. Each character a shell treats specially is written after
// a backslash (a space as "\ "), so that every one of them can be told on the screen, and every
// line but the last ends in a backslash: typed line by line, Enter after each, it is the same
// command in any POSIX shell. A line ends between words where it can, else after a slash or a
// space of a word, else where it is full, and the next starts with a character written as it
// is, so that typed all on one line (the backslashes that end lines kept or left out) it is the
// same command too. Only where nothing else fits (a run of characters after backslashes longer
// than a line) does a line end before a backslash; a piece no line takes goes alone on one.
QStringList LineasOrdenShell(const QStringList &palabras,
                             const std::function<bool(const QString &linea)> &cabe);

// A text as it is stored and compared with `= ?`: the drivers bind a null QString as Null, which
// matches no row, not even one stored empty; an empty text is the empty text.
inline QString TextoGuardado(const QString &texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

// Whether every text a screen is about to save can be kept exactly; when one cannot (a NUL,
// half of a surrogate pair, U+FFFE or U+FFFF), the user is told, with the words every write
// uses, before anything is written.
bool TextosGuardables(const QStringList &textos, QWidget *pantalla, const QString &titulo = {});

// The same for the texts a screen is about to search for, which every read refuses alike
// (unsearchableTextMessage): the user is told before anything is read.
bool TextosBuscables(const QStringList &textos, QWidget *pantalla, const QString &titulo = {});
