/*
 * Tests a strip of buttons that a panel builds from records. Each test fills the panel with the
 * `fill` helper, which clears it, loads the records and draws them, in that order. The tests then
 * check which buttons appear and in what order, what a press by mouse or key reports, how the
 * arrow buttons scroll the strip, and how colours and pictures are chosen. A pressed button is
 * reported by its record's index in the loaded array, which differs from the button's position
 * once some records make no button.
 */
#include "ButtonPanel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class tst_ButtonPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneButtonPerRecordWithACode_data();
    void oneButtonPerRecordWithACode();
    void pressReportsTheRecord();
    void refillFromThePressHandler();
    void arrowsScrollTheStrip();
    void colourOption();
    void pictureOfARecordWithoutOne_data();
    void pictureOfARecordWithoutOne();
};

namespace {

// Builds n records numbered from 1 with captions "Empleado 0"… and codes 100, 101…; the colour
// alternates by i % 2, so record 0 gets 0 and record 1 gets 255. By default an empty record is
// appended, which the tests expect to yield no button because it has no code.
QVector<DatosBotonPanel> records(int n, bool trailingEmpty = true)
{
    QVector<DatosBotonPanel> out;
    for (int i = 0; i < n; ++i)
        out.append({.Numero = QString::number(i + 1),
                    .Color = QString::number(0x0000FF * (i % 2)),
                    .Caption = QStringLiteral("Empleado %1").arg(i),
                    .Codigo = QString::number(100 + i)});
    if (trailingEmpty)
        out.append(DatosBotonPanel{});
    return out;
}

// Clearing first is what lets a second fill replace the buttons rather than add to them (see the
// count of 1 after refilling below).
void fill(ButtonPanel &p, const QVector<DatosBotonPanel> &r)
{
    p.LimpiarBotones();
    p.CargarBotones(r);
    p.DibujarBotones();
}

} // namespace

void tst_ButtonPanel::oneButtonPerRecordWithACode_data()
{
    QTest::addColumn<QVector<DatosBotonPanel>>("registros");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("three and the empty end")
        << records(3) << QStringList{"Empleado 0", "Empleado 1", "Empleado 2"};
    QTest::newRow("only the empty element") << records(0) << QStringList{};
    QTest::newRow("nothing") << QVector<DatosBotonPanel>{} << QStringList{};
    // The middle record loses its code, so only two buttons appear and "Empleado 1" is skipped.
    auto gap = records(3);
    gap[1].Codigo.clear();
    QTest::newRow("a record without code") << gap << QStringList{"Empleado 0", "Empleado 2"};
}

void tst_ButtonPanel::oneButtonPerRecordWithACode()
{
    QFETCH(QVector<DatosBotonPanel>, registros);
    QFETCH(QStringList, captions);
    ButtonPanel p;
    p.resize(991, 138);
    p.PrepararPanel();
    fill(p, registros);
    QCOMPARE(p.buttonCount(), captions.size());
    QStringList shown;
    int lastX = -1;
    for (int i = 0; i < p.buttonCount(); ++i) {
        shown << p.button(i)->text();
        // Positions must rise strictly, so button i sits to the right of button i-1 in record
        // order.
        QVERIFY(p.button(i)->x() > lastX); // left to right, in array order
        lastX = p.button(i)->x();
        QVERIFY(p.button(i)->height() >= 60); // a target for a finger
    }
    QCOMPARE(shown, captions);
    // Filling again replaces the buttons.
    fill(p, records(1));
    QCOMPARE(p.buttonCount(), 1);
}

void tst_ButtonPanel::pressReportsTheRecord()
{
    ButtonPanel p;
    p.resize(991, 138);
    p.show();
    auto r = records(4);
    // With record 1 making no button, button 1 shows record 2: code 100 + 2 = "102", index 2.
    r[1].Codigo.clear(); // button 1 is record 2
    fill(p, r);
    // Before any press the index is -1.
    QCOMPARE(p.IndicePulsado(), -1);
    QSignalSpy spy(&p, &ButtonPanel::BotonPulsado);
    QTest::mouseClick(p.button(1), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("102"));
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Empleado 2"));
    QCOMPARE(spy.at(0).at(2).toInt(), 2);
    QCOMPARE(p.CodigoPulsado(), QStringLiteral("102"));
    QCOMPARE(p.CaptionPulsado(), QStringLiteral("Empleado 2"));
    QCOMPARE(p.IndicePulsado(), 2);

    // The keyboard presses too.
    p.button(0)->setFocus();
    QTest::keyClick(p.button(0), Qt::Key_Space);
    QCOMPARE(p.IndicePulsado(), 0);
    QCOMPARE(spy.size(), 2);
}

void tst_ButtonPanel::refillFromThePressHandler()
{
    ButtonPanel p;
    p.resize(991, 138);
    p.show();
    fill(p, records(3));
    // The handler rebuilds the panel while the pressed button's own click is still being handled;
    // the press must still be reported as index 2 and the panel must end with 5 buttons.
    connect(&p, &ButtonPanel::BotonPulsado, &p, [&p] { fill(p, records(5)); });
    QTest::mouseClick(p.button(2), Qt::LeftButton);
    QCOMPARE(p.buttonCount(), 5);
    QCOMPARE(p.IndicePulsado(), 2);
    // Runs pending deleteLater deletions so the replaced buttons are gone before the children are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(p.findChildren<QAbstractButton *>().size() - 2, 5); // and the two arrows
}

void tst_ButtonPanel::arrowsScrollTheStrip()
{
    ButtonPanel p;
    // Twenty buttons in 600 pixels overflow the strip, so the right arrow starts enabled and the
    // left one disabled.
    p.resize(600, 138);
    p.show();
    fill(p, records(20));
    auto *left = p.findChild<QToolButton *>(QStringLiteral("flechaIzquierda"));
    auto *right = p.findChild<QToolButton *>(QStringLiteral("flechaDerecha"));
    QVERIFY(left && right);
    QVERIFY(left->width() >= 48);
    QVERIFY(!left->isEnabled());
    QVERIFY(right->isEnabled());
    QScrollBar *bar = p.findChild<QScrollArea *>()->horizontalScrollBar();
    right->click();
    QVERIFY(bar->value() > 0);
    QVERIFY(left->isEnabled());
    // Forty further clicks are more than enough to reach the end; at the maximum the right arrow
    // turns off.
    for (int i = 0; i < 40; ++i)
        right->click();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!right->isEnabled());
    // The last button can be reached and pressed.
    QSignalSpy spy(&p, &ButtonPanel::BotonPulsado);
    QVERIFY(p.button(19)->isVisible());
    QTest::mouseClick(p.button(19), Qt::LeftButton);
    QCOMPARE(p.IndicePulsado(), 19);
    // A short strip needs no scrolling.
    fill(p, records(2));
    QVERIFY(!left->isEnabled() && !right->isEnabled());
}

void tst_ButtonPanel::colourOption()
{
    ButtonPanel p;
    p.resize(400, 138);
    p.setColorBotones(0xFFFFFF);
    fill(p, records(2));
    // Samples the pixel in the middle column, 10 pixels down, of the rendered button.
    const auto colourOf = [&p](int i) {
        const QImage img = p.button(i)->grab().toImage();
        return img.pixelColor(img.width() / 2, 10);
    };
    // With the option off, every button takes the panel colour set above, white; with it on, each
    // takes its record's colour.
    p.setOpcionColor(false);
    QCOMPARE(colourOf(1), QColor(Qt::white));
    p.setOpcionColor(true);
    QCOMPARE(colourOf(1), QColor(Qt::red)); // record 1's colour, 255
    QCOMPARE(colourOf(0), QColor(Qt::black));
}

// A record whose picture is missing or does not load gets the panel's drawing, so that no
// button is a blank square; a record with a number or a picture of its own keeps it.
void tst_ButtonPanel::pictureOfARecordWithoutOne_data()
{
    QTest::addColumn<QString>("imagen");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("conDibujo"); // the panel has a drawing for such records
    QTest::addColumn<QColor>("centro");  // in the middle of the button's picture
    // An empty picture path combined with a fallback drawing must show magenta; a file that fails
    // to load is treated the same way.
    QTest::newRow("no picture") << ""
                                << "" << true << QColor(Qt::magenta);
    QTest::newRow("a picture that does not load") << "no-existe.png"
                                                  << "" << true << QColor(Qt::magenta);
    QTest::newRow("its own picture") << "propia.png"
                                     << "" << true << QColor(Qt::darkGreen);
    QTest::newRow("a number") << ""
                              << "7" << true << QColor(Qt::white);
    QTest::newRow("a panel without a drawing") << ""
                                               << "" << false << QColor(Qt::white);
}

void tst_ButtonPanel::pictureOfARecordWithoutOne()
{
    QFETCH(QString, imagen);
    QFETCH(QString, numero);
    QFETCH(bool, conDibujo);
    QFETCH(QColor, centro);
    // The temporary folder holds a 40×40 dark green file for the "its own picture" row;
    // "no-existe.png" is resolved in the same folder and never created.
    QTemporaryDir dir;
    QPixmap propia(40, 40);
    propia.fill(Qt::darkGreen);
    QVERIFY(propia.save(dir.filePath(QStringLiteral("propia.png"))));
    ButtonPanel p;
    p.resize(400, 138);
    p.setColorBotones(0xFFFFFF);
    // Without a fallback, a record with no picture leaves the white button colour at the sampled
    // point.
    if (conDibujo)
        p.setFallbackPicture([](const QSize &size) {
            QPixmap pm(size);
            pm.fill(Qt::magenta);
            return pm;
        });
    fill(p,
         {{.Numero = numero,
           .Imagen = imagen.isEmpty() ? QString() : dir.filePath(imagen),
           .Caption = QStringLiteral("Juan"),
           .Codigo = QStringLiteral("1")}});
    QCOMPARE(p.buttonCount(), 1);
    const QImage img = p.button(0)->grab().toImage();
    // The picture takes the upper part of the button, above its caption; a number is drawn in
    // its middle, so the point looked at lies beside it.
    QCOMPARE(img.pixelColor(img.width() / 2 - 12, img.height() / 3), centro);
}

// QTEST_MAIN creates the application object that the widgets and mouse and key events need.
QTEST_MAIN(tst_ButtonPanel)
#include "tst_buttonpanel.moc"
