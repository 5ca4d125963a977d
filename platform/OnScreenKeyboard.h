#pragma once

#include "Form.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <functional>

// The on-screen keyboards of the touch screens. Each key is an element of a control array of
// the form (`bt_letra` by default) whose index is the character code it types: 8 erases the
// last character, 13 is the enter key, 32 a blank, 209 "Ñ", letters 65 to 90, digits 48 to 57.
// A key types into the text box that last took the focus, appending at the end of its text
// wherever the caret stands; a read-only or disabled box takes nothing.
class OnScreenKeyboard : public QObject
{
    Q_OBJECT
public:
    static constexpr int Erase = 8;
    static constexpr int Enter = 13;
    static constexpr int Blank = 32;
    static constexpr int EnyeCode = 209;

    // Serves every element of `form`'s array `arrayName` present now. Keys never take the
    // focus, so the box keeps it while the user types.
    explicit OnScreenKeyboard(Form *form, const QString &arrayName = QStringLiteral("bt_letra"));

    // The boxes the keys type into; by default every text box of the form.
    void setTargets(const QList<QWidget *> &boxes);
    QWidget *lastBox() const { return m_last; }
    void setLastBox(QWidget *box) { m_last = box; }
    // When the box's whole text is selected (an empty box counts), a key first empties it.
    void setReplaceSelection(bool on) { m_replaceSelection = on; }
    // Turns a key into the code to type into `box` (0 drops it). Erase and Enter never reach it.
    void setKeyFilter(QWidget *box, std::function<int(int code, QWidget *box)> filter);

    // What a key does.
    void press(int code);
    // The character of a code of the Windows-1252 character set.
    static QChar character(int code);

    // The 45-key layout: a letter block of three rows (Q..P "-", A..L "Ñ" "_", Z..M a double
    // "ESPACIO" "@" "."), "BORRAR" and a tall "OK" beside it, and a number pad (7 8 9 / 4 5 6 /
    // 1 2 3 with a tall "0" and ","), filling `area` (twips, in `container`).
    static QVector<ControlSpec> fullLayout(const QString &container,
                                           const QRect &area,
                                           const FontSpec &font = {},
                                           const QString &arrayName = QStringLiteral("bt_letra"));
    // The 13-key pad: digits in three rows of three, a tall "0", ",", "BORRAR" and a tall "OK".
    static QVector<ControlSpec> numericLayout(const QString &container,
                                              const QRect &area,
                                              const FontSpec &font = {},
                                              const QString &arrayName
                                              = QStringLiteral("bt_letra"));

Q_SIGNALS:
    // Key 13: nothing is typed; the screen decides what enter means.
    void enterPressed(QWidget *box);
    // Every key, after it acted.
    void keyPressed(int code);

private:
    bool isTarget(QWidget *w) const;

    QPointer<Form> m_form;
    QList<QPointer<QWidget>> m_targets;
    QPointer<QWidget> m_last;
    bool m_replaceSelection = false;
    QHash<QWidget *, std::function<int(int, QWidget *)>> m_filters;
};
