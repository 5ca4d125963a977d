/*
 * Checks that CargarPanelBotones replaces a panel's old buttons with one button per filled entry
 * and then sets its options. The button colour comes from the entries, OpcionColor from the
 * argument and Animacion from Entorno().AnimacionesActivas, each overriding what was set before.
 */
#include "CargarPanelBotones.h"
#include "Entorno.h"

#include <QTest>

class tst_PanelBotones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillsAndSetsOptionsAfterwards_data();
    void fillsAndSetsOptionsAfterwards();
};

void tst_PanelBotones::fillsAndSetsOptionsAfterwards_data()
{
    QTest::addColumn<bool>("animaciones");
    QTest::addColumn<bool>("opcionColor");
    QTest::addColumn<int>("animacion");
    QTest::newRow("animations on") << true << true << 1;
    QTest::newRow("animations off") << false << false << 0;
}

void tst_PanelBotones::fillsAndSetsOptionsAfterwards()
{
    QFETCH(bool, animaciones);
    QFETCH(bool, opcionColor);
    QFETCH(int, animacion);
    // Entorno is reset here because this class has no init slot.
    Entorno() = {};
    Entorno().AnimacionesActivas = animaciones;
    ButtonPanel panel;
    panel.resize(991, 138);
    panel.setColorBotones(0xC0C0C0);
    // Deliberately non-default values, so the checks show that loading overwrote them.
    panel.setAnimacion(-1);
    // What a screen had before is cleared.
    panel.CargarBotones({{.Caption = "Viejo", .Codigo = "9"}});
    panel.DibujarBotones();

    // Three entries, of which only two are filled; the default-constructed third yields no button,
    // so the count is 2.
    QVector<DatosBotonPanel> salones(3);
    salones[0]
        = {.Numero = "1", .Color = "16777215", .Caption = "Terraza", .Codigo = "100", .Tipo = 2};
    salones[1] = {.Numero = "2",
                  .Color = "16777215",
                  .Caption = "Barra",
                  .Codigo = "101",
                  .Tipo = 1,
                  .Valor = 10};
    CargarPanelBotones(panel, salones, opcionColor);

    QCOMPARE(panel.buttonCount(), 2);
    QCOMPARE(panel.button(0)->text(), QStringLiteral("Terraza"));
    QCOMPARE(panel.button(1)->text(), QStringLiteral("Barra"));
    // The decimal colour string 16777215 equals 0xFFFFFF.
    QCOMPARE(panel.ColorBotones(), 0xFFFFFF);
    QCOMPARE(panel.OpcionColor(), opcionColor);
    QCOMPARE(panel.Animacion(), animacion);
}

QTEST_MAIN(tst_PanelBotones)
#include "tst_panelbotones.moc"
