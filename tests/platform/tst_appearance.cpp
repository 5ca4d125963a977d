// The fonts the programs draw with and Qt's own texts: the same on every machine the
// installation sets up, whatever other fonts and whatever locale the machine has.

#include "Appearance.h"
#include "Fonts.h"
#include "Formats.h"
#include "Platform.h"
#include "ReportPreview.h"
#include "TestPrintServer.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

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

// What a dialog shows with its current tabs: the texts above, and also titles, tool tips,
// the choices of lists, the tabs' names, column headings and the cells of the file lists.
// Left out are the data a venue gave names to: its printers and their descriptions, the
// names of its folders and files.
QStringList textosDeDialogo(const QWidget &ventana)
{
    QStringList textos = textosVisibles(ventana);
    textos << ventana.windowTitle();
    for (const QWidget *w : ventana.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&ventana))
            continue;
        const QString nombre = w->objectName();
        if (nombre == QLatin1String("location") || nombre == QLatin1String("type")) {
            // The printer's own description, as it was installed.
            if (auto *l = qobject_cast<const QLabel *>(w))
                textos.removeAll(sinAtajo(l->text()));
            continue;
        }
        textos << w->toolTip();
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            textos << e->placeholderText();
        if (auto *c = qobject_cast<const QComboBox *>(w);
            c && nombre != QLatin1String("printers") && nombre != QLatin1String("lookInCombo"))
            for (int i = 0; i < c->count(); ++i)
                textos << c->itemText(i);
        if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                textos << sinAtajo(t->tabText(i));
        if (auto *v = qobject_cast<const QAbstractItemView *>(w)) {
            const QAbstractItemModel *m = v->model();
            const auto *arbol = qobject_cast<const QTreeView *>(v);
            if (arbol && !arbol->header()->isHidden())
                for (int c = 0; c < m->columnCount(v->rootIndex()); ++c)
                    textos << m->headerData(c, Qt::Horizontal).toString();
            // The file list's first column holds the files' names.
            const int primera = qobject_cast<const QFileSystemModel *>(m) != nullptr
                                        || m->inherits("QAbstractProxyModel")
                                    ? 1
                                    : 0;
            for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
                for (int c = primera; c < m->columnCount(v->rootIndex()); ++c)
                    textos << m->index(r, c, v->rootIndex()).data().toString();
        }
    }
    textos.removeAll(QString());
    return textos;
}

// The same, through every tab of the dialog.
QStringList textosDeTodasLasPestanas(QWidget &ventana)
{
    QStringList textos = textosDeDialogo(ventana);
    for (QTabWidget *pestanas : ventana.findChildren<QTabWidget *>())
        for (int i = 0; i < pestanas->count(); ++i) {
            pestanas->setCurrentIndex(i);
            textos << textosDeDialogo(ventana);
        }
    return textos;
}

// The English words of Qt's print and file dialogs, of printer drivers, and the months of the
// dates of a computer left at "C". Words Spanish writes alike are not listed ("Color", "No",
// "General", "Local", "Manual", "Legal", "Final", "Control", "A4", "bytes", ...).
const QSet<QString> &palabrasInglesas()
{
    static const QSet<QString> palabras = [] {
        QSet<QString> p;
        for (const char *w :
             {"print",        "printer",    "printing",   "pages",       "page",
              "copies",       "options",    "option",     "double",      "sided",
              "off",          "long",       "short",      "side",        "binding",
              "advanced",     "folder",     "file",       "files",       "drive",
              "name",         "size",       "kind",       "type",        "date",
              "modified",     "save",       "cancel",     "look",        "back",
              "forward",      "parent",     "directory",  "create",      "new",
              "detail",       "view",       "properties", "paper",       "portrait",
              "landscape",    "margins",    "grayscale",  "collate",     "reverse",
              "current",      "selection",  "all",        "job",         "banner",
              "priority",     "billing",    "hold",       "immediately", "indefinitely",
              "day",          "night",      "weekend",    "specific",    "time",
              "start",        "end",        "none",       "standard",    "unclassified",
              "confidential", "classified", "secret",     "top",         "bottom",
              "left",         "right",      "width",      "height",      "source",
              "orientation",  "layout",     "order",      "millimeters", "inches",
              "points",       "location",   "output",     "media",       "default",
              "feed",         "cassette",   "letter",     "executive",   "tabloid",
              "envelope",     "resolution", "quality",    "installable", "duplex",
              "conflicts",    "please",     "fix",        "the",         "of",
              "and",          "with",       "open",       "choose",      "computer",
              "recent",       "unknown",    "shortcut",   "document",    "settings",
              "preview",      "even",       "odd",        "from",        "yes",
              "ok",           "mode",       "sheet",      "per",         "executable",
              "empty",        "invalid",    "definition", "specify",     "ranges"})
            p.insert(QLatin1String(w));
        return p;
    }();
    return palabras;
}

QStringList palabrasEnIngles(const QStringList &textos)
{
    static const QStringList meses = {QStringLiteral("Jan"),
                                      QStringLiteral("Feb"),
                                      QStringLiteral("Mar"),
                                      QStringLiteral("Apr"),
                                      QStringLiteral("May"),
                                      QStringLiteral("Jun"),
                                      QStringLiteral("Jul"),
                                      QStringLiteral("Aug"),
                                      QStringLiteral("Sep"),
                                      QStringLiteral("Oct"),
                                      QStringLiteral("Nov"),
                                      QStringLiteral("Dec")};
    static const QRegularExpression separador(QStringLiteral("[^\\p{L}]+"));
    QStringList encontradas;
    for (const QString &t : textos)
        for (const QString &palabra : t.split(separador, Qt::SkipEmptyParts))
            if (palabrasInglesas().contains(palabra.toLower()) || meses.contains(palabra))
                encontradas << QStringLiteral("%1 (in \"%2\")").arg(palabra, t);
    encontradas.removeDuplicates();
    return encontradas;
}

// Runs `hacer` on the next modal dialog that opens above `sobre` (nullptr: any), once.
void alAbrirse(QWidget *sobre, std::function<void(QDialog &)> hacer)
{
    auto *espera = new QTimer(qApp);
    espera->setInterval(20);
    QObject::connect(espera, &QTimer::timeout, qApp, [=] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d == sobre || !d->isVisible())
            return;
        espera->stop();
        espera->deleteLater();
        hacer(*d);
    });
    espera->start();
}

const QLocale kEspanol(QLocale::Spanish, QLocale::Spain);

// A printer's driver as a venue's printer brings one: its options and choices in English, with
// their Spanish translations beside them.
const QByteArray kDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PRUEBAS.PPD"
*Manufacturer: "Pruebas"
*Product: "(Impresora de pruebas)"
*ModelName: "Impresora de pruebas"
*ShortNickName: "Impresora de pruebas"
*NickName: "Impresora de pruebas"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsLanguages: "es"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *InputSlot/Media Source: PickOne
*OrderDependency: 10 AnySetup *InputSlot
*DefaultInputSlot: Default
*InputSlot Default/Printer Default: ""
*InputSlot Manual/Manual Feed: "<</ManualFeed true>>setpagedevice"
*CloseUI: *InputSlot
*es.Translation PageSize/Tamaño de papel: ""
*es.PageSize A4/A4: ""
*es.PageSize Letter/Carta EE.UU.: ""
*es.Translation PageRegion/Tamaño de papel: ""
*es.PageRegion A4/A4: ""
*es.PageRegion Letter/Carta EE.UU.: ""
*es.Translation InputSlot/Bandeja: ""
*es.InputSlot Default/Predeterminada de la impresora: ""
*es.InputSlot Manual/Alimentación manual: ""
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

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
    void numbersKeepTheComputersSettings();
    void printDialogSpeaksSpanish();
    void fileDialogSpeaksSpanish_data();
    void fileDialogSpeaksSpanish();

private:
    QLocale m_idioma; // the language Appearance set up
};

void tst_Appearance::initTestCase()
{
    // As every program starts, with the program folder of this build.
    QVERIFY2(Appearance::install(qEnvironmentVariable("TEZ_PROGRAM_BIN")),
             "a Spanish translation of Qt's texts is not installed");
    m_idioma = QLocale();
}

void tst_Appearance::cleanup()
{
    QLocale::setDefault(m_idioma);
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

// Qt's own texts speak Spanish, but the numbers and dates the programs write and read keep the
// computer's regional settings.
void tst_Appearance::numbersKeepTheComputersSettings()
{
    QCOMPARE(QLocale().language(), QLocale::Spanish);
    const QLocale equipo = QLocale::system();
    Platform platform;
    QCOMPARE(platform.locale().decimalPoint(), equipo.decimalPoint());
    QCOMPARE(platform.formats().text(1.5),
             QStringLiteral("1") + equipo.decimalPoint() + QStringLiteral("5"));
    QCOMPARE(Formats().decimalSeparator(), equipo.decimalPoint());
    QCOMPARE(platform.formats().date(QDate(2026, 3, 1), QStringLiteral("Long Date")),
             equipo.toString(QDate(2026, 3, 1), QLocale::LongFormat));
}

// The print dialog of a report's preview, its options, and the properties of a printer whose
// driver offers options of its own: no English word in any tab, nor in its message boxes.
void tst_Appearance::printDialogSpeaksSpanish()
{
    TEZ_REQUIRE_PRINT_SERVER();
    TestPrintServer servidor;
    const QString cola = servidor.addQueue(QStringLiteral("oficina"), kDriver);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cola);
    QStringList textos, propiedades, aviso;
    bool visto = false;
    alAbrirse(nullptr, [&](QDialog &dialogo) {
        visto = true;
        for (QAbstractButton *b : dialogo.findChildren<QAbstractButton *>())
            if (b->text().contains(QLatin1String(">>")))
                b->click();
        textos = textosDeTodasLasPestanas(dialogo);
        auto *impresoras = dialogo.findChild<QComboBox *>(QStringLiteral("printers"));
        QVERIFY(impresoras);
        impresoras->setCurrentIndex(impresoras->findText(cola));
        alAbrirse(&dialogo, [&](QDialog &p) {
            propiedades = textosDeTodasLasPestanas(p);
            p.reject();
        });
        dialogo.findChild<QAbstractButton *>(QStringLiteral("properties"))->click();
        // Pages the dialog cannot read: it says so in a box of its own.
        dialogo.findChild<QAbstractButton *>(QStringLiteral("pagesRadioButton"))->click();
        dialogo.findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"))
            ->setText(QStringLiteral("9-3,x"));
        alAbrirse(&dialogo, [&](QDialog &caja) {
            aviso = textosDeDialogo(caja);
            caja.accept();
        });
        dialogo.accept();
        dialogo.reject();
    });
    QVERIFY(!ReportPreview::askPrinter(printer, nullptr));
    QVERIFY(visto);
    QVERIFY2(textos.contains(QStringLiteral("Impresión a doble cara")),
             qPrintable(textos.join('|')));
    QVERIFY2(propiedades.contains(QStringLiteral("Avanzadas")), qPrintable(propiedades.join('|')));
    // The driver's own words, as its Spanish translation gives them.
    QVERIFY2(propiedades.contains(QStringLiteral("Alimentación manual")),
             qPrintable(propiedades.join('|')));
    QVERIFY2(!aviso.isEmpty(), "no message for pages it cannot read");
    const QStringList ingles = palabrasEnIngles(textos + propiedades + aviso);
    QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QStringLiteral("; "))));
}

// Every file dialog a venue can reach, in its detailed view of a folder with a folder and a
// file in it: the kinds and the dates as well. Besides the one a PDF is saved through, Qt's print
// dialog opens one of its own ("Imprimir a archivo (PDF)", then "...").
void tst_Appearance::fileDialogSpeaksSpanish_data()
{
    QTest::addColumn<bool>("desdeImpresion");
    QTest::newRow("saving a PDF") << false;
    QTest::newRow("printing to a file") << true;
}

void tst_Appearance::fileDialogSpeaksSpanish()
{
    QFETCH(bool, desdeImpresion);
    // Here no desktop offers a dialog of its own; where one does, it must not be used.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    QTemporaryDir carpeta;
    QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("Cierres")));
    QFile pdf(QDir(carpeta.path()).filePath(QStringLiteral("caja.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly) && pdf.write("%PDF-1.4\n") > 0);
    pdf.close();
    QStringList textos;
    QString fecha;
    bool visto = false;
    const auto leer = [&](QDialog &dialogo) {
        visto = true;
        dialogo.findChild<QAbstractButton *>(QStringLiteral("detailModeButton"))->click();
        auto *lista = dialogo.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(lista);
        QVERIFY(QTest::qWaitFor([&] { return lista->model()->rowCount(lista->rootIndex()) == 2; }));
        textos = textosDeTodasLasPestanas(dialogo);
        const QAbstractItemModel *m = lista->model();
        for (int r = 0; r < m->rowCount(lista->rootIndex()); ++r)
            if (m->index(r, 0, lista->rootIndex()).data().toString() == QLatin1String("caja.pdf"))
                fecha = m->index(r, 3, lista->rootIndex()).data().toString();
        dialogo.reject();
    };
    if (desdeImpresion) {
        alAbrirse(nullptr, [&](QDialog &impresion) {
            auto *impresoras = impresion.findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(impresoras);
            const int aFichero = impresoras->findText(QStringLiteral("Imprimir a archivo (PDF)"));
            QVERIFY(aFichero >= 0);
            impresoras->setCurrentIndex(aFichero);
            impresion.findChild<QLineEdit *>(QStringLiteral("filename"))->setText(pdf.fileName());
            alAbrirse(&impresion, leer);
            impresion.findChild<QAbstractButton *>(QStringLiteral("fileBrowser"))->click();
            impresion.reject();
        });
        QPrinter printer;
        QVERIFY(!ReportPreview::askPrinter(printer, nullptr));
    } else {
        alAbrirse(nullptr, leer);
        QVERIFY(ReportPreview::askFile(nullptr, pdf.fileName()).isEmpty());
    }
    QVERIFY(visto);
    QVERIFY2(textos.contains(QStringLiteral("Carpeta")), qPrintable(textos.join('|')));
    QCOMPARE(fecha,
             kEspanol.toString(QFileInfo(pdf.fileName()).lastModified(), QLocale::ShortFormat));
    const QStringList ingles = palabrasEnIngles(textos);
    QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_Appearance)
#include "tst_appearance.moc"
