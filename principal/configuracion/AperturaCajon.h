#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Connection;

// The coin drawer of a terminal's ticket printer: the run of bytes that opens it, the try of
// that run on the printer's port or queue, and the port, sequence and connection kind kept on
// the printer's row for the tills.
namespace AperturaCajon {

// How the ticket printer is connected, as a row of the drawer's panel tries it.
enum class TipoPuerto { Serie, Paralelo, Usb };

// The terminal's ticket printer: its printer with the use "T", the first by code when several
// carry that use (`cuantas` says how many). A Null column reads as "". A terminal without a
// name is the empty name, whose uses may have been stored Null.
struct ImpresoraTickets
{
    bool existe = false;
    int codigo = 0;
    QString impresora, puerto, secuencia, fuente;
    int cuantas = 0;
};
ImpresoraTickets LeerImpresoraTickets(Connection &c, const QString &terminal);

// The bytes of a sequence's boxes, one a box: every box a whole number 0..255 (nothing else);
// empty when a box is empty or out of range.
QByteArray BytesSecuencia(const QStringList &cajas);

// What a try sends: the boxes' bytes, padded with zeros to five, then CR LF; empty when a
// box is no byte.
QByteArray TramaApertura(const QStringList &cajas);

// The standard USB opening: the driver's drawer font opens the drawer on an "A", the
// one-by-one font "FontA1x1" on a blank line.
QByteArray LineaUsbEstandar(const QString &fuente);

// Sends a run to the port text `puerto` ("COM1:" .. "LPT2:") through the platform's port
// writer, or for a USB printer, which has no port of its own, as a raw job to the print
// system's queue named `impresora`. PortError or PrinterError when it cannot be sent.
void Enviar(TipoPuerto tipo,
            const QString &puerto,
            const QString &impresora,
            const QByteArray &bytes);

// The connection kind stored for a row: "serie", "paralelo", "USB" (the standard USB opening
// stores "usb" itself).
QString TipoGuardado(TipoPuerto tipo);

// Stores port, sequence and kind on the terminal's ticket printer, looked up in the same
// transaction. False, storing nothing, when the terminal has none.
bool GuardarSecuencia(Connection &c,
                      const QString &terminal,
                      const QString &puerto,
                      const QString &secuencia,
                      const QString &tipo);

} // namespace AperturaCajon
