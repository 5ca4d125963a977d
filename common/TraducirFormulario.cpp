/*
 * Translates a screen's frame, label and command button captions by looking each one up in
 * `traducciones` on the shared connection and writing back the translation or the row's stored
 * caption.
 */
#include "TraducirFormulario.h"

#include "Conexion.h"
#include "Controles.h"
#include "Form.h"

void TraducirFormulario(Form &formu)
{
    Connection &base = Conexion();
    for (QWidget *w : formu.controls()) {
        const ControlKind kind = formu.kindOf(w);
        if (kind != ControlKind::Frame && kind != ControlKind::Label
            && kind != ControlKind::CommandButton)
            continue;
        // One query per control, matched on the caption it shows now; only the first row found is
        // used.
        Recordset rs = base.query(
            QStringLiteral("Select caption, traduccion from traducciones where caption = ?"),
            {CaptionControl(formu, w)});
        if (rs.eof())
            continue;
        const QString traduccion = rs.text(QStringLiteral("traduccion"));
        PonerCaptionControl(
            formu, w, traduccion.isEmpty() ? rs.text(QStringLiteral("caption")) : traduccion);
    }
}
