#include "Regional.h"

#include "ErrorTrap.h"
#include "Formats.h"
#include "Platform.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <stdexcept>

namespace {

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
        const int marca = SeparadorDecimal() == QLatin1String(".") ? '.' : ',';
        if (KeyAscii == 13) {
            result = 0;
        } else if (KeyAscii == 8) {
            result = 8;
        } else if (KeyAscii == marca) {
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
