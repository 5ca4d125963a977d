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

QString TextoConexionServidorPerdida()
{
    return QStringLiteral("Se ha perdido la conexión con el servidor de la base de datos.");
}

namespace {

QString textoFaltaObjeto()
{
    return QStringLiteral("Falta en la base de datos una tabla o una columna que el programa "
                          "necesita.");
}

QString textoClaveRepetida()
{
    return QStringLiteral("Ya hay en la base de datos un registro con la misma clave.");
}

// The causes whose engine text names what failed (the table, the column, the key): the text
// follows the cause.
QString causaConTexto(const QString &texto)
{
    // The words of either engine: the failure may come from any of the program's databases.
    const Dialect cualquiera(Dialect::Engine::Odbc);
    if (cualquiera.isMissingObject(texto))
        return textoFaltaObjeto();
    if (cualquiera.isKeyClash(texto))
        return textoClaveRepetida();
    return {};
}

// The cause that says all a venue can use: the engine's words would add nothing. Empty when
// the text says none of them.
QString causaSola(const QString &texto)
{
    const Dialect cualquiera(Dialect::Engine::Odbc);
    if (cualquiera.isLockConflict(texto))
        return TextoBaseOcupada();
    if (cualquiera.isSessionEnd(texto))
        return TextoConexionServidorPerdida();
    const Dialect::DiskFailure disco = cualquiera.diskFailure(texto);
    if (disco == Dialect::DiskFailure::None)
        return {};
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
        return {};
    // The engine says full though no disk here is nearly so: the server's, or the one whose
    // room went again as the failed change was undone.
    if (const auto o = DataSource::find(NombreOrigenDatos());
        o && o->engine() == DataSourceInfo::Engine::PostgreSQL)
        return textoDiscoLleno(QStringLiteral("del servidor de la base de datos (%1)")
                                   .arg(o->entry(QStringLiteral("Servername"))));
    return donde(carpetas.first());
}

QString conTexto(const QString &causa, const QString &texto)
{
    return causa + QStringLiteral("\n\n") + texto.trimmed();
}

} // namespace

// A text that holds its cause already (told before, maybe within a screen's own words) is
// told as it is.
QString ExplicarFallo(const QString &texto)
{
    if (const QString causa = causaConTexto(texto); !causa.isEmpty())
        return texto.contains(causa) ? texto : conTexto(causa, texto);
    if (const QString causa = causaSola(texto); !causa.isEmpty())
        return texto.contains(causa) ? texto : causa;
    return texto;
}

QString ExplicarFalloConDetalle(const QString &texto)
{
    if (const QString causa = causaSola(texto); !causa.isEmpty())
        return texto.contains(causa) ? texto : conTexto(causa, texto);
    return ExplicarFallo(texto);
}
