/*
 * Applies an employee's restrictions on a screen. It queries the denied catalogue entries and
 * returns every control restricted earlier to its saved state. It then disables each entry's
 * control and hides its auxiliary control. The state before the first restriction is kept as a
 * dynamic property on the widget, so restaurar can undo exactly what restringir did.
 */
#include "Permisos.h"

#include "Connection.h"
#include "ErrorLog.h"
#include "Form.h"

#include <QSet>
#include <QWidget>

namespace {

// The state a control had before the first restriction put on it.
const char *kAntes = "tezSinRestriccion";

void restringir(QWidget *w, bool ocultar)
{
    // The state is saved only once, so a control restricted twice still goes back to its state
    // before the first restriction; WA_Disabled and isHidden read the control's own state, not one
    // inherited from its parent.
    if (!w->property(kAntes).isValid())
        w->setProperty(kAntes, QVariantList{!w->testAttribute(Qt::WA_Disabled), !w->isHidden()});
    if (ocultar)
        w->setVisible(false);
    else
        w->setEnabled(false);
}

void restaurar(Form &formu)
{
    for (QWidget *w : formu.controls()) {
        const QVariant antes = w->property(kAntes);
        if (!antes.isValid())
            continue;
        const QVariantList estado = antes.toList();
        w->setEnabled(estado.value(0).toBool());
        w->setVisible(estado.value(1).toBool());
        // Clearing the property lets the next restriction save the state afresh.
        w->setProperty(kAntes, QVariant());
    }
}

// Catalogue entries of a database already reported as naming a missing control, for the
// life of the program.
QSet<QString> &yaAvisados()
{
    static QSet<QString> avisados;
    return avisados;
}

} // namespace

void Permisos::AplicarRestricciones(Connection &base, Form &formu, long Usuario)
{
    Recordset rs = base.query(
        QStringLiteral("Select boton, boton_auxiliar from atributos,empleadosatributos "
                       "where empleadosatributos.codEmpleado = ? and atributos.form = ? "
                       "and atributos.codigo = empleadosatributos.codatributo"),
        {qlonglong(Usuario), formu.formName()});
    restaurar(formu);
    QStringList faltan;
    auto buscar = [&](const QString &nombre) -> QWidget * {
        QWidget *w = formu.findControl(nombre);
        if (!w) {
            // The key joins the database with the lower-cased screen and control names, so each
            // missing control is logged once per database for the life of the program.
            const QString clave = base.databaseName() + QLatin1Char('|')
                                  + formu.formName().toLower() + QLatin1Char('.')
                                  + nombre.toLower();
            if (!yaAvisados().contains(clave)) {
                yaAvisados().insert(clave);
                faltan << nombre;
            }
        }
        return w;
    };
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (QWidget *w = buscar(rs.text(QStringLiteral("boton"))))
            restringir(w, false);
        const QString auxiliar = rs.text(QStringLiteral("boton_auxiliar"));
        if (!auxiliar.isEmpty())
            if (QWidget *w = buscar(auxiliar))
                restringir(w, true);
    }
    // A single log entry lists all the controls newly found missing in this call.
    if (!faltan.isEmpty())
        GrabarError(QStringLiteral("AplicarRestricciones"),
                    QStringLiteral("No existe el control %1 en %2")
                        .arg(faltan.join(QStringLiteral(", ")), formu.formName()));
}
