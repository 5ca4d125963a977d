// The drawn exit picture on buttons of the sizes the screens give it: the symbol and the words
// both inside the picture, side by side or stacked, and the words as large as the button lets
// them be.

#include "Pictures.h"

#include <QFontMetricsF>
#include <QTest>

class tst_Pictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitLayout_data();
    void exitLayout();
};

void tst_Pictures::exitLayout_data()
{
    QTest::addColumn<QSize>("boton");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("minimo"); // smallest letter size that still reads well there
    QTest::addColumn<bool>("apilado");
    // Goods received's exit at 800x600 and at 1920x1080.
    QTest::newRow("small, square-ish") << QSize(87, 63) << "Salir" << 14 << false;
    QTest::newRow("large, square-ish") << QSize(210, 152) << "Salir" << 30 << false;
    QTest::newRow("wide") << QSize(300, 60) << "Salir del programa" << 17 << false;
    QTest::newRow("wide, long words") << QSize(180, 48) << "Salir del programa" << 10 << false;
    QTest::newRow("narrow and tall") << QSize(60, 130) << "Salir" << 12 << true;
    QTest::newRow("tiny") << QSize(23, 17) << "Salir" << 7 << false;
}

void tst_Pictures::exitLayout()
{
    QFETCH(QSize, boton);
    QFETCH(QString, caption);
    QFETCH(int, minimo);
    QFETCH(bool, apilado);
    const Pictures::ExitLayout l = Pictures::exitLayout(boton, caption);
    QVERIFY2(l.pixels >= minimo, qPrintable(QString::number(l.pixels)));
    QCOMPARE(l.stacked, apilado);
    // Inside the button, less the style's frame, and drawn at that size.
    QVERIFY(l.picture.width() <= boton.width() - 8 && l.picture.height() <= boton.height() - 8);
    QCOMPARE(Pictures::exitPicture(caption)(boton).size(), l.picture);
    const QRectF picture(QPointF(0, 0), QSizeF(l.picture));
    QVERIFY(picture.contains(l.symbol));
    QVERIFY(picture.contains(l.words));
    QVERIFY(!l.symbol.intersects(l.words));
    // The words on one line where a readable size allows it.
    const QFontMetricsF fm(Pictures::exitFont(l.pixels));
    if (l.pixels > 7) {
        QVERIFY(fm.horizontalAdvance(caption) <= l.words.width());
        QVERIFY(fm.height() <= l.words.height());
    }
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
