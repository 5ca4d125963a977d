#include "Conexion.h"
#include "DataSource.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Identity.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "frmConexionODBC.h"
#include "frmMenuEntradas.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

// The entries sub-menu and the network-connection help.
class tst_MenuEntradas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsItsTill_data();
    void startsItsTill();
    void tillThatWillNotClose();
    void exitUnloads();
    void helpNamesTheEditionFolder_data();
    void helpNamesTheEditionFolder();
    void helpAgreesWithTheReadme();
    void helpNeverShowsThePassword();
    void helpCommandsRunAsRead_data();
    void helpCommandsRunAsRead();
};

namespace {

void crearBase(Connection &c)
{
    createCatalogueTable(c, QStringLiteral("colores"));
    InsertarEsquemasColor(c);
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"ColorPredefinido", "bit"}});
}

} // namespace

void tst_MenuEntradas::init()
{
    Globales() = {};
    Globales().IdColor = 1;
    Globales().TipoPrograma = QStringLiteral("COPAS");
}

void tst_MenuEntradas::cleanup()
{
    const QString logged = shownErrorText();
    CerrarVentanaError();
    ConexionSlot().reset();
    QCOMPARE(logged, QString());
}

void tst_MenuEntradas::startsItsTill_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QStringList>("corriendo");
    QTest::addColumn<QStringList>("llamadas");
    QTest::addColumn<QString>("iniciado");
    const QStringList ninguno;
    const QStringList ambos{"Selvarum", "Dunkarel", "Stock"};
    QTest::newRow("entries button, till not running")
        << "cmd_Entradas" << ninguno << QStringList{"activo Selvarum"} << "Selvarum.exe";
    QTest::newRow("entries caption, till not running")
        << "lbl_Entradas" << ninguno << QStringList{"activo Selvarum"} << "Selvarum.exe";
    QTest::newRow("entries button, till running")
        << "cmd_Entradas" << ambos
        << QStringList{"activo Selvarum", "terminar Selvarum", "activo Selvarum"} << "Selvarum.exe";
    QTest::newRow("cloakroom button, till running")
        << "cmd_Ropero" << ambos
        << QStringList{"activo Dunkarel", "terminar Dunkarel", "activo Dunkarel"} << "Dunkarel.exe";
    QTest::newRow("cloakroom caption, till not running")
        << "lbl_ropero" << ninguno << QStringList{"activo Dunkarel"} << "Dunkarel.exe";
}

void tst_MenuEntradas::startsItsTill()
{
    QFETCH(QString, boton);
    QFETCH(QStringList, corriendo);
    QFETCH(QStringList, llamadas);
    QFETCH(QString, iniciado);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    auto programas = std::make_shared<FakeProgramControl>();
    for (const QString &programa : corriendo)
        programas->run(programa);
    inst.platform().setProgramControl(programas);
    auto arranque = std::make_shared<FakeProgramStarter>();
    inst.platform().setProgramStarter(arranque);

    frmMenuEntradas f;
    f.load();
    f.show();
    clickControl(f, boton);

    // Only a copy of the same till is closed; the sub-menu stays open.
    QCOMPARE(programas->calls, llamadas);
    QCOMPARE(arranque->started, QStringList{QDir(inst.programFolder()).filePath(iniciado)});
    QVERIFY(f.isLoaded());
    QVERIFY(inst.dialogs().shown.isEmpty());
}

void tst_MenuEntradas::tillThatWillNotClose()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    inst.platform().setProgramWaitMs(200);
    auto programas = std::make_shared<FakeProgramControl>();
    programas->run(QStringLiteral("Selvarum"), 0); // never closes
    inst.platform().setProgramControl(programas);
    auto arranque = std::make_shared<FakeProgramStarter>();
    inst.platform().setProgramStarter(arranque);

    frmMenuEntradas f;
    f.load();
    f.show();
    clickControl(f, QStringLiteral("lbl_Entradas"));

    // The wait ends, the user is told, and no second copy is started.
    QCOMPARE(inst.dialogs().shown.size(), 1);
    QVERIFY(inst.dialogs().shown.at(0).text.contains(QStringLiteral("Selvarum")));
    QVERIFY(arranque->started.isEmpty());
    QVERIFY(f.isLoaded());
}

void tst_MenuEntradas::exitUnloads()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    for (Form *f : std::initializer_list<Form *>{new frmMenuEntradas, new frmConexionODBC}) {
        std::unique_ptr<Form> owner(f);
        f->load();
        f->show();
        // Both take the screen's full size.
        QCOMPARE(f->size(), QSize(1024, 768));
        const QString salir = f->formName() == QLatin1String("frmMenuEntradas")
                                  ? QStringLiteral("cmd_Salir")
                                  : QStringLiteral("cmdSalir");
        clickControl(*f, salir);
        QVERIFY(!f->isLoaded());
        QVERIFY(!f->isVisible());
    }
}

void tst_MenuEntradas::helpNamesTheEditionFolder_data()
{
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("RESTAURANTE") << "RESTAURANTE"
                                 << "Hosteleria";
    QTest::newRow("COPAS") << "COPAS"
                           << "COPAS";
    QTest::newRow("FASTFOOD") << "FASTFOOD"
                              << "FASTFOOD";
}

void tst_MenuEntradas::helpNamesTheEditionFolder()
{
    QFETCH(QString, edicion);
    QFETCH(QString, carpeta);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    Globales().TipoPrograma = edicion;

    frmConexionODBC f;
    f.load();
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label12"))->text(),
             QStringLiteral("- (Recuerde que sin servidor cada equipo usa su propia base de datos, "
                            "hosteleria.db, en la carpeta %1) ")
                 .arg(QDir::toNativeSeparators(QDir(inst.programFolder()).filePath(carpeta))));
    // The server's database and the computer's row are made for the edition, not its folder.
    for (const auto &[indice, orden] :
         {std::pair{10, QStringLiteral("make_database --edition %1 --dsn Hosteleria")},
          std::pair{11,
                    QStringLiteral("make_database --edition %1 --computer --dsn Hosteleria")}}) {
        const QString texto = f.ctl<QLabel>(QStringLiteral("lblPaso"), indice)
                                  ->text()
                                  .replace(QChar(0x2011), QLatin1Char('-'));
        QVERIFY2(texto.contains(orden.arg(edicion)), qPrintable(texto));
    }
    QCOMPARE(f.ctl<QLabel>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Pasos a seguir para conectar su programa en modo red (Multipuesto) - "
                            "solo para los pc´s "
                            "que se conectan al servidor"));
}

void tst_MenuEntradas::helpAgreesWithTheReadme()
{
    // The README's steps for a computer on the server.
    QFile readme(QFINDTESTDATA("../../README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString todoReadme = QString::fromUtf8(readme.readAll());
    const qsizetype seccion
        = todoReadme.indexOf(QLatin1String("## Several computers on one server"));
    QVERIFY(seccion >= 0);
    const QString texto = todoReadme.mid(
        seccion, todoReadme.indexOf(QLatin1String("\n## "), seccion + 1) - seccion);
    const qsizetype inicio = texto.indexOf(QLatin1String("[Hosteleria]"));
    QVERIFY(inicio >= 0);
    QMap<QString, QString> readmeOrigen;
    for (const QString &linea : texto.mid(inicio).split(QLatin1Char('\n')).mid(1)) {
        if (linea.trimmed().isEmpty())
            break;
        readmeOrigen.insert(linea.section(QLatin1Char('='), 0, 0).trimmed(),
                            linea.section(QLatin1Char('='), 1).trimmed());
    }
    // The computer's settings row: the README's command, without the folder it names.
    const QRegularExpressionMatch filaEquipo
        = QRegularExpression(QStringLiteral("`[^`]*/(make_database [^`]*--computer[^`]*)`"))
              .match(texto);
    QVERIFY2(filaEquipo.hasMatch(), "the README gives no command for the computer's row");
    const QString ordenFila = filaEquipo.captured(1);

    // The picture's data source is the README's, the server named by its address.
    QMap<QString, QString> ayuda;
    for (const QString &linea : frmConexionODBC::EjemploCliente().mid(1))
        ayuda.insert(linea.section(QLatin1Char('='), 0, 0).trimmed(),
                     linea.section(QLatin1Char('='), 1).trimmed());
    for (const char *clave : {"Driver", "Servername", "Port", "Database", "Username"})
        QCOMPARE(ayuda.value(QLatin1String(clave)), readmeOrigen.value(QLatin1String(clave)));
    QCOMPARE(ayuda.keys(), readmeOrigen.keys());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"))
                 .match(ayuda.value(QStringLiteral("Servername")))
                 .hasMatch(),
             qPrintable(ayuda.value(QStringLiteral("Servername"))));

    // The steps say the same: the driver, the address, the database, the user, the extension,
    // the database made once, the computer's row and the demo-data wipe before it.
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    Globales().TipoPrograma = QStringLiteral("FASTFOOD");
    frmConexionODBC f;
    f.load();
    QStringList pasos;
    // The commands' non-breaking hyphens read as the README's.
    for (int i : f.elementIndices(QStringLiteral("lblPaso")))
        pasos << f.ctl<QLabel>(QStringLiteral("lblPaso"), i)
                     ->text()
                     .replace(QChar(0x2011), QLatin1Char('-'));
    const QString todo = pasos.join(QLatin1Char(' '));
    const QStringList dichos{
        QStringLiteral("Driver: ") + readmeOrigen.value(QStringLiteral("Driver")),
        QStringLiteral("Servername la dirección IP"),
        QStringLiteral("(%1)").arg(readmeOrigen.value(QStringLiteral("Username"))),
        QStringLiteral("datos: ") + readmeOrigen.value(QStringLiteral("Database")),
        QStringLiteral("citext"),
        QStringLiteral("make_database --edition FASTFOOD --dsn Hosteleria"),
        ordenFila,
        QStringLiteral("\"Eliminar Datos de Prueba\""),
    };
    for (const QString &dicho : dichos)
        QVERIFY2(todo.contains(dicho), qPrintable(dicho));
    for (const QString &dicho : dichos.mid(4))
        QVERIFY2(texto.contains(dicho), qPrintable(dicho));
    QVERIFY(!todo.contains(QLatin1String("nombre del equipo que hace de servidor")));

    // The numbered steps run 1 to the last in reading order (left column, then right), the
    // computer's row before the first start.
    QStringList numerados;
    for (const QString &paso : std::as_const(pasos)) {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^(\\d+)(º|\\.-) ")).match(paso);
        if (m.hasMatch()) {
            QCOMPARE(m.captured(1).toInt(), numerados.size() + 1);
            numerados << paso;
        }
    }
    QVERIFY2(numerados.size() >= 2, qPrintable(todo));
    QVERIFY2(numerados.at(numerados.size() - 2).contains(ordenFila),
             qPrintable(numerados.join('|')));
    QVERIFY2(numerados.constLast().contains(QLatin1String("Inicie el programa")),
             qPrintable(numerados.constLast()));
    // The demo data go, if at all, before the computer's row makes the database one of two
    // computers, from which on the wipe is no longer offered.
    QVERIFY2(todo.contains(QStringLiteral("antes del paso %1").arg(numerados.size() - 1)),
             qPrintable(todo));
}

void tst_MenuEntradas::helpNeverShowsThePassword()
{
    TestInstallation inst;
    openConexion(inst, TestEngine::SQLite);
    QVERIFY(DataSource::write(QStringLiteral("hosteleria"),
                              {{QStringLiteral("Password"), QStringLiteral("MuySecreta")},
                               {QStringLiteral("Servername"), QStringLiteral("barra1")}},
                              DataSource::Scope::User));

    const QStringList lineas = frmConexionODBC::DatosEsteEquipo();
    QVERIFY(lineas.contains(QStringLiteral("[hosteleria]"), Qt::CaseInsensitive));
    QVERIFY(!lineas.filter(QStringLiteral("Driver")).isEmpty());
    QVERIFY(!lineas.filter(QStringLiteral("barra1")).isEmpty());
    QVERIFY(lineas.filter(QStringLiteral("MuySecreta")).isEmpty());
    QVERIFY(lineas.filter(QStringLiteral("Password"), Qt::CaseInsensitive).isEmpty());
}

namespace {

// What a label shows that a line of it cannot hold or that falls below it, and where its lines
// break: after each break, the position in its text where the next line starts.
QString noSeVe(const QLabel &l, QList<qsizetype> *cortes)
{
    const QRect area = l.contentsRect();
    QTextLayout lineas(l.text(), l.font());
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WordWrap);
    lineas.setTextOption(opcion);
    lineas.beginLayout();
    QStringList fuera;
    qreal alto = 0;
    for (QTextLine linea = lineas.createLine(); linea.isValid(); linea = lineas.createLine()) {
        linea.setLineWidth(area.width());
        if (linea.naturalTextWidth() > area.width())
            fuera << QStringLiteral("cut: ") + l.text().mid(linea.textStart(), linea.textLength());
        if (linea.textStart() > 0)
            *cortes << linea.textStart();
        alto += QFontMetricsF(l.font()).lineSpacing();
    }
    lineas.endLayout();
    if (alto > area.height() + QFontMetricsF(l.font()).leading())
        fuera << QStringLiteral("%1 pixels of lines in %2").arg(alto).arg(area.height());
    return fuera.join(QLatin1Char('\n'));
}

} // namespace

void tst_MenuEntradas::helpCommandsRunAsRead_data()
{
    QTest::addColumn<QString>("carpeta");
    QTest::newRow("a long folder with spaces") << QStringLiteral(
        "restaurante el mirador del puerto/terminales-de-la-sala-principal/Tezmarin");
    QTest::newRow("an apostrophe") << QStringLiteral("L'Escala/Tezmarin");
}

// The steps that give make_database's commands show them whole on every size of screen, and
// typed as a person reads them there (a line end inside the program's path is typed as nothing,
// one between the command's words as a space) they make the server's database and add this
// computer's row.
void tst_MenuEntradas::helpCommandsRunAsRead()
{
    QFETCH(QString, carpeta);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    Globales().TipoPrograma = QStringLiteral("FASTFOOD");
    const QString programas = QDir(inst.path()).filePath(carpeta);
    QVERIFY(instalarMakeDatabase(programas));
    inst.platform().setProgramFolder(programas);

    QStringList leidos;
    for (const QSize tamano :
         {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        const QString donde = QStringLiteral("%1x%2: ").arg(tamano.width()).arg(tamano.height());
        inst.platform().setScreenSize(tamano);
        frmConexionODBC f;
        f.load();
        f.show();
        // The right column's steps one below another, above the column's end.
        int debajo = 0;
        for (const int i : {8, 9, -1, 10, 11, 12}) {
            const auto *l = i < 0 ? f.ctl<QLabel>(QStringLiteral("Label12"))
                                  : f.ctl<QLabel>(QStringLiteral("lblPaso"), i);
            QList<qsizetype> cortes;
            const QString fuera = noSeVe(*l, &cortes);
            QVERIFY2(fuera.isEmpty(), qPrintable(donde + fuera));
            QVERIFY2(l->y() >= debajo, qPrintable(donde + l->text()));
            debajo = l->geometry().bottom();
            if (i != 10 && i != 11)
                continue;
            // Inside the command, a line ends after a space between its words, or inside the
            // program's path after a slash or a dash.
            const QString texto = l->text();
            const qsizetype orden = texto.indexOf(QLatin1String(": ")) + 2;
            const qsizetype finPrograma = texto.indexOf(QLatin1Char(' '), orden);
            for (const qsizetype corte : std::as_const(cortes)) {
                const QChar antes = texto.at(corte - 1);
                QVERIFY2(corte <= orden || antes == QLatin1Char(' ')
                             || (corte < finPrograma
                                 && (antes == QLatin1Char('/') || antes == QLatin1Char('-'))),
                         qPrintable(donde + texto.left(corte) + QStringLiteral(" | ")
                                    + texto.mid(corte)));
            }
            if (leidos.size() < 2)
                leidos << texto;
        }
        QVERIFY2(debajo <= f.control(QStringLiteral("fr_SeparacionV"))->geometry().bottom(),
                 qPrintable(donde + QString::number(debajo)));
    }

    // The database on the server is made from one computer, then this computer's row added;
    // what reads as a dash or a space is typed as one.
    ConexionSlot().reset();
    inst.addSqliteSource(QStringLiteral("Hosteleria"),
                         QDir(inst.path()).filePath(QStringLiteral("servidor.db")));
    for (QString texto : std::as_const(leidos)) {
        texto.replace(QChar(0x2011), QLatin1Char('-')).replace(QChar::Nbsp, QLatin1Char(' '));
        const QString orden = texto.mid(texto.indexOf(QLatin1String(": ")) + 2);
        QProcess sh;
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), orden});
        QVERIFY(sh.waitForFinished(120000));
        QVERIFY2(sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0,
                 qPrintable(orden + QLatin1Char('\n') + QString::fromLocal8Bit(sh.readAll())));
    }
    Connection servidor;
    QVERIFY(servidor.open(QStringLiteral("hosteleria")));
    QCOMPARE(
        servidor
            .scalar(QStringLiteral("select tipo_programa from Opciones where identificador = ?"),
                    {Identity().part1()})
            .toString(),
        QStringLiteral("FASTFOOD"));
}

QTEST_MAIN(tst_MenuEntradas)
#include "tst_menuentradas.moc"
