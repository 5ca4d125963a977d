/*
 * Tests the about box FRMABOUT on a throwaway SQLite installation that holds only the colour,
 * terminal and translation tables it reads. init resets the run's globals. Each test then builds
 * its own installation and database, shows the box modeless, and checks its labels, geometry and
 * translated captions, what its exit button closes, and the terms screen its help button opens.
 * cleanup closes any error window and drops the shared connection, then fails the test if an error
 * text was shown during it.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "FRMABOUT.h"
#include "Globales.h"
#include "ModificarTamanos.h"
#include "ProgramFakes.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "Version.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_About : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void versionAndUpdateLines_data();
    void versionAndUpdateLines();
    void versionLineTranslatedWithItsNumber();
    void exitClosesQuendral_data();
    void exitClosesQuendral();
    void termsOpenOverTheFrame();
    void shownAgainAfterLeaving();
};

namespace {

// Creates only what the box touches: the colour catalogue filled with its schemes, the terminal
// options table and the translations table. The translations table stays empty unless a test
// inserts rows.
void crearBase(Connection &c)
{
    createCatalogueTable(c, QStringLiteral("colores"));
    InsertarEsquemasColor(c);
    createTable(c,
                QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"ColorPredefinido", "bit"}});
    createTable(
        c, QStringLiteral("traducciones"), {{"caption", "text(255)"}, {"traduccion", "text(255)"}});
}

// Reads the text of the QLabel child with that name. The result of ctl is dereferenced unchecked,
// so the label must exist.
QString texto(const Form &f, const char *label)
{
    return f.ctl<QLabel>(QLatin1String(label))->text();
}

} // namespace

void tst_About::init()
{
    // Each test starts from default globals with colour scheme 1 and Spanish, the values the
    // expected captions are written for.
    Globales() = {};
    Globales().IdColor = 1;
    Globales().Idioma = QStringLiteral("CASTELLANO");
}

void tst_About::cleanup()
{
    // The shown text is read before CerrarVentanaError closes the window. The comparison comes
    // last, because QCOMPARE returns on failure and the window and connection must still be
    // cleared.
    const QString logged = shownErrorText();
    CerrarVentanaError();
    ConexionSlot().reset();
    QCOMPARE(logged, QString());
}

void tst_About::versionAndUpdateLines_data()
{
    QTest::addColumn<QString>("fecha");
    QTest::addColumn<QString>("linea");
    // With no stored date the line keeps its prefix, trailing space included.
    QTest::newRow("no update stored") << "" << QString::fromUtf8("Ultima Actualización: ");
    QTest::newRow("an update date")
        << "14/11/2026" << QString::fromUtf8("Ultima Actualización: 14/11/2026");
}

void tst_About::versionAndUpdateLines()
{
    QFETCH(QString, fecha);
    QFETCH(QString, linea);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    Globales().FechaActualizacion = fecha;

    FRMABOUT f;
    f.showModeless();
    // The expected line is built from the running program's own version, so it follows whatever
    // version is built; note the two spaces after "Versión".
    const VersionPrograma v = VersionPrograma::actual();
    QCOMPARE(texto(f, "Label7"),
             QStringLiteral("Proyecto: Merlux (Hosteleria), Versión  %1.%2.%3")
                 .arg(v.major)
                 .arg(v.minor)
                 .arg(v.revision));
    QCOMPARE(texto(f, "Label4"), QStringLiteral("Fecha de creación: Septiembre de 1998"));
    QCOMPARE(texto(f, "Label12"), linea);
    // Borderless, out of the task bar, the screen's size and on it: no room to go higher.
    QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(f.geometry(), QRect(0, 0, 1024, 768));
}

void tst_About::versionLineTranslatedWithItsNumber()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    // The translation key is the whole caption with the version already in it, built with
    // comparada(). The lookup matches only if the box translates the line after inserting its
    // number.
    const QString linea = QStringLiteral("Proyecto: Merlux (Hosteleria), Versión  ")
                          + VersionPrograma::actual().comparada();
    c.execute(QStringLiteral("insert into traducciones values (?, ?)"),
              {linea, QStringLiteral("Project: Merlux")});
    c.execute(QStringLiteral("insert into traducciones values (?, ?)"),
              {QStringLiteral("Condiciones"), QStringLiteral("Terms")});
    Globales().Idioma = QStringLiteral("ENGLISH");

    FRMABOUT f;
    f.showModeless();
    QCOMPARE(texto(f, "Label7"), QStringLiteral("Project: Merlux"));
    QCOMPARE(f.ctl<QPushButton>(QStringLiteral("bt_ayuda"))->text(), QStringLiteral("Terms"));
}

// With 2, the fake reports quendral running until it has been asked to close twice, so exit asks
// twice and closed() lists it twice. With 0 it never runs and nothing is asked.
void tst_About::exitClosesQuendral_data()
{
    QTest::addColumn<int>("pedidos");
    QTest::addColumn<QStringList>("terminados");
    QTest::newRow("not running") << 0 << QStringList{};
    QTest::newRow("closes after two requests") << 2 << QStringList{"quendral", "quendral"};
}

void tst_About::exitClosesQuendral()
{
    QFETCH(int, pedidos);
    QFETCH(QStringList, terminados);
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    inst.platform().setRuntimeFolder(QDir(inst.path()).filePath(QStringLiteral("run")));
    // Runs until it has been asked to close `pedidos` times.
    auto programas = std::make_shared<FakeProgramControl>();
    if (pedidos > 0)
        programas->run(QStringLiteral("quendral"), pedidos);
    inst.platform().setProgramControl(programas);

    // A window titled "quendral", and one with another title that stays.
    QWidget quendral;
    quendral.setWindowTitle(QStringLiteral("quendral"));
    quendral.show();
    // A window whose title only starts with "quendral" must stay open, so the close matches the
    // whole title.
    QWidget otra;
    otra.setWindowTitle(QStringLiteral("quendral2"));
    otra.show();

    FRMABOUT f;
    f.showModeless();
    QVERIFY(inst.platform().windowRegistry().exists(QStringLiteral("quendral")));
    clickControl(f, QStringLiteral("bt_salir"));

    QVERIFY(!f.isLoaded());
    QVERIFY(!f.isVisible());
    QCOMPARE(programas->closed(), terminados);
    // Polled, because the window may only be hidden once queued events have been processed.
    QTRY_VERIFY(!quendral.isVisible());
    QVERIFY(otra.isVisible());
    QVERIFY(inst.dialogs().shown.isEmpty());
}

void tst_About::termsOpenOverTheFrame()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    FRMABOUT f;
    f.showModeless();

    QPoint donde;
    QSize tamano;
    QString titulo;
    bool modal = false;
    // The terms screen is modal, so the click on bt_ayuda does not return until it closes. This
    // zero-delay timer runs inside that modal loop: it records the screen's position, size, title
    // and modality, then clicks Command1 to close it. With no active modal form it returns, and
    // the checks below fail.
    QTimer::singleShot(0, [&] {
        auto *terms = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (!terms)
            return;
        donde = terms->pos();
        tamano = terms->twipsGeometry().size();
        titulo = terms->windowTitle();
        modal = terms->isModal();
        clickControl(*terms, QStringLiteral("Command1"));
    });
    clickControl(f, QStringLiteral("bt_ayuda"));

    QCOMPARE(titulo, QStringLiteral("Condiciones de uso"));
    QVERIFY(modal);
    QCOMPARE(donde, f.control(QStringLiteral("Frame3"))->pos());
    // Its proportions kept, not the whole screen.
    QCOMPARE(tamano, QSize(qRound(12405 * ProporcionAncho), qRound(9360 * ProporcionAlto)));
    QVERIFY(f.isLoaded());
}

void tst_About::shownAgainAfterLeaving()
{
    TestInstallation inst;
    Connection &c = openConexion(inst, TestEngine::SQLite);
    crearBase(c);
    inst.platform().setProgramControl(std::make_shared<FakeProgramControl>());
    FRMABOUT f;
    f.showModeless();
    const QString version = texto(f, "Label7");
    const QRect boton = f.control(QStringLiteral("bt_salir"))->geometry();
    const QFont fuente = f.control(QStringLiteral("Label7"))->font();
    clickControl(f, QStringLiteral("bt_salir"));
    QVERIFY(!f.isLoaded());

    // The main menu keeps the box and shows it again: it looks as it did the first time.
    inst.platform().setScreenSize(QSize(800, 600));
    f.showModeless();
    inst.platform().setScreenSize(QSize(1024, 768));
    f.unload();
    f.showModeless();
    QCOMPARE(texto(f, "Label7"), version);
    QCOMPARE(f.control(QStringLiteral("bt_salir"))->geometry(), boton);
    QCOMPARE(f.control(QStringLiteral("Label7"))->font(), fuente);
    QCOMPARE(f.size(), QSize(1024, 768));
}

QTEST_MAIN(tst_About)
#include "tst_about.moc"
