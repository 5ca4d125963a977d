#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every message box goes through here, so tests can answer them and read what was shown.
class Dialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    virtual ~Dialogs() = default;

    // OK-only box. An empty title shows the program's name, as the original boxes did.
    virtual void message(const QString &text,
                         const QString &title = {},
                         Icon icon = Icon::None,
                         QWidget *parent = nullptr)
        = 0;
    // Yes/no box; true for yes.
    virtual bool question(const QString &text, const QString &title = {}, QWidget *parent = nullptr)
        = 0;

    void information(const QString &text, const QString &title = {}, QWidget *parent = nullptr)
    {
        message(text, title, Icon::Information, parent);
    }
    void error(const QString &text, const QString &title = {}, QWidget *parent = nullptr)
    {
        message(text, title, Icon::Critical, parent);
    }

    // The least width of a box whose title a window manager's title bar shows whole, beside
    // the window's icon and buttons. A box never grows wider than its screen for it.
    static int widthForTitle(const QString &title, const QWidget *box = nullptr);
};

class QtDialogs : public Dialogs
{
public:
    void message(const QString &text, const QString &title, Icon icon, QWidget *parent) override;
    // The box message() shows, made but not shown, for a caller that shows it without waiting
    // on it (the screens' catalogue). The caller owns it.
    static QDialog *
    messageBox(const QString &text, const QString &title, Icon icon, QWidget *parent = nullptr);
    bool question(const QString &text, const QString &title, QWidget *parent) override;
};
