// The README's run command, up to the point where it would start the suite.
#include "Connection.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The outcome of one script run, read by the tests only through these two fields.
struct Ejecucion
{
    // Stays -1 when the script did not finish within two minutes or was ended by a signal.
    int codigo = -1;
    QString salida;
};

// Runs scripts/run as a new user of this computer would: its own home, its own odbc.ini, the
// programs of this build, and nothing started at the end.
class Maquina
{
public:
    // The temporary folder holds casa as HOME and sistema as ODBCSYSINI; the computer's
    // odbcinst.ini is copied into sistema so the installed drivers stay known while no system
    // odbc.ini exists unless a test writes one.
    Maquina()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("casa"));
        QDir(m_dir.path()).mkpath(QStringLiteral("sistema"));
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                    QDir(sistema()).filePath(QStringLiteral("odbcinst.ini")));
    }

    QString casa() const { return QDir(m_dir.path()).filePath(QStringLiteral("casa")); }
    QString sistema() const { return QDir(m_dir.path()).filePath(QStringLiteral("sistema")); }
    QString instalacion() const
    {
        return QDir(casa()).filePath(QStringLiteral(".local/share/tezmarin"));
    }
    QString odbcIni() const { return QDir(casa()).filePath(QStringLiteral(".odbc.ini")); }

    Ejecucion run()
    {
        const QString script = QFINDTESTDATA("../../scripts/run");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables could point the script at another odbc.ini, installation or data folder,
        // so they are dropped and only HOME and ODBCSYSINI decide where it reads and writes.
        for (const char *fuera : {"ODBCINI", "TEZMARIN_HOME", "XDG_DATA_HOME"})
            env.remove(QLatin1String(fuera));
        env.insert(QStringLiteral("HOME"), casa());
        env.insert(QStringLiteral("ODBCSYSINI"), sistema());
        env.insert(QStringLiteral("TEZ_RUN_BUILT"), qEnvironmentVariable("TEZ_PROGRAM_BUILD"));
        env.insert(QStringLiteral("TEZ_RUN_NO_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Merged channels put stderr into salida too, so a failed run shows everything the script
        // printed.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/bin/bash"), {script});
        Ejecucion e;
        // On a timeout codigo stays -1 and salida stays empty.
        if (!p.waitForFinished(120000))
            return e;
        e.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        e.salida = QString::fromLocal8Bit(p.readAll());
        return e;
    }

    // The sections of an odbc.ini and their Database entries.
    static QMap<QString, QString> origenes(const QString &ini)
    {
        // The section names come back as child groups; a section without a Database entry maps to
        // an empty string.
        QSettings s(ini, QSettings::IniFormat);
        QMap<QString, QString> out;
        for (const QString &g : s.childGroups())
            out.insert(g, s.value(g + QStringLiteral("/Database")).toString());
        return out;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class tst_Run : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void instalaYSegundaVezConservaLosDatos();
    void origenesExistentesNoSeTocan();
};

// The test runs the script twice on the same home. The first run must install, add both user
// sources and load the demo data. A row is added to empresas before the second run, and afterwards
// that row and the exact bytes of .odbc.ini must be unchanged.
void tst_Run::instalaYSegundaVezConservaLosDatos()
{
    Maquina m;
    const Ejecucion primera = m.run();
    QVERIFY2(primera.codigo == 0, qPrintable(primera.salida));

    const QDir inst(m.instalacion());
    const QString base = inst.filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
    QVERIFY(QFileInfo(inst.filePath(QStringLiteral("Merlux_FASTFOOD"))).isExecutable());
    QCOMPARE(Maquina::origenes(m.odbcIni()),
             (QMap<QString, QString>{
                 {QStringLiteral("Hosteleria"), base},
                 {QStringLiteral("Informes"), inst.filePath(QStringLiteral("informes.db"))}}));
    {
        Connection c;
        QVERIFY(c.openSqliteFile(base));
        QVERIFY(c.scalar(QStringLiteral("select count(*) from Productos")).toInt()
                > 0); // the demo data
        c.execute(QStringLiteral("insert into empresas (BaseDatos, estado) values (?, ?)"),
                  {QStringLiteral("Prueba"), QStringLiteral("Baja")});
        Connection informes;
        QVERIFY(informes.openSqliteFile(inst.filePath(QStringLiteral("informes.db"))));
        informes.query(QStringLiteral("select List1, List2 from ListadosTemporal"));
    }
    // This snapshot of .odbc.ini is taken after the first run and is compared byte for byte after
    // the second.
    const QByteArray iniAntes = [&] {
        QFile f(m.odbcIni());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const Ejecucion segunda = m.run();
    QVERIFY2(segunda.codigo == 0, qPrintable(segunda.salida));
    Connection c;
    QVERIFY(c.openSqliteFile(base));
    // Exactly one matching row means the second run neither replaced the database nor inserted the
    // row again.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from empresas where BaseDatos = ?"),
                      {QStringLiteral("Prueba")})
                 .toInt(),
             1);
    QFile f(m.odbcIni());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), iniAntes);
}

// The system source is named HOSTELERIA in upper case. The user file must then hold only Informes,
// so the script matches existing source names regardless of case.
void tst_Run::origenesExistentesNoSeTocan()
{
    Maquina m;
    // The computer already has a system source by that name (in another case): it is the one
    // the programs use, and no user source is added beside it.
    QFile sys(QDir(m.sistema()).filePath(QStringLiteral("odbc.ini")));
    QVERIFY(sys.open(QIODevice::WriteOnly));
    sys.write("[HOSTELERIA]\nDriver=SQLite3\nDatabase=/srv/tezmarin/hosteleria.db\n");
    sys.close();

    const Ejecucion e = m.run();
    QVERIFY2(e.codigo == 0, qPrintable(e.salida));
    // The keys come back sorted, so this list must hold Informes and nothing else.
    QCOMPARE(Maquina::origenes(m.odbcIni()).keys(), QStringList{QStringLiteral("Informes")});
    // The edition's database is there for the launcher to point the source at.
    QVERIFY(
        QFile::exists(QDir(m.instalacion()).filePath(QStringLiteral("FASTFOOD/hosteleria.db"))));
}

QTEST_MAIN(tst_Run)
#include "tst_run.moc"
