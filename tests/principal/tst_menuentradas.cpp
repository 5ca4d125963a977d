#include "Conexion.h"
#include "DataSource.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Identity.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "Utilidades.h"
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

namespace {

// The command under step `paso` as a shell reads it: a backslash at a line's end joins the
// lines.
QString ordenLeida(const Form &f, int paso)
{
    return f.ctl<QLabel>(QStringLiteral("lblOrden"), paso)->text().remove(QStringLiteral("\\\n"));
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
        const QString texto = ordenLeida(f, indice);
        QVERIFY2(texto.endsWith(orden.arg(edicion)), qPrintable(texto));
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
    // Each step with the command under it, if it has one.
    QStringList pasos;
    for (int i : f.elementIndices(QStringLiteral("lblPaso"))) {
        pasos << f.ctl<QLabel>(QStringLiteral("lblPaso"), i)->text();
        if (f.elementIndices(QStringLiteral("lblOrden")).contains(i))
            pasos.last() += QLatin1Char(' ') + ordenLeida(f, i);
    }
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

// The lines a label shows, as its own layout breaks them. What a line cannot hold, or what falls
// below the label, is not seen: it goes to `fuera`.
QStringList lineasVistas(const QLabel &l, QStringList *fuera)
{
    const QRect area = l.contentsRect();
    // As the label draws it: a line end ends a line.
    QTextLayout diseno(QString(l.text()).replace(QLatin1Char('\n'), QChar::LineSeparator),
                       l.font());
    QTextOption opcion;
    opcion.setWrapMode(l.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    diseno.setTextOption(opcion);
    diseno.beginLayout();
    QStringList lineas;
    const qreal paso = QFontMetricsF(l.font()).lineSpacing();
    qreal alto = 0;
    for (QTextLine linea = diseno.createLine(); linea.isValid(); linea = diseno.createLine()) {
        linea.setLineWidth(area.width());
        const QString texto = diseno.text().mid(linea.textStart(), linea.textLength());
        lineas << (texto.endsWith(QChar::LineSeparator) ? texto.chopped(1) : texto);
        alto += paso;
        if (linea.naturalTextWidth() > area.width())
            *fuera << QStringLiteral("%1: cut: %2").arg(l.objectName(), lineas.constLast());
        else if (alto > area.height() + QFontMetricsF(l.font()).leading())
            *fuera << QStringLiteral("%1: below it: %2").arg(l.objectName(), lineas.constLast());
    }
    diseno.endLayout();
    return lineas;
}

// The lines of text of a drawn file's picture that can be told apart: bands of rows holding
// its dark letters, between the frame's sides, each high enough to read and apart from the
// next by a blank row.
int renglonesLegibles(const QImage &dibujo)
{
    const auto tinta = [&](int y) {
        for (int x = 12; x < dibujo.width() - 12; ++x) {
            const QColor c = dibujo.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() < 0x60 && c.green() < 0x60 && c.blue() < 0x60)
                return true;
        }
        return false;
    };
    int renglones = 0;
    int alto = 0;
    for (int y = 0; y <= dibujo.height(); ++y) {
        if (y < dibujo.height() && tinta(y)) {
            ++alto;
            continue;
        }
        if (alto >= 5)
            ++renglones;
        alto = 0;
    }
    return renglones;
}

// A make_database that writes down how it was called, in place of the real one.
bool instalarGrabadora(const QString &carpeta, const QString &destino)
{
    QFile f(QDir(carpeta).filePath(QStringLiteral("make_database")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > %1\n")
                .arg(PalabraShell(destino))
                .toUtf8());
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Types `texto` into a shell: each line, then Enter.
QString teclear(const char *shell, const QString &texto)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(QString::fromLatin1(shell), {});
    p.write((texto + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return QStringLiteral("did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("exit %1: %2")
            .arg(p.exitCode())
            .arg(QString::fromLocal8Bit(p.readAll()));
    return {};
}

// A folder below `base` of the names given, its path cut or filled out to `largo` characters.
QString carpetaDeLargo(const QString &base, const QString &nombres, int largo)
{
    const QString carpeta = QDir(base).filePath(nombres);
    return largo == 0 ? carpeta : carpeta.left(largo).leftJustified(largo, QLatin1Char('x'));
}

} // namespace

void tst_MenuEntradas::helpCommandsRunAsRead_data()
{
    QTest::addColumn<QString>("nombres");
    QTest::addColumn<int>("largo");
    QTest::newRow("long names with spaces")
        << QStringLiteral("Copia de Seguridad del Programa de Gestion del Restaurante La Plaza "
                          "Mayor/Terminal del Comedor Principal/Tezmarin")
        << 0;
    // Each character but the letters takes a backslash before it, so the commands grow by half
    // or more.
    QTest::newRow("200 characters: names with an apostrophe, $(...) and a backquote")
        << QStringLiteral("Bar de L'Escala $(id) y `id`/").repeated(8) << 200;
    QTest::newRow("200 characters: hardly a letter without a backslash")
        << QStringLiteral("$(id) `id` L'a ").repeated(14) << 200;
    QTest::newRow("one name longer than the column, without a space")
        << QStringLiteral("CopiaDeSeguridadDelProgramaDeGestionDelRestauranteLaPlazaMayorTerminal"
                          "DelComedorPrincipalDeLaSalaDeArriba/Tezmarin")
        << 0;
}

// The commands the help gives for the server's database and this computer's row, read off the
// screen as a person reads them, at every size of screen and for an installation folder of
// long names: every line of the help is seen whole, nothing is drawn over anything else, this
// computer's picture can still be read, and the commands typed as they are read (each line,
// then Enter; or each line after the other, without the line ends) run the program at its path
// with its options, in sh and in bash, and add this computer's row.
void tst_MenuEntradas::helpCommandsRunAsRead()
{
    QFETCH(QString, nombres);
    QFETCH(int, largo);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    Globales().TipoPrograma = QStringLiteral("FASTFOOD");
    const QString programas = carpetaDeLargo(inst.path(), nombres, largo);
    QVERIFY(QDir().mkpath(programas));
    const QString grabada = QDir(inst.path()).filePath(QStringLiteral("llamada.txt"));
    QVERIFY(instalarGrabadora(programas, grabada));
    inst.platform().setProgramFolder(programas);
    const QString programa = QDir(programas).filePath(QStringLiteral("make_database"));

    const QStringList esperadas[] = {
        {programa, "--edition", "FASTFOOD", "--dsn", "Hosteleria"},
        {programa, "--edition", "FASTFOOD", "--computer", "--dsn", "Hosteleria"},
    };
    QStringList ordenes;
    for (const QSize tamano :
         {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        const QString donde = QStringLiteral("%1x%2: ").arg(tamano.width()).arg(tamano.height());
        inst.platform().setScreenSize(tamano);
        frmConexionODBC f;
        f.load();
        f.show();
        QWidget *marco = f.control(QStringLiteral("Paso1"));
        const QWidget *separacion = f.control(QStringLiteral("fr_SeparacionV"));

        // Nothing drawn over anything else, each inside the frame.
        QList<QWidget *> vistos;
        for (QWidget *w : marco->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != separacion)
                vistos << w;
        for (const QWidget *w : std::as_const(vistos)) {
            QVERIFY2(marco->rect().contains(w->geometry()),
                     qPrintable(donde + w->objectName()
                                + QStringLiteral(" ends at %1 of its frame's %2")
                                      .arg(w->geometry().bottom())
                                      .arg(marco->height())));
            for (const QWidget *otro : std::as_const(vistos))
                QVERIFY2(w == otro || !w->geometry().intersects(otro->geometry()),
                         qPrintable(donde + w->objectName() + QStringLiteral(" over ")
                                    + otro->objectName()));
        }
        // Every line seen whole; the right column's text, from top to bottom, as it is read.
        QList<QLabel *> derecha;
        QStringList fuera;
        for (QWidget *w : std::as_const(vistos)) {
            auto *l = qobject_cast<QLabel *>(w);
            if (!l || l->text().isEmpty())
                continue;
            lineasVistas(*l, &fuera);
            if (l->x() > separacion->x())
                derecha << l;
        }
        QVERIFY2(fuera.isEmpty(), qPrintable(donde + fuera.join(QLatin1Char('\n'))));
        std::sort(derecha.begin(), derecha.end(), [](const QLabel *a, const QLabel *b) {
            return a->y() < b->y();
        });
        QStringList leido;
        for (const QLabel *l : std::as_const(derecha)) {
            QVERIFY2(l->geometry().bottom() <= separacion->geometry().bottom(),
                     qPrintable(donde + l->text() + QStringLiteral(" runs past the column")));
            leido << lineasVistas(*l, &fuera); // all seen, as checked above
        }
        // Both drawn files can be read, line by line.
        const auto *equipo = f.ctl<QLabel>(QStringLiteral("Image2"));
        QVERIFY2(
            renglonesLegibles(equipo->pixmap().toImage())
                >= frmConexionODBC::DatosEsteEquipo().size(),
            qPrintable(
                donde
                + QStringLiteral("this computer's picture, %1 px high").arg(equipo->height())));
        const auto *cliente = f.ctl<QLabel>(QStringLiteral("Image1"));
        QVERIFY(renglonesLegibles(cliente->pixmap().toImage())
                >= frmConexionODBC::EjemploCliente().size());

        // A command runs from the colon after the words that give it to the next step, the
        // words as they are laid out in lines.
        const QString texto = leido.join(QLatin1Char('\n'));
        const auto enLineas = [](const char *palabras) {
            return QRegularExpression::escape(QString::fromUtf8(palabras))
                .replace(QLatin1String("\\ "), QLatin1String("\\s+"));
        };
        const auto orden = [&](const char *tras, const char *hasta) {
            const QRegularExpressionMatch desde
                = QRegularExpression(enLineas(tras) + QStringLiteral("[^:]*:")).match(texto);
            const QRegularExpressionMatch fin
                = QRegularExpression(enLineas(hasta)).match(texto, desde.capturedEnd());
            if (!desde.hasMatch() || !fin.hasMatch())
                return QString();
            return texto.mid(desde.capturedEnd(), fin.capturedStart() - desde.capturedEnd())
                .trimmed();
        };
        const QString dichas[]
            = {orden("ejecutando en él", "\n8.- "), orden("ejecute en este equipo", "\n9.- ")};
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(!dichas[i].isEmpty(), qPrintable(donde + texto));
            const QString sinSaltos = QString(dichas[i]).remove(QLatin1Char('\n'));
            for (const char *shell : {"sh", "bash"})
                for (const QString &tecleada : {dichas[i], sinSaltos}) {
                    QFile::remove(grabada);
                    const QString fallo = teclear(shell, tecleada);
                    QVERIFY2(fallo.isEmpty(),
                             qPrintable(donde + QLatin1String(shell) + QStringLiteral(": ")
                                        + tecleada + QLatin1Char('\n') + fallo));
                    QFile llamada(grabada);
                    QVERIFY2(llamada.open(QIODevice::ReadOnly), qPrintable(donde + tecleada));
                    QCOMPARE(QString::fromUtf8(llamada.readAll())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                             esperadas[i]);
                }
            if (ordenes.size() < 2)
                ordenes << dichas[i];
        }
    }

    // Typed as the smallest screen shows them, the real program makes the server's database,
    // then adds this computer's row.
    ConexionSlot().reset();
    QVERIFY(QFile::remove(programa));
    QVERIFY(instalarMakeDatabase(programas));
    inst.addSqliteSource(QStringLiteral("Hosteleria"),
                         QDir(inst.path()).filePath(QStringLiteral("servidor.db")));
    QCOMPARE(teclear("sh", ordenes.at(0)), QString());
    QCOMPARE(teclear("bash", ordenes.at(1)), QString());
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
