#pragma once

#include "Form.h"

#include <QPixmap>
#include <QSize>

// The launcher's only window: the edition's title and banner, the maker and a greeting that
// goes once through five languages. It takes no input and closes itself six seconds after it
// was loaded.
class frmSplash : public Form
{
    Q_OBJECT
public:
    explicit frmSplash(const QString &tipoPrograma, QWidget *parent = nullptr);

    // The greetings in the order the window shows them.
    static QStringList Saludos();

    // The pictures of the window, drawn here.
    static QPixmap Banner(const QString &edicion, const QSize &size);
    static QPixmap Logo(const QSize &size);

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void Timer1_Timer();
    void tr_saludo_Timer();

    QString m_tipoPrograma;
};
