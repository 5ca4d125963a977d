// The launcher as the user starts it: the real program, in an installation folder of its own,
// starting a stand-in of Principal.
#include "Catalogue.h"
#include "Connection.h"
#include "DataSource.h"
#include "ProgramDouble.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_Merlux : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arrancaPrincipalYTerminaConSuSplash();
};

void tst_Merlux::arrancaPrincipalYTerminaConSuSplash()
{
    const QString bin = qEnvironmentVariable("TEZ_PROGRAM_BIN");
    const QString merlux = QDir(bin).filePath(QStringLiteral("Merlux_FASTFOOD"));
    QVERIFY2(QFile::exists(merlux), qPrintable(merlux));

    TestInstallation inst;
    const QDir carpeta(inst.programFolder());
    QVERIFY(QFile::copy(merlux, carpeta.filePath(QStringLiteral("Merlux_FASTFOOD"))));
    QFile::setPermissions(carpeta.filePath(QStringLiteral("Merlux_FASTFOOD")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ProgramDouble::install(carpeta.path(), QStringLiteral("Principal"));

    carpeta.mkpath(QStringLiteral("FASTFOOD"));
    const QString base = inst.addSqliteSource(
        QStringLiteral("Hosteleria"), carpeta.filePath(QStringLiteral("FASTFOOD/hosteleria.db")));
    {
        Connection c;
        QVERIFY(c.open(base));
        for (const char *t : {"Opciones", "opciones_terminal", "empresas"})
            c.execute(Catalogue::createStatement(
                *Catalogue::table(Catalogue::Database::Hosteleria, QLatin1String(t)), c.dialect()));
    }
    inst.addSqliteSource(QStringLiteral("Informes"),
                         carpeta.filePath(QStringLiteral("informes.db")));
    // The user's data sources as a venue writes them by hand (the network set-up types the
    // database password in): the editor left the file readable by everybody.
    const QString odbcIni = DataSource::userIniPath();
    QVERIFY(QFile::setPermissions(odbcIni,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QTemporaryDir notas;
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TEZMARIN_HOME"), carpeta.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TEZ_DOUBLE_NOTES"), notas.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto lanzar = [&](QProcess &p) {
        p.setProcessEnvironment(env);
        p.setProgram(carpeta.filePath(QStringLiteral("Merlux_FASTFOOD")));
        p.setWorkingDirectory(inst.path());
        p.start();
        return p.waitForStarted(10000);
    };

    QElapsedTimer reloj;
    reloj.start();
    QProcess primero;
    QVERIFY(lanzar(primero));
    const auto principal = ProgramDouble::waitForNote(notas.path(), QStringLiteral("Principal"));
    QVERIFY(principal);
    const auto fin = qScopeGuard([&] { ProgramDouble::kill(principal->pid); });
    QCOMPARE(QDir(principal->workingDirectory), carpeta);
    QCOMPARE(principal->executable, carpeta.filePath(QStringLiteral("Principal")));

    // A second launcher while the first shows its splash: it ends at once and starts nothing.
    QVERIFY(QFile::remove(QDir(notas.path()).filePath(QStringLiteral("Principal.note"))));
    QProcess segundo;
    QVERIFY(lanzar(segundo));
    QVERIFY(segundo.waitForFinished(4000));
    QCOMPARE(segundo.exitCode(), 0);
    QCOMPARE(primero.state(), QProcess::Running);

    // The first one ends with its splash window, six seconds after it showed.
    QVERIFY(primero.waitForFinished(20000));
    QCOMPARE(primero.exitStatus(), QProcess::NormalExit);
    QCOMPARE(primero.exitCode(), 0);
    QVERIFY(reloj.elapsed() >= 6000);
    // The suite started this way made it its owner's alone, as its own files are.
    QCOMPARE(QFile::permissions(odbcIni)
                 & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(!QFile::exists(QDir(notas.path()).filePath(QStringLiteral("Principal.note"))));

    // What it left for Principal.
    Connection informes;
    QVERIFY(informes.open(QStringLiteral("Informes")));
    QCOMPARE(informes.scalar(QStringLiteral("select count(*) from ListadosTemporal")).toInt(), 1);
    Connection hosteleria;
    QVERIFY(hosteleria.open(base));
    QCOMPARE(hosteleria.scalar(QStringLiteral("select count(*) from colores")).toInt(), 4);
    const QString copia = QStringLiteral("Hosteleria%1.db").arg(QDate::currentDate().day());
    QVERIFY(QFile::exists(carpeta.filePath(copia)));
    QVERIFY(QFile::exists(carpeta.filePath(QStringLiteral("fotos/") + copia)));
    QVERIFY(!QFile::exists(carpeta.filePath(QStringLiteral("Errores.log"))));
}

TEZ_TEST_MAIN_WITH_DOUBLES(tst_Merlux)
#include "tst_merlux.moc"
