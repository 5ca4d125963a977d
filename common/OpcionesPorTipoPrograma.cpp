/*
 * Does two unrelated jobs: it shows or hides edition-dependent controls on one options screen, and
 * it decides whether the open database lives on another computer. BaseDatosEnOtroEquipo picks its
 * test from the connection's engine. A SQLite file, or an ODBC source naming an existing file, is
 * judged by the file system type of its folder through SistemaArchivosDeRed. A server is judged by
 * EsEsteEquipo against this computer's names and addresses.
 */
#include "OpcionesPorTipoPrograma.h"

#include "Conexion.h"
#include "Controles.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "Form.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QStorageInfo>

void OpcionesPorTipoPrograma(Form &formu, const QString &tipoPrograma)
{
    ErrorTrap trap;
    if (formu.formName() == QLatin1String("frmOtrasOpciones")) {
        // Each control is set in its own trapped step, so one failing control does not stop the
        // others.
        auto poner = [&](const char *nombre, bool visible) {
            trap.run([&] { ControlPorNombre(formu, QLatin1String(nombre))->setVisible(visible); });
        };
        // COPAS only hides its two controls; there, Label9 and Boton_SM5 are left as they are.
        if (tipoPrograma.toUpper() == QLatin1String("COPAS")) {
            poner("Label20", false);
            poner("Boton_SM3", false);
        } else {
            poner("Label20", true);
            poner("Boton_SM3", true);
            poner("Label9", true);
            poner("Boton_SM5", true);
        }
    }
    trap.logIfPending(QStringLiteral("**Error Nro:  1"));
}

bool SistemaArchivosDeRed(const QByteArray &tipo)
{
    // The type is lowered before comparing, so "NFS4" matches too; any type not listed counts as
    // local.
    static const QList<QByteArray> red = {"nfs",
                                          "nfs4",
                                          "cifs",
                                          "smb",
                                          "smbfs",
                                          "smb2",
                                          "smb3",
                                          "ncpfs",
                                          "afs",
                                          "9p",
                                          "ceph",
                                          "glusterfs",
                                          "lustre",
                                          "gfs",
                                          "gfs2",
                                          "ocfs2",
                                          "coda",
                                          "davfs",
                                          "sshfs",
                                          "fuse.sshfs",
                                          "fuse.rclone",
                                          "fuse.s3fs",
                                          "fuse.gvfsd-fuse",
                                          "fuse.glusterfs",
                                          "fuse.davfs",
                                          "fuse.curlftpfs"};
    return red.contains(tipo.toLower());
}

bool EsEsteEquipo(const QString &host)
{
    const QString h = host.trimmed();
    // No host, or a socket folder: the server runs here.
    if (h.isEmpty() || h.startsWith(QLatin1Char('/')))
        return true;
    // Host names are compared without case against "localhost" and this computer's own name.
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || h.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress direccion(h);
    // A name that is neither an address nor one of those names counts as another computer, with no
    // DNS lookup.
    if (direccion.isNull())
        return false;
    if (direccion.isLoopback())
        return true;
    const QList<QHostAddress> propias = QNetworkInterface::allAddresses();
    // TolerantConversion lets an IPv4 address match its IPv4-mapped IPv6 form.
    for (const QHostAddress &a : propias)
        if (a.isEqual(direccion, QHostAddress::TolerantConversion))
            return true;
    return false;
}

namespace {

bool archivoEnOtroEquipo(const QString &archivo)
{
    // The file's folder is examined, and an invalid storage, such as a missing folder, counts as
    // local.
    const QStorageInfo s(QFileInfo(archivo).absolutePath());
    return s.isValid() && SistemaArchivosDeRed(s.fileSystemType());
}

} // namespace

bool BaseDatosEnOtroEquipo(const Connection &conexion)
{
    // A closed connection has no engine or source to judge, so it throws DbError instead.
    if (!conexion.isOpen())
        throw DbError(QStringLiteral("La conexion con la base de datos esta cerrada."));
    const DataSourceInfo &origen = conexion.dataSource();
    switch (conexion.dialect().engine()) {
    case Dialect::Engine::SQLite:
        return archivoEnOtroEquipo(conexion.databaseName());
    case Dialect::Engine::PostgreSQL: {
        return !EsEsteEquipo(origen.server());
    }
    case Dialect::Engine::Odbc: {
        const QString archivo = origen.database();
        // An ODBC source that points to an existing file is judged by that file; otherwise it is
        // judged by its server.
        if (!archivo.isEmpty() && QFileInfo(archivo).isFile())
            return archivoEnOtroEquipo(archivo);
        return !EsEsteEquipo(origen.server());
    }
    }
    // Any other engine counts as local.
    return false;
}

bool BaseDatosEnOtroEquipo()
{
    return BaseDatosEnOtroEquipo(Conexion());
}
