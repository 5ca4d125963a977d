#pragma once

#include "GridColumn.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// A look-up of a control the screen does not have: a mistake in the program, never a state
// to carry on from.
class MissingControl : public std::logic_error
{
public:
    explicit MissingControl(const QString &message)
        : std::logic_error(message.toStdString())
    {}
};

// The kinds of control the screens are designed with.
enum class ControlKind {
    Frame,
    Label,
    CommandButton,
    TextBox,
    PictureBox,
    Image,
    Timer,
    ComboBox,
    ListBox,
    CheckBox,
    OptionButton,
    Shape,
    Line,
    Grid,        // a GridView over its columns
    ProgressBar, // a QProgressBar, range and value set by code
    Custom,      // a widget the screen creates itself and registers with addControl()
};

namespace ControlFlag {
enum : unsigned {
    Transparent = 1u << 0, // label without back colour
    Centred = 1u << 1,     // text centred
    Hidden = 1u << 2,
    Disabled = 1u << 3,
    NoBorder = 1u << 4,  // frame or box without border
    Graphical = 1u << 5, // button drawn with its picture and back colour
    Multiline = 1u << 6,
    RightAligned = 1u << 7,
    Password = 1u << 8,
    WordWrap = 1u << 9,
};
}

struct FontSpec
{
    QString family;  // empty = the form's font
    double size = 0; // points; 0 = the form's size
    bool bold = false;
    bool italic = false;
};

// One row of a screen's layout table. Places and sizes are in twips.
struct ControlSpec
{
    QString name;
    ControlKind kind = ControlKind::Label;
    QString container; // empty = the form itself
    QString caption;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    FontSpec font;
    qint64 foreColor = -1; // VB colour number, -1 = default
    qint64 backColor = -1;
    unsigned flags = 0;
    int index = -1;   // element of a control array; -1 = no array
    QString picture;  // resource or file path
    int interval = 0; // timers, in ms
    QString toolTip;
    QVector<GridColumn> columns; // grids
};

// How a screen's window is sized when the screen is scaled to the display; its controls follow
// the display whatever the rule.
enum class WindowScaling {
    WholeDisplay, // the display's whole size: a borderless screen
    Proportional, // its design size times the display's ratios, keeping its proportions
    DesignSize,   // its design size
};

struct FormSpec
{
    QString name;
    QString caption;
    int width = 15360; // twips
    int height = 11280;
    qint64 backColor = -1;
    FontSpec font{QStringLiteral("Verdana"), 8.25};
    bool borderless = false;
    bool showInTaskbar = true;
    bool centred = true;
    bool closableByKeyboard = true; // Escape and the window manager's close
    WindowScaling scaling = WindowScaling::WholeDisplay;
};

// Base of every screen: builds its controls from a layout table, looks them up by name
// (and index for control arrays), and runs the Load / Activate / Unload hooks.
class Form : public QDialog
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Builds the window and its controls. Call once, from the screen's constructor.
    void build(const FormSpec &diseno, const QVector<ControlSpec> &controls);

    QString formName() const { return m_spec.name; }
    const FormSpec &diseno() const { return m_spec; }

    // The control of that name (and index); MissingControl when the screen has none.
    QWidget *control(const QString &name, int index = -1) const;
    template<class T>
    T *ctl(const QString &name, int index = -1) const
    {
        return qobject_cast<T *>(control(name, index));
    }
    // The same look-up for the few places that ask whether a control is there: nullptr when not.
    QWidget *findControl(const QString &name, int index = -1) const;
    // The timer of that name; MissingControl when the screen has none.
    QTimer *timer(const QString &name) const;
    QTimer *findTimer(const QString &name) const; // nullptr when the screen has none
    // Every control in the order of the layout table (added ones at the end).
    QList<QWidget *> controls() const;
    ControlKind kindOf(const QWidget *w) const;
    // Registers a widget the screen made itself.
    void addControl(QWidget *w, const QString &name, ControlKind kind, int index = -1);
    QWidget *createControl(const ControlSpec &diseno);

    // Control arrays: element 0 comes from the layout table; further elements are loaded at
    // run time as hidden copies of element 0 (same container, place, look and caption) and
    // unloaded again. Loading an element that exists, or any element of an array without
    // element 0, gives nullptr; element 0 cannot be unloaded.
    QWidget *loadElement(const QString &name, int index);
    bool unloadElement(const QString &name, int index);
    QList<int> elementIndices(const QString &name) const; // ascending
    int ubound(const QString &name) const;                // -1 when the array has no element
    static int indexOf(const QWidget *w);                 // -1 for a control outside arrays

    // Runs Form_Load if the form is not loaded. A form loaded again first gets back the state
    // its controls had when it was first loaded (FirstLoadState), so that every
    // load works from the same start, as a freshly built form would.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Shows modally (returns when the form closes) or modeless. When a modal form closes,
    // the form the user was in before it gets its Activate again (message boxes, which are
    // not forms, do not cause one). The form object outlives Unload: its members keep their
    // values, and loading it again runs Form_Load again on its controls as they first were.
    int showModal();
    void showModeless();
    // Unloads: runs Form_Unload and closes the window unless the hook cancels.
    bool unload();

    // Twips helpers. Each control keeps its place in twips so scaling can work from it.
    static QRect toPixels(const QRect &twips);
    static void setTwipsGeometry(QWidget *w, const QRect &twips);
    static QRect twipsGeometry(const QWidget *w);
    static void applyFont(QWidget *w, const FontSpec &f, const QFont &base);
    static void
    applyColours(QWidget *w, ControlKind kind, qint64 fore, qint64 back, unsigned flags);

    // The colours applyColours() last gave a control (its design colours until then) and
    // the flags it used; -1 = the style's default colour.
    static qint64 foreColour(const QWidget *w);
    static qint64 backColour(const QWidget *w);
    static unsigned colourFlags(const QWidget *w);
    // The design row of a control (loaded elements: element 0's row with their index);
    // nothing for widgets registered with addControl().
    std::optional<ControlSpec> designOf(const QWidget *w) const;
    // The form's own back colour (-1 = the style's default).
    qint64 formBackColour() const;
    void setFormBackColour(qint64 colour);

    QRect twipsGeometry() const;
    void setTwipsSize(int width, int height);
    void centreOnScreen();

    // Where a failure that a handler did not catch goes: the form, the call-site code
    // ("<form>_<handler>") and the failure's text. common/ installs one that logs and shows it
    // (InstalarAvisoFallos); until then failures only reach the warning log.
    using FailureHandler
        = std::function<void(Form &form, const QString &where, const QString &what)>;
    static void setFailureHandler(FailureHandler handler);
    // Asked as each handler starts; what it gives runs once that handler has ended, however it
    // ended (`failed`: a failure left it). common/ installs one that reopens the program's
    // connection after the handler that found it lost (RecuperarConexion).
    using HandlerEnd = std::function<void(Form &form, bool failed)>;
    using HandlerWatch = std::function<HandlerEnd()>;
    static void setHandlerWatch(HandlerWatch watch);
    // Asked as a load or an activation starts; what it gives runs once each run of Form_Load (or
    // Form_Activate) has ended and says whether it must run again (its reads met a connection that
    // was lost and is open again): a load from the first load's controls. common/ installs one
    // (DesenlaceToque).
    using LoadAgain = std::function<bool(Form &form)>;
    using LoadWatch = std::function<LoadAgain()>;
    static void setLoadWatch(LoadWatch watch);
    // Runs as a handler's touch hands over to a screen it shows modally (whose touches are their
    // own), once the screen is loaded and before it comes up. common/ installs one that tells the
    // user what the touch has met so far.
    using ModalWatch = std::function<void(Form &modal)>;
    static void setModalWatch(ModalWatch watch);
    // Whether a screen's Form_Load is running (a load that met a lost connection runs again).
    static bool loading();
    // What this opening's load keeps under `what` over its runs: a load that runs again (its
    // reads met a lost connection) finds what the run before it noted, such as what a change it
    // sent found, to tell by reading again whether the change was made. Invalid at the opening's
    // first run; outside a load, each call is an opening of its own.
    QVariant &keptThisLoad(const QString &what);
    // The user's touch whose handler is running (the outermost one; handlers it leads to, the
    // timers that fire while it waits included, are part of it, but not the touches on a screen
    // it shows modally, each of which is its own); 0 while none runs.
    static quint64 currentTouch();
    // How many handlers of the current touch are running: 1 in the outermost one.
    static int handlerDepth();
    // The screen the user is on: the modal screen or box up, else the screen whose handler is
    // running, else the active window. Null when none is shown.
    static QWidget *userScreen();

    // Runs fn as the handler `handler` of this screen. A failure fn lets out (DbError or any
    // other exception) goes to the failure handler under "<form>_<handler>" and the screen
    // goes on; nothing reaches Qt's event loop. Then the watch's end runs. Returns whether fn
    // ended normally.
    template<class F>
    bool guard(const QString &handler, F &&fn) noexcept
    {
        const HandlerEnd end = handlerStarting(handler);
        bool ended = false;
        try {
            std::forward<F>(fn)();
            ended = true;
        } catch (const std::exception &e) {
            reportFailure(handler, e);
        } catch (...) {
            reportFailure(handler);
        }
        handlerEnded(handler, end, !ended);
        return ended;
    }

    // Connects a signal of a control (or timer) of this screen to a handler run through
    // guard(). fn is a callable or a member function of the screen, taking the signal's
    // arguments or none. MissingControl when the screen has no such control, or when the
    // control is not of the signal's class.
    template<class W, class... Args, class F>
    QMetaObject::Connection
    on(const QString &name, void (W::*signal)(Args...), const QString &handler, F fn)
    {
        return on(senderOf<W>(name, -1), signal, handler, std::move(fn));
    }
    template<class W, class... Args, class F>
    QMetaObject::Connection
    on(const QString &name, int index, void (W::*signal)(Args...), const QString &handler, F fn)
    {
        return on(senderOf<W>(name, index), signal, handler, std::move(fn));
    }
    // The same for an object the screen made itself that is no control (a keyboard, a model).
    template<class W, class... Args, class F>
    QMetaObject::Connection on(W *sender, void (W::*signal)(Args...), const QString &handler, F fn)
    {
        // A handler that takes no arguments gets a slot without any, which also serves the
        // signals Qt keeps private (a timer's timeout).
        if constexpr (takesNothing<F>())
            return connect(sender, signal, this, [this, handler, fn = std::move(fn)] {
                guard(handler, [&] { call(fn); });
            });
        else
            return connect(sender, signal, this, [this, handler, fn = std::move(fn)](Args... args) {
                guard(handler, [&] { call(fn, args...); });
            });
    }
    // Buttons (command buttons, check boxes, option buttons): "<name>_Click".
    template<class F>
    QMetaObject::Connection onClick(const QString &name, F fn)
    {
        return on(name, &QAbstractButton::clicked, name + QStringLiteral("_Click"), std::move(fn));
    }
    // Timers: "<name>_Timer".
    template<class F>
    QMetaObject::Connection onTimer(const QString &name, F fn)
    {
        return on(name, &QTimer::timeout, name + QStringLiteral("_Timer"), std::move(fn));
    }
    // Text boxes, single and multi-line: "<name>_Change".
    template<class F>
    QMetaObject::Connection onChange(const QString &name, F fn);

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel) }

    // Runs Form_Activate as the handler "Activate", as showing the screen and closing a modal
    // screen over it do: a run whose reads met a lost connection runs again once it is open
    // again (twice more at most), so that the screen shows what the database holds. For a screen
    // that puts its activation off until its own handler has ended.
    void activate();

    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void done(int r) override;

private:
    static QString key(const QString &name, int index);
    QObject *object(const QString &name, int index) const;
    template<class W>
    W *senderOf(const QString &name, int index) const
    {
        auto *w = qobject_cast<W *>(object(name, index));
        if (!w)
            throw MissingControl(
                QStringLiteral("%1 en %2 no es un %3")
                    .arg(name, formName(), QLatin1String(W::staticMetaObject.className())));
        return w;
    }
    template<class F>
    static constexpr bool takesNothing()
    {
        if constexpr (std::is_member_function_pointer_v<F>)
            return std::is_invocable_v<F, typename MemberOf<F>::type *>;
        else
            return std::is_invocable_v<const F &>;
    }
    template<class F, class... A>
    void call(const F &fn, A &...args)
    {
        if constexpr (std::is_member_function_pointer_v<F>)
            (static_cast<typename MemberOf<F>::type *>(this)->*fn)(args...);
        else
            fn(args...);
    }
    template<class T>
    struct MemberOf;
    template<class C, class R, class... P>
    struct MemberOf<R (C::*)(P...)>
    {
        using type = C;
    };
    template<class C, class R, class... P>
    struct MemberOf<R (C::*)(P...) const>
    {
        using type = C;
    };
    void reportFailure(const QString &handler, const std::exception &e) noexcept;
    void reportFailure(const QString &handler) noexcept;
    HandlerEnd handlerStarting(const QString &handler) noexcept;
    void handlerEnded(const QString &handler, const HandlerEnd &end, bool failed) noexcept;

    // The form the user is in now (the one a modal form returns to).
    Form *currentForm() const;
    // What each control was like when the form was first loaded: place and size (pixels and
    // twips), font, caption or box text, check mark, shown or hidden, enabled or not, colours,
    // picture size, grid column widths and the screen services' own "tez..." properties; and
    // the form's size, place, title and back colour. Elements of control arrays loaded since
    // are unloaded again; widgets added since are left as they are.
    struct FirstLoadState;
    void keepFirstLoadState();
    void restoreFirstLoadState();

    FormSpec m_spec;
    QHash<QString, QPointer<QWidget>> m_controls; // key(name, index) -> widget
    QHash<QString, ControlSpec> m_specs;          // key(name, index) -> its design
    QHash<QString, QPointer<QTimer>> m_timers;
    QList<QPointer<QWidget>> m_order;
    std::unique_ptr<FirstLoadState> m_firstLoad;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_inLoad = false;
    QHash<QString, QVariant> m_keptThisLoad;
    QVariant m_keptOutsideLoad;
};

template<class F>
QMetaObject::Connection Form::onChange(const QString &name, F fn)
{
    const QString handler = name + QStringLiteral("_Change");
    if (auto *box = qobject_cast<QPlainTextEdit *>(object(name, -1)))
        return on(box, &QPlainTextEdit::textChanged, handler, std::move(fn));
    return on(name, &QLineEdit::textChanged, handler, std::move(fn));
}
