// The hours of the hours dialog and the drawer-opening sequence's boxes.
#include "AperturaCajon.h"
#include "FuzzSupport.h"
#include "Horarios.h"

#include <QRegularExpression>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider datos(data, size);
    const QString hora = textoFuzz(datos, 16);
    // Only an hour both checks accept goes on to HoraGuardada.
    if (Horarios::EsFormatoHora(hora) && Horarios::EsHoraValida(hora)) {
        const QString guardada = Horarios::HoraGuardada(hora);
        // The stored form must be a 24-hour HH:MM with optional seconds: "07:05" and "23:59:30"
        // match, while "7:05" and "24:00" do not.
        static const QRegularExpression forma(
            QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"));
        FUZZ_CHECK(forma.match(guardada).hasMatch(),
                   "stored hour \"%s\" from \"%s\"",
                   qPrintable(guardada),
                   qPrintable(hora));
    }

    QStringList cajas;
    // Zero to six boxes, each at most eight characters.
    const int cuantas = datos.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < cuantas; ++i)
        cajas << textoFuzz(datos, 8);
    const QByteArray bytes = AperturaCajon::BytesSecuencia(cajas);
    // An empty result passes for any list. A non-empty one needs one byte per box, equal to the
    // box's trimmed text as an unsigned number, so " 27 " must give 27 and a box of "300" must
    // leave the result empty.
    if (!bytes.isEmpty()) {
        FUZZ_CHECK(bytes.size() == cajas.size(),
                   "%d bytes from %d boxes",
                   int(bytes.size()),
                   int(cajas.size()));
        for (int i = 0; i < cajas.size(); ++i)
            FUZZ_CHECK(uchar(bytes.at(i)) == cajas.at(i).trimmed().toUInt(),
                       "box %d \"%s\" became %d",
                       i,
                       qPrintable(cajas.at(i)),
                       int(uchar(bytes.at(i))));
    }
    return 0;
}
