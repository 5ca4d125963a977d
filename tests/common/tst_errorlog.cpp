#include "DataSource.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QWindow>

class tst_ErrorLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { CerrarVentanaError(); }
    void keepsOnlyTheLastFailure_data();
    void keepsOnlyTheLastFailure();
    void windowShowsCodeAtTheTopRight();
    void windowShowsTheWholeCode_data();
    void windowShowsTheWholeCode();
    void windowShowsAgainOverLaterForms();
    void unwritableLogNeverStopsTheCaller();
    void trapKeepsTheFailurePendingUntilLogged();
    void failuresToldAsAVenueUnderstandsThem_data();
    void failuresToldAsAVenueUnderstandsThem();
};

void tst_ErrorLog::keepsOnlyTheLastFailure_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("module site") << "**Error Nro:  42"
                                 << "Tabla no encontrada"
                                 << QByteArray(
                                        "**Error Nro:  42, Descripcion: Tabla no encontrada\r\n");
    QTest::newRow("single blank") << "**Error Nro: 15"
                                  << "x" << QByteArray("**Error Nro: 15, Descripcion: x\r\n");
    QTest::newRow("empty description") << "frmClave1024_Load"
                                       << "" << QByteArray("frmClave1024_Load, Descripcion: \r\n");
    QTest::newRow("screen site")
        << "frmopciones1024  209-2"
        << "Año 'malo'"
        << QString::fromUtf8("frmopciones1024  209-2, Descripcion: Año 'malo'\r\n").toLocal8Bit();
    // An engine's text of several lines (the statement quoted after the error) stays one line.
    QTest::newRow("description of several lines")
        << "frmEntradaStock_Load"
        << "ERROR:  relation \"x\" does not exist\nLINE 1: select a from x\r\n   \n"
        << QByteArray("frmEntradaStock_Load, Descripcion: ERROR:  relation \"x\" does not exist "
                      "LINE 1: select a from x\r\n");
    // What the engine's words would not tell a venue.
    QTest::newRow("another computer's lock")
        << "frmEntradaStock_Load"
        << "ERROR:  canceling statement due to lock timeout\n(55P03) QPSQL: Unable to prepare "
           "statement"
        << (QStringLiteral("frmEntradaStock_Load, Descripcion: ") + TextoBaseOcupada()
            + QStringLiteral("\r\n"))
               .toLocal8Bit();
}

void tst_ErrorLog::keepsOnlyTheLastFailure()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(QByteArray, line);
    TestInstallation inst;
    QVERIFY(GrabarError(QStringLiteral("**Error Nro:  1"),
                        QStringLiteral("primer fallo largo, mucho más largo")));
    QVERIFY(GrabarError(code, description));
    QCOMPARE(errorLogBytes(inst), line);
}

void tst_ErrorLog::windowShowsCodeAtTheTopRight()
{
    TestInstallation inst;
    GrabarError(QStringLiteral("**Error Nro:  6"), QStringLiteral("primero"));
    GrabarError(QStringLiteral("**Error Nro:  48"), QStringLiteral("El archivo no existe"));
    frmError *w = VentanaError();
    QVERIFY(w && w->isVisible());
    auto *label = w->ctl<QLabel>(QStringLiteral("lblError"));
    QCOMPARE(label->text(), QStringLiteral("**Error Nro:  48/Reparando..."));
    QCOMPARE(label->toolTip(), QStringLiteral("El archivo no existe"));
    QCOMPARE(w->ctl<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Error:"));
    QCOMPARE(w->size(), QSize(279, 24)); // 4185 x 360 twips
    QCOMPARE(w->pos(), QPoint(1024 - w->width(), 0));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
}

void tst_ErrorLog::windowShowsTheWholeCode_data()
{
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<QString>("codigo");
    const QString largo = QStringLiteral("frmTraspasosConsumoInterno_cmdAceptarBaja_Click");
    // Wider than any screen: only more lines hold it.
    const QString enorme = QStringLiteral("frmopciones1024  209-2 ").repeated(8).trimmed();
    for (const QSize &s : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        const QString tam = QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        QTest::addRow("%s, configuration site", qPrintable(tam))
            << s << QStringLiteral("frmopciones1024  237");
        QTest::addRow("%s, handler of a long form name", qPrintable(tam)) << s << largo;
        QTest::addRow("%s, wider than the screen", qPrintable(tam)) << s << enorme;
    }
}

// The code and "/Reparando..." are read whole, on one line while the screen is wide enough,
// and the window keeps to the top right corner of the screen.
void tst_ErrorLog::windowShowsTheWholeCode()
{
    QFETCH(QSize, pantalla);
    QFETCH(QString, codigo);
    TestInstallation inst;
    inst.platform().setScreenSize(pantalla);
    GrabarError(codigo, QStringLiteral("fallo"));
    frmError *w = VentanaError();
    QVERIFY(w && w->isVisible());
    auto *label = w->ctl<QLabel>(QStringLiteral("lblError"));
    const QString texto = codigo + QStringLiteral("/Reparando...");
    QCOMPARE(label->text(), texto);
    const QRect necesario = label->fontMetrics().boundingRect(
        QRect(0, 0, label->width(), 100000), Qt::TextWordWrap | Qt::AlignHCenter, texto);
    QVERIFY2(necesario.width() <= label->width() && necesario.height() <= label->height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(necesario.width())
                            .arg(necesario.height())
                            .arg(label->width())
                            .arg(label->height())));
    if (label->fontMetrics().horizontalAdvance(texto) < pantalla.width() - 60)
        QVERIFY2(necesario.height() < 2 * label->fontMetrics().height(), "not on one line");
    QVERIFY(w->rect().contains(label->geometry()));
    QCOMPARE(w->geometry().right(), pantalla.width() - 1);
    QCOMPARE(w->y(), 0);
    QVERIFY(w->x() >= 0);

    // A short code afterwards: the window of its design size again.
    GrabarError(QStringLiteral("**Error Nro:  6"), QStringLiteral("corto"));
    QCOMPARE(w->size(), QSize(279, 24));
    QCOMPARE(w->pos(), QPoint(pantalla.width() - 279, 0));
}

// Stacked by the program (the stacking itself is tested on a display of its own, in
// principal_ventanaerror): never kept on top, or the screens opened later would stay under it.
void tst_ErrorLog::windowShowsAgainOverLaterForms()
{
    TestInstallation inst;
    GrabarError(QStringLiteral("**Error Nro:  6"), QStringLiteral("antes del menú"));
    frmError *w = VentanaError();
    QVERIFY(w);

    // A full-screen window opened after the window was created covers its corner.
    QWidget pantalla;
    pantalla.setGeometry(QRect(QPoint(0, 0), inst.platform().screenSize()));
    pantalla.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pantalla));

    GrabarError(QStringLiteral("**Error Nro:  48"), QStringLiteral("El archivo no existe"));
    QVERIFY(w->isVisible());
    // What the window system is asked for (the headless platform keeps no stacking order).
    QVERIFY(w->windowHandle());
    QVERIFY(w->windowHandle()->isVisible());
    QVERIFY(!(w->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    QVERIFY(w->windowHandle()->flags() & Qt::BypassWindowManagerHint);
}

void tst_ErrorLog::unwritableLogNeverStopsTheCaller()
{
    TestInstallation inst;
    // A folder in the log's place cannot be opened for writing, not even by root.
    QVERIFY(QDir(inst.programFolder()).mkdir(QStringLiteral("Errores.log")));
    QVERIFY(!GrabarError(QStringLiteral("**Error Nro:  2"), QStringLiteral("disco lleno")));
    QCOMPARE(VentanaError()->ctl<QLabel>(QStringLiteral("lblError"))->text(),
             QStringLiteral("**Error Nro:  2/Reparando..."));
    QVERIFY(VentanaError()->isVisible());
}

void tst_ErrorLog::trapKeepsTheFailurePendingUntilLogged()
{
    TestInstallation inst;
    ErrorTrap trap;
    QVERIFY(trap.run([] {}));
    QVERIFY(!trap.logIfPending(QStringLiteral("**Error Nro:  5")));
    QVERIFY(errorLogBytes(inst).isEmpty());
    QVERIFY(!trap.run([] { throw DbError(QStringLiteral("primero")); }));
    QVERIFY(!trap.run([] { throw DbError(QStringLiteral("segundo")); }));
    QVERIFY(trap.run([] {})); // a later step that works leaves the failure pending
    QVERIFY(trap.pending());
    QVERIFY(trap.logIfPending(QStringLiteral("**Error Nro:  5")));
    QCOMPARE(errorLogBytes(inst), QByteArray("**Error Nro:  5, Descripcion: segundo\r\n"));
    QVERIFY(!trap.pending());
}

void tst_ErrorLog::failuresToldAsAVenueUnderstandsThem_data()
{
    QTest::addColumn<bool>("servidor");
    QTest::addColumn<QString>("motor");
    QTest::addColumn<QString>("dicho");
    const QString ocupada = TextoBaseOcupada();
    const QString lleno = QStringLiteral(
        "No queda espacio en el disco del servidor de la base de datos (192.0.2.7): no se ha "
        "podido guardar nada. Libere espacio en ese disco y vuelva a intentarlo.");
    const QString perdida = TextoConexionServidorPerdida();
    const QString falta = QStringLiteral(
        "Falta en la base de datos una tabla o una columna que el programa necesita.\n\n");
    const QString clave
        = QStringLiteral("Ya hay en la base de datos un registro con la misma clave.\n\n");
    QTest::newRow("SQLite busy") << false << "database is locked" << ocupada;
    QTest::newRow("server lock time-out")
        << true << "ERROR:  canceling statement due to lock timeout\n(55P03)" << ocupada;
    QTest::newRow("Spanish server's lock time-out")
        << true
        << "ERROR:  cancelando la sentencia debido a que se agotó el tiempo de espera de "
           "candados (locks)\n(55P03)"
        << ocupada;
    QTest::newRow("server lock not obtained")
        << true << "could not obtain lock on row in relation \"opciones\" (55P03)" << ocupada;
    QTest::newRow("server disk full")
        << true << "could not extend file \"base/16384/2619\": No space left on device (53100)"
        << lleno;
    QTest::newRow("Spanish server's disk full")
        << true
        << "ERROR:  no se pudo extender el archivo «base/16384/2619»: No queda espacio en el "
           "dispositivo\n(53100)"
        << lleno;
    // The server ended the session: its reopening tells what was not saved.
    QTest::newRow("server's session ended")
        << true
        << "FATAL:  terminating connection due to administrator command\nserver closed the "
           "connection unexpectedly\n(57P01)"
        << perdida;
    QTest::newRow("closed connection read with the farewell")
        << true
        << "FATAL:  terminando la conexión debido a una orden del administrador\nserver closed "
           "the connection unexpectedly\n()"
        << perdida;
    QTest::newRow("Spanish server's session ended")
        << true
        << "FATAL:  terminando la conexión debido a una orden del administrador\nserver closed "
           "the connection unexpectedly\n(57P01)"
        << perdida;
    // What is missing or taken is named by the engine's text, which follows the cause.
    QTest::newRow("SQLite's missing table")
        << false << "no such table: colores" << falta + QStringLiteral("no such table: colores");
    QTest::newRow("Spanish server's missing column")
        << true << "ERROR:  no existe la columna «regocx»\n(42703)"
        << falta + QStringLiteral("ERROR:  no existe la columna «regocx»\n(42703)");
    QTest::newRow("SQLite's key clash")
        << false << "UNIQUE constraint failed: clientes.codigo"
        << clave + QStringLiteral("UNIQUE constraint failed: clientes.codigo");
    QTest::newRow("Spanish server's key clash")
        << true << "ERROR:  llave duplicada viola restricción de unicidad «t_pkey»\n(23505)"
        << clave
               + QStringLiteral(
                   "ERROR:  llave duplicada viola restricción de unicidad «t_pkey»\n(23505)");
    // Said within a screen's own words, the engine's text is told once.
    QTest::newRow("told within a screen's words")
        << false
        << QStringLiteral("No se pudo preparar el informe \"x\": ") + falta
               + QStringLiteral("no such table: informes")
        << QStringLiteral("No se pudo preparar el informe \"x\": ") + falta
               + QStringLiteral("no such table: informes");
    // A failed write on disks with room left is not said to be a full disk.
    QTest::newRow("I/O error, disks with room") << false << "disk I/O error"
                                                << "disk I/O error";
    QTest::newRow("anything else")
        << true << "ERROR:  error de sintaxis en o cerca de «selec»\n(42601)"
        << "ERROR:  error de sintaxis en o cerca de «selec»\n(42601)";
    // A server's words without their code are not read: the server may speak any language.
    QTest::newRow("server's words alone") << true << "relation \"x\" does not exist"
                                          << "relation \"x\" does not exist";
}

void tst_ErrorLog::failuresToldAsAVenueUnderstandsThem()
{
    QFETCH(bool, servidor);
    QFETCH(QString, motor);
    QFETCH(QString, dicho);
    TestInstallation inst;
    if (servidor)
        DataSource::write(QStringLiteral("Hosteleria"),
                          {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                           {QStringLiteral("Servername"), QStringLiteral("192.0.2.7")},
                           {QStringLiteral("Database"), QStringLiteral("hosteleria")}},
                          DataSource::Scope::User);
    else
        inst.addSqliteSource(QStringLiteral("Hosteleria"));
    QCOMPARE(ExplicarFallo(motor), dicho);
    // Told once, it is told the same again.
    QCOMPARE(ExplicarFallo(dicho), dicho);
    // Where the driver's own text must be shown, it follows a cause that stands for it.
    const QString detalle = ExplicarFalloConDetalle(motor);
    if (dicho == motor || dicho.contains(motor))
        QCOMPARE(detalle, dicho);
    else
        QCOMPARE(detalle, dicho + QStringLiteral("\n\n") + motor);
    QCOMPARE(ExplicarFalloConDetalle(detalle), detalle);
    // The platform's windows tell it the same.
    QCOMPARE(DbError::explained(motor), dicho);
}

QTEST_MAIN(tst_ErrorLog)
#include "tst_errorlog.moc"
