#include "ExplicarFallo.h"

#include "Conexion.h"
#include "Connection.h"
#include "DataSource.h"
#include "Dialect.h"
#include "Identidad.h"
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// A cause, then the driver's words that it explains.
QString conTexto(const QString &causa, const QString &texto)
{
    return causa + QStringLiteral("\n\n") + texto.trimmed();
}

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

QString TextoDiscoLleno(const QString &carpeta)
{
    return textoDiscoLleno(QStringLiteral("donde está %1").arg(QDir::toNativeSeparators(carpeta)));
}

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

QString textoNoSeConecta()
{
    return QStringLiteral("No se puede conectar con el servidor de la base de datos");
}

// A text that says already that a connection could not be opened (TextoSinReconexion puts its
// own words before it).
bool diceNoSeConecta(const QString &texto)
{
    return texto.startsWith(textoNoSeConecta())
           || texto.contains(QLatin1Char('\n') + textoNoSeConecta());
}

} // namespace

QString ExplicarFalloApertura(const Connection &c)
{
    const QString texto = c.lastError();
    if (texto == DataSource::notFoundText())
        return texto;
    const DataSourceInfo &origen = c.dataSource();
    QString donde;
    switch (origen.engine()) {
    case DataSourceInfo::Engine::SQLite:
        return ExplicarFalloConDetalle(texto);
    case DataSourceInfo::Engine::PostgreSQL: {
        const QString servidor = origen.server();
        const QString puerto = origen.entry(QStringLiteral("Port"));
        donde = QStringLiteral("%1, puerto %2")
                    .arg(servidor.isEmpty() ? QStringLiteral("localhost") : servidor,
                         puerto.isEmpty() ? QStringLiteral("5432") : puerto);
        break;
    }
    case DataSourceInfo::Engine::Odbc:
        donde = QStringLiteral("origen de datos %1").arg(origen.name);
        break;
    }
    // Whatever kept it from connecting (nobody listening, no answer, a name not found, the
    // login refused), the driver's words say which, in the computer's language.
    const QString causa = QStringLiteral("%1 (%2).").arg(textoNoSeConecta(), donde);
    return texto.trimmed().isEmpty() ? causa : conTexto(causa, texto);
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
    const QStringList carpetas = carpetasDeDatos();
    for (const QString &carpeta : carpetas)
        if (llena(carpeta))
            return TextoDiscoLleno(carpeta);
    // A failed write on a disk with room is something else.
    if (disco == Dialect::DiskFailure::Write)
        return {};
    // The engine says full though no disk here is nearly so: the server's, or the one whose
    // room went again as the failed change was undone.
    if (const auto o = DataSource::find(NombreOrigenDatos());
        o && o->engine() == DataSourceInfo::Engine::PostgreSQL)
        return textoDiscoLleno(QStringLiteral("del servidor de la base de datos (%1)")
                                   .arg(o->entry(QStringLiteral("Servername"))));
    return TextoDiscoLleno(carpetas.first());
}

} // namespace

// A text that holds its cause already (told before, maybe within a screen's own words) is
// told as it is.
QString ExplicarFallo(const QString &texto)
{
    // A connection that could not be opened is told by that, whatever the driver's words.
    if (diceNoSeConecta(texto))
        return texto;
    if (const QString causa = causaConTexto(texto); !causa.isEmpty())
        return texto.contains(causa) ? texto : conTexto(causa, texto);
    if (const QString causa = causaSola(texto); !causa.isEmpty())
        return texto.contains(causa) ? texto : causa;
    return texto;
}

QString ExplicarFalloConDetalle(const QString &texto)
{
    if (diceNoSeConecta(texto))
        return texto;
    if (const QString causa = causaSola(texto); !causa.isEmpty())
        return texto.contains(causa) ? texto : conTexto(causa, texto);
    return ExplicarFallo(texto);
}
