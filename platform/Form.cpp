#include "Form.h"

#include "DbError.h"
#include "Fonts.h"
#include "FormFirstLoad.h"
#include "GridView.h"
#include "Platform.h"
#include "VbColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>

#include <optional>
#include <utility>

namespace {
const char *kKind = "tezKind";
const char *kTwips = "tezTwips";
const char *kIndex = "tezIndex";

// Visible forms, in the order they were shown.
QList<QPointer<Form>> &shownForms()
{
    static QList<QPointer<Form>> forms;
    return forms;
}
Form::FailureHandler &failureHandler()
{
    static Form::FailureHandler handler;
    return handler;
}

Form::HandlerWatch &handlerWatch()
{
    static Form::HandlerWatch watch;
    return watch;
}

Form::LoadWatch &loadWatch()
{
    static Form::LoadWatch watch;
    return watch;
}

Form::ModalWatch &modalWatch()
{
    static Form::ModalWatch watch;
    return watch;
}

int g_loads = 0;
// Handlers running now, the innermost last, and the touch the outermost one serves.
QList<QPointer<Form>> g_handlers;
quint64 g_touch = 0;
// The last touch's number.
quint64 g_touches = 0;

const char *kFore = "tezFore";
const char *kBack = "tezBack";
const char *kFlags = "tezFlags";

QString colourCss(qint64 vb)
{
    const QColor c = VbColor::toQColor(vb);
    return c.isValid() ? c.name() : QString();
}
} // namespace

Form::Form(QWidget *parent)
    : QDialog(parent)
{}

Form::~Form()
{
    // The parts of a combo box that the style-sheet style takes for the box itself (its pop-up
    // list, its box to type in) are left out of that style's care, and it never forgets what it
    // worked out for them: under the screens' style sheets every screen made and left kept some
    // of it. Put in its care as they go, by a sheet of their own (nothing shows it any more), the
    // style forgets it with them.
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        if (!combo->style()->inherits("QStyleSheetStyle"))
            continue;
        QList<QWidget *> partes;
        if (QLineEdit *caja = combo->lineEdit())
            partes << caja;
        for (QObject *o : combo->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow())
                partes << w;
        for (QWidget *parte : std::as_const(partes)) {
            parte->setStyleSheet(
                QStringLiteral("%1 {}").arg(QLatin1String(parte->metaObject()->className())));
            parte->ensurePolished();
        }
    }
}

QString Form::key(const QString &name, int index)
{
    return index < 0 ? name.toLower() : QStringLiteral("%1(%2)").arg(name.toLower()).arg(index);
}

QRect Form::toPixels(const QRect &t)
{
    const auto px = [](int tw) { return int(qRound(double(tw) / Platform::TwipsPerPixel)); };
    return QRect(px(t.left()), px(t.top()), px(t.width()), px(t.height()));
}

void Form::setTwipsGeometry(QWidget *w, const QRect &twips)
{
    w->setProperty(kTwips, twips);
    w->setGeometry(toPixels(twips));
}

QRect Form::twipsGeometry(const QWidget *w)
{
    const QVariant v = w->property(kTwips);
    if (v.isValid())
        return v.toRect();
    const QRect g = w->geometry();
    return QRect(g.x() * Platform::TwipsPerPixel,
                 g.y() * Platform::TwipsPerPixel,
                 g.width() * Platform::TwipsPerPixel,
                 g.height() * Platform::TwipsPerPixel);
}

QRect Form::twipsGeometry() const
{
    return twipsGeometry(static_cast<const QWidget *>(this));
}

void Form::setTwipsSize(int width, int height)
{
    const QRect t(twipsGeometry().topLeft(), QSize(width, height));
    setProperty(kTwips, t);
    setFixedSize(toPixels(t).size());
}

void Form::applyFont(QWidget *w, const FontSpec &f, const QFont &base)
{
    QFont font = base;
    if (!f.family.isEmpty())
        font.setFamily(Fonts::installed(f.family));
    if (f.size > 0)
        font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    w->setFont(font);
}

namespace {

// The style-sheet selector of one control. Qt's parser takes only plain identifiers after "#",
// and some controls carry an "ñ" in their names.
QString selectorOf(const QWidget *w)
{
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    const QString name = w->objectName();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*$"));
    if (plain.match(name).hasMatch())
        return cls + QLatin1Char('#') + name;
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("%1[objectName=\"%2\"]").arg(cls, quoted);
}

} // namespace

namespace {

// Kinds whose look a palette gives exactly as a style sheet did. A style sheet puts the whole
// control, and every child of it, under the style-sheet style, which costs on each repaint;
// containers, buttons and shapes keep theirs (there the two render differently, and a palette
// would reach the children).
bool coloursByPalette(const QWidget *w, ControlKind kind)
{
    switch (kind) {
    case ControlKind::TextBox:
        return qobject_cast<const QLineEdit *>(w);
    case ControlKind::Label:
        return w->metaObject() == &QLabel::staticMetaObject;
    case ControlKind::ListBox:
        return qobject_cast<const QListView *>(w);
    case ControlKind::CheckBox:
        return qobject_cast<const QCheckBox *>(w);
    case ControlKind::OptionButton:
        return qobject_cast<const QRadioButton *>(w);
    default:
        return false;
    }
}

// The roles the style sheet's "color" and "background" set, in every colour group, so that a
// disabled control keeps its colours as before.
QPalette colourPalette(const QWidget *w, const QColor &fg, const QBrush &bg)
{
    QPalette p;
    if (bg.style() != Qt::NoBrush) {
        for (QPalette::ColorRole r :
             {QPalette::Base, QPalette::Button, w->backgroundRole(), QPalette::Window})
            p.setBrush(r, bg);
    }
    if (fg.isValid()) {
        for (QPalette::ColorRole r :
             {QPalette::ButtonText, w->foregroundRole(), QPalette::WindowText, QPalette::Text})
            p.setColor(r, fg);
        QColor marca = fg;
        marca.setAlpha((fg.alpha() + 1) / 2);
        p.setColor(QPalette::PlaceholderText, marca);
    }
    return p;
}

} // namespace

void Form::applyColours(QWidget *w, ControlKind kind, qint64 fore, qint64 back, unsigned flags)
{
    w->setProperty(kFore, fore);
    w->setProperty(kBack, back);
    w->setProperty(kFlags, flags);
    const QString fg = colourCss(fore);
    const QString bg = colourCss(back);
    const bool transparente
        = (flags & ControlFlag::Transparent) || (kind == ControlKind::Label && bg.isEmpty());
    if (coloursByPalette(w, kind)) {
        if (!w->styleSheet().isEmpty())
            w->setStyleSheet(QString());
        const QBrush fondo = transparente   ? QBrush(Qt::transparent)
                             : bg.isEmpty() ? QBrush()
                                            : QBrush(QColor(bg));
        // Under a container's style sheet the sheet's style keeps the palette it found when
        // it polished the control and puts it back at the next restyle: polish again around
        // the change so that it keeps this one.
        QStyle *estilo = w->style();
        const bool hoja = estilo->inherits("QStyleSheetStyle");
        if (hoja)
            estilo->unpolish(w);
        w->setPalette(colourPalette(w, fg.isEmpty() ? QColor() : QColor(fg), fondo));
        // A set back colour covers the whole control; a text box's own panel paints it, its
        // rounded corners showing what is behind.
        w->setAutoFillBackground(!transparente && !bg.isEmpty() && !qobject_cast<QLineEdit *>(w));
        if (hoja)
            estilo->polish(w);
        return;
    }
    QStringList css;
    if (!fg.isEmpty())
        css << QStringLiteral("color: %1").arg(fg);
    if (transparente)
        css << QStringLiteral("background: transparent");
    else if (!bg.isEmpty())
        css << QStringLiteral("background-color: %1").arg(bg);
    if (kind == ControlKind::Frame || kind == ControlKind::PictureBox
        || kind == ControlKind::Shape) {
        if (flags & ControlFlag::NoBorder)
            css << QStringLiteral("border: none");
    }
    w->setStyleSheet(
        css.isEmpty()
            ? QString()
            : QStringLiteral("%1 { %2 }").arg(selectorOf(w), css.join(QStringLiteral("; "))));
}

qint64 Form::foreColour(const QWidget *w)
{
    const QVariant v = w->property(kFore);
    return v.isValid() ? v.toLongLong() : -1;
}

qint64 Form::backColour(const QWidget *w)
{
    const QVariant v = w->property(kBack);
    return v.isValid() ? v.toLongLong() : -1;
}

unsigned Form::colourFlags(const QWidget *w)
{
    return w->property(kFlags).toUInt();
}

std::optional<ControlSpec> Form::designOf(const QWidget *w) const
{
    if (!w)
        return std::nullopt;
    const auto it = m_specs.constFind(key(w->objectName(), indexOf(w)));
    if (it == m_specs.constEnd())
        return std::nullopt;
    return *it;
}

qint64 Form::formBackColour() const
{
    const QVariant v = property(kBack);
    return v.isValid() ? v.toLongLong() : m_spec.backColor;
}

void Form::setFormBackColour(qint64 colour)
{
    setProperty(kBack, colour);
    const QColor c = VbColor::toQColor(colour);
    QPalette p = palette();
    p.setColor(QPalette::Window, c.isValid() ? QColor(c) : QPalette().color(QPalette::Window));
    setPalette(p);
    setAutoFillBackground(c.isValid());
}

QWidget *Form::createControl(const ControlSpec &s)
{
    QWidget *parent = this;
    if (!s.container.isEmpty()) {
        if (QWidget *c = findControl(s.container))
            parent = c;
    }
    const bool centred = s.flags & ControlFlag::Centred;
    QWidget *w = nullptr;
    switch (s.kind) {
    case ControlKind::Timer: {
        auto *t = new QTimer(this);
        t->setObjectName(s.name);
        t->setInterval(s.interval);
        t->setProperty("tezEnabled", !(s.flags & ControlFlag::Disabled));
        m_timers.insert(key(s.name, s.index), t);
        return nullptr;
    }
    case ControlKind::Frame:
        if (!s.caption.isEmpty() && !(s.flags & ControlFlag::NoBorder)) {
            w = new QGroupBox(s.caption, parent);
        } else {
            auto *f = new QFrame(parent);
            f->setFrameShape((s.flags & ControlFlag::NoBorder) ? QFrame::NoFrame : QFrame::Box);
            w = f;
        }
        w->setAutoFillBackground(true);
        break;
    case ControlKind::Label: {
        auto *l = new QLabel(s.caption, parent);
        l->setAlignment((centred                                 ? Qt::AlignHCenter
                         : (s.flags & ControlFlag::RightAligned) ? Qt::AlignRight
                                                                 : Qt::AlignLeft)
                        | Qt::AlignTop);
        l->setWordWrap(true);
        w = l;
        break;
    }
    case ControlKind::CommandButton: {
        auto *b = new QPushButton(s.caption, parent);
        b->setFocusPolicy(Qt::StrongFocus);
        if (!s.picture.isEmpty()) {
            QPixmap pm(s.picture);
            if (!pm.isNull()) {
                b->setIcon(QIcon(pm));
                b->setIconSize(toPixels(QRect(0, 0, s.width, s.height)).size() * 0.8);
            }
        }
        w = b;
        break;
    }
    case ControlKind::TextBox:
        if (s.flags & ControlFlag::Multiline) {
            w = new QPlainTextEdit(s.caption, parent);
        } else {
            auto *e = new QLineEdit(s.caption, parent);
            if (s.flags & ControlFlag::Password)
                e->setEchoMode(QLineEdit::Password);
            if (centred)
                e->setAlignment(Qt::AlignCenter);
            else if (s.flags & ControlFlag::RightAligned)
                e->setAlignment(Qt::AlignRight);
            w = e;
        }
        break;
    case ControlKind::PictureBox:
    case ControlKind::Image: {
        auto *l = new QLabel(parent);
        if (!s.picture.isEmpty())
            l->setPixmap(QPixmap(s.picture));
        l->setScaledContents(true);
        w = l;
        break;
    }
    case ControlKind::ComboBox:
        w = new QComboBox(parent);
        break;
    case ControlKind::ListBox:
        w = new QListWidget(parent);
        break;
    case ControlKind::CheckBox:
        w = new QCheckBox(s.caption, parent);
        break;
    case ControlKind::OptionButton:
        w = new QRadioButton(s.caption, parent);
        break;
    case ControlKind::Shape:
    case ControlKind::Line: {
        auto *f = new QFrame(parent);
        f->setFrameShape(s.kind == ControlKind::Line ? QFrame::HLine : QFrame::Box);
        w = f;
        break;
    }
    case ControlKind::Grid:
        w = new GridView(s.columns, parent);
        break;
    case ControlKind::ProgressBar: {
        auto *p = new QProgressBar(parent);
        // The bar alone, as the screens were designed: no percentage beside it.
        p->setTextVisible(false);
        w = p;
        break;
    }
    case ControlKind::Custom:
        return nullptr;
    }
    w->setObjectName(s.name);
    w->setProperty(kKind, int(s.kind));
    w->setProperty(kIndex, s.index);
    if (!s.toolTip.isEmpty())
        w->setToolTip(s.toolTip);
    applyFont(w, s.font, font());
    applyColours(w, s.kind, s.foreColor, s.backColor, s.flags);
    setTwipsGeometry(w, QRect(s.left, s.top, s.width, s.height));
    w->setEnabled(!(s.flags & ControlFlag::Disabled));
    w->setVisible(!(s.flags & ControlFlag::Hidden));
    m_controls.insert(key(s.name, s.index), w);
    m_specs.insert(key(s.name, s.index), s);
    m_order << w;
    return w;
}

QWidget *Form::loadElement(const QString &name, int index)
{
    if (index < 0 || findControl(name, index))
        return nullptr;
    QWidget *first = findControl(name, 0);
    if (!first)
        return nullptr;
    ControlSpec s = m_specs.value(key(name, 0));
    s.index = index;
    const QRect g = twipsGeometry(first);
    s.left = g.left();
    s.top = g.top();
    s.width = g.width();
    s.height = g.height();
    s.flags |= ControlFlag::Hidden;
    if (!first->isEnabled())
        s.flags |= ControlFlag::Disabled;
    else
        s.flags &= ~ControlFlag::Disabled;
    QWidget *w = createControl(s);
    if (w) {
        // Keep the look element 0 has now (a scheme may have recoloured it since the build).
        applyColours(w, s.kind, foreColour(first), backColour(first), colourFlags(first));
        w->setFont(first->font());
        w->setToolTip(first->toolTip());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(qobject_cast<QAbstractButton *>(first)
                           ? qobject_cast<QAbstractButton *>(first)->text()
                           : b->text());
        if (auto *l = qobject_cast<QLabel *>(w))
            if (auto *l0 = qobject_cast<QLabel *>(first))
                l->setText(l0->text());
        w->raise();
    }
    return w;
}

bool Form::unloadElement(const QString &name, int index)
{
    if (index <= 0)
        return false;
    const QString k = key(name, index);
    QWidget *w = findControl(name, index);
    if (!w)
        return false;
    m_controls.remove(k);
    m_specs.remove(k);
    m_order.removeAll(QPointer<QWidget>(w));
    delete w;
    return true;
}

QList<int> Form::elementIndices(const QString &name) const
{
    QList<int> out;
    for (const auto &w : m_order)
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0 && indexOf(w) >= 0)
            out << indexOf(w);
    std::sort(out.begin(), out.end());
    return out;
}

int Form::ubound(const QString &name) const
{
    const QList<int> all = elementIndices(name);
    return all.isEmpty() ? -1 : all.last();
}

int Form::indexOf(const QWidget *w)
{
    const QVariant v = w ? w->property(kIndex) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void Form::build(const FormSpec &diseno, const QVector<ControlSpec> &controls)
{
    m_spec = diseno;
    setObjectName(diseno.name);
    setWindowTitle(diseno.caption);
    Qt::WindowFlags f = Qt::Dialog;
    if (diseno.borderless)
        f |= Qt::FramelessWindowHint;
    if (!diseno.showInTaskbar)
        f |= Qt::Tool;
    setWindowFlags(f);
    QFont base = font();
    if (!diseno.font.family.isEmpty())
        base.setFamily(Fonts::installed(diseno.font.family));
    if (diseno.font.size > 0)
        base.setPointSizeF(diseno.font.size);
    setFont(base);
    if (diseno.backColor >= 0) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, VbColor::toQColor(diseno.backColor));
        setPalette(p);
    }
    setProperty(kTwips, QRect(0, 0, diseno.width, diseno.height));
    resize(toPixels(QRect(0, 0, diseno.width, diseno.height)).size());
    for (const ControlSpec &c : controls)
        createControl(c);
}

void Form::addControl(QWidget *w, const QString &name, ControlKind kind, int index)
{
    w->setObjectName(name);
    w->setProperty(kKind, int(kind));
    w->setProperty(kIndex, index);
    m_controls.insert(key(name, index), w);
    m_order << w;
}

QWidget *Form::findControl(const QString &name, int index) const
{
    return m_controls.value(key(name, index)).data();
}

QWidget *Form::control(const QString &name, int index) const
{
    if (QWidget *w = findControl(name, index))
        return w;
    throw MissingControl(index < 0
                             ? QStringLiteral("No existe el control %1 en %2").arg(name, formName())
                             : QStringLiteral("No existe el control %1(%2) en %3")
                                   .arg(name)
                                   .arg(index)
                                   .arg(formName()));
}

QTimer *Form::findTimer(const QString &name) const
{
    return m_timers.value(key(name, -1)).data();
}

QTimer *Form::timer(const QString &name) const
{
    if (QTimer *t = findTimer(name))
        return t;
    throw MissingControl(
        QStringLiteral("No existe el temporizador %1 en %2").arg(name, formName()));
}

QObject *Form::object(const QString &name, int index) const
{
    if (index < 0)
        if (QTimer *t = findTimer(name))
            return t;
    return control(name, index);
}

void Form::setFailureHandler(FailureHandler handler)
{
    failureHandler() = std::move(handler);
}

void Form::reportFailure(const QString &handler, const std::exception &e) noexcept
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    const QString what = db ? db->message() : QString::fromLocal8Bit(e.what());
    const QString where = formName() + QLatin1Char('_') + handler;
    try {
        if (const FailureHandler &report = failureHandler())
            report(*this, where, what);
        else
            qCritical("%s: %s", qPrintable(where), qPrintable(what));
    } catch (...) {
        // The report itself failed: the warning log is all that is left.
        qCritical("%s: %s", qPrintable(where), qPrintable(what));
    }
}

void Form::reportFailure(const QString &handler) noexcept
{
    reportFailure(handler, std::runtime_error("Error desconocido"));
}

void Form::setHandlerWatch(HandlerWatch watch)
{
    handlerWatch() = std::move(watch);
}

void Form::setLoadWatch(LoadWatch watch)
{
    loadWatch() = std::move(watch);
}

void Form::setModalWatch(ModalWatch watch)
{
    modalWatch() = std::move(watch);
}

bool Form::loading()
{
    return g_loads > 0;
}

QVariant &Form::keptThisLoad(const QString &what)
{
    if (!m_inLoad) {
        m_keptOutsideLoad = QVariant();
        return m_keptOutsideLoad;
    }
    return m_keptThisLoad[what];
}

quint64 Form::currentTouch()
{
    return g_handlers.isEmpty() ? 0 : g_touch;
}

int Form::handlerDepth()
{
    return int(g_handlers.size());
}

QWidget *Form::userScreen()
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    for (auto it = g_handlers.crbegin(); it != g_handlers.crend(); ++it)
        if (*it && (*it)->isVisible())
            return it->data();
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return nullptr;
}

Form::HandlerEnd Form::handlerStarting(const QString &handler) noexcept
{
    if (g_handlers.isEmpty())
        g_touch = ++g_touches;
    g_handlers.append(QPointer<Form>(this));
    try {
        if (const HandlerWatch &watch = handlerWatch())
            return watch();
    } catch (const std::exception &e) {
        reportFailure(handler, e);
    } catch (...) {
        reportFailure(handler);
    }
    return {};
}

void Form::handlerEnded(const QString &handler, const HandlerEnd &end, bool failed) noexcept
{
    // The touch lasts until its handler's end has run.
    const auto fin = qScopeGuard([] { g_handlers.removeLast(); });
    if (!end)
        return;
    try {
        end(*this, failed);
    } catch (const std::exception &e) {
        // Nothing may reach Qt's event loop: the failure is reported as the handler's.
        reportFailure(handler, e);
    } catch (...) {
        reportFailure(handler);
    }
}

QList<QWidget *> Form::controls() const
{
    QList<QWidget *> out;
    for (const auto &w : m_order)
        if (w)
            out << w.data();
    return out;
}

ControlKind Form::kindOf(const QWidget *w) const
{
    const QVariant v = w->property(kKind);
    return v.isValid() ? ControlKind(v.toInt()) : ControlKind::Custom;
}

void Form::load()
{
    if (m_loaded)
        return;
    if (m_firstLoad)
        restoreFirstLoadState();
    else
        keepFirstLoadState();
    m_loaded = true;
    for (const auto &t : std::as_const(m_timers))
        if (t && t->property("tezEnabled").toBool() && t->interval() > 0)
            t->start();
    ++g_loads;
    m_inLoad = true;
    const auto fin = qScopeGuard([this] {
        --g_loads;
        m_inLoad = false;
    });
    m_keptThisLoad.clear();
    const LoadWatch &watch = loadWatch();
    const LoadAgain again = watch ? watch() : LoadAgain();
    // A load whose reads met a lost connection, open again now, shows nothing it could not
    // read: it runs again (twice more at most, should the server go again meanwhile), also
    // when the failed read left the load itself.
    for (int vez = 0;; ++vez) {
        if (vez > 0)
            restoreFirstLoadState();
        std::exception_ptr fallo;
        try {
            Form_Load();
        } catch (...) {
            fallo = std::current_exception();
        }
        // Asked after the last run too, which opens the connection again should it need it.
        if (again && again(*this) && vez < 2)
            continue;
        if (fallo)
            std::rethrow_exception(fallo);
        return;
    }
}

void Form::activate()
{
    // Each run is a handler inside the activation's own, so that what its reads met is told
    // once the last run has ended.
    guard(QStringLiteral("Activate"), [this] {
        const LoadWatch &watch = loadWatch();
        const LoadAgain again = watch ? watch() : LoadAgain();
        for (int vez = 0;; ++vez) {
            guard(QStringLiteral("Activate"), [this] { Form_Activate(); });
            if (!again || !again(*this) || vez == 2 || !isVisible())
                return;
        }
    });
}

void Form::centreOnScreen()
{
    const QSize screen = Platform::current().screenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

Form *Form::currentForm() const
{
    // A modal form that is up is where the user is; else the active window.
    if (auto *modal = qobject_cast<Form *>(QApplication::activeModalWidget());
        modal && modal != this && modal->isVisible())
        return modal;
    if (auto *active = qobject_cast<Form *>(QApplication::activeWindow());
        active && active != this && active->isVisible())
        return active;
    if (parentWidget())
        if (auto *owner = qobject_cast<Form *>(parentWidget()->window());
            owner && owner != this && owner->isVisible())
            return owner;
    const auto &forms = shownForms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        if (*it && it->data() != this && (*it)->isVisible())
            return it->data();
    return nullptr;
}

int Form::showModal()
{
    const QPointer<Form> before = currentForm();
    load();
    if (m_spec.centred)
        centreOnScreen();
    // What the touch that opens it has met so far is told before it comes up.
    if (!g_handlers.isEmpty())
        if (const ModalWatch &watch = modalWatch())
            watch(*this);
    int result = 0;
    {
        // Once it is up, the user's touches are on this screen, each one its own, not part of
        // the handler that opened it and waits for it to close.
        const QList<QPointer<Form>> below = std::exchange(g_handlers, {});
        const quint64 touch = g_touch;
        const auto back = qScopeGuard([&below, touch] {
            g_handlers = below;
            g_touch = touch;
        });
        result = exec();
    }
    // The screen below becomes the user's again as part of the touch that opened this one, which
    // goes on once it is done.
    if (before && before->isVisible() && before->isLoaded())
        before->activate();
    return result;
}

void Form::showModeless()
{
    load();
    if (m_spec.centred)
        centreOnScreen();
    show();
}

bool Form::unload()
{
    bool cancel = false;
    if (m_loaded)
        Form_Unload(cancel);
    if (cancel)
        return false;
    for (const auto &t : std::as_const(m_timers))
        if (t)
            t->stop();
    m_loaded = false;
    m_closing = true;
    QDialog::done(QDialog::Accepted);
    hide();
    m_closing = false;
    return true;
}

void Form::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    auto &forms = shownForms();
    forms.removeAll(QPointer<Form>(this));
    forms.removeAll(QPointer<Form>());
    forms.append(this);
    activate();
}

void Form::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    shownForms().removeAll(QPointer<Form>(this));
}

void Form::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        QDialog::closeEvent(e);
        return;
    }
    if (!m_spec.closableByKeyboard) {
        e->ignore();
        return;
    }
    e->ignore();
    guard(QStringLiteral("Unload"), [this] { unload(); });
}

void Form::reject()
{
    if (!m_spec.closableByKeyboard)
        return;
    guard(QStringLiteral("Unload"), [this] { unload(); });
}

void Form::done(int r)
{
    if (m_closing) {
        QDialog::done(r);
        return;
    }
    if (!m_spec.closableByKeyboard)
        return;
    guard(QStringLiteral("Unload"), [this] { unload(); });
}
