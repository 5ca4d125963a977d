#pragma once

#include <QString>

#include <functional>

class QWidget;

// The decimal separator of the computer's regional settings ("," or ".").
QString SeparadorDecimal();

// The key to let through when `KeyAscii` is typed into the numeric box `caja` (0 drops it):
// Enter is dropped, Backspace passes, digits pass, either mark key becomes the locale's
// decimal mark, which passes only into a box that is not empty and holds no mark yet
// (wherever the caret stands), everything else is dropped. A failure is logged as
// "Opciones  265" and drops the key.
int FiltrarTeclaNumerica(int KeyAscii, const QWidget *caja);

// The key to keep when `KeyAscii` is typed into a quantity box holding `texto` that takes
// `NumDecimales` decimals (0 drops the key). The decimal mark is "," unless `separador`
// answers "." (the regional settings by default); either mark key becomes that mark. Enter
// is dropped, Backspace passes; once the text holds the mark followed by
// `NumDecimales` characters every other key is dropped, wherever the caret stands; otherwise
// digits pass and the mark passes once, never first and never with no decimals.
// `Stock`'s quantity boxes and `Clientes`' phone boxes share it.
int textoNumerico(int KeyAscii,
                  const QString &texto,
                  int NumDecimales,
                  const std::function<QString()> &separador = SeparadorDecimal);
