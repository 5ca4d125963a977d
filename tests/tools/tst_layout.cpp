// Every registered screen, built at the screen sizes the suite is sold for: each visible
// control lies on the screen (and inside the container that clips it), each caption fits its
// control as the user sees it, no two controls a finger touches share a place, and no button
// is blank.
#include "Appearance.h"
#include "ErrorLog.h"
#include "Fonts.h"
#include "Form.h"
#include "PantallasRegistradas.h"
#include "Pictures.h"
#include "ScreenFixtures.h"
#include "frmMenu.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct Defecto
{
    QString control;
    QString detalle;
};

QRect enPantalla(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// How far `r` runs out of `dentro`, side by side; empty when it lies inside.
QString sobresale(const QRect &r, const QRect &dentro, int holgura = 0)
{
    QStringList lados;
    const auto lado = [&](int px, const char *donde) {
        if (px > holgura)
            lados << QStringLiteral("%1 px past the %2").arg(px).arg(QLatin1String(donde));
    };
    lado(dentro.left() - r.left(), "left");
    lado(dentro.top() - r.top(), "top");
    lado(r.right() - dentro.right(), "right");
    lado(r.bottom() - dentro.bottom(), "bottom");
    return lados.join(QStringLiteral(", "));
}

// Text of `necesita` in a space of `cabe`; empty when it fits.
QString noCabe(const QString &que, QSize necesita, QSize cabe)
{
    QStringList falta;
    if (necesita.width() > cabe.width())
        falta << QStringLiteral("%1 px too wide").arg(necesita.width() - cabe.width());
    if (necesita.height() > cabe.height())
        falta << QStringLiteral("%1 px too tall").arg(necesita.height() - cabe.height());
    if (falta.isEmpty())
        return {};
    return QStringLiteral("%1 %2 (needs %3x%4, has %5x%6)")
        .arg(que, falta.join(QStringLiteral(" and ")))
        .arg(necesita.width())
        .arg(necesita.height())
        .arg(cabe.width())
        .arg(cabe.height());
}

QString captionEtiqueta(const QLabel &l)
{
    if (l.text().isEmpty() || !l.pixmap().isNull())
        return {};
    QRect area = l.contentsRect();
    area.adjust(l.margin(), l.margin(), -l.margin(), -l.margin());
    QSize necesita;
    if (l.textFormat() == Qt::RichText
        || (l.textFormat() == Qt::AutoText && Qt::mightBeRichText(l.text()))) {
        QTextDocument doc;
        doc.setDefaultFont(l.font());
        doc.setDocumentMargin(0);
        doc.setHtml(l.text());
        if (l.wordWrap())
            doc.setTextWidth(area.width());
        necesita = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        int flags = int(l.alignment());
        if (l.wordWrap())
            flags |= Qt::TextWordWrap;
        if (l.buddy())
            flags |= Qt::TextShowMnemonic;
        necesita = l.fontMetrics().boundingRect(area, flags, l.text()).size();
    }
    return noCabe(QStringLiteral("caption"), necesita, area.size());
}

// The caption and icon of a button, laid out the way the style draws its label.
QSize textoEIcono(const QAbstractButton &b)
{
    QSize texto
        = b.text().isEmpty() ? QSize() : b.fontMetrics().size(Qt::TextShowMnemonic, b.text());
    if (b.icon().isNull())
        return texto;
    const QSize icono = b.icon().actualSize(b.iconSize());
    if (b.text().isEmpty())
        return icono;
    return QSize(texto.width() + 4 + icono.width(), qMax(texto.height(), icono.height()));
}

QString captionBoton(const QAbstractButton &b, QStyle::SubElement contenido)
{
    if (b.text().isEmpty())
        return {};
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (auto *p = qobject_cast<const QPushButton *>(&b))
        if (p->isFlat())
            opt.features |= QStyleOptionButton::Flat;
    const QRect area = b.style()->subElementRect(contenido, &opt, &b);
    return noCabe(b.icon().isNull() ? QStringLiteral("caption")
                                    : QStringLiteral("caption and picture"),
                  textoEIcono(b),
                  area.size());
}

QString captionMarco(const QGroupBox &g)
{
    if (g.title().isEmpty())
        return {};
    QStyleOptionGroupBox opt;
    opt.initFrom(&g);
    opt.text = g.title();
    opt.lineWidth = 1;
    opt.textAlignment = g.alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g.isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    const QRect titulo
        = g.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &g);
    const QString fuera = sobresale(titulo, g.rect());
    return fuera.isEmpty() ? QString() : QStringLiteral("title runs %1").arg(fuera);
}

QString textoCuadro(const QLineEdit &e)
{
    const QString texto = e.displayText().isEmpty() ? e.placeholderText() : e.displayText();
    if (texto.isEmpty())
        return {};
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.lineWidth
        = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    // The line edit keeps 2 px at each side and 1 px above and below its text.
    const QRect area = e.style()
                           ->subElementRect(QStyle::SE_LineEditContents, &opt, &e)
                           .marginsRemoved(e.textMargins())
                           .adjusted(2, 1, -2, -1);
    return noCabe(QStringLiteral("text"),
                  QSize(e.fontMetrics().horizontalAdvance(texto), e.fontMetrics().height()),
                  area.size());
}

QString captionNoCabe(const QWidget &w)
{
    if (auto *l = qobject_cast<const QLabel *>(&w))
        return captionEtiqueta(*l);
    if (auto *b = qobject_cast<const QPushButton *>(&w))
        return captionBoton(*b, QStyle::SE_PushButtonContents);
    if (auto *b = qobject_cast<const QCheckBox *>(&w))
        return captionBoton(*b, QStyle::SE_CheckBoxContents);
    if (auto *b = qobject_cast<const QRadioButton *>(&w))
        return captionBoton(*b, QStyle::SE_RadioButtonContents);
    if (auto *g = qobject_cast<const QGroupBox *>(&w))
        return captionMarco(*g);
    // Multi-line text boxes wrap and scroll their text, so they have nothing to cut.
    if (auto *e = qobject_cast<const QLineEdit *>(&w))
        return textoCuadro(*e);
    return {};
}

// The scaling rounds each control's place and size on its own, so a control flush with an
// edge of its container in the layout table can come out 1 px over it. One placed over the
// edge in the table gets no such allowance.
int redondeo(const QWidget &ventana, const QWidget &control, const QWidget &contenedor)
{
    const auto *f = qobject_cast<const Form *>(&ventana);
    const auto disenoControl = f ? f->designOf(&control) : std::nullopt;
    const auto disenoContenedor = f ? f->designOf(&contenedor) : std::nullopt;
    if (!disenoControl || !disenoContenedor)
        return 0;
    const QRect dentro(0, 0, disenoContenedor->width, disenoContenedor->height);
    return dentro.contains(QRect(disenoControl->left,
                                 disenoControl->top,
                                 disenoControl->width,
                                 disenoControl->height))
               ? 1
               : 0;
}

QString nombreDe(const QWidget *c)
{
    QString nombre = c->objectName();
    if (const int i = Form::indexOf(c); i >= 0)
        nombre += QStringLiteral("(%1)").arg(i);
    return nombre;
}

// A control that takes a finger's touch itself. What lies inside one (a grid's scroll bars, a
// combo box's line, a calendar's arrows) is part of it; frames, labels and pictures take none.
bool seToca(const QWidget *w)
{
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || qobject_cast<const QCalendarWidget *>(w);
}

QRect enVentana(const QWidget &ventana, const QWidget *w)
{
    return QRect(w->mapTo(&ventana, QPoint(0, 0)), w->size());
}

// Where the window shows `w`, in its pixels: its rectangle as far as its containers show it,
// less what is stacked over it (a later sibling of it or of one of its containers), which takes
// the touch there: pages, panels and labels, and with `conTactiles` touch controls too.
QRegion zonaVisible(const QWidget &ventana, const QWidget *w, bool conTactiles)
{
    QRegion zona(enVentana(ventana, w));
    for (const QWidget *x = w; x != &ventana; x = x->parentWidget()) {
        const QWidget *contenedor = x->parentWidget();
        if (contenedor != &ventana)
            zona &= enVentana(ventana, contenedor);
        const QObjectList &hermanos = contenedor->children();
        for (qsizetype i = hermanos.indexOf(const_cast<QWidget *>(x)) + 1; i < hermanos.size();
             ++i) {
            const auto *encima = qobject_cast<const QWidget *>(hermanos.at(i));
            if (!encima || encima->isWindow() || !encima->isVisibleTo(&ventana)
                || encima->testAttribute(Qt::WA_TransparentForMouseEvents)
                || (!conTactiles && seToca(encima)))
                continue;
            zona -= enVentana(ventana, encima);
        }
    }
    return zona;
}

struct ControlTactil
{
    const QWidget *control;
    QRegion visto; // where it is seen, whatever touch control lies over it
    QRegion toque; // where it takes the touch
};

// The touch controls the window shows, each whole (not its parts).
QList<ControlTactil> controlesTactiles(const QWidget &ventana)
{
    QList<ControlTactil> out;
    for (const QWidget *w : ventana.findChildren<QWidget *>()) {
        // Windows opened over it are screens of their own.
        if (w->window() != &ventana || !seToca(w) || !w->isVisibleTo(&ventana))
            continue;
        bool parte = false;
        for (const QWidget *p = w->parentWidget(); p && p != &ventana && !parte;
             p = p->parentWidget())
            parte = seToca(p);
        if (parte)
            continue;
        ControlTactil c{w, zonaVisible(ventana, w, false), zonaVisible(ventana, w, true)};
        if (!c.visto.isEmpty())
            out.append(c);
    }
    return out;
}

// The colour a control shows behind its content: its own, else what lies behind it.
qint64 fondo(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *f = qobject_cast<const Form *>(w))
            return f->formBackColour();
        if (Form::backColour(w) >= 0 && !(Form::colourFlags(w) & ControlFlag::Transparent))
            return Form::backColour(w);
    }
    return -1;
}

// Buttons whose face shows what they do (check boxes and option buttons show their mark).
bool botonConCara(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

// Whether a button shows a caption or a picture: drawn as it is and drawn bare (without them)
// its face differs. An empty picture, or a caption that is only spaces, shows nothing.
bool muestraContenido(QAbstractButton &b)
{
    const QImage visto = b.grab().toImage();
    const QString texto = b.text();
    const QIcon icono = b.icon();
    b.setText(QString());
    b.setIcon(QIcon());
    const QImage cara = b.grab().toImage();
    b.setText(texto);
    b.setIcon(icono);
    return visto != cara;
}

// Whether the screen means `b` to show a picture: it draws it one, or the design names one.
bool llevaDibujo(const QAbstractButton &b)
{
    if (Pictures::drawn(&b))
        return true;
    const auto *f = qobject_cast<const Form *>(b.window());
    const auto diseno = f ? f->designOf(&b) : std::nullopt;
    return diseno && !diseno->picture.isEmpty();
}

// The push and tool buttons of a window, by what they show.
class CarasDeBotones
{
public:
    explicit CarasDeBotones(const QWidget &ventana)
    {
        for (QAbstractButton *b : ventana.findChildren<QAbstractButton *>()) {
            if (b->window() != &ventana || !botonConCara(b) || !b->isVisibleTo(&ventana))
                continue;
            const bool muestra = muestraContenido(*b);
            m_muestran.insert(b, muestra);
            if (muestra)
                m_coloresQueMuestran.insert(fondo(b));
        }
    }

    // A push or tool button that shows nothing of what it does: neither caption nor picture on
    // its face, and that face no colour key. Its colour is a key (beside its caption, as the
    // listings' kinds have) when the screen gave it one of its own: not what lies behind it,
    // nor the colour of the screen's buttons that show something (a colour scheme gives every
    // button a colour), and it is not a button the screen means to show a picture.
    bool enBlanco(const QAbstractButton &b) const
    {
        if (!botonConCara(&b) || m_muestran.value(&b, true))
            return false;
        const qint64 color = fondo(&b);
        const bool clave = !llevaDibujo(b) && color != fondo(b.parentWidget())
                           && !m_coloresQueMuestran.contains(color);
        return !clave;
    }

private:
    QHash<const QAbstractButton *, bool> m_muestran;
    QSet<qint64> m_coloresQueMuestran;
};

// The depth a finger aims at, on a `pantalla` screen, for controls of size `control`: a hundredth
// of the screen each way (controls that meet at an edge, as the old designs have them, share a
// strip of a few pixels), or a quarter of a small control, at least 2 px.
QSize apuntable(QSize pantalla, QSize control)
{
    return QSize(qMax(2, qMin(pantalla.width() / 100, control.width() / 4)),
                 qMax(2, qMin(pantalla.height() / 100, control.height() / 4)));
}

bool alcanza(const QRect &r, QSize minimo)
{
    return r.width() >= minimo.width() && r.height() >= minimo.height();
}

// Touch controls of one window where one takes the touch over part of another that is seen: a
// finger meant for the one gets the other. A control wholly under another is not seen at all,
// as one covered by a page. And buttons that show nothing.
QList<Defecto> solapes(QWidget &ventana, QSize pantalla)
{
    QList<Defecto> out;
    const QList<ControlTactil> tactiles = controlesTactiles(ventana);
    const CarasDeBotones caras(ventana);
    for (const ControlTactil &debajo : tactiles) {
        const QRegion toque = debajo.toque;
        const bool visto = std::any_of(toque.begin(), toque.end(), [&](const QRect &r) {
            return alcanza(r, apuntable(pantalla, debajo.control->size()));
        });
        if (!visto)
            continue;
        if (auto *b = qobject_cast<const QAbstractButton *>(debajo.control);
            b && caras.enBlanco(*b))
            out.append({nombreDe(b), QStringLiteral("shows neither caption nor picture")});
        for (const ControlTactil &encima : tactiles) {
            if (encima.control == debajo.control)
                continue;
            const QRect comun = (encima.toque & debajo.visto).boundingRect();
            const QSize menor = encima.control->size().boundedTo(debajo.control->size());
            if (alcanza(comun, apuntable(pantalla, menor)))
                out.append({nombreDe(debajo.control),
                            QStringLiteral("under %1 by %2x%3 px")
                                .arg(nombreDe(encima.control))
                                .arg(comun.width())
                                .arg(comun.height())});
        }
    }
    return out;
}

// What a user of a `pantalla` screen would find cut, out of reach, blank or under another
// control.
QList<Defecto> defectos(QWidget &ventana, QSize pantalla)
{
    QList<Defecto> out;
    const QRect todo(QPoint(0, 0), pantalla);
    if (const QString fuera = sobresale(ventana.frameGeometry(), todo); !fuera.isEmpty())
        out.append(
            {ventana.objectName(), QStringLiteral("window runs %1 of the screen").arg(fuera)});
    QList<QWidget *> controles;
    if (auto *f = qobject_cast<Form *>(&ventana))
        controles = f->controls();
    else
        controles = ventana.findChildren<QWidget *>();
    for (QWidget *c : std::as_const(controles)) {
        if (!c->isVisibleTo(&ventana))
            continue;
        const QString nombre = nombreDe(c);
        if (const QString fuera = sobresale(enPantalla(c), todo); !fuera.isEmpty())
            out.append({nombre, QStringLiteral("runs %1 of the screen").arg(fuera)});
        // Every container clips what it holds.
        QWidget *contenedor = c->parentWidget();
        if (contenedor && contenedor != &ventana)
            if (const QString fuera
                = sobresale(c->geometry(), contenedor->rect(), redondeo(ventana, *c, *contenedor));
                !fuera.isEmpty())
                out.append(
                    {nombre, QStringLiteral("runs %1 of %2").arg(fuera, contenedor->objectName())});
        if (const QString cortado = captionNoCabe(*c); !cortado.isEmpty())
            out.append({nombre, cortado});
    }
    out += solapes(ventana, pantalla);
    return out;
}

// The family the design of `w` names: its own row's, or its screen's for a screen.
QString familiaDisenada(const QWidget *w)
{
    if (auto *f = qobject_cast<const Form *>(w))
        return f->diseno().font.family;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *f = qobject_cast<const Form *>(p)) {
            const auto diseno = f->designOf(w);
            return diseno ? diseno->font.family : QString();
        }
    return {};
}

bool enElMapeo(const QString &familia)
{
    return std::any_of(Fonts::mappings().cbegin(),
                       Fonts::mappings().cend(),
                       [&](const Fonts::Mapping &m) { return m.named == familia; });
}

// The screen sizes the suite is sold for, a row for each with every screen named.
void filasPorTamano(const QStringList &pantallas)
{
    QTest::addColumn<QString>("pantalla");
    QTest::addColumn<QSize>("tamano");
    for (const QString &nombre : pantallas)
        for (const QSize s :
             {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)})
            QTest::addRow("%s %dx%d", qPrintable(nombre), s.width(), s.height()) << nombre << s;
}

void cerrarVentanas()
{
    CerrarVentanaError();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_Layout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void defectosHallados_data();
    void defectosHallados();
    void botonDibujado_data();
    void botonDibujado();
    void pantallas_data();
    void pantallas();
    void fuentes_data();
    void fuentes();
    void dibujos_data();
    void dibujos();

private:
    // The registered screen, shown and laid out on a screen of that size.
    QWidget *mostrar(const QString &pantalla, QSize tamano);
    // A screen of those controls, shown on a screen of the reference size.
    Form &pantallaDePrueba(const QVector<ControlSpec> &controles);
    // The controls found at fault there, and what each has.
    static std::pair<QStringList, QString> senaladosEn(Form &f);

    std::unique_ptr<TestInstallation> m_inst;
};

QWidget *tst_Layout::mostrar(const QString &pantalla, QSize tamano)
{
    m_inst->platform().setScreenSize(tamano);
    QWidget *w = PantallasRegistradas::crear(pantalla);
    QApplication::processEvents();
    return w;
}

Form &tst_Layout::pantallaDePrueba(const QVector<ControlSpec> &controles)
{
    m_inst->platform().setScreenSize(QSize(1024, 752));
    FormSpec diseno = testFormSpec(QStringLiteral("frmPrueba"));
    diseno.borderless = true;
    auto *f = new TestForm(diseno, controles);
    f->move(0, 0);
    f->show();
    return *f;
}

std::pair<QStringList, QString> tst_Layout::senaladosEn(Form &f)
{
    QStringList nombres;
    QStringList detalles;
    for (const Defecto &d : defectos(f, QSize(1024, 752))) {
        if (!nombres.contains(d.control))
            nombres << d.control;
        detalles << d.control + QStringLiteral(": ") + d.detalle;
    }
    return {nombres, detalles.join(QLatin1Char('\n'))};
}

void tst_Layout::initTestCase()
{
    // As every program starts: fonts and Qt's texts as the installation guarantees them.
    Appearance::install(qEnvironmentVariable("TEZ_PROGRAM_BIN"));
    m_inst = std::make_unique<TestInstallation>();
    QPixmap dibujo(64, 64);
    dibujo.fill(Qt::darkGreen);
    QVERIFY(dibujo.save(QDir(m_inst->path()).filePath(QStringLiteral("dibujo.png"))));
    dibujo.fill(Qt::transparent);
    QVERIFY(dibujo.save(QDir(m_inst->path()).filePath(QStringLiteral("vacio.png"))));
}

void tst_Layout::cleanup()
{
    cerrarVentanas();
}

// The measures on a small screen of one control (plus a frame where it needs one), at the
// reference size: what is reported and what is let through.
void tst_Layout::defectosHallados_data()
{
    QTest::addColumn<QVector<ControlSpec>>("controles");
    QTest::addColumn<QStringList>("senalados");

    const FontSpec letra{QStringLiteral("Verdana"), 12};
    const ControlSpec marco{.name = "frMarco",
                            .kind = ControlKind::Frame,
                            .left = 600,
                            .top = 600,
                            .width = 3000,
                            .height = 1500,
                            .flags = ControlFlag::NoBorder};
    const auto en = [](ControlSpec c, const char *contenedor) {
        c.container = QLatin1String(contenedor);
        return c;
    };
    const ControlSpec etiqueta{.name = "lblNombre",
                               .kind = ControlKind::Label,
                               .caption = "Nombre",
                               .left = 240,
                               .top = 240,
                               .width = 2400,
                               .height = 480,
                               .font = letra};
    const ControlSpec boton{.name = "cmdAceptar",
                            .kind = ControlKind::CommandButton,
                            .caption = "Aceptar",
                            .left = 240,
                            .top = 240,
                            .width = 2400,
                            .height = 720,
                            .font = letra};

    QTest::newRow("fits") << QVector<ControlSpec>{marco, en(etiqueta, "frMarco"), boton}
                          << QStringList{};
    auto c = etiqueta;
    c.caption = QStringLiteral("Establecimiento");
    c.width = 900;
    QTest::newRow("label: a word wider than the label")
        << QVector<ControlSpec>{c} << QStringList{"lblNombre"};
    c = etiqueta;
    c.caption = QStringLiteral("Nombre del empleado que abre la caja");
    QTest::newRow("label: wrapped lines taller than the label")
        << QVector<ControlSpec>{c} << QStringList{"lblNombre"};
    c.height = 2400;
    QTest::newRow("label: room for the wrapped lines") << QVector<ControlSpec>{c} << QStringList{};
    c = boton;
    c.caption = QStringLiteral("Aceptar y salir del programa");
    QTest::newRow("button: caption wider than the button")
        << QVector<ControlSpec>{c} << QStringList{"cmdAceptar"};
    c = boton;
    c.picture
        = QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-apply-32.png");
    c.width = 1350;
    c.height = 600;
    QTest::newRow("button: caption fits, caption and picture do not")
        << QVector<ControlSpec>{c} << QStringList{"cmdAceptar"};
    QTest::newRow("check box") << QVector<ControlSpec>{{.name = "chkTicket",
                                                        .kind = ControlKind::CheckBox,
                                                        .caption = "Imprimir ticket",
                                                        .left = 240,
                                                        .top = 240,
                                                        .width = 1500,
                                                        .height = 420,
                                                        .font = letra}}
                               << QStringList{"chkTicket"};
    QTest::newRow("option button") << QVector<ControlSpec>{{.name = "optBarra",
                                                            .kind = ControlKind::OptionButton,
                                                            .caption = "Barra",
                                                            .left = 240,
                                                            .top = 240,
                                                            .width = 1500,
                                                            .height = 150,
                                                            .font = letra}}
                                   << QStringList{"optBarra"};
    QTest::newRow("frame title") << QVector<ControlSpec>{{.name = "frDatos",
                                                          .kind = ControlKind::Frame,
                                                          .caption = "Datos del establecimiento",
                                                          .left = 240,
                                                          .top = 240,
                                                          .width = 1500,
                                                          .height = 1500,
                                                          .font = letra}}
                                 << QStringList{"frDatos"};
    QTest::newRow("text box with preset text")
        << QVector<ControlSpec>{{.name = "txtNombre",
                                 .kind = ControlKind::TextBox,
                                 .caption = "Bar Restaurante La Plaza",
                                 .left = 240,
                                 .top = 240,
                                 .width = 1500,
                                 .height = 480,
                                 .font = letra}}
        << QStringList{"txtNombre"};
    QTest::newRow("empty text box") << QVector<ControlSpec>{{.name = "txtNombre",
                                                             .kind = ControlKind::TextBox,
                                                             .left = 240,
                                                             .top = 240,
                                                             .width = 300,
                                                             .height = 150,
                                                             .font = letra}}
                                    << QStringList{};
    c = boton;
    c.left = 14400;
    QTest::newRow("off the screen") << QVector<ControlSpec>{c} << QStringList{"cmdAceptar"};
    c = en(boton, "frMarco");
    c.left = 1200;
    QTest::newRow("out of its frame")
        << QVector<ControlSpec>{marco, c} << QStringList{"cmdAceptar"};
    c = etiqueta;
    c.caption = QStringLiteral("Establecimiento");
    c.width = 900;
    c.left = 15000;
    c.flags = ControlFlag::Hidden;
    QTest::newRow("hidden") << QVector<ControlSpec>{c} << QStringList{};

    // Controls that share a place.
    const auto en_ = [](ControlSpec s, int left, int top, const char *nombre = nullptr) {
        s.left = left;
        s.top = top;
        if (nombre)
            s.name = QLatin1String(nombre);
        return s;
    };
    const ControlSpec otro = en_(boton, 1800, 480, "cmdSalir");
    QTest::newRow("a button under a button")
        << QVector<ControlSpec>{boton, otro} << QStringList{"cmdAceptar"};
    QTest::newRow("buttons side by side")
        << QVector<ControlSpec>{boton, en_(otro, 2640, 240)} << QStringList{};
    QTest::newRow("buttons sharing an edge a few pixels deep")
        << QVector<ControlSpec>{boton, en_(otro, 2580, 300)} << QStringList{};
    QTest::newRow("a text box under a button")
        << QVector<ControlSpec>{{.name = "txtNombre",
                                 .kind = ControlKind::TextBox,
                                 .left = 1200,
                                 .top = 480,
                                 .width = 3000,
                                 .height = 480,
                                 .font = letra},
                                boton}
        << QStringList{"txtNombre"};
    QTest::newRow("a button over a frame, a picture and a label")
        << QVector<ControlSpec>{en_(marco, 0, 0),
                                {.name = "imgFondo",
                                 .kind = ControlKind::Image,
                                 .container = "frMarco",
                                 .left = 0,
                                 .top = 0,
                                 .width = 3000,
                                 .height = 1500},
                                en(etiqueta, "frMarco"),
                                en(boton, "frMarco")}
        << QStringList{};
    c = otro;
    c.flags = ControlFlag::Hidden;
    QTest::newRow("a hidden button over a button")
        << QVector<ControlSpec>{boton, c} << QStringList{};
    auto pagina2 = marco;
    pagina2.name = QStringLiteral("frPagina2");
    pagina2.flags |= ControlFlag::Hidden;
    const ControlSpec enPagina2 = en(en_(otro, 240, 240), "frPagina2");
    QTest::newRow("buttons of pages never shown together")
        << QVector<ControlSpec>{marco, pagina2, en(boton, "frMarco"), enPagina2} << QStringList{};
    pagina2.flags = ControlFlag::NoBorder;
    QTest::newRow("a page shown over another page's button")
        << QVector<ControlSpec>{marco, en(boton, "frMarco"), pagina2, enPagina2} << QStringList{};
    // Reported as out of its frame, and the frame hides the part over the other button.
    c = en_(otro, 240, 1200);
    c.width = 1500;
    c.height = 600;
    QTest::newRow("a button's part its frame cuts off")
        << QVector<ControlSpec>{en_(boton, 240, 1560), en_(marco, 0, 0), en(c, "frMarco")}
        << QStringList{"cmdSalir"};

    // What a button shows.
    c = boton;
    c.caption.clear();
    QTest::newRow("button: neither caption nor picture")
        << QVector<ControlSpec>{c} << QStringList{"cmdAceptar"};
    c.backColor = 0xC0E0FF;
    QTest::newRow("button: a colour key") << QVector<ControlSpec>{c} << QStringList{};
    auto blanco = marco;
    blanco.backColor = 0xFFFFFF;
    c.backColor = 0xFFFFFF;
    QTest::newRow("button: the colour of what is behind it")
        << QVector<ControlSpec>{blanco, en(c, "frMarco")} << QStringList{"cmdAceptar"};
    // A colour scheme paints every button: the one beside a captioned button of its colour
    // shows nothing, whatever lies behind it.
    auto pintado = boton;
    pintado.backColor = 0xFFFFFF;
    c = en_(pintado, 2640, 240, "cmdSalir");
    c.caption.clear();
    QTest::newRow("button: the colour of the screen's buttons")
        << QVector<ControlSpec>{pintado, c} << QStringList{"cmdSalir"};
    c.backColor = 0xC0E0FF;
    QTest::newRow("button: a colour key beside the screen's buttons")
        << QVector<ControlSpec>{pintado, c} << QStringList{};
    c = boton;
    c.caption.clear();
    c.picture = QDir(m_inst->path()).filePath(QStringLiteral("dibujo.png"));
    QTest::newRow("button: a picture only") << QVector<ControlSpec>{c} << QStringList{};
    c.picture = QDir(m_inst->path()).filePath(QStringLiteral("vacio.png"));
    QTest::newRow("button: a picture with nothing drawn")
        << QVector<ControlSpec>{c} << QStringList{"cmdAceptar"};
}

void tst_Layout::defectosHallados()
{
    QFETCH(QVector<ControlSpec>, controles);
    QFETCH(QStringList, senalados);
    Form &f = pantallaDePrueba(controles);
    const auto [nombres, detalles] = senaladosEn(f);
    QVERIFY2(nombres == senalados, qPrintable(detalles));
}

// A button whose picture the screen draws shows it, whatever colour the scheme gives it: a menu
// entry's picture button without its design is blank.
void tst_Layout::botonDibujado_data()
{
    QTest::addColumn<bool>("dibuja");
    QTest::addColumn<QStringList>("senalados");
    QTest::newRow("its drawing draws") << true << QStringList{};
    QTest::newRow("its drawing draws nothing") << false << QStringList{"btnNueva"};
}

void tst_Layout::botonDibujado()
{
    QFETCH(bool, dibuja);
    QFETCH(QStringList, senalados);
    Form &f = pantallaDePrueba({{.name = "btnNueva",
                                 .kind = ControlKind::CommandButton,
                                 .left = 240,
                                 .top = 240,
                                 .width = 1035,
                                 .height = 915,
                                 .backColor = 0xC0E0FF,
                                 .flags = ControlFlag::Graphical}});
    Pictures::setPicture(f.control(QStringLiteral("btnNueva")), [dibuja](const QSize &tam) {
        if (!dibuja)
            return QPixmap();
        QPixmap pm(tam / 2);
        pm.fill(Qt::darkGreen);
        return pm;
    });
    const auto [nombres, detalles] = senaladosEn(f);
    QVERIFY2(nombres == senalados, qPrintable(detalles));
}

void tst_Layout::pantallas_data()
{
    filasPorTamano(PantallasRegistradas::nombres());
}

void tst_Layout::pantallas()
{
    QFETCH(QString, pantalla);
    QFETCH(QSize, tamano);
    QWidget *w = mostrar(pantalla, tamano);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QStringList informe;
    for (const Defecto &d : defectos(*w, tamano))
        informe << QStringLiteral("%1 at %2x%3, %4: %5")
                       .arg(pantalla)
                       .arg(tamano.width())
                       .arg(tamano.height())
                       .arg(d.control, d.detalle);
    // QFAIL, not QVERIFY2: the latter cuts long messages short.
    if (!informe.isEmpty())
        QFAIL(qPrintable(QLatin1Char('\n') + informe.join(QLatin1Char('\n'))));
}

// Every control of every screen draws with a font the installation guarantees, whatever else
// the machine has: a family the design names is one the mapping lists, drawn with the font
// the mapping chose for it.
void tst_Layout::fuentes_data()
{
    QTest::addColumn<QString>("pantalla");
    for (const QString &nombre : PantallasRegistradas::nombres())
        QTest::newRow(qPrintable(nombre)) << nombre;
}

void tst_Layout::fuentes()
{
    QFETCH(QString, pantalla);
    QWidget *w = mostrar(pantalla, QSize(1024, 768));
    QVERIFY(w);
    const QStringList garantizadas = Fonts::guaranteed();
    QStringList informe;
    QList<QWidget *> controles = w->findChildren<QWidget *>();
    controles.prepend(w);
    for (const QWidget *c : std::as_const(controles)) {
        if (!c->isVisibleTo(w) && c != w)
            continue;
        const QString dibuja = QFontInfo(c->font()).family();
        const QString nombrada = familiaDisenada(c);
        const QString nombre = nombreDe(c);
        if (!nombrada.isEmpty() && !enElMapeo(nombrada))
            informe
                << QStringLiteral("%1: \"%2\" is not in the font mapping").arg(nombre, nombrada);
        else if (!nombrada.isEmpty() && dibuja != Fonts::installed(nombrada))
            informe << QStringLiteral("%1: \"%2\" drawn with \"%3\", not \"%4\"")
                           .arg(nombre, nombrada, dibuja, Fonts::installed(nombrada));
        else if (!garantizadas.contains(dibuja))
            informe << QStringLiteral("%1 (%2): drawn with \"%3\"")
                           .arg(nombre, QString::fromLatin1(c->metaObject()->className()), dibuja);
    }
    if (!informe.isEmpty())
        QFAIL(qPrintable(QLatin1Char('\n') + informe.join(QLatin1Char('\n'))));
}

// Controls that once came out blank, cut or at their design size on some screens: each shows
// what its design asks for at every size.
void tst_Layout::dibujos_data()
{
    filasPorTamano({QStringLiteral("Index21024_FASTFOOD"),
                    QStringLiteral("frmMenu"),
                    QStringLiteral("frmlistadoMovimientos"),
                    QStringLiteral("frmClave1024"),
                    QStringLiteral("frmEntradaStock")});
}

void tst_Layout::dibujos()
{
    QFETCH(QString, pantalla);
    QFETCH(QSize, tamano);
    QWidget *w = mostrar(pantalla, tamano);
    QVERIFY(w);
    const auto hijo = [w](const char *nombre) {
        auto *c = w->findChild<QWidget *>(QString::fromUtf8(nombre));
        if (!c)
            qFatal("no control %s", nombre);
        return c;
    };
    const auto boton
        = [&](const char *nombre) { return qobject_cast<QAbstractButton *>(hijo(nombre)); };
    if (pantalla.startsWith(QLatin1String("Index21024"))) {
        // The wave strip spans its design share of the width and sits on the bottom bar.
        const QRect franja = enPantalla(hijo("Image3"));
        QVERIFY2(qAbs(franja.width() - 9525 * tamano.width() / 15360) <= 1,
                 qPrintable(QString::number(franja.width())));
        // (Each is rounded to pixels on its own.)
        QVERIFY(qAbs(franja.bottom() + 1 - enPantalla(hijo("Frame8")).top()) <= 1);
        // The update button's picture fills most of its button.
        QAbstractButton *c9 = boton("Command9");
        QVERIFY(c9->iconSize().height() >= c9->height() * 6 / 10);
    } else if (pantalla == QLatin1String("frmMenu")) {
        // The panels reach the screen's right and bottom edges, less the margin at their left.
        const QRect ventana = enPantalla(w);
        const int margen = enPantalla(hijo("Frame1")).left() - ventana.left();
        QVERIFY(margen <= tamano.width() / 40);
        QVERIFY(qAbs(ventana.right() - enPantalla(hijo("Frame3")).right() - margen) <= 2);
        for (const char *panel : {"Frame1", "Frame3"})
            QVERIFY2(qAbs(ventana.bottom() - enPantalla(hijo(panel)).bottom() - margen) <= 2,
                     panel);
        // Every entry's picture is the same size, and the logo is drawn at its own.
        QSet<QSize> tamanos{boton("Bt_Ayuda")->iconSize()};
        for (const frmMenu::Entrada &e : frmMenu::Entradas())
            tamanos << boton(e.dibujo)->iconSize();
        QCOMPARE(tamanos.size(), 1);
        auto *logo = qobject_cast<QLabel *>(hijo("imgLogo"));
        QCOMPARE(logo->pixmap().size(), logo->size());
    } else if (pantalla == QLatin1String("frmlistadoMovimientos")) {
        QVERIFY(!boton("Bt_Ayuda")->icon().isNull());
    } else if (pantalla == QLatin1String("frmClave1024")) {
        // Employees without a photograph have a picture on their button all the same.
        const QList<QAbstractButton *> empleados
            = hijo("PanelEmpleados")->findChildren<QAbstractButton *>(QRegularExpression("^boton"));
        QVERIFY(!empleados.isEmpty());
        for (QAbstractButton *b : empleados) {
            const QImage img = b->grab().toImage();
            QSet<QRgb> colores;
            for (int y = 4; y < img.height() / 2; y += 2)
                colores << img.pixel(img.width() / 2, y);
            QVERIFY2(colores.size() > 2, qPrintable(b->text()));
        }
    } else if (pantalla == QLatin1String("frmEntradaStock")) {
        // Its exit button's words read at every size.
        QAbstractButton *salir = boton("cmd_salir");
        QVERIFY(Pictures::exitLayout(salir->size(), QStringLiteral("Salir")).pixels >= 12);
        QCOMPARE(salir->iconSize(),
                 Pictures::exitLayout(salir->size(), QStringLiteral("Salir")).picture);
    }
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
