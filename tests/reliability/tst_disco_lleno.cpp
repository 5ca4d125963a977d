// A full disk under the installation, as a venue's computer meets it: a real file system with
// no space left (a small memory file system mounted in a mount namespace of this test's own,
// which goes with the process), never a failure made up in the data layer. The first start
// of the launcher and of Principal tell the user that the disk is full and where, and the
// next start after space is freed goes on as usual. A full disk under the pictures folder, the
// daily copy's second place, is told alike in the error log.
#include "Arranque.h"
#include "Conexion.h"
#include "Connection.h"
#include "DemoData.h"
#include "DiscoPropio.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Identity.h"
#include "Lanzador.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "ShippedDatabase.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const qint32 kSerial = 20260403;

QString carpetaCreada(const QString &ruta)
{
    QDir().mkpath(ruta);
    return ruta;
}

// An installation whose folder, or a folder `sub` in it, is a disk of its own of `megas` MB:
// the edition's database with the demo data and this computer's row, the reports database with
// this computer's identity.
struct InstalacionEnDiscoPequeno
{
    TestInstallation inst;
    QString carpeta = inst.programFolder();
    QString base = QDir(carpeta).filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
    std::shared_ptr<FakeProgramStarter> arranques = std::make_shared<FakeProgramStarter>();

    DiscoPequeno disco;

    explicit InstalacionEnDiscoPequeno(const QString &sub = QString(), int megas = 8)
        : disco(carpetaCreada(QDir(carpeta).filePath(sub)), megas)
    {
        qputenv("TEZMARIN_HOME", carpeta.toLocal8Bit());
        Globales() = {};
        inst.platform().setIdentity(
            std::make_shared<FixedIdentity>(kSerial, QStringLiteral("caja")));
        inst.platform().setProgramStarter(arranques);
        inst.platform().setRuntimeFolder(QDir(inst.path()).filePath(QStringLiteral("runtime")));
        const QString parte1 = inst.platform().identity().part1();
        QDir(carpeta).mkpath(QStringLiteral("FASTFOOD"));
        inst.addSqliteSource(QStringLiteral("Hosteleria"), base);
        {
            Connection c;
            c.open(QStringLiteral("hosteleria"));
            createShippedDatabase(c);
            DemoData::fillDemoData(c, QStringLiteral("FASTFOOD"), QDate(2026, 4, 3));
            DemoData::addComputer(c, QStringLiteral("FASTFOOD"), parte1);
        }
        inst.addSqliteSource(QStringLiteral("Informes"),
                             QDir(carpeta).filePath(QStringLiteral("informes.db")));
        Connection informes;
        informes.open(QStringLiteral("informes"));
        createReportsDatabase(informes);
        informes.execute(
            QStringLiteral("insert into ListadosTemporal (List1, List2) values (?, ?)"),
            {inst.platform().identity().part2(), parte1});
    }
    ~InstalacionEnDiscoPequeno()
    {
        ConexionSlot().reset();
        CerrarVentanaError();
        qunsetenv("TEZMARIN_HOME");
    }

    void llenar(qint64 quedan) { disco.llenar(quedan); }
    void vaciar() { disco.vaciar(); }

    FinArranque principal()
    {
        PantallasArranque p;
        p.menu = [this] {
            menu = std::make_unique<frmInfo>();
            menu->showModeless();
            return menu.get();
        };
        const FinArranque fin = Main(p);
        return fin;
    }
    std::unique_ptr<Form> menu;
};

} // namespace

class tst_DiscoLleno : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void primerArranqueDePrincipal_data();
    void primerArranqueDePrincipal();
    void lanzador_data();
    void lanzador();
    void copiaEnFotos();
};

void tst_DiscoLleno::init()
{
    if (!sinEspacioPropio().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no mount namespace of its own: ") + sinEspacioPropio()));
}

void tst_DiscoLleno::cleanup()
{
    ConexionSlot().reset();
    CerrarVentanaError();
}

void tst_DiscoLleno::primerArranqueDePrincipal_data()
{
    QTest::addColumn<qint64>("quedan");
    QTest::addColumn<QString>("inicio");
    // Not even the database's shared-memory file fits: the connection cannot open.
    QTest::newRow("nothing left") << qint64(0) << QString();
    const QString inicio = QStringLiteral("No se ha podido iniciar el programa.\n\n");
    // It opens, and a write of the start fails.
    QTest::newRow("a few pages left") << qint64(48 * 1024) << inicio;
    // The upgrade cannot add the tables the start reads next.
    QTest::newRow("less than the upgrade needs") << qint64(200 * 1024) << inicio;
}

// The first start of a computer on a full disk stops, telling that the disk is full and
// which, never what the engine met after (a table the upgrade could not add); once space is
// freed, the next start brings the database up to date and reaches the menu.
void tst_DiscoLleno::primerArranqueDePrincipal()
{
    QFETCH(qint64, quedan);
    QFETCH(QString, inicio);
    InstalacionEnDiscoPequeno equipo;
    equipo.llenar(quedan);
    // Presses the connection notice's only button, which ends the program, whenever one shows.
    ScreenClicker aviso(QStringLiteral("frmAvisoConexion"), QStringLiteral("Command3"));
    const QString lleno = QStringLiteral("No queda espacio en el disco donde está %1")
                              .arg(QFileInfo(equipo.base).absolutePath());
    for (int vez = 1; vez <= 2; ++vez) {
        equipo.inst.dialogs().shown.clear();
        ConexionSlot().reset();
        QCOMPARE(equipo.principal(), FinArranque::Terminado);
        const QString texto = equipo.inst.dialogs().texts().join(QLatin1Char('|'));
        QVERIFY2(texto.startsWith(inicio + lleno),
                 qPrintable(QStringLiteral("start %1: %2").arg(vez).arg(texto)));
    }

    equipo.vaciar();
    equipo.inst.dialogs().shown.clear();
    ConexionSlot().reset();
    QCOMPARE(equipo.principal(), FinArranque::Menu);
    QCOMPARE(Conexion()
                 .scalar(QStringLiteral("select count(*) from opciones_terminal where "
                                        "identificador = ?"),
                         {Globales().IdentificadorTerminal})
                 .toInt(),
             1);
}

void tst_DiscoLleno::lanzador_data()
{
    QTest::addColumn<qint64>("quedan");
    QTest::addColumn<QString>("inicio");
    QTest::newRow("nothing left") << qint64(0) << QString();
    QTest::newRow("a few pages left")
        << qint64(48 * 1024) << QStringLiteral("No se ha podido preparar el programa:\n");
}

// The launcher on a full disk says that the disk is full and where, and starts nothing; once
// space is freed it goes on as usual.
void tst_DiscoLleno::lanzador()
{
    QFETCH(qint64, quedan);
    QFETCH(QString, inicio);
    InstalacionEnDiscoPequeno equipo;
    equipo.llenar(quedan);
    {
        // Presses the connection notice's only button, which ends the program, whenever one shows.
        ScreenClicker aviso(QStringLiteral("frmAvisoConexion"), QStringLiteral("Command3"));
        Lanzador lanzador(QStringLiteral("FASTFOOD"));
        QCOMPARE(lanzador.Main(), 1);
    }
    QVERIFY(equipo.arranques->started.isEmpty());
    // What is told first (the connection notice may follow).
    const QString texto = equipo.inst.dialogs().texts().join(QLatin1Char('|'));
    QVERIFY2(texto.startsWith(inicio
                              + QStringLiteral("No queda espacio en el disco donde está %1")
                                    .arg(QFileInfo(equipo.base).absolutePath())),
             qPrintable(texto));

    equipo.vaciar();
    equipo.inst.dialogs().shown.clear();
    equipo.inst.ended.clear();
    Lanzador otra(QStringLiteral("FASTFOOD"));
    QCOMPARE(otra.Main(), 0);
    QCOMPARE(equipo.inst.dialogs().texts(), QStringList());
    QCOMPARE(equipo.arranques->started.size(), 1);
}

// The daily copy's second place, the pictures folder, on a disk of its own that is full: the
// launcher goes on to start Principal with the day's copy in the installation folder, and the
// log tells that the disk is full, where, and which copy, by its own name (never the temporary
// file's); once space is freed the next start puts the copy there.
void tst_DiscoLleno::copiaEnFotos()
{
    InstalacionEnDiscoPequeno equipo(QStringLiteral("fotos"), 1);
    equipo.llenar(16 * 1024);
    const QDir fotos(QDir(equipo.carpeta).filePath(QStringLiteral("fotos")));
    const QString nombre = QStringLiteral("Hosteleria%1.db").arg(equipo.inst.clock().today().day());
    {
        Lanzador lanzador(QStringLiteral("FASTFOOD"));
        QCOMPARE(lanzador.Main(), 0);
    }
    QCOMPARE(equipo.arranques->started.size(), 1);
    QVERIFY(QFileInfo::exists(QDir(equipo.carpeta).filePath(nombre)));
    QCOMPARE(fotos.entryList(QDir::Files), QStringList{QStringLiteral("relleno")});
    const QString log = errorLogText(equipo.inst);
    const QString lleno = QStringLiteral("CopiaDiariaBase, Descripcion: No queda espacio en el "
                                         "disco donde está %1")
                              .arg(fotos.absolutePath());
    const QString copia
        = QStringLiteral("No se puede escribir la copia %1.").arg(fotos.absoluteFilePath(nombre));
    QVERIFY2(log.startsWith(lleno) && log.contains(copia) && !log.contains(QLatin1String(".tmp")),
             qPrintable(log));

    equipo.vaciar();
    {
        Lanzador otra(QStringLiteral("FASTFOOD"));
        QCOMPARE(otra.Main(), 0);
    }
    QCOMPARE(fotos.entryList(QDir::Files), QStringList{nombre});
}

int main(int argc, char **argv)
{
    entrarEnEspacioPropio();
    QApplication app(argc, argv);
    tst_DiscoLleno t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_disco_lleno.moc"
