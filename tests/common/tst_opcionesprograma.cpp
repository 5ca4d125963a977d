/*
 * Tests the per-edition option changes and the checks for whether the database sits on this
 * computer. OpcionesPorTipoPrograma shows or hides four controls of frmOtrasOpciones by edition
 * name, and it logs a control it cannot find and goes on. SistemaArchivosDeRed classifies
 * file-system type names, EsEsteEquipo classifies host strings, and BaseDatosEnOtroEquipo asks the
 * open connection. cleanup drops the shared connection and closes any error window, so one engine
 * row cannot affect the next.
 */
#include "Conexion.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "OpcionesPorTipoPrograma.h"
#include "ScreenFixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_OpcionesPrograma : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        ConexionSlot().reset();
        CerrarVentanaError();
    }
    void otherOptionsByEdition_data();
    void otherOptionsByEdition();
    void missingControlIsSkippedAndLogged();
    void networkFileSystems_data();
    void networkFileSystems();
    void thisComputer_data();
    void thisComputer();
    // One row per database engine, filled by the shared fixture and read back with
    // TEZ_FETCH_ENGINE.
    void databaseOnThisComputer_data() { addEngineRows(); }
    void databaseOnThisComputer();
};

namespace {

// Builds a form holding the four controls the option code handles, all starting hidden and stacked
// 600 twips apart, so any control that ends up shown was shown by the call under test.
std::unique_ptr<TestForm> otrasOpciones(const QString &name = QStringLiteral("frmOtrasOpciones"))
{
    QVector<ControlSpec> controls;
    int top = 0;
    for (const char *n : {"Boton_SM3", "Label20", "Boton_SM5", "Label9"}) {
        controls.append({.name = QLatin1String(n),
                         .kind = ControlKind::CommandButton,
                         .caption = QLatin1String(n),
                         .left = 0,
                         .top = top,
                         .width = 1000,
                         .height = 500,
                         .flags = ControlFlag::Hidden});
        top += 600;
    }
    return std::make_unique<TestForm>(testFormSpec(name), controls);
}

} // namespace

void tst_OpcionesPrograma::otherOptionsByEdition_data()
{
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<QString>("visibles"); // of Boton_SM3, Label20, Boton_SM5, Label9

    QTest::newRow("restaurant") << "frmOtrasOpciones"
                                << "RESTAURANTE"
                                << "1111";
    QTest::newRow("fast food") << "frmOtrasOpciones"
                               << "FASTFOOD"
                               << "1111";
    // Only the bar edition hides the four. Matching ignores letter case but not trailing blanks,
    // so "COPAS " counts as another edition and shows all four.
    QTest::newRow("bars hide the export") << "frmOtrasOpciones"
                                          << "COPAS"
                                          << "0000";
    QTest::newRow("small letters count") << "frmOtrasOpciones"
                                         << "copas"
                                         << "0000";
    QTest::newRow("a trailing blank does not") << "frmOtrasOpciones"
                                               << "COPAS "
                                               << "1111";
    // On any form other than frmOtrasOpciones nothing is touched, so the controls stay hidden as
    // built.
    QTest::newRow("another screen is left alone") << "frmOpciones"
                                                  << "RESTAURANTE"
                                                  << "0000";
}

void tst_OpcionesPrograma::otherOptionsByEdition()
{
    QFETCH(QString, forma);
    QFETCH(QString, edicion);
    QFETCH(QString, visibles);
    TestInstallation inst;
    auto f = otrasOpciones(forma);
    OpcionesPorTipoPrograma(*f, edicion);
    // Encodes visibility as one digit per control, in the fixed order, so a single comparison
    // checks all four.
    QString shown;
    for (const char *n : {"Boton_SM3", "Label20", "Boton_SM5", "Label9"})
        shown += f->control(QLatin1String(n))->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
    QCOMPARE(shown, visibles);
    // A normal run must write nothing to the error log.
    QCOMPARE(errorLogText(inst), QString());
}

void tst_OpcionesPrograma::missingControlIsSkippedAndLogged()
{
    TestInstallation inst;
    TestForm f(testFormSpec(QStringLiteral("frmOtrasOpciones")),
               {{.name = "Label9",
                 .kind = ControlKind::Label,
                 .caption = "Horario de cocina",
                 .left = 0,
                 .top = 0,
                 .width = 1000,
                 .height = 300,
                 .flags = ControlFlag::Hidden}});
    // Only Label9 exists, yet the call still shows it and logs error number 1 with the log's fixed
    // prefix, naming Boton_SM5.
    OpcionesPorTipoPrograma(f, QStringLiteral("RESTAURANTE"));
    QVERIFY(!f.control(QStringLiteral("Label9"))->isHidden());
    QVERIFY2(errorLogText(inst).startsWith(QLatin1String("**Error Nro:  1, Descripcion: ")),
             qPrintable(errorLogText(inst)));
    QVERIFY(errorLogText(inst).contains(QLatin1String("Boton_SM5")));
}

void tst_OpcionesPrograma::networkFileSystems_data()
{
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<bool>("red");
    QTest::newRow("ext4") << QByteArray("ext4") << false;
    QTest::newRow("btrfs") << QByteArray("btrfs") << false;
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << false;
    QTest::newRow("nfs4") << QByteArray("nfs4") << true;
    QTest::newRow("cifs") << QByteArray("cifs") << true;
    QTest::newRow("smb3") << QByteArray("smb3") << true;
    // A FUSE type name comes with its fuse. prefix, as mount tables list it, and sshfs must still
    // count as networked.
    QTest::newRow("sshfs") << QByteArray("fuse.sshfs") << true;
}

void tst_OpcionesPrograma::networkFileSystems()
{
    QFETCH(QByteArray, tipo);
    QFETCH(bool, red);
    QCOMPARE(SistemaArchivosDeRed(tipo), red);
}

void tst_OpcionesPrograma::thisComputer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("aqui");
    // An empty host counts as this computer, and so does a path, which names a local socket folder
    // rather than a machine.
    QTest::newRow("none") << "" << true;
    QTest::newRow("socket folder") << "/var/run/postgresql" << true;
    // Host names are matched without regard to letter case.
    QTest::newRow("localhost") << "LOCALHOST" << true;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("loopback v6") << "::1" << true;
    QTest::newRow("other address") << "192.0.2.10" << false;
    QTest::newRow("other name") << "servidor-de-la-barra.example" << false;
}

void tst_OpcionesPrograma::thisComputer()
{
    QFETCH(QString, host);
    QFETCH(bool, aqui);
    QCOMPARE(EsEsteEquipo(host), aqui);
}

void tst_OpcionesPrograma::databaseOnThisComputer()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    openConexion(inst, engine);
    // The test databases lie in a temporary folder or on a loopback server.
    QVERIFY(!BaseDatosEnOtroEquipo());
    // Once the connection is closed, or the slot is emptied, there is nothing to ask, and the
    // check throws DbError instead of answering.
    Conexion().close();
    QVERIFY_THROWS_EXCEPTION(DbError, BaseDatosEnOtroEquipo());
    ConexionSlot().reset();
    QVERIFY_THROWS_EXCEPTION(DbError, BaseDatosEnOtroEquipo());
}

QTEST_MAIN(tst_OpcionesPrograma)
#include "tst_opcionesprograma.moc"
