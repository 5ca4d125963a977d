#include "Fonts.h"

#include <QApplication>

namespace {

// fonts-dejavu-core: DejaVu Sans has the wide, open letters of the designs' sans-serif faces.
// A function, not a global: other files' globals ask for fonts while globals are still being
// made, before a global text of this file would be.
QString defaultFamily()
{
    return QStringLiteral("DejaVu Sans");
}

} // namespace

namespace Fonts {

const QList<Mapping> &mappings()
{
    // fonts-liberation2 gives the faces whose widths match the designs' serif and fixed ones.
    static const QList<Mapping> list{
        {QStringLiteral("Verdana"), defaultFamily()},
        {QStringLiteral("Tahoma"), defaultFamily()},
        {QStringLiteral("Lucida Sans"), defaultFamily()},
        {defaultFamily(), defaultFamily()}, // the reports
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    return list;
}

QString installed(const QString &named)
{
    for (const Mapping &m : mappings())
        if (m.named.compare(named, Qt::CaseInsensitive) == 0)
            return m.installed;
    return defaultFamily();
}

QFont font(const QString &named, double points)
{
    QFont f(installed(named));
    if (points > 0)
        f.setPointSizeF(points);
    return f;
}

QStringList guaranteed()
{
    QStringList families{defaultFamily()};
    for (const Mapping &m : mappings())
        if (!families.contains(m.installed))
            families << m.installed;
    return families;
}

void install()
{
    // The screens and pictures take the installed family directly (font()); a font built from
    // a designed name anywhere else finds it through the substitution.
    for (const Mapping &m : mappings())
        if (m.named != m.installed)
            QFont::insertSubstitution(m.named, m.installed);
    QFont base = QApplication::font();
    base.setFamily(defaultFamily());
    QApplication::setFont(base);
}

} // namespace Fonts
