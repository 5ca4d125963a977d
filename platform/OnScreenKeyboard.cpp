/*
 * Turns a form's array of buttons into a keyboard that types into the text box that last had the
 * focus. The constructor connects each button's click to press() and follows the application's
 * focus changes to remember the last box. press() edits that box's text directly: it appends a
 * character, removes the last one or replaces a fully selected text, applying an optional per-box
 * filter first, and always finishes by emitting keyPressed. fullLayout and numericLayout describe
 * where the buttons go: each key sits on a grid of fractional column units and three rows, which
 * place() turns into ControlSpecs.
 */
#include "OnScreenKeyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Windows-1252 between 128 and 159; elsewhere it agrees with Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only line edits and plain text edits have text here; any other widget reads as empty.
QString textOf(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(box))
        return p->toPlainText();
    return {};
}

void setTextOf(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        p->setPlainText(text);
}

// Anything other than an enabled, writable line edit or plain text edit counts as locked, so
// press() never types into it.
bool locked(const QWidget *box)
{
    if (!box->isEnabled())
        return true;
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->isReadOnly();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(box))
        return p->isReadOnly();
    return true;
}

// An empty box counts as wholly selected, so typing into it behaves as replacing the whole text.
bool wholeTextSelected(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text().isEmpty() || e->selectedText() == e->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(box))
        return p->toPlainText().isEmpty() || p->textCursor().selectedText() == p->toPlainText();
    return false;
}

// code is both the typed character code and the button's index in the array. col and width are
// fractional column units; row and height are whole rows.
struct Key
{
    int code;
    QString caption;
    double col;
    int row;
    double width = 1;
    int height = 1;
};

QVector<ControlSpec> place(const QVector<Key> &keys,
                           double columns,
                           const QString &container,
                           const QRect &area,
                           const FontSpec &font,
                           const QString &arrayName)
{
    // Example: an area 1700 wide with 17 columns gives unit 100. The Erase key at col 11 with
    // width 1.5 then gets left = area.left() + 1100 + 15 and width 150 - 30 = 120. The 30 gap is
    // split as half on each side, and a height of 2 spans two rows less one gap.
    const double unit = area.width() / columns;
    const double rowHeight = area.height() / 3.0;
    const int gap = 30;
    QVector<ControlSpec> out;
    for (const Key &k : keys) {
        ControlSpec s;
        s.name = arrayName;
        s.kind = ControlKind::CommandButton;
        s.container = container;
        s.caption = k.caption;
        s.index = k.code;
        s.left = area.left() + qRound(k.col * unit) + gap / 2;
        s.top = area.top() + qRound(k.row * rowHeight) + gap / 2;
        s.width = qRound(k.width * unit) - gap;
        s.height = qRound(k.height * rowHeight) - gap;
        s.font = font;
        out << s;
    }
    return out;
}

// The three command codes get words as captions; every other key shows the character its code
// types.
QString captionOf(int code)
{
    switch (code) {
    case OnScreenKeyboard::Erase:
        return QStringLiteral("BORRAR");
    case OnScreenKeyboard::Enter:
        return QStringLiteral("OK");
    case OnScreenKeyboard::Blank:
        return QStringLiteral("ESPACIO");
    default:
        return QString(OnScreenKeyboard::character(code));
    }
}

} // namespace

OnScreenKeyboard::OnScreenKeyboard(Form *form, const QString &arrayName)
    : QObject(form)
    , m_form(form)
{
    for (const int code : form->elementIndices(arrayName)) {
        auto *key = qobject_cast<QAbstractButton *>(form->control(arrayName, code));
        if (!key)
            continue;
        // With no focus policy, touching a key leaves the focus in the box being typed into.
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QAbstractButton::clicked, this, [this, code] { press(code); });
    }
    // Only focus moving into a target updates m_last. Focus moving anywhere else keeps the last
    // box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isTarget(now))
            m_last = now;
    });
}

bool OnScreenKeyboard::isTarget(QWidget *w) const
{
    // Once targets are set, only those exact widgets count, whatever their window. Otherwise any
    // line edit or plain text edit in the form's own window counts.
    if (!m_targets.isEmpty()) {
        for (const auto &t : m_targets)
            if (t == w)
                return true;
        return false;
    }
    if (!m_form || w->window() != m_form.data())
        return false;
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// An empty list brings back the default rule of isTarget.
void OnScreenKeyboard::setTargets(const QList<QWidget *> &boxes)
{
    m_targets.clear();
    for (QWidget *b : boxes)
        m_targets << b;
}

void OnScreenKeyboard::setKeyFilter(QWidget *box, std::function<int(int, QWidget *)> filter)
{
    // The filter gets the key code and the box and returns the code to type, or 0 to type nothing.
    // Setting a filter again for the same box replaces the earlier one.
    m_filters.insert(box, std::move(filter));
}

QChar OnScreenKeyboard::character(int code)
{
    // Codes 128 to 159 come from the table; any other code keeps only its low byte, so 0x141 gives
    // 0x41.
    if (code >= 128 && code < 160)
        return QChar(kCp1252High[code - 128]);
    return QChar(char16_t(code & 0xFF));
}

void OnScreenKeyboard::press(int code)
{
    QWidget *box = m_last;
    // Enter emits enterPressed even with no box or a locked box, and always before keyPressed.
    if (code == Enter) {
        Q_EMIT enterPressed(box);
        Q_EMIT keyPressed(code);
        return;
    }
    if (!box || locked(box)) {
        Q_EMIT keyPressed(code);
        return;
    }
    const QString text = textOf(box);
    // Erase removes the last character wherever the cursor is; an empty text is left as it is.
    if (code == Erase) {
        if (!text.isEmpty())
            setTextOf(box, text.chopped(1));
        Q_EMIT keyPressed(code);
        return;
    }
    int typed = code;
    // The filter only sees character keys, never Erase or Enter.
    if (auto f = m_filters.value(box))
        typed = f(code, box);
    if (typed != 0) {
        // When replacing the selection is on and the whole text is selected, the character
        // replaces everything. Otherwise it is appended at the end, whatever the cursor position.
        const QString before = m_replaceSelection && wholeTextSelected(box) ? QString() : text;
        setTextOf(box, before + character(typed));
    }
    Q_EMIT keyPressed(code);
}

QVector<ControlSpec> OnScreenKeyboard::fullLayout(const QString &container,
                                                  const QRect &area,
                                                  const FontSpec &font,
                                                  const QString &arrayName)
{
    QVector<Key> keys;
    // Each key's Unicode value is also its button index, so the form's array needs an element for
    // every one of these characters.
    const QString rows[2] = {QStringLiteral("QWERTYUIOP-"), QString::fromUtf8("ASDFGHJKLÑ_")};
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < rows[r].size(); ++i) {
            const int code = rows[r].at(i).unicode();
            keys << Key{code, captionOf(code), double(i), r};
        }
    const QString third = QStringLiteral("ZXCVBNM");
    for (int i = 0; i < third.size(); ++i)
        keys << Key{third.at(i).unicode(), captionOf(third.at(i).unicode()), double(i), 2};
    // The bottom row puts Z to M at columns 0 to 6, a two-unit space key at 7, and '@' and '.' at
    // 9 and 10. Erase and a two-row Enter sit at column 11, and the number pad starts at 13,
    // leaving a gap after column 12.5. Everything totals 17 units.
    keys << Key{Blank, captionOf(Blank), 7, 2, 2} << Key{'@', captionOf('@'), 9, 2}
         << Key{'.', captionOf('.'), 10, 2};
    keys << Key{Erase, captionOf(Erase), 11, 0, 1.5} << Key{Enter, captionOf(Enter), 11, 1, 1.5, 2};
    const char pad[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            keys << Key{pad[r][c], captionOf(pad[r][c]), 13.0 + c, r};
    keys << Key{'0', captionOf('0'), 16, 0, 1, 2} << Key{',', captionOf(','), 16, 2};
    return place(keys, 17, container, area, font, arrayName);
}

QVector<ControlSpec> OnScreenKeyboard::numericLayout(const QString &container,
                                                     const QRect &area,
                                                     const FontSpec &font,
                                                     const QString &arrayName)
{
    QVector<Key> keys;
    const char pad[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            keys << Key{pad[r][c], captionOf(pad[r][c]), double(c), r};
    keys << Key{'0', captionOf('0'), 3, 0, 1, 2} << Key{',', captionOf(','), 3, 2};
    // The pad takes columns 0 to 3 and the command keys start at 4.25, leaving a quarter unit
    // between them. Width 1.5 from there gives the 5.75 units passed to place().
    keys << Key{Erase, captionOf(Erase), 4.25, 0, 1.5}
         << Key{Enter, captionOf(Enter), 4.25, 1, 1.5, 2};
    return place(keys, 5.75, container, area, font, arrayName);
}
