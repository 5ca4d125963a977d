/*
 * Tests the frmAviso confirmation window: its answers from the keyboard, closing by the window
 * manager, placement at the caller's rectangle, fitting on the screen when no rectangle is given,
 * and translating its buttons but not its text lines. Before each test, init builds a new
 * installation with an SQLite database holding the colour, terminal-option and translation tables.
 * Each test drives the modal window through the local preguntar helper, which runs the test's
 * actions from the window's own event loop once the window is active. Each answer is checked two
 * ways: by the value preguntar returns and by GlobalesDeStock().RespuestaAviso. cleanup fails the
 * test if any error text was shown.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "GlobalesStock.h"
#include "ScreenFixtures.h"
#include "Semillas.h"
#include "frmAviso.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

class tst_Aviso : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void teclas_data();
    void teclas();
    void cierreDelSistemaCancela();
    void lugarDelLlamador();
    void sinLugarCabeEnPantalla_data();
    void sinLugarCabeEnPantalla();
    void traduceSusBotonesNoLasLineas();

private:
    // Created in init and released in cleanup, so no database or platform state passes from one
    // test to the next.
    std::unique_ptr<TestInstallation> m_inst;
};

namespace {

// Creates only the tables the window reads; colours are seeded, while terminal options and
// translations start empty, so captions stay as written unless a test adds rows.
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

// Shows the window modally and, once it is up, runs `mientras` on it; returns its answer.
bool preguntar(frmAviso &aviso, const std::function<void(frmAviso &)> &mientras)
{
    bool hecho = false;
    // A zero timer queued before the modal call fires from inside the loop that aviso.preguntar()
    // runs, so the actions see the window already shown.
    QTimer::singleShot(0, &aviso, [&] {
        if (waitUntilActive(&aviso))
            mientras(aviso);
        // Set even when the wait fails, so the warning below means only that the timer never fired
        // before the window returned.
        hecho = true;
        // A window the keys left open is closed here, so the test never hangs.
        if (aviso.isVisible())
            QTimer::singleShot(0, &aviso, [&] { aviso.unload(); });
    });
    // Returns only once the window has closed, whether it was closed by the actions or by the
    // unload queued above.
    const bool si = aviso.preguntar();
    if (!hecho)
        qWarning("the window was never shown");
    return si;
}

} // namespace

void tst_Aviso::initTestCase()
{
    RegistrarEntornoStock();
}

void tst_Aviso::init()
{
    // Resets every stock global first, so an answer left in RespuestaAviso by an earlier test
    // cannot satisfy this one.
    GlobalesDeStock() = {};
    GlobalesDeStock().IdColor = 1;
    GlobalesDeStock().Idioma = QStringLiteral("CASTELLANO");
    m_inst = std::make_unique<TestInstallation>();
    crearBase(openConexion(*m_inst, TestEngine::SQLite));
}

void tst_Aviso::cleanup()
{
    // Read before the error window is closed, because closing it may clear the text; the
    // comparison comes last because a failing QCOMPARE returns at once, and the connection and
    // installation must still be released.
    const QString logged = shownErrorText();
    CerrarVentanaError();
    ConexionSlot().reset();
    m_inst.reset();
    QCOMPARE(logged, QString());
}

void tst_Aviso::teclas_data()
{
    // Each row gives the keys pressed, the answer stored before the window opens, the answer
    // expected afterwards, and whether the window is still open after the keys.
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("respuestaPrevia");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<bool>("sigueAbierta");
    // The rows show that Enter and Space press the focused default button, that one Tab moves
    // focus to the other button and that a second Tab brings it back.
    QTest::newRow("Enter at once accepts") << QList<int>{Qt::Key_Return} << ""
                                           << "ACEPTAR" << false;
    QTest::newRow("space accepts") << QList<int>{Qt::Key_Space} << "CANCELAR"
                                   << "ACEPTAR" << false;
    QTest::newRow("Tab then Enter cancels") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "ACEPTAR"
                                            << "CANCELAR" << false;
    QTest::newRow("Tab twice then Enter accepts")
        << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << ""
        << "ACEPTAR" << false;
    // Escape does nothing: the window stays, and the earlier answer does not come back.
    QTest::newRow("Escape stays") << QList<int>{Qt::Key_Escape} << "ACEPTAR"
                                  << "CANCELAR" << true;
}

void tst_Aviso::teclas()
{
    QFETCH(QList<int>, teclas);
    QFETCH(QString, respuestaPrevia);
    QFETCH(QString, respuesta);
    QFETCH(bool, sigueAbierta);
    // A stale answer is stored first, so the check proves the window wrote its own answer.
    GlobalesDeStock().RespuestaAviso = respuestaPrevia;
    frmAviso aviso;
    aviso.setTextos(QStringLiteral("ESTA HACIENDO UNA ENTRADA DE "),
                    QStringLiteral("TONICA"),
                    QStringLiteral("CANTIDAD = 2,5"));
    bool abierta = false;
    const bool si = preguntar(aviso, [&](frmAviso &a) {
        // Keys go to whichever widget holds focus, so a Tab changes where the following Enter
        // lands.
        for (int tecla : teclas)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
        // Read before the helper's fallback unload, which would otherwise hide the window in every
        // row.
        abierta = a.isVisible();
    });
    QCOMPARE(abierta, sigueAbierta);
    QCOMPARE(GlobalesDeStock().RespuestaAviso, respuesta);
    // The return value must be true exactly when the stored answer is ACEPTAR.
    QCOMPARE(si, respuesta == QLatin1String("ACEPTAR"));
}

void tst_Aviso::cierreDelSistemaCancela()
{
    // The same window object is asked twice, to show that an earlier acceptance does not carry
    // over to the second showing.
    frmAviso aviso;
    // Accepted once, then shown again and closed by the window manager.
    QVERIFY(preguntar(aviso, [](frmAviso &a) { clickControl(a, QStringLiteral("command1")); }));
    QCOMPARE(GlobalesDeStock().RespuestaAviso, QStringLiteral("ACEPTAR"));
    // close() stands for the window manager's close; it must count as a cancel and must not leave
    // the window visible.
    QVERIFY(!preguntar(aviso, [](frmAviso &a) { a.close(); }));
    QCOMPARE(GlobalesDeStock().RespuestaAviso, QStringLiteral("CANCELAR"));
    QVERIFY(!aviso.isVisible());
}

void tst_Aviso::lugarDelLlamador()
{
    // Screen size is set before the window is built, so any placement logic sees this size.
    m_inst->platform().setScreenSize(QSize(1366, 768));
    frmAviso aviso;
    // The rectangle is in the units that Form::twipsGeometry reports, and the window must take it
    // exactly, without clamping it to the screen.
    const QRect lugar(1500, 3000, 12000, 4500);
    aviso.setLugar(lugar);
    // The background is given as a decimal string, and formBackColour must return the same number.
    aviso.COLORFondo = QStringLiteral("8421631");
    QRect visto;
    QRect marco;
    qint64 fondo = 0;
    preguntar(aviso, [&](frmAviso &a) {
        visto = Form::twipsGeometry(&a);
        marco = a.control(QStringLiteral("fr_SeparacionH1"))->geometry();
        fondo = a.formBackColour();
        clickControl(a, QStringLiteral("command2"));
    });
    QCOMPARE(visto, lugar);
    // The frame covers the whole window at the caller's size.
    QCOMPARE(marco, QRect(QPoint(0, 0), Form::toPixels(lugar).size()));
    QCOMPARE(fondo, qint64(8421631));
}

void tst_Aviso::sinLugarCabeEnPantalla_data()
{
    QTest::addColumn<QSize>("pantalla");
    // A small and a large screen, so the default layout must fit at both ends.
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void tst_Aviso::sinLugarCabeEnPantalla()
{
    QFETCH(QSize, pantalla);
    m_inst->platform().setScreenSize(pantalla);
    frmAviso aviso;
    preguntar(aviso, [&](frmAviso &a) {
        // Control geometries are relative to the window, so they are compared with a rectangle at
        // the origin of the window's own size.
        const QRect ventana(QPoint(0, 0), a.size());
        for (const char *boton : {"command1", "command2", "Label1"}) {
            const QRect r = a.control(QLatin1String(boton))->geometry();
            QVERIFY2(ventana.contains(r), boton);
        }
        // The window itself must lie inside the screen rectangle.
        QVERIFY(QRect(QPoint(0, 0), pantalla).contains(a.geometry()));
        clickControl(a, QStringLiteral("command2"));
    });
}

void tst_Aviso::traduceSusBotonesNoLasLineas()
{
    // With CATALA selected, the window looks up its captions in traducciones.
    GlobalesDeStock().Idioma = QStringLiteral("CATALA");
    // TONICA gets a translation too, so the check proves that text lines are left untranslated
    // even when a translation exists.
    for (const auto &[de, a] : {std::pair{"Aceptar", "Acceptar"},
                                std::pair{"Cancelar", "Cancel·lar"},
                                std::pair{"TONICA", "TRADUCIDA"}})
        Conexion().execute(QStringLiteral("insert into traducciones (caption, traduccion) values "
                                          "(?, ?)"),
                           {QString::fromUtf8(de), QString::fromUtf8(a)});
    PreguntaAviso pregunta{.linea1 = QStringLiteral("ESTA HACIENDO UNA BAJA DE PRODUCTO"),
                           .linea2 = QStringLiteral("TONICA"),
                           .linea3 = QStringLiteral("CANTIDAD = 1")};
    frmAviso aviso;
    aviso.setTextos(pregunta.linea1, pregunta.linea2, pregunta.linea3);
    QStringList vistos;
    preguntar(aviso, [&](frmAviso &a) {
        for (const char *nombre : {"command1", "command2"})
            vistos << a.ctl<QPushButton>(QLatin1String(nombre))->text();
        vistos << a.ctl<QLabel>(QStringLiteral("Label2"))->text();
        // Enter answers the window so that preguntar returns without the fallback unload.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(vistos,
             (QStringList{QStringLiteral("Acceptar"),
                          QString::fromUtf8("Cancel·lar"),
                          QStringLiteral("TONICA")}));
}

QTEST_MAIN(tst_Aviso)
#include "tst_aviso.moc"
