#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>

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
    }

private:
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

void QtDialogs::message(const QString &text, const QString &title, Icon icon, QWidget *parent)
{
    TitledBox box(parent);
    box.setWindowTitle(titleOrProgram(title));
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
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
