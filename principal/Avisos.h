#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Connection;

// The scrolling notice of the main menu, read from the suite's remote notices database.
//
// The remote database is reached through the data source "Mensajes" of this computer (for
// SQL Server, unixODBC with the FreeTDS driver): host, database, user and password are that
// source's entries, and nothing is built into the program. Without the source, or with the
// server out of reach, there is no notice and nobody is told.

// Name of the data source of the remote notices database.
inline QString OrigenDatosMensajes()
{
    return QStringLiteral("Mensajes");
}

// The terminal's installation series ("C1" row of Relaciones_Fijas), "" when it has none.
QString ObtenerSerieAzure(Connection &c, const QString &identificadorTerminal);

// The notice for a series: the series' own row when there is one (even with a Null text,
// which then means no notice), else the notice for everybody ("ALL"). "" when there is
// none or the remote database cannot be read. Runs on any thread: it opens its own
// connection on the data source and closes it again.
QString LeerMensajeAz(const QString &serie, const QString &origenDatos = OrigenDatosMensajes());

// Reads the notice off the user-interface thread and hands it to `done` on the object's
// thread. `done` is not called when the receiver is gone by then.
void LeerMensajeAzEnSegundoPlano(const QString &serie,
                                 QObject *receptor,
                                 std::function<void(const QString &)> done,
                                 const QString &origenDatos = OrigenDatosMensajes());

// One tick of the banner: the first character moves to the end.
QString RotarTextoBanner(const QString &texto);
// The banner's starting text: 60 blanks, then the notice.
QString TextoInicialBanner(const QString &mensaje);
