/*
 * Reads a terminal's ticket printer, turns the drawer sequence typed into boxes into the bytes
 * that open the drawer, sends them, and stores port, sequence and kind on the printer's row.
 * GuardarSecuencia calls LeerImpresoraTickets again inside its own transaction, so the row it
 * updates is the one that lookup finds at save time. BytesSecuencia checks the boxes and
 * TramaApertura frames its result. An empty array from either means there is nothing to send.
 */
#include "AperturaCajon.h"

#include "Connection.h"
#include "Platform.h"
#include "PortWriter.h"
#include "Printers.h"
#include "Utilidades.h"

#include <QRegularExpression>

namespace AperturaCajon {

ImpresoraTickets LeerImpresoraTickets(Connection &c, const QString &terminal)
{
    // The terminal goes through TextoGuardado and is compared with coalesce(terminal, ''), so a
    // terminal stored as Null matches the empty name. Ordering by codigo makes the first row the
    // one with the lowest code.
    const Recordset rs = c.query(
        QStringLiteral("select codigo, impresora, puerto, secuencia, fuente from impresoras "
                       "where codigo in (select impresora from terminalimpresora "
                       "where coalesce(terminal, '') = ? and tipoimpresora = ?) order by codigo"),
        {TextoGuardado(terminal), QStringLiteral("T")});
    ImpresoraTickets t;
    // Counts every matching row, while only the first row fills the other fields.
    t.cuantas = rs.RecordCount();
    if (rs.isEmpty())
        return t;
    t.existe = true;
    t.codigo = rs.integer(QStringLiteral("codigo"));
    const auto texto = [&](const char *campo) {
        const QString columna = QLatin1String(campo);
        return rs.isNull(columna) ? QString() : rs.text(columna);
    };
    t.impresora = texto("impresora");
    t.puerto = texto("puerto");
    t.secuencia = texto("secuencia");
    t.fuente = texto("fuente");
    return t;
}

QByteArray BytesSecuencia(const QStringList &cajas)
{
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,3}$"));
    QByteArray bytes;
    for (const QString &caja : cajas) {
        const QString t = caja.trimmed();
        // Each box is trimmed first. The pattern takes one to three digits, so "300" reaches the
        // range test and fails it, while "-1", "" or "1a" fail the pattern. One bad box empties
        // the whole result.
        if (!numero.match(t).hasMatch() || t.toInt() > 255)
            return {};
        bytes.append(char(t.toInt()));
    }
    return bytes;
}

QByteArray TramaApertura(const QStringList &cajas)
{
    QByteArray bytes = BytesSecuencia(cajas);
    if (bytes.isEmpty())
        return {};
    // Example: boxes 27, 112 and 48 give 27 112 48 0 0 CR LF, seven bytes. Five or more boxes get
    // no padding.
    while (bytes.size() < 5)
        bytes.append('\0');
    bytes.append("\r\n");
    return bytes;
}

QByteArray LineaUsbEstandar(const QString &fuente)
{
    return fuente == QLatin1String("FontA1x1") ? QByteArray("\r\n") : QByteArray("A\r\n");
}

void Enviar(TipoPuerto tipo,
            const QString &puerto,
            const QString &impresora,
            const QByteArray &bytes)
{
    if (tipo == TipoPuerto::Usb)
        Platform::current().printers().printRaw(
            impresora, bytes, QStringLiteral("Apertura del cajon"));
    else
        Platform::current().portWriter().write(puerto, bytes);
}

QString TipoGuardado(TipoPuerto tipo)
{
    switch (tipo) {
    case TipoPuerto::Serie:
        return QStringLiteral("serie");
    case TipoPuerto::Paralelo:
        return QStringLiteral("paralelo");
    case TipoPuerto::Usb:
        break;
    }
    return QStringLiteral("USB");
}

bool GuardarSecuencia(Connection &c,
                      const QString &terminal,
                      const QString &puerto,
                      const QString &secuencia,
                      const QString &tipo)
{
    Transaction t(c);
    const ImpresoraTickets impresora = LeerImpresoraTickets(c, terminal);
    if (!impresora.existe)
        return false;
    // Updates by the code that was found, so when cuantas is above one only the lowest code
    // changes.
    c.execute(QStringLiteral("update impresoras set puerto = ?, secuencia = ?, "
                             "tipoimpresora = ? where codigo = ?"),
              {puerto, secuencia, tipo, impresora.codigo});
    t.commit();
    return true;
}

} // namespace AperturaCajon
