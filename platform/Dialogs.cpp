#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <memory>

namespace {

QString titleOrProgram(const QString &title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// A message box that keeps its whole title in a window manager's title bar. QMessageBox
// sizes itself to its text and buttons, and leaves only 50 pixels beside the title in the
// normal font: a short box's title comes out cut ("Mante...iento"). The width is asked for
// inside its layout, so the box's own sizing comes to it before the window is shown and
// again each time the box lays itself out: resized once shown (narrowed, then widened), a
// box being framed by a busy window manager was now and then put in the screen's corner with
// its title bar above the screen.
class TitledBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *e) override
    {
        holdTitle();
        QMessageBox::showEvent(e);
        // Broken at its spaces and sized for it before the window is shown: a box resized once
        // shown may be framed by a busy window manager in the screen's corner.
        const QSize before = size();
        breakAtSpaces();
        // QMessageBox sizes itself again for the new lines at its next layout request.
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        // Placed for the size it had before.
        if (size() != before)
            adjustPosition(parentWidget());
    }

private:
    // QMessageBox lets a text too long for one line wrap wherever a line may break, after the
    // slashes of a path and the dashes of a command's options too: a technician copying a
    // command from the box would type it with a space inside. Such a text's lines break at its
    // spaces only instead: each line as wide as QMessageBox laid the text out, or as its widest
    // word when that is wider (within the screen), and the label kept from wrapping them again.
    void breakAtSpaces()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QString whole = text();
        if (!label || !label->wordWrap() || Qt::mightBeRichText(whole))
            return;
        layout()->activate();
        const QFontMetrics fm(label->font());
        const int aside = width() - label->contentsRect().width() + 2 * label->margin();
        int wide = label->contentsRect().width() - 2 * label->margin();
        for (const QString &word : whole.split(QRegularExpression(QStringLiteral("\\s"))))
            wide = qMax(wide, fm.horizontalAdvance(word));
        if (const QScreen *s = screen())
            wide = qMin(wide, s->availableGeometry().width() - aside);
        QStringList lines;
        for (const QString &paragraph : whole.split(QLatin1Char('\n'))) {
            const QStringList words = paragraph.split(QLatin1Char(' '));
            QString line = words.first();
            for (qsizetype i = 1; i < words.size(); ++i) {
                const QString longer = line + QLatin1Char(' ') + words.at(i);
                if (fm.horizontalAdvance(longer) > wide) {
                    lines << line;
                    line = words.at(i);
                } else {
                    line = longer;
                }
            }
            lines << line;
        }
        // The label as wide as its longest line unwrapped before QMessageBox sizes the box again
        // for the new text (as it does at each layout request): it then wraps none of them.
        const QString broken = lines.join(QLatin1Char('\n'));
        label->setWordWrap(false);
        label->setText(broken);
        label->setMinimumWidth(label->sizeHint().width());
        setText(broken);
    }

    void holdTitle()
    {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        // The box builds a new layout when its icon or buttons change.
        if (!grid || grid == m_held)
            return;
        int wide = Dialogs::widthForTitle(windowTitle(), this);
        if (const QScreen *s = screen())
            wide = qMin(wide, s->availableGeometry().width());
        const QMargins margins = grid->contentsMargins();
        grid->addItem(new QSpacerItem(wide - margins.left() - margins.right(),
                                      0,
                                      QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(),
                      0,
                      1,
                      grid->columnCount());
        m_held = grid;
    }

    QPointer<QGridLayout> m_held;
};

} // namespace

int Dialogs::widthForTitle(const QString &title, const QWidget *box)
{
    // The title in the font Qt knows for title bars, bold as window managers draw it; beside
    // it the window's icon and its iconify, maximize and close buttons, each a square as high
    // as a title bar, and as much again for the gaps between them and the frame's borders.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QStyle *style = box ? box->style() : QApplication::style();
    const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, box);
    return QFontMetrics(font).horizontalAdvance(title) + 5 * bar + 2 * border;
}

QDialog *
QtDialogs::messageBox(const QString &text, const QString &title, Icon icon, QWidget *parent)
{
    auto *box = new TitledBox(parent);
    box->setWindowTitle(titleOrProgram(title));
    box->setText(text);
    switch (icon) {
    case Icon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    }
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

void QtDialogs::message(const QString &text, const QString &title, Icon icon, QWidget *parent)
{
    const std::unique_ptr<QDialog> box(messageBox(text, title, icon, parent));
    box->exec();
}

bool QtDialogs::question(const QString &text, const QString &title, QWidget *parent)
{
    TitledBox box(parent);
    box.setWindowTitle(titleOrProgram(title));
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
