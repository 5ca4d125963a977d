#include "ExplicarFallo.h"

#include "Conexion.h"
#include "DataSource.h"
#include "Dialect.h"
#include "Identidad.h"
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Less than this left on a disk: no database there can grow by a page and its journal.
constexpr qint64 kCasiLleno = 1024 * 1024;

// The folders this program writes its data in: its shared database's and its reports
// database's (those that are files), and its own.
QStringList carpetasDeDatos()
{
    QStringList out;
    for (const QString &origen : {NombreOrigenDatos(), NombreOrigenInformes()})
        if (const auto o = DataSource::find(origen);
            o && o->engine() == DataSourceInfo::Engine::SQLite && !o->database().isEmpty())
            out << QFileInfo(o->database()).absolutePath();
    out << QDir(Platform::current().programFolder()).absolutePath();
    out.removeDuplicates();
    return out;
}

bool llena(const QString &carpeta)
{
    const QStorageInfo disco(carpeta);
    return disco.isValid() && disco.isReady() && disco.bytesAvailable() < kCasiLleno;
}

QString textoDiscoLleno(const QString &donde)
{
    return QStringLiteral("No queda espacio en el disco %1: no se ha podido guardar nada. Libere "
                          "espacio en ese disco y vuelva a intentarlo.")
        .arg(donde);
}

} // namespace

QString TextoBaseOcupada()
{
    return QStringLiteral("La base de datos está ocupada: otro equipo está usando lo que hacía "
                          "falta. Espere un momento y vuelva a intentarlo.");
}

QString ExplicarFallo(const QString &texto)
{
    // The words of either engine: the failure may come from any of the program's databases.
    const Dialect cualquiera(Dialect::Engine::Odbc);
    if (cualquiera.isLockConflict(texto))
        return TextoBaseOcupada();
    const Dialect::DiskFailure disco = cualquiera.diskFailure(texto);
    if (disco == Dialect::DiskFailure::None)
        return texto;
    const auto donde = [](const QString &carpeta) {
        return textoDiscoLleno(
            QStringLiteral("donde está %1").arg(QDir::toNativeSeparators(carpeta)));
    };
    const QStringList carpetas = carpetasDeDatos();
    for (const QString &carpeta : carpetas)
        if (llena(carpeta))
            return donde(carpeta);
    // A failed write on a disk with room is something else.
    if (disco == Dialect::DiskFailure::Write)
        return texto;
    // The engine says full though no disk here is nearly so: the server's, or the one whose
    // room went again as the failed change was undone.
    if (const auto o = DataSource::find(NombreOrigenDatos());
        o && o->engine() == DataSourceInfo::Engine::PostgreSQL)
        return textoDiscoLleno(QStringLiteral("del servidor de la base de datos (%1)")
                                   .arg(o->entry(QStringLiteral("Servername"))));
    return donde(carpetas.first());
}
