// bench_four_computers: four computers start one after another on the large database, first
// with no schema change pending, then each with one (a table the upgrade creates is missing).
// Prints each start's upgrade time and the copies it leaves in the program folder's "fotos",
// which the four share here so that every copy lands in one place.
//
//   bench_four_computers [--database FILE] [--edition EDITION]
//
// --database keeps the large SQLite database in FILE (built there when missing).

#include "ActualizarBaseDatos.h"
#include "BancoComun.h"
#include "Connection.h"
#include "DataSource.h"
#include "DemoData.h"
#include "Platform.h"
#include "ShippedDatabase.h"
#include "WithTransaction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void salir(const QString &texto)
{
    std::fprintf(stderr, "bench_four_computers: %s\n", qPrintable(texto));
    std::exit(1);
}

// One computer's start: both upgrades on a connection of its own, as Principal runs them.
double arrancar(const QString &edicion, const QString &identificador)
{
    Connection c;
    if (!c.open(QStringLiteral("hosteleria")))
        salir(c.lastError());
    QElapsedTimer t;
    t.start();
    const ResultadoActualizacion r = ActualizarAlArrancar(c, {edicion, identificador});
    const double ms = t.nsecsElapsed() / 1e6;
    if (!r.aplazados.isEmpty())
        salir(QStringLiteral("steps left: %1").arg(r.aplazados.join(QLatin1Char(' '))));
    return ms;
}

QStringList copias(const QString &fotos)
{
    return QDir(fotos).entryList(
        {QStringLiteral("*_antes_de_actualizar_*")}, QDir::Files, QDir::Name);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir carpeta;
    UsarOdbcPropio(carpeta.path());

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Four computers started one after another on the large database."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("edition"),
                      QStringLiteral("FASTFOOD, RESTAURANTE or COPAS"),
                      QStringLiteral("edition"),
                      QStringLiteral("RESTAURANTE")});
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("SQLite file of the large database (kept)"),
                      QStringLiteral("file")});
    parser.process(app);
    const QString edicion = parser.value(QStringLiteral("edition"));

    Platform platform;
    const QString programa = QDir(carpeta.path()).filePath(QStringLiteral("programa"));
    const QString fotos = QDir(programa).filePath(QStringLiteral("fotos"));
    platform.setProgramFolder(programa);
    Platform::setCurrent(&platform);

    QString archivo = parser.value(QStringLiteral("database"));
    if (archivo.isEmpty())
        archivo = QDir(carpeta.path()).filePath(QStringLiteral("hosteleria.db"));
    const bool reutilizada = QFile::exists(archivo);
    {
        Connection c;
        if (!c.openSqliteFile(archivo, true))
            salir(c.lastError());
        if (!reutilizada) {
            QElapsedTimer t;
            t.start();
            withTransaction(c, [&] {
                createShippedDatabase(c);
                const QDate hoy = QDate::currentDate();
                DemoData::fillDemoData(c, edicion, hoy);
                DemoData::fillLargeData(c, edicion, DemoData::LargeSizes(), hoy);
            });
            std::printf("large database built in %.1f s\n", t.elapsed() / 1000.0);
        }
    }
    QString error;
    if (!DataSource::write(QStringLiteral("hosteleria"),
                           {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                            {QStringLiteral("Database"), archivo}},
                           DataSource::Scope::User,
                           &error))
        salir(error);
    {
        const QString informes = QDir(carpeta.path()).filePath(QStringLiteral("informes.db"));
        Connection c;
        if (!c.openSqliteFile(informes, true))
            salir(c.lastError());
        DataSource::write(QStringLiteral("informes"),
                          {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                           {QStringLiteral("Database"), informes}},
                          DataSource::Scope::User);
    }
    // The installation's own first start brings the database up to date.
    const double primera = arrancar(edicion, QStringLiteral("1000000000"));
    std::printf("database: %s, %.1f MB; first upgrade %.0f ms\n",
                qPrintable(archivo),
                QFileInfo(archivo).size() / 1e6,
                primera);
    for (const QString &f : copias(fotos))
        QFile::remove(QDir(fotos).filePath(f));

    std::printf("\nfour new computers, no schema change pending\n");
    for (int i = 1; i <= 4; ++i) {
        const double ms = arrancar(edicion, QString::number(1000000000 + i));
        std::printf("  computer %d: upgrade %.1f ms, copies in fotos: %lld\n",
                    i,
                    ms,
                    qlonglong(copias(fotos).size()));
    }

    std::printf("\nfour computers, each with one schema change pending\n");
    for (int i = 1; i <= 4; ++i) {
        {
            Connection c;
            if (!c.open(QStringLiteral("hosteleria")))
                salir(c.lastError());
            // A table the upgrade creates, as a newer version's change would be missing.
            c.execute(QStringLiteral("drop table FacturaTipoRepDom"));
        }
        const double ms = arrancar(edicion, QString::number(1000000000 + i));
        std::printf("  computer %d: upgrade %.1f ms (copy included), copies in fotos: %lld\n",
                    i,
                    ms,
                    qlonglong(copias(fotos).size()));
    }
    Platform::setCurrent(nullptr);
    return 0;
}
