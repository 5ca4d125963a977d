#pragma once

#include <QColor>
#include <QString>

// Colours as the screens' designs give them: numbers with red in the low byte
// (&H00BBGGRR&), and texts such as "&HEBF5EC" read as positive numbers.
namespace VbColor {

// "&H0046A462&", "&HFFFF", "16777215" -> the number; -1 when the text is no colour.
qint64 parse(const QString &text);
QColor toQColor(qint64 value);
QColor fromText(const QString &text);
// The VB colour number of a QColor.
qint64 fromQColor(const QColor &c);

// The colours of an option that is on, and of one that is off.
constexpr qint64 Verde = 0x00C000;
constexpr qint64 Blanco = 0xFFFFFF;

} // namespace VbColor
