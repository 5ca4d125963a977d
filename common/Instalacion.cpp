/*
 * Builds the installation's paths from the environment: TEZMARIN_HOME when it is set, otherwise a
 * "tezmarin" folder in the XDG data folder, with each edition's database in its own folder below
 * it.
 */
#include "Instalacion.h"

#include <QDir>

QString CarpetaInstalacion()
{
    const QString propia = qEnvironmentVariable("TEZMARIN_HOME");
    if (!propia.isEmpty())
        return QDir::cleanPath(QDir(propia).absolutePath());
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    QString datos = qEnvironmentVariable("XDG_DATA_HOME");
    if (datos.isEmpty() || QDir::isRelativePath(datos))
        datos = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(datos).filePath(QStringLiteral("tezmarin")));
}

QString CarpetaEdicion(const QString &edicion)
{
    // The comparison ignores case, so "restaurante" also maps to Hosteleria; every other name is
    // used as given, case included.
    if (edicion.compare(QLatin1String("RESTAURANTE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Hosteleria");
    return edicion;
}

QString ArchivoBaseEdicion(const QString &edicion)
{
    return QDir(QDir(CarpetaInstalacion()).filePath(CarpetaEdicion(edicion)))
        .filePath(QStringLiteral("hosteleria.db"));
}

QString EdicionInstalacion()
{
    return QStringLiteral(TEZ_EDICION);
}
