/*
 * Reads and sets a control's caption, finds a control by name, and reports how deep a control sits
 * and the back colour behind it. Captions go first by the kind the form records for the control,
 * then by its Qt class; a step that cannot be carried out throws ErrorPantalla.
 */
#include "Controles.h"

#include "Form.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace {
// PonerCaptionControl stores a frame's caption under this property, and CaptionControl reads it
// before falling back to the design.
const char *kCaption = "tezCaption";

ErrorPantalla sinCaption(const QWidget *control)
{
    return ErrorPantalla(QStringLiteral("El control '%1' no admite esta propiedad o metodo")
                             .arg(control->objectName()));
}
} // namespace

QString CaptionControl(const Form &formu, const QWidget *control)
{
    const ControlKind kind = formu.kindOf(control);
    // The recorded kind is checked before the Qt class, so an image, picture box or text box fails
    // even when its widget is a label or button.
    if (kind == ControlKind::Image || kind == ControlKind::PictureBox
        || kind == ControlKind::TextBox)
        throw sinCaption(control);
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(control))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(control))
        return g->title();
    if (kind == ControlKind::Frame) {
        // A frame without border shows no caption, but it keeps the one it was given.
        const QVariant v = control->property(kCaption);
        if (v.isValid())
            return v.toString();
        // With no caption set since the form loaded, the design's caption is used, or an empty
        // string when the design records none.
        const auto design = formu.designOf(control);
        return design ? design->caption : QString();
    }
    throw sinCaption(control);
}

void PonerCaptionControl(Form &formu, QWidget *control, const QString &caption)
{
    const ControlKind kind = formu.kindOf(control);
    if (kind == ControlKind::Image || kind == ControlKind::PictureBox
        || kind == ControlKind::TextBox)
        throw sinCaption(control);
    if (auto *l = qobject_cast<QLabel *>(control)) {
        l->setText(caption);
        return;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        b->setText(caption);
        return;
    }
    if (auto *g = qobject_cast<QGroupBox *>(control)) {
        g->setTitle(caption);
        return;
    }
    if (kind == ControlKind::Frame) {
        control->setProperty(kCaption, caption);
        return;
    }
    throw sinCaption(control);
}

QWidget *ControlPorNombre(const Form &formu, const QString &nombre, int indice)
{
    if (QWidget *w = formu.findControl(nombre, indice))
        return w;
    throw ErrorPantalla(
        QStringLiteral("No existe el control '%1' en '%2'").arg(nombre, formu.formName()));
}

int ProfundidadControl(const Form &formu, const QWidget *control)
{
    int depth = 0;
    // A control in a frame that sits on the form gives 1. A chain that never reaches the form
    // counts every ancestor.
    for (const QWidget *p = control->parentWidget(); p && p != &formu; p = p->parentWidget())
        ++depth;
    return depth;
}

qint64 ColorFondoContenedor(const Form &formu, const QWidget *control)
{
    const QWidget *p = control->parentWidget();
    // A control with no parent, or placed on the form itself, takes the form's colour.
    if (!p || p == &formu)
        return formu.formBackColour();
    return Form::backColour(p);
}
