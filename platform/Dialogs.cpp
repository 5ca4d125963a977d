#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

namespace {

QString titleOrProgram(const QString &title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// A message box that keeps its whole title in a window manager's title bar. QMessageBox
// sizes itself to its text and buttons, and leaves only 50 pixels beside the title in the
// normal font: a short box's title comes out cut ("Mante...iento").
class TitledBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *e) override
    {
        QMessageBox::showEvent(e);
        widen();
    }
    bool event(QEvent *e) override
    {
        const bool done = QMessageBox::event(e);
        // The box sizes itself again on each of these.
        if (e->type() == QEvent::LayoutRequest && isVisible())
            widen();
        return done;
    }

private:
    void widen()
    {
        int wide = Dialogs::widthForTitle(windowTitle(), this);
        if (const QScreen *s = screen())
            wide = qMin(wide, s->availableGeometry().width());
        if (wide <= width())
            return;
        layout()->activate();
        const int high = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wide)
                                                       : layout()->totalMinimumSize().height();
        setFixedSize(wide, qMax(high, height()));
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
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
