/*
 * Decides which typed keys a numeric box keeps, using the computer's decimal mark.
 * FiltrarTeclaNumerica reads the box's own text through textoDe and does its checks inside an
 * ErrorTrap, so any failure drops the key; textoNumerico works on text it is given, takes the mark
 * from a replaceable source and also limits the number of decimals. Both return the key to keep,
 * or 0 to drop it.
 */
#include "Regional.h"

#include "ErrorTrap.h"
#include "Formats.h"
#include "Platform.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <stdexcept>

namespace {

// Only line edits and plain-text edits can be read; any other widget, or a null one, throws, which
// FiltrarTeclaNumerica turns into a dropped key.
QString textoDe(const QWidget *caja)
{
    if (auto *e = qobject_cast<const QLineEdit *>(caja))
        return e->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(caja))
        return p->toPlainText();
    throw std::runtime_error("Variable de objeto o bloque With no establecida");
}

} // namespace

QString SeparadorDecimal()
{
    return Platform::current().formats().decimalSeparator();
}

int FiltrarTeclaNumerica(int KeyAscii, const QWidget *caja)
{
    ErrorTrap trap;
    int result = 0;
    trap.run([&] {
        // Any separator other than "." is treated as ",".
        const int marca = SeparadorDecimal() == QLatin1String(".") ? '.' : ',';
        // Either mark key types the computer's own: a typed mark is never lost.
        if (KeyAscii == '.' || KeyAscii == ',')
            KeyAscii = marca;
        if (KeyAscii == 13) {
            result = 0;
        } else if (KeyAscii == 8) {
            result = 8;
        } else if (KeyAscii == marca) {
            // The box is read only when the mark is typed, since no other key depends on its text.
            const QString texto = textoDe(caja);
            result = texto.isEmpty() || texto.contains(QChar(marca)) ? 0 : marca;
        } else if (KeyAscii >= '0' && KeyAscii <= '9') {
            result = KeyAscii;
        } else {
            result = 0;
        }
    });
    trap.logIfPending(QStringLiteral("Opciones  265"));
    return result;
}

int textoNumerico(int KeyAscii,
                  const QString &texto,
                  int NumDecimales,
                  const std::function<QString()> &separador)
{
    const QChar marca = separador() == QLatin1String(".") ? QLatin1Char('.') : QLatin1Char(',');
    // Either mark key types the computer's own: a typed mark is never lost.
    if (KeyAscii == '.' || KeyAscii == ',')
        KeyAscii = marca.unicode();
    if (KeyAscii == 13)
        return 0;
    if (KeyAscii == 8)
        return 8;
    const bool digito = KeyAscii >= '0' && KeyAscii <= '9';
    const qsizetype donde = texto.indexOf(marca);
    // With 2 decimals, "12,5" has the mark at 2 and 4 - 2 = 2 < 3, so a digit passes; "12,50"
    // gives 3, so every key but Backspace is dropped.
    if (donde >= 0) {
        // The mark and the decimals already typed: the box is full.
        if (texto.size() - donde >= qsizetype(NumDecimales) + 1)
            return 0;
        return digito ? KeyAscii : 0;
    }
    if (digito)
        return KeyAscii;
    if (KeyAscii == marca.unicode())
        return !texto.isEmpty() && NumDecimales != 0 ? KeyAscii : 0;
    return 0;
}
