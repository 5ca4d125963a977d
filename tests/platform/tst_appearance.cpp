// The fonts the programs draw with and Qt's own texts: the same on every machine the
// installation sets up, whatever other fonts and whatever locale the machine has.

#include "Appearance.h"
#include "Fonts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>
#include <QToolBar>

#include <algorithm>

namespace {

QString sinAtajo(QString texto)
{
    return texto.remove(QLatin1Char('&')).trimmed();
}

// Every text a user reads on a shown window: captions of buttons, labels and frame titles, and
// the texts and tool tips of its tool bar's actions.
QStringList textosVisibles(const QWidget &ventana)
{
    QStringList textos;
    for (const QWidget *w : ventana.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&ventana))
            continue;
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            textos << sinAtajo(b->text());
        else if (auto *l = qobject_cast<const QLabel *>(w))
            textos << sinAtajo(l->text());
        else if (auto *g = qobject_cast<const QGroupBox *>(w))
            textos << sinAtajo(g->title());
    }
    for (const QToolBar *barra : ventana.findChildren<QToolBar *>())
        for (const QAction *a : barra->actions())
            if (a->isVisible() && !a->isSeparator())
                textos << sinAtajo(a->text()) << sinAtajo(a->toolTip());
    textos.removeAll(QString());
    return textos;
}

} // namespace

class tst_Appearance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void families_data();
    void families();
    void applicationFont();
    void qtTexts_data();
    void qtTexts();
};

void tst_Appearance::initTestCase()
{
    QVERIFY2(Appearance::install(), "Qt's Spanish translation is not installed");
}

void tst_Appearance::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// Each family the screens and reports name is drawn with the installed font chosen for it, in
// every face the designs use, also where a font is built from the name itself (a picture's
// lettering, Qt's rich text).
void tst_Appearance::families_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("installed");
    for (const Fonts::Mapping &m : Fonts::mappings())
        QTest::newRow(qPrintable(m.named)) << m.named << m.installed;
    QTest::newRow("a family outside the mapping")
        << QStringLiteral("Comic Sans MS") << QStringLiteral("DejaVu Sans");
}

void tst_Appearance::families()
{
    QFETCH(QString, named);
    QFETCH(QString, installed);
    QCOMPARE(Fonts::installed(named), installed);
    QVERIFY(Fonts::guaranteed().contains(installed));
    for (const bool bold : {false, true})
        for (const bool italic : {false, true}) {
            QFont f = Fonts::font(named, 12);
            f.setBold(bold);
            f.setItalic(italic);
            QCOMPARE(QFontInfo(f).family(), installed);
            QCOMPARE(QFontInfo(f).bold(), bold);
            QCOMPARE(QFontInfo(f).italic(), italic);
        }
    // A mapped family missing here is substituted; fontconfig would pick any face it likes.
    const bool mapped = std::any_of(Fonts::mappings().cbegin(),
                                    Fonts::mappings().cend(),
                                    [&](const Fonts::Mapping &m) { return m.named == named; });
    if (mapped && !QFontDatabase::families().contains(named)) {
        QFont porNombre(named, 12);
        QCOMPARE(QFontInfo(porNombre).family(), installed);
    }
}

// Qt's own dialogs and the controls without a designed font take the default family.
void tst_Appearance::applicationFont()
{
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
}

// Qt's print dialog and print preview speak Spanish, whatever the computer's locale.
void tst_Appearance::qtTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("preview");
    for (const bool preview : {false, true}) {
        const char *ventana = preview ? "preview" : "print dialog";
        QTest::addRow("%s, Spanish locale", ventana)
            << QLocale(QLocale::Spanish, QLocale::Spain) << preview;
        QTest::addRow("%s, English locale", ventana)
            << QLocale(QLocale::English, QLocale::UnitedStates) << preview;
    }
}

void tst_Appearance::qtTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, preview);
    QLocale::setDefault(locale);
    QPrinter printer;
    std::unique_ptr<QDialog> ventana;
    QStringList espanol, ingles;
    if (preview) {
        ventana = std::make_unique<QPrintPreviewDialog>(&printer);
        espanol = {QStringLiteral("Imprimir"), QStringLiteral("Ajustar ancho")};
        ingles = {QStringLiteral("Print"), QStringLiteral("Fit width"), QStringLiteral("Zoom in")};
    } else {
        ventana = std::make_unique<QPrintDialog>(&printer);
        espanol = {QStringLiteral("Imprimir"),
                   QStringLiteral("Cancelar"),
                   QStringLiteral("Impresora"),
                   QStringLiteral("Propiedades")};
        ingles = {QStringLiteral("Print"),
                  QStringLiteral("Cancel"),
                  QStringLiteral("Printer"),
                  QStringLiteral("Name:"),
                  QStringLiteral("Properties"),
                  QStringLiteral("Options >>")};
    }
    ventana->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana.get()));
    const QStringList textos = textosVisibles(*ventana);
    for (const QString &t : espanol)
        QVERIFY2(textos.contains(t),
                 qPrintable(t + QStringLiteral(" not in: ") + textos.join('|')));
    for (const QString &t : ingles)
        QVERIFY2(!textos.contains(t), qPrintable(t + QStringLiteral(" in: ") + textos.join('|')));
}

QTEST_MAIN(tst_Appearance)
#include "tst_appearance.moc"
