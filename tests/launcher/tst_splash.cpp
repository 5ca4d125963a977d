/*
 * Checks the splash dialog for each edition: its title text and colour, which banner image shows,
 * its frameless window, a greeting label that cycles through five languages on a one-second timer
 * and ends in Spanish, and a six-second precise timer that closes it. Each test creates a
 * TestInstallation, builds a frmSplash from an edition string and calls showModeless before
 * reading any controls. Timers are driven by invoking their timeout signal directly, so no test
 * waits in real time.
 */
#include "TestSupport.h"
#include "frmSplash.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class tst_Splash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tituloYBannerDeCadaEdicion_data();
    void tituloYBannerDeCadaEdicion();
    void saludoDaUnaVueltaYSeQuedaEnEspanol();
    void seCierraALosSeisSegundos();
};

// There is one row per known edition, plus "PANADERIA" for any other edition, which gets the
// fallback title and leaves all three banners visible.
void tst_Splash::tituloYBannerDeCadaEdicion_data()
{
    QTest::addColumn<QString>("edicion");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("visibles");
    QTest::newRow("restaurante") << "RESTAURANTE"
                                 << "Merlux - Hosteleria" << QStringList{"Image2"};
    QTest::newRow("copas") << "COPAS"
                           << "Merlux - Copas - Discos - Pubs" << QStringList{"Image3"};
    QTest::newRow("fastfood") << "FASTFOOD"
                              << "Merlux - Fast Food" << QStringList{"Image4"};
    QTest::newRow("otra") << "PANADERIA"
                          << "Tezmarin" << QStringList{"Image2", "Image3", "Image4"};
}

void tst_Splash::tituloYBannerDeCadaEdicion()
{
    QFETCH(QString, edicion);
    QFETCH(QString, titulo);
    QFETCH(QStringList, visibles);
    TestInstallation inst;
    frmSplash splash(edicion);
    splash.showModeless();

    auto *lb = splash.ctl<QLabel>(QStringLiteral("lb_titulo"));
    QCOMPARE(lb->text(), titulo);
    QCOMPARE(Form::foreColour(lb), qint64(0x400000));
    // The label widens to its whole text.
    QVERIFY(lb->width() >= lb->fontMetrics().horizontalAdvance(titulo));
    QStringList shown;
    // All three images must share Image2's top-left position in twips, so only their visibility
    // tells them apart.
    const QRect sitio = Form::twipsGeometry(splash.control(QStringLiteral("Image2")));
    for (const char *imagen : {"Image2", "Image3", "Image4"}) {
        QWidget *w = splash.control(QLatin1String(imagen));
        QCOMPARE(Form::twipsGeometry(w).topLeft(), sitio.topLeft());
        if (w->isVisible())
            shown << QLatin1String(imagen);
    }
    QCOMPARE(shown, visibles);
    // The second argument picks an element of the lbl_titulo control array: 0 is the first label
    // and 1 the second.
    QCOMPARE(splash.ctl<QLabel>(QStringLiteral("lbl_titulo"), 0)->text(),
             QStringLiteral("Kelmora"));
    QCOMPARE(splash.ctl<QLabel>(QStringLiteral("lbl_titulo"), 1)->text(),
             QStringLiteral("Presenta..."));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
}

void tst_Splash::saludoDaUnaVueltaYSeQuedaEnEspanol()
{
    TestInstallation inst;
    frmSplash splash(QStringLiteral("FASTFOOD"));
    splash.showModeless();
    QTimer *saludo = splash.timer(QStringLiteral("tr_saludo"));
    QCOMPARE(saludo->interval(), 1000);
    QVERIFY(saludo->isActive());

    auto *lb = splash.ctl<QLabel>(QStringLiteral("lb_saludo"));
    QStringList vistos{lb->text()};
    // Traced: ticks 1 to 4 show Welcome, Benvenuto, Bienvenue and Boa vinda. Tick 5 returns to
    // Bienvenido and stops the timer. Tick 6 finds it inactive and sends nothing, so seven texts
    // are collected.
    for (int tic = 1; tic <= 6; ++tic) {
        if (saludo->isActive())
            QMetaObject::invokeMethod(saludo, "timeout", Qt::DirectConnection);
        vistos << lb->text();
        QCOMPARE(saludo->isActive(), tic < 5);
    }
    QCOMPARE(vistos,
             (QStringList{"* * Bienvenido * *",
                          "* * Welcome * *",
                          "* * Benvenuto * *",
                          "* * Bienvenue * *",
                          "* * Boa vinda * *",
                          "* * Bienvenido * *",
                          "* * Bienvenido * *"}));

    // A greeting it does not know is left alone.
    lb->setText(QStringLiteral("Hola"));
    // The timer is already stopped, but invoking timeout directly still runs its handler.
    QMetaObject::invokeMethod(saludo, "timeout", Qt::DirectConnection);
    QCOMPARE(lb->text(), QStringLiteral("Hola"));
}

void tst_Splash::seCierraALosSeisSegundos()
{
    TestInstallation inst;
    frmSplash splash(QStringLiteral("COPAS"));
    QSignalSpy cerrada(&splash, &QDialog::finished);
    splash.showModeless();
    // Six seconds to the dot, time for the greeting's round of one-second steps.
    QTimer *cierre = splash.timer(QStringLiteral("Timer1"));
    QVERIFY(cierre->isActive());
    QCOMPARE(cierre->interval(), 6000);
    QCOMPARE(cierre->timerType(), Qt::PreciseTimer);
    QTimer *saludo = splash.timer(QStringLiteral("tr_saludo"));
    QCOMPARE(saludo->interval(), 1000);

    // The greeting goes round once and stops before the time is up.
    for (int tic = 0; tic < 10 && saludo->isActive(); ++tic)
        QMetaObject::invokeMethod(saludo, "timeout", Qt::DirectConnection);
    QVERIFY(!saludo->isActive());
    QCOMPARE(cerrada.size(), 0);
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.ctl<QLabel>(QStringLiteral("lb_saludo"))->text(),
             QStringLiteral("* * Bienvenido * *"));

    // The time is up: the splash goes.
    QMetaObject::invokeMethod(cierre, "timeout", Qt::DirectConnection);
    // QTRY_COMPARE keeps processing events until finished arrives or its timeout passes, so a
    // close delivered through the event loop is still counted.
    QTRY_COMPARE(cerrada.size(), 1);
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
