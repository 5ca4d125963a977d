#pragma once

#include <QCoreApplication>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

// A text from the fuzzer's bytes: UTF-8 when the first byte says so, otherwise UTF-16, so
// lone surrogates and every plane reach the code as well as well-formed text.
inline QString textoFuzz(FuzzedDataProvider &datos, size_t maximo = 256)
{
    const bool utf16 = datos.ConsumeBool();
    const std::string bytes = datos.ConsumeRandomLengthString(maximo);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

// A broken promise of the code under test: stops the run so the input is kept.
#define FUZZ_CHECK(condicion, ...)                                                                 \
    do {                                                                                           \
        if (!(condicion)) {                                                                        \
            std::fprintf(stderr, "check failed: %s\n", #condicion);                                \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fputc('\n', stderr);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Qt's plugins and file services want an application object.
inline void aplicacionFuzz()
{
    static int argc = 1;
    static char nombre[] = "fuzz";
    static char *argv[] = {nombre, nullptr};
    static QCoreApplication app(argc, argv);
}
