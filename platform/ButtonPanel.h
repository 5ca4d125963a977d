#pragma once

#include "Fonts.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>

class QScrollArea;
class QToolButton;
class QVariantAnimation;

// One button of the panel, as a screen fills it. The panel shows a button for every record
// with a code; the other fields are shown as the panel sees fit.
struct DatosBotonPanel
{
    QString Numero;  // a number shown on a button without picture
    QString Color;   // colour number as text, used when the colour option is on
    QString Imagen;  // picture file
    QString Caption; // shown under the button
    QString Codigo;  // handed back when the button is pressed
    double Tipo = 0;
    double Valor = 0;
    QString ImagenSuelo; // carried for the screen, not shown
};

// A scrolling strip of large picture buttons with a caption under each and an arrow at either
// end, for touch screens: the stand-in for the suite's button-panel control. A screen sets the
// look, hands it an array of records and listens to BotonPulsado.
class ButtonPanel : public QWidget
{
    Q_OBJECT
public:
    // Places and sizes in twips, as the screens' designs give them.
    struct Layout
    {
        int alto_boton = 1100;
        int ancho_boton = 1215;
        int boton_posx = 180;
        int boton_posy = 0;
        int margen_entre_botones = 200;
        int alto_label = 400;
        int ancho_label = 1110;
        QFont boton_fuente = Fonts::font(QStringLiteral("Verdana"), 8);
        QFont label_fuente = Fonts::font(QStringLiteral("Verdana"), 8);
    };

    explicit ButtonPanel(QWidget *parent = nullptr);
    ~ButtonPanel() override;

    // The control's operations, in the order screens call them: ReiniciarPanel (forget
    // everything, back to the start of the strip), PrepararPanel (apply the look),
    // LimpiarBotones, CargarBotones, DibujarBotones.
    void ReiniciarPanel();
    void PrepararPanel();
    void LimpiarBotones();
    void CargarBotones(const QVector<DatosBotonPanel> &registros);
    void DibujarBotones();

    // Back colour of the buttons when the colour option is off (VB colour number).
    qint64 ColorBotones() const { return m_colorBotones; }
    void setColorBotones(qint64 color);
    // On: each button takes the colour of its record.
    bool OpcionColor() const { return m_opcionColor; }
    void setOpcionColor(bool on);
    // 1: pressed buttons and the strip's scrolling are animated.
    int Animacion() const { return m_animacion; }
    void setAnimacion(int value) { m_animacion = value; }

    // Backgrounds: the panel, the strip and the captions (VB colour numbers, -1 = default).
    void setFondos(qint64 principal, qint64 secundario, qint64 label);
    qint64 fondoPrincipal() const { return m_fondoPrincipal; }
    qint64 fondoSecundario() const { return m_fondoSecundario; }
    qint64 fondoLabel() const { return m_fondoLabel; }
    void setButtonLayout(const Layout &layout) { m_layout = layout; }
    // Drawn for the picture of a button whose record has neither a picture that loads nor a
    // number (an employee without a photograph), at the picture's size.
    void setFallbackPicture(std::function<QPixmap(const QSize &)> drawing);
    const Layout &buttonLayout() const { return m_layout; }

    // What the last press described: the record's code and caption, and its index in the
    // array handed to CargarBotones (-1 before any press).
    QString CodigoPulsado() const { return m_codigoPulsado; }
    QString CaptionPulsado() const { return m_captionPulsado; }
    int IndicePulsado() const { return m_indicePulsado; }

    int buttonCount() const { return int(m_buttons.size()); }
    QAbstractButton *button(int i) const;
    // Scrolls so that button i shows.
    void ensureVisible(int i);

Q_SIGNALS:
    void BotonPulsado(const QString &codigo, const QString &caption, int indice);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    void dropButtons();
    void scrollBy(int direction);
    void updateArrows();
    double scale() const;
    void pressed(int button);

    QScrollArea *m_area = nullptr;
    QWidget *m_strip = nullptr;
    QToolButton *m_left = nullptr;
    QToolButton *m_right = nullptr;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QVector<DatosBotonPanel> m_registros;
    QVector<QAbstractButton *> m_buttons;
    QVector<int> m_recordOf; // button -> index in m_registros
    Layout m_layout;
    qint64 m_colorBotones = 0xFFFFFF;
    bool m_opcionColor = false;
    int m_animacion = 0;
    qint64 m_fondoPrincipal = -1;
    qint64 m_fondoSecundario = -1;
    qint64 m_fondoLabel = -1;
    std::function<QPixmap(const QSize &)> m_fallbackPicture;
    QString m_codigoPulsado;
    QString m_captionPulsado;
    int m_indicePulsado = -1;
};
