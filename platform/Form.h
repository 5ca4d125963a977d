#pragma once

#include "GridColumn.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

class QTimer;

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

    QWidget *control(const QString &name, int index = -1) const;
    template<class T>
    T *ctl(const QString &name, int index = -1) const
    {
        return qobject_cast<T *>(control(name, index));
    }
    QTimer *timer(const QString &name) const;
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

    // Runs Form_Load if the form is not loaded.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Shows modally (returns when the form closes) or modeless. When a modal form closes,
    // the form the user was in before it gets its Activate again (message boxes, which are
    // not forms, do not cause one). The form object outlives Unload: its members keep their
    // values, and loading it again runs Form_Load again.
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

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel) }

    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void done(int r) override;

private:
    static QString key(const QString &name, int index);
    // The form the user is in now (the one a modal form returns to).
    Form *currentForm() const;

    FormSpec m_spec;
    QHash<QString, QPointer<QWidget>> m_controls; // key(name, index) -> widget
    QHash<QString, ControlSpec> m_specs;          // key(name, index) -> its design
    QHash<QString, QPointer<QTimer>> m_timers;
    QList<QPointer<QWidget>> m_order;
    bool m_loaded = false;
    bool m_closing = false;
};
