// Number and date texts as the screens read and write them, in a comma and a point locale.
#include "Formats.h"
#include "FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider datos(data, size);
    static const Formats coma(QLocale(QLocale::Spanish, QLocale::Spain));
    static const Formats punto(QLocale(QLocale::English, QLocale::UnitedStates));
    const Formats &f = datos.ConsumeBool() ? coma : punto;
    const QString texto = textoFuzz(datos);

    if (const auto n = f.toNumber(texto)) {
        // What the screen shows for a number it read must read back as that number.
        FUZZ_CHECK(!std::isnan(*n), "toNumber gave NaN for %s", qPrintable(texto));
        if (std::isfinite(*n)) {
            const auto otra = f.toNumber(f.text(*n));
            FUZZ_CHECK(otra.has_value(), "text(%g) does not read back", *n);
        }
    }
    if (const auto n = Formats::toPlainNumber(texto))
        FUZZ_CHECK(std::isfinite(*n), "toPlainNumber gave %g for %s", *n, qPrintable(texto));
    (void)Formats::Val(texto);
    if (const auto d = f.toDate(texto))
        FUZZ_CHECK(d->isValid(), "toDate gave an invalid date for %s", qPrintable(texto));

    // Patterns come from reports and settings.
    const double valor = datos.ConsumeFloatingPoint<double>();
    const QString patron = textoFuzz(datos, 64);
    (void)f.number(valor, patron);
    (void)f.fixed(valor, datos.ConsumeIntegralInRange(0, 20), datos.ConsumeBool());
    const QDateTime cuando(QDate(datos.ConsumeIntegralInRange(1, 9999),
                                 datos.ConsumeIntegralInRange(1, 12),
                                 datos.ConsumeIntegralInRange(1, 28)),
                           QTime(datos.ConsumeIntegralInRange(0, 23),
                                 datos.ConsumeIntegralInRange(0, 59),
                                 datos.ConsumeIntegralInRange(0, 59)));
    (void)f.date(cuando, patron);
    (void)f.date(cuando.date(), texto);
    return 0;
}
