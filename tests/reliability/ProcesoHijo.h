#pragma once

// What the reliability tests share: the database a child process works on, the platform of a
// child (a computer of the venue run by the test) and a fingerprint of a whole database.

#include "Connection.h"
#include "DemoData.h"
#include "Dialogs.h"
#include "EsquemaPruebas.h"
#include "Platform.h"
#include "Printers.h"
#include "ShippedDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace ProcesoHijo {

inline const QString kEdicion = QStringLiteral("RESTAURANTE");
inline const QString kId1 = QStringLiteral("111");
inline const QString kId2 = QStringLiteral("AB");
inline const QString kTerminal = QStringLiteral("CAJA1");
inline const QDate kHoy(2026, 4, 3);

// Every message a child would show goes to its standard error, where the test reads it; a
// question is answered yes, so a run never waits for a person.
class DialogosAlError : public Dialogs
{
public:
    void message(const QString &text, const QString &, Icon icon, QWidget *) override
    {
        std::fprintf(stderr,
                     "%s: %s\n",
                     icon == Icon::Critical ? "DIALOGO-ERROR" : "DIALOGO",
                     qPrintable(text));
    }
    bool question(const QString &text, const QString &, QWidget *) override
    {
        std::fprintf(stderr, "PREGUNTA: %s\n", qPrintable(text));
        return true;
    }
};

// The platform of a child: its own program folder, a fixed day, the venue's printers.
inline std::unique_ptr<Platform> plataforma(const QString &carpetaPrograma)
{
    auto p = std::make_unique<Platform>();
    QDir().mkpath(carpetaPrograma);
    p->setProgramFolder(carpetaPrograma);
    p->setDialogs(std::make_shared<DialogosAlError>());
    p->setClock(std::make_shared<FixedClock>(QDateTime(kHoy, QTime(10, 30))));
    p->setScreenSize(QSize(1024, 768));
    p->setPrinters(std::make_shared<FixedPrinters>(
        QStringList{QStringLiteral("Termica_Barra"), QStringLiteral("Laser_Oficina")}));
    p->setSettingsFolder(QDir(carpetaPrograma).filePath(QStringLiteral("ajustes")));
    p->setEndProgram([](int) {});
    Platform::setCurrent(p.get());
    return p;
}

// A venue's shipped database with the demo data set and this computer's rows, not yet
// upgraded: what an installation holds before its first start.
inline void crearBaseDemo(Connection &c)
{
    createShippedDatabase(c);
    DemoData::fillDemoData(c, kEdicion, kHoy);
    DemoData::addComputer(c, kEdicion, kId1);
}

// Every table, column and row of the database as one hash.
inline QByteArray huella(Connection &c)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QString &linea : volcado(c)) {
        h.addData(linea.toUtf8());
        h.addData("\n");
    }
    return h.result().toHex();
}

// The lines of a child's standard output that start with `clave` and a blank, without it.
inline QStringList lineas(const QString &salida, const QString &clave)
{
    QStringList out;
    for (const QString &l : salida.split(QLatin1Char('\n')))
        if (l.startsWith(clave + QLatin1Char(' ')))
            out << l.mid(clave.size() + 1).trimmed();
    return out;
}

} // namespace ProcesoHijo
