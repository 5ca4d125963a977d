/*
 * Turns a shown Form into a map of plain-text lines, one for the window and two for each control
 * (its state and its text), so that two snapshots taken around an action can be compared with
 * stateDifferences(). controlState() joins facts about each control with "; ": its position in
 * form and twip coordinates, whether it is visible and enabled, its font, colours, and details
 * that depend on its type. Keys are object names, with the control index added when
 * Form::indexOf() gives one. QMap orders the keys, so both snapshots and their differences come
 * out in the same order.
 */
#include "ScreenState.h"

#include "Form.h"
#include "GridView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

namespace {

// For example, QRect(10, 20, 300, 40) gives "10,20 300x40".
QString rect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString text(const QWidget *w)
{
    // Widgets of none of these types give "", which screenState() stores as "\"\"".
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
    // For example, three entries with "Mesa" current give "3 items, Mesa".
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return QStringLiteral("%1 items, %2").arg(c->count()).arg(c->currentText());
    return {};
}

QString letra(const QFont &font)
{
    // For example, Arial at 10.0 points, bold, gives "Arial 10 bold", because arg(double) drops
    // the trailing zeros.
    return QStringLiteral("%1 %2%3")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.bold() ? QStringLiteral(" bold") : QString());
}

QString controlState(const Form &f, const QWidget *w, const QSet<const QWidget *> &controles)
{
    QStringList s;
    // The position is mapped to form coordinates, so moving a parent frame shows up as a change of
    // every control inside it.
    s << QStringLiteral("at %1").arg(rect(QRect(w->mapTo(&f, QPoint(0, 0)), w->size())))
      << QStringLiteral("twips %1").arg(rect(Form::twipsGeometry(w)))
      << (w->isVisibleTo(&f) ? QStringLiteral("shown") : QStringLiteral("hidden"))
      << (w->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
      << QStringLiteral("font %1").arg(letra(w->font()))
      << QStringLiteral("colours %1/%2").arg(Form::foreColour(w)).arg(Form::backColour(w));
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->isCheckable())
            s << (b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        if (!b->icon().isNull())
            s << QStringLiteral("picture %1x%2")
                     .arg(b->iconSize().width())
                     .arg(b->iconSize().height());
    }
    // A GridView reports only its column widths in twips. Other item views with a model report
    // their row count and the row of the first selected index, or -1 when nothing is selected.
    if (auto *g = qobject_cast<const GridView *>(w)) {
        QStringList anchos;
        for (int i = 0; i < g->model()->columnCount(); ++i)
            anchos << QString::number(g->columnWidthTwips(i));
        s << QStringLiteral("columns %1").arg(anchos.join(QLatin1Char(' ')));
    } else if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && v->model()) {
        const QModelIndexList elegidas
            = v->selectionModel() ? v->selectionModel()->selectedIndexes() : QModelIndexList();
        s << QStringLiteral("%1 lines, chosen %2")
                 .arg(v->model()->rowCount())
                 .arg(elegidas.isEmpty() ? -1 : elegidas.first().row());
    }
    // The parts a widget is made of (a month view's header and days), which are no controls.
    QStringList partes;
    for (const QWidget *p : w->findChildren<QWidget *>())
        if (!controles.contains(p) && p->isVisibleTo(w))
            partes << letra(p->font());
    // The fonts are de-duplicated and sorted, so the order of the children does not change the
    // line.
    partes.removeDuplicates();
    partes.sort();
    if (!partes.isEmpty())
        s << QStringLiteral("parts %1").arg(partes.join(QStringLiteral(", ")));
    return s.join(QStringLiteral("; "));
}

} // namespace

QMap<QString, QString> screenState(const Form &f)
{
    QMap<QString, QString> out;
    // The empty key sorts first in the QMap and holds the window's own geometry, title and back
    // colour.
    out.insert(QString(),
               QStringLiteral("at %1; \"%2\"; colour %3")
                   .arg(rect(f.geometry()), f.windowTitle())
                   .arg(f.formBackColour()));
    const QList<QWidget *> todos = f.controls();
    const QSet<const QWidget *> controles(todos.cbegin(), todos.cend());
    for (const QWidget *w : todos) {
        QString nombre = w->objectName();
        // An index is appended, for example "txtPrecio(2)", so that each member of a control array
        // gets a key of its own.
        if (const int i = Form::indexOf(w); i >= 0)
            nombre += QStringLiteral("(%1)").arg(i);
        out.insert(nombre, controlState(f, w, controles));
        out.insert(nombre + QStringLiteral(" text"), QStringLiteral("\"%1\"").arg(text(w)));
    }
    return out;
}

QString stateDifferences(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList out;
    // A key present on only one side compares as "(none)" on the other, so controls that appear or
    // disappear are listed too.
    QStringList nombres = before.keys() + after.keys();
    nombres.removeDuplicates();
    for (const QString &n : std::as_const(nombres)) {
        const QString antes = before.value(n, QStringLiteral("(none)"));
        const QString despues = after.value(n, QStringLiteral("(none)"));
        if (antes != despues)
            out << QStringLiteral("%1: %2\n    -> %3")
                       .arg(n.isEmpty() ? QStringLiteral("(window)") : n, antes, despues);
    }
    return out.join(QLatin1Char('\n'));
}
