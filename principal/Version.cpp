/*
 * Formats the running program version and compares it with the one stored in the database. The
 * stored form joins the three numbers without separators. NormalizarVersion re-inserts the dots by
 * length, and EsVersionNueva compares the dotted forms part by part as numbers.
 */
#include "Version.h"

#include <QStringList>

VersionPrograma VersionPrograma::actual()
{
    return {TEZ_VERSION_MAJOR, TEZ_VERSION_MINOR, TEZ_VERSION_PATCH};
}

QString VersionPrograma::guardada() const
{
    // For example, 1.12.3 is stored as "1123"; the digit boundaries are lost and must be guessed
    // back by NormalizarVersion.
    return QString::number(major) + QString::number(minor) + QString::number(revision);
}

QString VersionPrograma::comparada() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString NormalizarVersion(const QString &v)
{
    const bool uno = v.startsWith(QLatin1Char('1'));
    const auto cut = [&v](int a, int b) {
        // Characters a..b (1-based, inclusive) and the last one as the revision.
        return v.mid(0, a) + QLatin1Char('.') + v.mid(a, b - a) + QLatin1Char('.') + v.right(1);
    };
    // For example, "213" becomes "2.1.3", "1123" becomes "11.2.3", "2103" becomes "2.10.3" and
    // "12103" becomes "12.10.3". Other lengths, and three-character values starting with '1', come
    // back as given.
    switch (v.size()) {
    case 3:
        return uno ? v
                   : v.left(1) + QLatin1Char('.') + v.mid(1, 1) + QLatin1Char('.') + v.mid(2, 1);
    case 4:
        return uno ? cut(2, 3) : cut(1, 3);
    case 5:
        return cut(2, 4);
    default:
        return v;
    }
}

namespace {
long long parteNumerica(const QString &part)
{
    int n = 0;
    while (n < part.size() && part.at(n).isDigit() && part.at(n).unicode() < 128)
        ++n;
    if (n == 0)
        return 0;
    // At most 18 leading ASCII digits are taken, which always fits in a long long. "3b" gives 3,
    // and "" or "b" gives 0.
    return part.left(qMin(n, 18)).toLongLong();
}
} // namespace

bool EsVersionNueva(const QString &actual, const QString &guardada)
{
    const QStringList a = actual.split(QLatin1Char('.'));
    const QStringList g = guardada.split(QLatin1Char('.'));
    // Missing parts read as empty and so count as 0: "1.2" against "1.2.0" is equal, which gives
    // false.
    for (int i = 0; i < 3; ++i) {
        const long long x = parteNumerica(a.value(i));
        const long long y = parteNumerica(g.value(i));
        if (x != y)
            return y < x;
    }
    return false;
}
