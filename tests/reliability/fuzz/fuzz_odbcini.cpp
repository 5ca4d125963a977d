// Data sources: any odbc.ini is read without harm, and an entry written reads back exactly
// or is refused, leaving the other sources and entries as they were.
#include "DataSource.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A function-local static, so Initialize and every run share one folder for the whole process.
QTemporaryDir &carpeta()
{
    static QTemporaryDir c;
    return c;
}

// Replaces the whole content; a failed open aborts, since the checks that follow would then read a
// stale file.
void escribir(const QString &ruta, const QByteArray &texto)
{
    QFile f(ruta);
    FUZZ_CHECK(
        f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write %s", qPrintable(ruta));
    f.write(texto);
}

} // namespace

// Before any input, the ODBC variables point the system and user files into the temporary folder,
// and the driver file is left empty.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    aplicacionFuzz();
    qputenv("ODBCSYSINI", carpeta().path().toLocal8Bit());
    qputenv("ODBCINI", QDir(carpeta().path()).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    escribir(QDir(carpeta().path()).filePath(QStringLiteral("odbcinst.ini")), {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider datos(data, size);
    const std::string previo = datos.ConsumeRandomLengthString(512);
    // The user file comes from up to 512 fuzzer bytes. The system file is rewritten on every run
    // with one known source, "Informes", so each run starts from it whatever an earlier write did.
    escribir(DataSource::userIniPath(), QByteArray(previo.data(), qsizetype(previo.size())));
    escribir(DataSource::systemIniPath(),
             "[Informes]\nDriver=SQLite3\nDatabase=/srv/informes.db\n");
    (void)DataSource::names(DataSource::Scope::User);
    (void)DataSource::find(QStringLiteral("hosteleria"));

    const QString nombre = textoFuzz(datos, 24);
    const QString clave = textoFuzz(datos, 24);
    const QString valor = textoFuzz(datos, 128);
    // Read before the write, to compare against afterwards.
    const auto informes = DataSource::find(QStringLiteral("Informes"));
    // A refused write ends the run; only an accepted one must read back exactly.
    if (!DataSource::write(nombre, {{clave, valor}}, DataSource::Scope::User))
        return 0;
    const auto leido = DataSource::find(nombre);
    FUZZ_CHECK(leido.has_value(), "source \"%s\" not found after writing", qPrintable(nombre));
    FUZZ_CHECK(leido->entry(clave) == valor,
               "[%s] %s reads \"%s\", written \"%s\"",
               qPrintable(nombre),
               qPrintable(clave),
               qPrintable(leido->entry(clave)),
               qPrintable(valor));
    // A name equal to "Informes" ignoring case is the same source, so its change is expected and
    // only other names are checked.
    if (nombre.compare(QStringLiteral("Informes"), Qt::CaseInsensitive) != 0) {
        const auto despues = DataSource::find(QStringLiteral("Informes"));
        // Both reads must be absent, or both present with identical entries.
        FUZZ_CHECK(despues.has_value() == informes.has_value()
                       && (!despues || despues->entries == informes->entries),
                   "writing \"%s\" changed another source",
                   qPrintable(nombre));
    }
    return 0;
}
