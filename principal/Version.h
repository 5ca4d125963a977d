#pragma once

#include <QString>

// The running program's version and the two forms it takes in the database: the stored
// form (digits joined without dots, 19.7.1 -> "1971") and the compared form ("19.7.1").
struct VersionPrograma
{
    int major = 0;
    int minor = 0;
    int revision = 0;

    static VersionPrograma actual();
    QString guardada() const;
    QString comparada() const;
};

// A stored version text in the compared form.
QString NormalizarVersion(const QString &guardada);
// True when the running version (compared form) is newer than the stored one (after
// NormalizarVersion). Missing parts count as 0; a part without leading digits counts as 0.
bool EsVersionNueva(const QString &actual, const QString &guardada);
