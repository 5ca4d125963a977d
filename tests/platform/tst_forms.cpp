#include "Dialogs.h"
#include "Form.h"
#include "GridView.h"
#include "OnScreenKeyboard.h"
#include "ScreenState.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A screen that counts its hooks and keeps a form-level value.
class Probe : public Form
{
public:
    explicit Probe(const QString &name, QWidget *parent = nullptr)
        : Form(parent)
    {
        FormSpec diseno;
        diseno.name = name;
        diseno.caption = name;
        diseno.width = 6000;
        diseno.height = 4000;
        build(diseno,
              {
                  {.name = QStringLiteral("imgMesa"),
                   .kind = ControlKind::CommandButton,
                   .caption = QStringLiteral("Mesa"),
                   .left = 300,
                   .top = 450,
                   .width = 900,
                   .height = 600,
                   .index = 0},
                  {.name = QStringLiteral("lblMesa"),
                   .kind = ControlKind::Label,
                   .caption = QStringLiteral("1"),
                   .left = 300,
                   .top = 1100,
                   .width = 900,
                   .height = 240,
                   .index = 0},
              });
    }
    int loads = 0;
    int activates = 0;
    int unloads = 0;
    int memo = 0; // a form-level value

protected:
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activates; }
    void Form_Unload(bool &) override { ++unloads; }
};

// Closes the modal form on top as soon as the event loop runs.
void closeTopModalSoon()
{
    QTimer::singleShot(0, [] {
        if (QWidget *top = QApplication::activeModalWidget())
            top->close();
    });
}

void showAndFocus(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QPushButton *key(Form &f, int code)
{
    return f.ctl<QPushButton>(QStringLiteral("bt_letra"), code);
}

} // namespace

class tst_Forms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void controlArrayElementsComeAndGo();
    void activateAfterAModalFormButNotAfterAMessageBox();
    void formKeepsItsValuesAcrossUnload();
    void formLoadedAgainStartsAsItsFirstLoad();
    void boxLoadedAgainHasNothingToUndo();
    void keyboardTypesIntoTheLastBox();
    void keyboardVariantsOfTheScreens();
    void keyboardLayouts();
    void coloursReachControlsWithAnyName_data();
    void coloursReachControlsWithAnyName();
    void coloursShowAndStayInsideAColouredFrame_data();
    void coloursShowAndStayInsideAColouredFrame();
    void comboBoxPartsGoWithTheirScreen();
};

void tst_Forms::controlArrayElementsComeAndGo()
{
    TestInstallation inst;
    Probe f(QStringLiteral("frmMesas"));
    auto *first = f.ctl<QPushButton>(QStringLiteral("imgMesa"), 0);
    QCOMPARE(f.ubound(QStringLiteral("imgMesa")), 0);

    for (int round = 0; round < 2; ++round) {
        first->setText(QStringLiteral("Ronda %1").arg(round));
        Form::setTwipsGeometry(first, QRect(600, 450 + round * 100, 900, 600));
        for (int i = 1; i <= 5; ++i) {
            QWidget *w = f.loadElement(QStringLiteral("imgMesa"), i);
            QVERIFY(w);
            QVERIFY(f.loadElement(QStringLiteral("lblMesa"), i));
            QVERIFY(w->isHidden());
            QCOMPARE(Form::indexOf(w), i);
            QCOMPARE(Form::twipsGeometry(w), Form::twipsGeometry(first));
            QCOMPARE(qobject_cast<QPushButton *>(w)->text(), first->text());
        }
        QVERIFY(!f.loadElement(QStringLiteral("imgMesa"), 3)); // already there
        QCOMPARE(f.elementIndices(QStringLiteral("imgMesa")), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(f.ubound(QStringLiteral("IMGMESA")), 5);

        for (int i = f.ubound(QStringLiteral("imgMesa")); i >= 1; --i) {
            QVERIFY(f.unloadElement(QStringLiteral("imgMesa"), i));
            QVERIFY(f.unloadElement(QStringLiteral("lblMesa"), i));
        }
        QVERIFY(!f.unloadElement(QStringLiteral("imgMesa"), 0));
        QVERIFY(!f.unloadElement(QStringLiteral("imgMesa"), 1));
        QCOMPARE(f.ubound(QStringLiteral("imgMesa")), 0);
        QCOMPARE(f.ubound(QStringLiteral("lblMesa")), 0);
        QVERIFY(!f.findControl(QStringLiteral("imgMesa"), 1));
    }
    QVERIFY(!f.loadElement(QStringLiteral("noExiste"), 1));
}

void tst_Forms::activateAfterAModalFormButNotAfterAMessageBox()
{
    TestInstallation inst;
    Probe menu(QStringLiteral("frmMenu"));
    menu.showModeless();
    QCOMPARE(menu.activates, 1);

    // A modal screen made without a parent, as most are.
    Probe child(QStringLiteral("frmHijo"));
    closeTopModalSoon();
    child.showModal();
    QCOMPARE(child.unloads, 1);
    QCOMPARE(menu.activates, 2);

    // Nested: each closing form hands Activate back to the one below it only.
    Probe second(QStringLiteral("frmSegundo"), &menu);
    Probe third(QStringLiteral("frmTercero"));
    int secondAfterThird = 0;
    int menuAfterThird = 0;
    QTimer::singleShot(0, [&] {
        closeTopModalSoon();
        third.showModal();
        secondAfterThird = second.activates;
        menuAfterThird = menu.activates;
        second.unload();
    });
    second.showModal();
    QCOMPARE(secondAfterThird, 2);
    QCOMPARE(menuAfterThird, 2);
    QCOMPARE(menu.activates, 3);
    QCOMPARE(third.activates, 1);

    // A real message box over the menu causes no Activate.
    QtDialogs boxes;
    closeTopModalSoon();
    boxes.message(QStringLiteral("Aviso"), {}, Dialogs::Icon::Information, &menu);
    closeTopModalSoon();
    boxes.question(QStringLiteral("¿Seguro?"), {}, &menu);
    QCoreApplication::processEvents();
    QCOMPARE(menu.activates, 3);
    menu.unload();
}

void tst_Forms::formKeepsItsValuesAcrossUnload()
{
    TestInstallation inst;
    Probe f(QStringLiteral("frmDatos"));
    f.load();
    f.memo = 42;
    QVERIFY(f.loadElement(QStringLiteral("imgMesa"), 1));
    QVERIFY(f.unload());
    QVERIFY(!f.isLoaded());
    QCOMPARE(f.unloads, 1);

    closeTopModalSoon();
    f.showModal();
    QCOMPARE(f.loads, 2);
    QCOMPARE(f.unloads, 2);
    QCOMPARE(f.memo, 42); // the object and its values stay
    // An element loaded while the form was up goes with the window.
    QVERIFY(!f.findControl(QStringLiteral("imgMesa"), 1));
}

namespace {

// A screen whose load changes its controls from what they are, as scaling, translation and
// the screens' own steps do: each load would build on the one before.
class Acumula : public Form
{
public:
    Acumula()
    {
        FormSpec diseno;
        diseno.name = QStringLiteral("frmAcumula");
        diseno.width = 6000;
        diseno.height = 4000;
        build(diseno,
              {
                  {.name = QStringLiteral("frDatos"),
                   .kind = ControlKind::Frame,
                   .left = 150,
                   .top = 150,
                   .width = 5000,
                   .height = 3000},
                  {.name = QStringLiteral("lblTitulo"),
                   .kind = ControlKind::Label,
                   .container = QStringLiteral("frDatos"),
                   .caption = QStringLiteral("Mermas"),
                   .left = 120,
                   .top = 120,
                   .width = 3000,
                   .height = 300,
                   .font = {QStringLiteral("Verdana"), 12}},
                  {.name = QStringLiteral("txtUnidades"),
                   .kind = ControlKind::TextBox,
                   .container = QStringLiteral("frDatos"),
                   .left = 120,
                   .top = 600,
                   .width = 2000,
                   .height = 400},
                  {.name = QStringLiteral("chkTicket"),
                   .kind = ControlKind::CheckBox,
                   .caption = QStringLiteral("Ticket"),
                   .left = 150,
                   .top = 3300,
                   .width = 1500,
                   .height = 300},
                  {.name = QStringLiteral("cmdAceptar"),
                   .kind = ControlKind::CommandButton,
                   .caption = QStringLiteral("Aceptar"),
                   .left = 3000,
                   .top = 3300,
                   .width = 1500,
                   .height = 500,
                   .flags = ControlFlag::Hidden},
                  {.name = QStringLiteral("Grid"),
                   .kind = ControlKind::Grid,
                   .left = 150,
                   .top = 3600,
                   .width = 5000,
                   .height = 300,
                   .columns = {{.name = QStringLiteral("nombre"), .width = 2000}}},
                  {.name = QStringLiteral("picMesa"),
                   .kind = ControlKind::CommandButton,
                   .left = 5300,
                   .top = 150,
                   .width = 600,
                   .height = 600,
                   .index = 0},
              });
        // Set up by the screen before any load: it stays.
        ctl<QPushButton>(QStringLiteral("cmdAceptar"))->setText(QStringLiteral("Guardar"));
        loadElement(QStringLiteral("picMesa"), 1);
    }
    int loads = 0;
    bool heredada = false; // something of the last load found by this one

protected:
    void Form_Load() override
    {
        ++loads;
        QWidget *marco = control(QStringLiteral("frDatos"));
        heredada = heredada || marco->property("tezCaption").isValid();
        marco->setProperty("tezCaption", QStringLiteral("Otra"));
        setTwipsSize(twipsGeometry().width() * 3 / 2, twipsGeometry().height());
        setFormBackColour(0x00FF00 + loads);
        for (QWidget *w : controls()) {
            const QRect t = twipsGeometry(w);
            setTwipsGeometry(w, QRect(t.left() * 3 / 2, t.top(), t.width() * 3 / 2, t.height()));
            QFont f = w->font();
            f.setPointSizeF(f.pointSizeF() * 0.8);
            w->setFont(f);
        }
        auto *titulo = ctl<QLabel>(QStringLiteral("lblTitulo"));
        titulo->setText(titulo->text() + QStringLiteral(" / Consumo"));
        applyColours(titulo, ControlKind::Label, 0xFF, 0xFFFF00, 0);
        control(QStringLiteral("cmdAceptar"))->show();
        marco->setEnabled(false);
        auto *grid = ctl<GridView>(QStringLiteral("Grid"));
        grid->setColumnWidthTwips(0, grid->columnWidthTwips(0) * 3 / 2);
        // Loaded at every load: it must not be there already.
        heredada = heredada || !loadElement(QStringLiteral("picMesa"), 2);
    }
};

} // namespace

// Loaded again, a form's controls start from where the first load found them: the load's
// steps do not build on the last opening's, and what the user left on it is gone.
void tst_Forms::formLoadedAgainStartsAsItsFirstLoad()
{
    TestInstallation inst;
    Acumula f;
    f.load();
    const QMap<QString, QString> primera = screenState(f);
    const QSize tamano = f.size();
    for (int vez = 2; vez <= 3; ++vez) {
        // What a user leaves behind.
        f.ctl<QLineEdit>(QStringLiteral("txtUnidades"))->setText(QStringLiteral("12"));
        f.ctl<QCheckBox>(QStringLiteral("chkTicket"))->setChecked(true);
        f.ctl<QLabel>(QStringLiteral("lblTitulo"))->hide();
        QVERIFY(f.unload());
        QSignalSpy cambios(f.ctl<QLineEdit>(QStringLiteral("txtUnidades")),
                           &QLineEdit::textChanged);
        f.load();
        QCOMPARE(f.loads, vez);
        QCOMPARE(cambios.count(), 0); // no handler hears of it
        QMap<QString, QString> ahora = screenState(f);
        // The colour this load gives it.
        QCOMPARE(f.formBackColour(), 0x00FF00 + vez);
        ahora[QString()] = primera.value(QString());
        const QString diferencias = stateDifferences(primera, ahora);
        QVERIFY2(diferencias.isEmpty(), qPrintable(diferencias));
        QCOMPARE(f.size(), tamano);
        QCOMPARE(f.elementIndices(QStringLiteral("picMesa")), (QList<int>{0, 1, 2}));
    }
    QVERIFY(!f.heredada);
    QCOMPARE(f.ctl<QPushButton>(QStringLiteral("cmdAceptar"))->text(), QStringLiteral("Guardar"));
}

// A box the screen emptied keeps nothing of what was typed in it once the screen is loaded again:
// an undo there brings back nothing of an earlier opening, and a screen that lives all day does
// not keep everything typed in it.
void tst_Forms::boxLoadedAgainHasNothingToUndo()
{
    TestInstallation inst;
    Acumula f;
    f.load();
    auto *caja = f.ctl<QLineEdit>(QStringLiteral("txtUnidades"));
    caja->insert(QStringLiteral("12"));
    caja->clear();
    QVERIFY(caja->isUndoAvailable());
    QVERIFY(f.unload());
    QSignalSpy cambios(caja, &QLineEdit::textChanged);
    f.load();
    QVERIFY(!caja->isUndoAvailable());
    caja->undo();
    QCOMPARE(caja->text(), QString());
    QCOMPARE(cambios.count(), 0);
}

void tst_Forms::keyboardTypesIntoTheLastBox()
{
    TestInstallation inst;
    Form f;
    FormSpec diseno;
    diseno.name = QStringLiteral("frmClave1024");
    diseno.width = 15060;
    diseno.height = 8790;
    QVector<ControlSpec> layout{
        {.name = QStringLiteral("txtUsuario"),
         .kind = ControlKind::TextBox,
         .left = 3000,
         .top = 2000,
         .width = 4000,
         .height = 500},
        {.name = QStringLiteral("txtClave"),
         .kind = ControlKind::TextBox,
         .left = 3000,
         .top = 2700,
         .width = 4000,
         .height = 500},
        {.name = QStringLiteral("fr_teclas"),
         .kind = ControlKind::Frame,
         .left = 0,
         .top = 5900,
         .width = 15060,
         .height = 2800,
         .flags = ControlFlag::NoBorder},
    };
    layout += OnScreenKeyboard::fullLayout(QStringLiteral("fr_teclas"), QRect(60, 60, 14900, 2650));
    f.build(diseno, layout);
    OnScreenKeyboard keyboard(&f);
    QSignalSpy enter(&keyboard, &OnScreenKeyboard::enterPressed);
    auto *usuario = f.ctl<QLineEdit>(QStringLiteral("txtUsuario"));
    auto *clave = f.ctl<QLineEdit>(QStringLiteral("txtClave"));
    key(f, 'H')->click(); // no box has had the focus yet
    QCOMPARE(usuario->text(), QString());
    f.showModeless();
    showAndFocus(f);

    clave->setFocus();
    QTRY_COMPARE(keyboard.lastBox(), clave);
    usuario->setFocus();
    QTRY_COMPARE(keyboard.lastBox(), usuario);
    for (const int code : {int('H'), int('O'), int('L'), int('A'), 209, 32, int('1'), 8})
        QTest::mouseClick(key(f, code), Qt::LeftButton);
    QCOMPARE(usuario->text(), QString::fromUtf8("HOLAÑ "));
    usuario->setCursorPosition(0); // keys append at the end wherever the caret stands
    key(f, '@')->click();
    QCOMPARE(usuario->text(), QString::fromUtf8("HOLAÑ @"));
    QCOMPARE(QApplication::focusWidget(), usuario); // keys never take the focus

    clave->setFocus();
    QTRY_COMPARE(keyboard.lastBox(), clave);
    key(f, '7')->click();
    key(f, ',')->click();
    key(f, OnScreenKeyboard::Enter)->click();
    QCOMPARE(clave->text(), QStringLiteral("7,"));
    QCOMPARE(usuario->text(), QString::fromUtf8("HOLAÑ @"));
    QCOMPARE(enter.size(), 1);
    QCOMPARE(enter.first().first().value<QWidget *>(), clave);

    // The last box keeps taking the keys when the focus goes elsewhere than a box.
    f.ctl<QWidget>(QStringLiteral("fr_teclas"))->setFocus();
    key(f, 8)->click();
    key(f, 8)->click();
    key(f, 8)->click(); // erasing an empty box does nothing
    QCOMPARE(clave->text(), QString());

    clave->setReadOnly(true);
    key(f, '5')->click();
    QCOMPARE(clave->text(), QString());
    f.unload();
}

void tst_Forms::keyboardVariantsOfTheScreens()
{
    TestInstallation inst;
    Form f;
    FormSpec diseno;
    diseno.name = QStringLiteral("frmControlUsuarios");
    QVector<ControlSpec> layout{
        {.name = QStringLiteral("txtOtro"),
         .kind = ControlKind::TextBox,
         .left = 300,
         .top = 1000,
         .width = 3000,
         .height = 500},
        {.name = QStringLiteral("txtClave1"),
         .kind = ControlKind::TextBox,
         .left = 300,
         .top = 300,
         .width = 3000,
         .height = 500},
    };
    layout += OnScreenKeyboard::numericLayout({}, QRect(300, 2000, 5475, 2655));
    f.build(diseno, layout);
    auto *clave = f.ctl<QLineEdit>(QStringLiteral("txtClave1"));
    auto *otro = f.ctl<QLineEdit>(QStringLiteral("txtOtro"));
    clave->setMaxLength(8);

    OnScreenKeyboard keyboard(&f);
    keyboard.setTargets({clave});
    keyboard.setReplaceSelection(true);
    f.showModeless();
    showAndFocus(f);
    otro->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), otro);
    QCOMPARE(keyboard.lastBox(), nullptr); // not a box of this keyboard
    key(f, '1')->click();
    QCOMPARE(otro->text(), QString());

    clave->setFocus();
    QTRY_COMPARE(keyboard.lastBox(), clave);
    for (const int code : {'1', '2', '3', '4', '5', '6', '7', '8', '9'})
        key(f, code)->click();
    QCOMPARE(clave->text(), QStringLiteral("12345678")); // the box's limit cuts the rest
    clave->selectAll();
    key(f, '0')->click(); // a key replaces a whole selection
    QCOMPARE(clave->text(), QStringLiteral("0"));

    // A box with a filter of its own: only what the filter lets through is typed.
    keyboard.setKeyFilter(clave, [](int code, QWidget *) { return code == ',' ? 0 : code; });
    key(f, ',')->click();
    key(f, '5')->click();
    QCOMPARE(clave->text(), QStringLiteral("05"));
    f.unload();
}

void tst_Forms::keyboardLayouts()
{
    const auto full
        = OnScreenKeyboard::fullLayout(QStringLiteral("fr_teclas"), QRect(90, 60, 15150, 2595));
    QCOMPARE(full.size(), 45);
    QSet<int> codes;
    for (const ControlSpec &s : full) {
        codes << s.index;
        QCOMPARE(s.name, QStringLiteral("bt_letra"));
        QVERIFY(QRect(90, 60, 15150, 2595).contains(QRect(s.left, s.top, s.width, s.height)));
    }
    QCOMPARE(codes.size(), 45);
    for (const int c : {8, 13, 32, 209, 44, 45, 46, 64, 95, 48, 57, 65, 90})
        QVERIFY2(codes.contains(c), qPrintable(QString::number(c)));
    const auto captionOf = [&](int code) {
        for (const ControlSpec &s : full)
            if (s.index == code)
                return s.caption;
        return QString();
    };
    QCOMPARE(captionOf(209), QString::fromUtf8("Ñ"));
    QCOMPARE(captionOf(8), QStringLiteral("BORRAR"));
    QCOMPARE(captionOf(13), QStringLiteral("OK"));
    QCOMPARE(captionOf(32), QStringLiteral("ESPACIO"));

    const auto pad = OnScreenKeyboard::numericLayout({}, QRect(0, 0, 5475, 2655));
    QSet<int> padCodes;
    for (const ControlSpec &s : pad)
        padCodes << s.index;
    QCOMPARE(padCodes, (QSet<int>{48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 44, 8, 13}));
    QCOMPARE(OnScreenKeyboard::character(209), QChar(0x00D1));
    QCOMPARE(OnScreenKeyboard::character(128), QChar(0x20AC));
}

void tst_Forms::coloursReachControlsWithAnyName_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::newRow("plain") << "frDiseno";
    QTest::newRow("with an enye") << "frDiseño";
    QTest::newRow("with a quote") << "fr\"Diseño";
}

void tst_Forms::coloursReachControlsWithAnyName()
{
    QFETCH(QString, nombre);
    TestInstallation inst;
    Probe f(QStringLiteral("frmColores"));
    QWidget *marco = f.createControl({.name = nombre,
                                      .kind = ControlKind::Frame,
                                      .left = 0,
                                      .top = 0,
                                      .width = 1500,
                                      .height = 1500,
                                      .flags = ControlFlag::NoBorder});
    f.show();
    // Red in the low byte.
    Form::applyColours(marco, ControlKind::Frame, -1, 0x0000FF, ControlFlag::NoBorder);
    const QImage imagen = marco->grab().toImage();
    QCOMPARE(imagen.pixelColor(imagen.width() / 2, imagen.height() / 2), QColor(Qt::red));
}

void tst_Forms::coloursShowAndStayInsideAColouredFrame_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("text box") << int(ControlKind::TextBox);
    QTest::newRow("label") << int(ControlKind::Label);
    QTest::newRow("list box") << int(ControlKind::ListBox);
    QTest::newRow("check box") << int(ControlKind::CheckBox);
    QTest::newRow("option button") << int(ControlKind::OptionButton);
}

// A control shows the colours it was given, keeps them when its frame is recoloured after
// it, and a copy loaded later takes the colours element 0 has then.
void tst_Forms::coloursShowAndStayInsideAColouredFrame()
{
    QFETCH(int, kind);
    TestInstallation inst;
    Probe f(QStringLiteral("frmColores"));
    QWidget *marco = f.createControl({.name = QStringLiteral("frMarco"),
                                      .kind = ControlKind::Frame,
                                      .left = 0,
                                      .top = 0,
                                      .width = 3000,
                                      .height = 3000,
                                      .backColor = 0x00FF00,
                                      .flags = ControlFlag::NoBorder});
    const ControlSpec diseno{.name = QStringLiteral("ctlColor"),
                             .kind = ControlKind(kind),
                             .container = QStringLiteral("frMarco"),
                             .left = 150,
                             .top = 150,
                             .width = 1500,
                             .height = 450,
                             .index = 0};
    QWidget *w = f.createControl(diseno);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Red in the low byte; the middle of the right edge is clear of any caption or box.
    Form::applyColours(w, ControlKind(kind), 0xFF0000, 0x0000FF, 0);
    Form::applyColours(marco, ControlKind::Frame, -1, 0xFF00FF, ControlFlag::NoBorder);
    const auto color = [](QWidget *c) {
        const QImage imagen = c->grab().toImage();
        return imagen.pixelColor(imagen.width() - 6, imagen.height() / 2);
    };
    QCOMPARE(color(w), QColor(Qt::red));
    QCOMPARE(w->palette().color(w->foregroundRole()), QColor(Qt::blue));
    QCOMPARE(Form::foreColour(w), 0xFF0000);

    QWidget *copia = f.loadElement(QStringLiteral("ctlColor"), 1);
    QVERIFY(copia);
    copia->show();
    QCOMPARE(color(copia), QColor(Qt::red));
    QCOMPARE(Form::backColour(copia), 0x0000FF);

    // Back to the style's colours.
    Form::applyColours(w, ControlKind(kind), -1, -1, 0);
    QVERIFY(color(w) != QColor(Qt::red));
}

// Under a screen's style sheets, a combo box's pop-up list and typing box are parts the
// style-sheet style takes for the box itself and leaves out of its care: it would keep what it
// worked out for them after they are gone, at every screen made and left. As the screen goes they
// come into its care, which forgets them with them; while the screen is up nothing changes.
void tst_Forms::comboBoxPartsGoWithTheirScreen()
{
    TestInstallation inst;
    auto *f = new Probe(QStringLiteral("frmLetras"));
    f->createControl({.name = QStringLiteral("frMarco"),
                      .kind = ControlKind::Frame,
                      .width = 3000,
                      .height = 3000,
                      .backColor = 0x00FF00,
                      .flags = ControlFlag::NoBorder});
    auto *combo
        = qobject_cast<QComboBox *>(f->createControl({.name = QStringLiteral("cb_TipoLetra"),
                                                      .kind = ControlKind::ComboBox,
                                                      .container = QStringLiteral("frMarco"),
                                                      .left = 150,
                                                      .top = 150,
                                                      .width = 2000,
                                                      .height = 450}));
    QVERIFY(combo);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("Verdana"), QStringLiteral("Arial")});
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // Blue letters on red, which the typing box shows too.
    Form::applyColours(combo, ControlKind::ComboBox, 0xFF0000, 0x0000FF, 0);
    QCOMPARE(combo->lineEdit()->palette().color(QPalette::Text), QColor(Qt::blue));

    // Whether each part is in the style's care when it is restyled for the last time.
    struct Cuidado : QObject
    {
        QHash<QObject *, bool> visto;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::StyleChange)
                visto[o] = static_cast<QWidget *>(o)->testAttribute(Qt::WA_StyleSheet);
            return false;
        }
    } cuidado;
    const QList<QWidget *> partes{combo->view()->window(), combo->lineEdit()};
    for (QWidget *parte : partes) {
        QVERIFY(!parte->testAttribute(Qt::WA_StyleSheet));
        parte->installEventFilter(&cuidado);
    }
    delete f;
    for (QWidget *parte : partes)
        QVERIFY(cuidado.visto.value(parte));
}

QTEST_MAIN(tst_Forms)
#include "tst_forms.moc"
