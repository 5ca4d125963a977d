// The computer's settings file: whatever lines it holds, a setting reads back as it was stored.
#include "ComputerSettings.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

// Runs once, before the first input, so the application object exists for every run that follows.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    aplicacionFuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider datos(data, size);
    // The folder is static and shared by all runs, but each run truncates the settings file and
    // writes its own bytes, so what an earlier input stored never reaches this run's checks.
    static QTemporaryDir carpeta;
    ComputerSettings ajustes(carpeta.path());
    // Up to 512 raw bytes become the whole prior file, so broken lines and any encoding reach the
    // reader.
    const std::string previo = datos.ConsumeRandomLengthString(512);
    {
        QFile f(ajustes.fileName());
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write");
        f.write(previo.data(), qint64(previo.size()));
    }
    const QString nombre = textoFuzz(datos, 32);
    const QString valor = textoFuzz(datos, 128);
    (void)ajustes.value(nombre);
    (void)ajustes.LeerDato(nombre, datos.ConsumeIntegralInRange(-2, 6));

    const QString otro = QStringLiteral("tienda");
    // Read before the store, to show afterwards that storing another name left this setting
    // unchanged.
    const QString antes = ajustes.value(otro);
    // A refused store ends the run without checks; only an accepted one must read back.
    if (!ajustes.GuardarDato(nombre, valor))
        return 0;
    if (!nombre.trimmed().isEmpty()) {
        FUZZ_CHECK(ajustes.value(nombre) == valor,
                   "\"%s\" reads \"%s\", stored \"%s\"",
                   qPrintable(nombre),
                   qPrintable(ajustes.value(nombre)),
                   qPrintable(valor));
    }
    // A name such as " TIENDA " names this same setting once trimmed and compared without case, so
    // its change is expected and not checked.
    if (nombre.trimmed().compare(otro, Qt::CaseInsensitive) != 0)
        FUZZ_CHECK(ajustes.value(otro) == antes,
                   "storing \"%s\" changed another setting",
                   qPrintable(nombre));
    return 0;
}
