#pragma once

#include "Entorno.h"

#include <QByteArray>
#include <QString>

class Connection;
class Form;

// Shows or hides the options of a screen that depend on the edition: on the other-options
// screen "frmOtrasOpciones", the Android export is hidden in the "COPAS" edition and shown,
// with the kitchen hours, in every other. Failures are skipped and the last one is logged
// under "**Error Nro:  1".
void OpcionesPorTipoPrograma(Form &formu, const QString &tipoPrograma = Entorno().TipoPrograma);

// True on a client terminal: the connected database lies on another computer (a file on a
// network file system, or a server on another host).
bool BaseDatosEnOtroEquipo();
bool BaseDatosEnOtroEquipo(const Connection &conexion);

// Whether a file system type (as the system reports it: "nfs4", "cifs", "fuse.sshfs", ...)
// lies on another computer.
bool SistemaArchivosDeRed(const QByteArray &tipo);
// Whether a host name or address is this computer.
bool EsEsteEquipo(const QString &host);
