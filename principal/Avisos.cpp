/*
 * Reads the main menu's notice in two stages. The terminal's series comes from the local
 * connection. The notice text comes from a separate connection opened on the remote data source.
 * The background variant runs that remote read on a short-lived thread and hands the text back on
 * the receiver's thread. The two banner helpers build the starting text and turn it one character
 * per tick.
 */
#include "Avisos.h"

#include "Connection.h"
#include "DbError.h"

#include <QMetaObject>
#include <QThread>

#include <memory>

QString ObtenerSerieAzure(Connection &c, const QString &identificadorTerminal)
{
    // Takes the row whose indice is "C1" and whose otros is the terminal identifier.
    const Recordset rs = c.query(
        QStringLiteral("select datoa from relaciones_fijas where indice = ? and otros = ?"),
        {QStringLiteral("C1"), identificadorTerminal});
    // No row, or a Null datoa, gives an empty series.
    if (rs.isEmpty() || rs.isNull(QStringLiteral("datoa")))
        return {};
    return rs.text(QStringLiteral("datoa"));
}

QString LeerMensajeAz(const QString &serie, const QString &origenDatos)
{
    Connection remota;
    if (!remota.open(origenDatos))
        return {};
    try {
        Recordset rs
            = remota.query(QStringLiteral("select mensaje from Mensajes where serie = ?"), {serie});
        if (!rs.isEmpty())
            return rs.text(QStringLiteral("mensaje"));
        // With no row for the series itself, it falls back to the row stored under the series
        // "ALL".
        rs = remota.query(QStringLiteral("select mensaje from Mensajes where serie = ?"),
                          {QStringLiteral("ALL")});
        if (!rs.isEmpty())
            return rs.text(QStringLiteral("mensaje"));
    } catch (const DbError &) {
        // No notice: the user is never told.
    }
    return {};
}

void LeerMensajeAzEnSegundoPlano(const QString &serie,
                                 QObject *receptor,
                                 std::function<void(const QString &)> done,
                                 const QString &origenDatos)
{
    // The worker's lambda writes this string and the finished handler reads it after the thread
    // has ended, so both share ownership of it.
    auto mensaje = std::make_shared<QString>();
    QThread *worker = QThread::create(
        [serie, origenDatos, mensaje] { *mensaje = LeerMensajeAz(serie, origenDatos); });
    // Delivered on the receiver's thread; a receiver that is gone by then gets nothing.
    QObject::connect(worker, &QThread::finished, receptor, [mensaje, done = std::move(done)] {
        done(*mensaje);
    });
    // The thread object deletes itself once it has finished.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

QString RotarTextoBanner(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    // For example, "abc" becomes "bca"; an empty text is returned unchanged.
    return texto.mid(1) + texto.left(1);
}

QString TextoInicialBanner(const QString &mensaje)
{
    return QString(60, QLatin1Char(' ')) + mensaje;
}
