// A screen loaded again starts from its first load's controls: what they were like then is kept
// at the first load and put back before each later one.

#include "FormFirstLoad.h"

#include "GridView.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableView>

namespace {

// The screen services keep their own state of a control in dynamic properties named "tez...".
QHash<QByteArray, QVariant> ownProperties(const QObject *o)
{
    QHash<QByteArray, QVariant> out;
    for (const QByteArray &name : o->dynamicPropertyNames())
        if (name.startsWith("tez"))
            out.insert(name, o->property(name.constData()));
    return out;
}

void setOwnProperties(QObject *o, const QHash<QByteArray, QVariant> &properties)
{
    for (const QByteArray &name : o->dynamicPropertyNames())
        if (name.startsWith("tez") && !properties.contains(name))
            o->setProperty(name.constData(), QVariant());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (o->property(it.key().constData()) != it.value())
            o->setProperty(it.key().constData(), it.value());
}

// The caption of a label, button or frame, or the text of a box.
std::optional<QString> shownText(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return std::nullopt;
}

void setShownText(QWidget *w, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(text);
}

// Hidden by the screen itself: a control that was never hidden or shown goes with its container.
bool hiddenByScreen(const QWidget *w)
{
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
}

// Column widths: a grid's in twips, any other table's in pixels.
QVector<int> columnWidths(const QWidget *w)
{
    QVector<int> out;
    if (auto *g = qobject_cast<const GridView *>(w)) {
        for (int i = 0; i < g->model()->columnCount(); ++i)
            out << g->columnWidthTwips(i);
    } else if (auto *t = qobject_cast<const QTableView *>(w)) {
        for (int i = 0; i < t->horizontalHeader()->count(); ++i)
            out << t->horizontalHeader()->sectionSize(i);
    }
    return out;
}

void setColumnWidths(QWidget *w, const QVector<int> &widths)
{
    if (widths == columnWidths(w))
        return;
    if (auto *g = qobject_cast<GridView *>(w)) {
        for (int i = 0; i < widths.size() && i < g->model()->columnCount(); ++i)
            g->setColumnWidthTwips(i, widths.at(i));
    } else if (auto *t = qobject_cast<QTableView *>(w)) {
        for (int i = 0; i < widths.size() && i < t->horizontalHeader()->count(); ++i)
            t->horizontalHeader()->resizeSection(i, widths.at(i));
    }
}

} // namespace

void Form::keepFirstLoadState()
{
    auto state = std::make_unique<FirstLoadState>();
    for (QWidget *w : controls()) {
        FirstLoadState::Control c;
        c.widget = w;
        c.geometry = w->geometry();
        c.font = w->font();
        c.hidden = hiddenByScreen(w);
        c.enabled = !w->testAttribute(Qt::WA_ForceDisabled);
        c.text = shownText(w);
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->isCheckable())
                c.checked = b->isChecked();
            c.iconSize = b->iconSize();
        }
        c.columnWidths = columnWidths(w);
        c.fore = foreColour(w);
        c.back = backColour(w);
        c.flags = colourFlags(w);
        c.properties = ownProperties(w);
        state->controls << c;
        state->keys << key(w->objectName(), indexOf(w));
    }
    state->place = pos();
    state->size = size();
    state->minimumSize = minimumSize();
    state->maximumSize = maximumSize();
    state->title = windowTitle();
    state->font = font();
    state->ownPalette = testAttribute(Qt::WA_SetPalette);
    state->palette = palette();
    state->fillsBackground = autoFillBackground();
    state->properties = ownProperties(this);
    m_firstLoad = std::move(state);
}

void Form::restoreFirstLoadState()
{
    const FirstLoadState &s = *m_firstLoad;
    // The window would give the focus back to the control that had it when it was left.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Elements loaded since the first load go, as they would with the window.
    const QList<QPointer<QWidget>> present(m_order);
    for (const QPointer<QWidget> &w : present) {
        // An element may hold others: they went with it.
        if (!w)
            continue;
        const int index = indexOf(w);
        if (index > 0 && !s.keys.contains(key(w->objectName(), index)))
            unloadElement(w->objectName(), index);
    }
    for (const FirstLoadState::Control &c : s.controls) {
        QWidget *w = c.widget;
        if (!w)
            continue;
        // Nothing of this is the user's doing: no handler hears of it.
        const QSignalBlocker quiet(w);
        const bool recolour
            = foreColour(w) != c.fore || backColour(w) != c.back || colourFlags(w) != c.flags;
        setOwnProperties(w, c.properties);
        if (recolour)
            applyColours(w, kindOf(w), c.fore, c.back, c.flags);
        if (w->geometry() != c.geometry)
            w->setGeometry(c.geometry);
        if (w->font() != c.font)
            w->setFont(c.font);
        if (c.text && shownText(w) != c.text)
            setShownText(w, *c.text);
        // A box lets go of what was typed in it before too: emptied by the screen, it stayed in
        // the box's undo history (an undo brought it back) for as long as the screen lived.
        else if (auto *e = qobject_cast<QLineEdit *>(w);
                 e && (e->isUndoAvailable() || e->isRedoAvailable()))
            e->setText(e->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (c.checked && b->isChecked() != *c.checked) {
                // A checked option button would not be unchecked while it is the only one.
                const bool exclusive = b->autoExclusive();
                b->setAutoExclusive(false);
                b->setChecked(*c.checked);
                b->setAutoExclusive(exclusive);
            }
            if (b->iconSize() != c.iconSize)
                b->setIconSize(c.iconSize);
        }
        setColumnWidths(w, c.columnWidths);
        if (hiddenByScreen(w) != c.hidden)
            w->setVisible(!c.hidden);
        if (w->testAttribute(Qt::WA_ForceDisabled) == c.enabled)
            w->setEnabled(c.enabled);
    }
    setOwnProperties(this, s.properties);
    setMinimumSize(s.minimumSize);
    setMaximumSize(s.maximumSize);
    resize(s.size);
    move(s.place);
    if (windowTitle() != s.title)
        setWindowTitle(s.title);
    if (font() != s.font)
        setFont(s.font);
    if (testAttribute(Qt::WA_SetPalette) != s.ownPalette || palette() != s.palette)
        setPalette(s.ownPalette ? s.palette : QPalette());
    setAutoFillBackground(s.fillsBackground);
}
