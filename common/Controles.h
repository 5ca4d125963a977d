#pragma once

#include <QString>

#include <stdexcept>

class Form;
class QWidget;

// A step of a screen service that cannot be carried out (a property a kind of control lacks, an
// element that is loaded already, a name the screen has no control of). The screen services
// treat it like any other failing statement.
class ErrorPantalla : public std::runtime_error
{
public:
    explicit ErrorPantalla(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The caption of a frame, label, button, check box or option button. Other kinds have none
// and throw ErrorPantalla.
QString CaptionControl(const Form &formu, const QWidget *control);
void PonerCaptionControl(Form &formu, QWidget *control, const QString &caption);

// The control of that name, or ErrorPantalla naming it.
QWidget *ControlPorNombre(const Form &formu, const QString &nombre, int indice = -1);

// The number of containers between a control and its form (0 = placed on the form).
int ProfundidadControl(const Form &formu, const QWidget *control);

// The back colour a control's container shows now (the form's own for controls on it).
qint64 ColorFondoContenedor(const Form &formu, const QWidget *control);
