#pragma once

#include <QString>

class QWidget;

// The decimal separator of the computer's regional settings ("," or ".").
QString SeparadorDecimal();

// The key to let through when `KeyAscii` is typed into the numeric box `caja` (0 drops it):
// Enter is dropped, Backspace passes, digits pass, the locale's decimal mark passes only into
// a box that is not empty and holds no mark yet (wherever the caret stands), everything else
// is dropped. A failure is logged as "Opciones  265" and drops the key.
int FiltrarTeclaNumerica(int KeyAscii, const QWidget *caja);
