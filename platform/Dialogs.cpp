#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <limits>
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
    // slashes of a path and the dashes of a command's options too: a technician reading a
    // command from the box would type it with a space inside. Such a text's lines break at its
    // spaces only instead: each line as wide as QMessageBox laid the text out, or as its widest
    // word when that is wider, and the label kept from wrapping them again. Never wider than
    // the box may be (widest): a word that a line of that width cannot hold (a path in a deep
    // folder) starts a line of its own and goes on to the next where it must, after one of its
    // slashes where that leaves the line at least half full; none of it is left off the screen.
    // The label's text can be selected and copied: what is copied is the text as given.
    void breakAtSpaces()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // Shown again, the box breaks its own text anew.
        const QString whole = !m_from.isEmpty() && text() == m_shown ? m_whole : text();
        if (!label || !label->wordWrap() || Qt::mightBeRichText(whole))
            return;
        layout()->activate();
        const QFontMetrics fm(label->font());
        int wide = label->contentsRect().width() - 2 * label->margin();
        const int aside = width() - wide;
        for (const QString &word : whole.split(QRegularExpression(QStringLiteral("\\s"))))
            wide = qMax(wide, fm.horizontalAdvance(word));
        const int room = widest();
        wide = qMin(wide, room - aside);
        // The label as wide as its longest line unwrapped before QMessageBox sizes the box again
        // for the new text (as it does at each layout request): it then wraps none of them. What
        // the box holds beside the label is known once the label has its width: lines narrowed
        // by what the box would then take beyond the screen.
        QString broken;
        for (int pass = 0; pass < 3; ++pass) {
            broken = linesOf(whole, fm, wide).join(QLatin1Char('\n'));
            label->setWordWrap(false);
            label->setText(broken);
            label->setMinimumWidth(0);
            label->setMinimumWidth(label->sizeHint().width());
            layout()->activate();
            const int over = layout()->totalMinimumSize().width() - room;
            if (over <= 0)
                break;
            wide -= over;
        }
        setText(broken);
        if (broken == whole)
            return;
        m_whole = whole;
        m_shown = broken;
        m_from.clear();
        // Each line end of the box's own stands for a space of the text, or for nothing inside
        // a word (where the next character of the text is no space).
        for (qsizetype i = 0, j = 0; i < broken.size(); ++i) {
            const bool own
                = j == whole.size() || (broken.at(i) != whole.at(j) && !whole.at(j).isSpace());
            m_from << (own ? -1 : j++);
        }
        connect(QGuiApplication::clipboard(),
                &QClipboard::changed,
                this,
                &TitledBox::copyAsGiven,
                Qt::UniqueConnection);
    }

    // The label copies what it shows, line ends and all, to the clipboard (or the selection
    // that a middle click pastes): the copy is made the text as given.
    void copyAsGiven(QClipboard::Mode mode)
    {
        const auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label || !label->hasSelectedText() || label->text() != m_shown)
            return;
        QString selected = label->selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Another program's copy, or this one's already made.
        if (clipboard->text(mode) != selected)
            return;
        QString asGiven;
        const qsizetype start = label->selectionStart();
        for (qsizetype i = start; i < start + selected.size() && i < m_from.size(); ++i)
            if (m_from.at(i) >= 0)
                asGiven += m_whole.at(m_from.at(i));
        if (asGiven != selected)
            clipboard->setText(asGiven, mode);
    }

    // The widest the box may be. QMessageBox never makes itself wider than the screen, nor on a
    // screen wider than 1024 pixels than the screen less 480 pixels or 1000 pixels; a text that
    // would need more it wraps anywhere. And its window's frame is on the screen too: as the
    // window system has told it, or before it has (a window manager frames a window only once it
    // is shown) as a window's frame is drawn by the style.
    int widest() const
    {
        const QScreen *s = screen();
        if (!s)
            return std::numeric_limits<int>::max();
        const int screenWide = s->availableGeometry().width();
        const int ownLimit = screenWide <= 1024 ? screenWide : qMin(screenWide - 480, 1000);
        int frame = frameGeometry().width() - width();
        if (frame <= 0)
            frame = 2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        return qMin(ownLimit, screenWide - frame);
    }

    // `whole` in lines at most `wide` pixels wide, broken at its spaces, and inside a word only
    // where a line cannot hold it.
    static QStringList linesOf(const QString &whole, const QFontMetrics &fm, int wide)
    {
        QStringList lines;
        for (const QString &paragraph : whole.split(QLatin1Char('\n'))) {
            const QStringList words = paragraph.split(QLatin1Char(' '));
            QString line;
            for (qsizetype i = 0; i < words.size(); ++i) {
                if (i > 0) {
                    const QString longer = line + QLatin1Char(' ') + words.at(i);
                    if (fm.horizontalAdvance(longer) <= wide) {
                        line = longer;
                        continue;
                    }
                    lines << line;
                }
                line = words.at(i);
                while (fm.horizontalAdvance(line) > wide) {
                    const qsizetype cut = widestHead(line, fm, wide);
                    lines << line.left(cut);
                    line = line.mid(cut);
                }
            }
            lines << line;
        }
        return lines;
    }

    // How much of the start of `word` a line `wide` pixels wide holds: up to its last slash
    // there when that fills half the line or more, else as many whole characters as fit (one
    // at least).
    static qsizetype widestHead(const QString &word, const QFontMetrics &fm, int wide)
    {
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
        qsizetype fits = characters.toNextBoundary();
        qsizetype afterSlash = 0;
        for (qsizetype next = characters.toNextBoundary(); next > 0 && next < word.size();
             next = characters.toNextBoundary()) {
            if (fm.horizontalAdvance(word.left(next)) > wide)
                break;
            fits = next;
            if (word.at(next - 1) == QLatin1Char('/'))
                afterSlash = next;
        }
        if (afterSlash > 0 && 2 * fm.horizontalAdvance(word.left(afterSlash)) >= wide)
            return afterSlash;
        return fits;
    }

    void holdTitle()
    {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        // The box builds a new layout when its icon or buttons change.
        if (!grid || grid == m_held)
            return;
        const int wide = qMin(Dialogs::widthForTitle(windowTitle(), this), widest());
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
    // The text as given, as the label shows it, and for each character shown the place in the
    // text it comes from (-1: a line end of the box's own inside a word).
    QString m_whole;
    QString m_shown;
    QList<qsizetype> m_from;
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
