/*
 * Converts between colour numbers with red in the low byte and QColor, reading them from decimal
 * text or "&H" hexadecimal text.
 */
#include "VbColor.h"

namespace VbColor {

qint64 parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    bool ok = false;
    // A trailing "&" is dropped, so "&H0046A462&" parses as 0x46A462.
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.endsWith(QLatin1Char('&')))
            t.chop(1);
        const qint64 v = t.toLongLong(&ok, 16);
        return ok ? v : -1;
    }
    const qint64 v = t.toLongLong(&ok, 10);
    return ok ? v : -1;
}

QColor toQColor(qint64 value)
{
    if (value < 0)
        return {};
    if (value & 0x80000000LL)
        return {}; // a system colour: let the style decide
    // Example: 0x46A462 gives red 0x62, green 0xA4 and blue 0x46; bits 24 to 30 are ignored.
    const int r = int(value & 0xFF);
    const int g = int((value >> 8) & 0xFF);
    const int b = int((value >> 16) & 0xFF);
    return QColor(r, g, b);
}

QColor fromText(const QString &text)
{
    return toQColor(parse(text));
}

qint64 fromQColor(const QColor &c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

} // namespace VbColor
