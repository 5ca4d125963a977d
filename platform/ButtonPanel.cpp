/*
 * A horizontally scrolling strip of large touch buttons, one for each stored record whose code is
 * not empty. CargarBotones only stores the records; DibujarBotones turns them into PanelButtons;
 * relayout sizes, places and colours those buttons, and it runs again after every resize or colour
 * change. Sizes come from m_layout in twips and become pixels at 15 to the pixel, shrunk by
 * scale() when the panel is too low. m_recordOf maps each button to its record, a press records
 * that record's code, caption and index before BotonPulsado goes out, and arrows or a finger drag
 * move the strip.
 */
#include "ButtonPanel.h"

#include "VbColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Used by px and by scale(), which compares the design height in twips with the panel's pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kArrowWidth = 56; // pixels: an easy target for a finger

int px(double twips)
{
    // Rounds to the nearest pixel: 1500 twips give 100 px, 1507 give 100.47 and so 100.
    return int(std::lround(twips / kTwipsPerPixel));
}

QColor colour(qint64 vb, const QColor &otherwise)
{
    // Falls back to `otherwise` whenever VbColor gives an invalid colour for the stored value.
    const QColor c = VbColor::toQColor(vb);
    return c.isValid() ? c : otherwise;
}

// A large chevron, dimmed when the arrow has nowhere to go.
QIcon arrowIcon(bool left)
{
    // Holds a dark Normal pixmap and a grey Disabled one, so updateArrows only has to disable an
    // arrow for it to dim.
    QIcon icon;
    for (const auto mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap pm(28, 40);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(mode == QIcon::Normal ? QColor(40, 40, 40) : QColor(190, 190, 190),
                      6,
                      Qt::SolidLine,
                      Qt::RoundCap,
                      Qt::RoundJoin));
        // The left chevron runs from x 20 in to x 8 at mid height (y 20) and back out; the right
        // one is the mirror image.
        const double x0 = left ? 20 : 8, x1 = left ? 8 : 20;
        p.drawPolyline(QPolygonF({QPointF(x0, 6), QPointF(x1, 20), QPointF(x0, 34)}));
        p.end();
        icon.addPixmap(pm, mode);
    }
    return icon;
}

// One button: the picture area on top (the record's colour, its picture or its number) and
// the caption strip under it. The whole cell takes the press.
class PanelButton : public QAbstractButton
{
public:
    PanelButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Filled by ButtonPanel in DibujarBotones and relayout; paintEvent only reads them.
    QPixmap picture;
    bool fallback = false; // the picture is the panel's drawing for a record without one
    QString number;
    QColor background = Qt::white;
    QColor labelBackground = QColor(192, 192, 192);
    QFont buttonFont;
    QFont labelFont;
    // The caption strip starts at this y, just under the picture area.
    int pictureHeight = 0; // pixels
    int labelHeight = 0;
    int labelWidth = 0;
    double pulse = 0; // 0..1 while the press animation runs

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF all = rect();
        if (pulse > 0) {
            // Shrinks the whole cell about its centre: at pulse 0.5 the scale is 0.92, and it is
            // back to 1 at 0 and 1.
            const double s = 1.0 - 0.08 * std::sin(pulse * M_PI);
            p.translate(all.center());
            p.scale(s, s);
            p.translate(-all.center());
        }
        // Inset by one pixel so the one-pixel outline drawn around it stays inside the widget.
        const QRectF top(1, 1, width() - 2, pictureHeight - 2);
        QPainterPath shape;
        shape.addRoundedRect(top, 6, 6);
        p.fillPath(shape, background);
        p.setPen(QPen(background.darker(140), 1));
        p.drawPath(shape);
        if (!picture.isNull()) {
            const QRectF inner = top.adjusted(4, 4, -4, -4);
            // Fits the picture without distortion: a 200x100 picture in a 92x72 area becomes
            // 92x46, centred 13 pixels down.
            const QSizeF s = QSizeF(picture.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            const QRectF target(inner.center().x() - s.width() / 2,
                                inner.center().y() - s.height() / 2,
                                s.width(),
                                s.height());
            p.drawPixmap(target, picture, picture.rect());
        } else if (!number.isEmpty()) {
            p.setFont(buttonFont);
            // Dark backgrounds (lightness under 110) get white text, light ones black.
            p.setPen(background.lightness() < 110 ? Qt::white : Qt::black);
            p.drawText(top, Qt::AlignCenter, number);
        }
        // The caption strip is never wider than the cell and sits centred under it.
        const int lw = std::min(labelWidth, width());
        const QRectF label((width() - lw) / 2.0, pictureHeight, lw, labelHeight);
        p.fillRect(label, labelBackground);
        p.setFont(labelFont);
        p.setPen(labelBackground.lightness() < 110 ? Qt::white : Qt::black);
        // Measured as one line but allowed about twice the strip's width, so a caption that wraps
        // onto about two lines shows whole and a longer one ends in an ellipsis.
        const QString shown = QFontMetrics(labelFont).elidedText(
            text(), Qt::ElideRight, int(label.width()) * 2 - 8);
        p.drawText(label.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, shown);
        // A pressed cell is darkened and a focused one gets a highlight ring, both over the whole
        // cell.
        if (isDown() || hasFocus()) {
            QPainterPath cell;
            cell.addRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            if (isDown())
                p.fillPath(cell, QColor(0, 0, 0, 50));
            if (hasFocus()) {
                p.setPen(QPen(palette().color(QPalette::Highlight), 2));
                p.drawPath(cell);
            }
        }
    }
};

} // namespace

ButtonPanel::ButtonPanel(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    // No scroll bars show; the arrows and the drag gesture are the only ways to scroll.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps the size relayout gives it instead of being fitted to the viewport.
    m_area->setWidgetResizable(false);
    m_strip = new QWidget;
    m_strip->setAutoFillBackground(true);
    m_area->setWidget(m_strip);
    m_area->viewport()->setAutoFillBackground(true);
    // A finger drags the strip; a tap still presses the button under it.
    QScroller::grabGesture(m_area->viewport(), QScroller::LeftMouseButtonGesture);

    const auto arrow = [this](Qt::ArrowType type, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(arrowIcon(type == Qt::LeftArrow));
        b->setIconSize(QSize(28, 40));
        // Holding an arrow repeats the page step after 400 ms; NoFocus keeps keyboard focus on the
        // buttons.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_left = arrow(Qt::LeftArrow, "flechaIzquierda");
    m_right = arrow(Qt::RightArrow, "flechaDerecha");
    connect(m_left, &QToolButton::clicked, this, [this] { scrollBy(-1); });
    connect(m_right, &QToolButton::clicked, this, [this] { scrollBy(1); });
    // Enabling follows both scrolling and changes of the strip's width.
    connect(
        m_area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ButtonPanel::updateArrows);
    connect(
        m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ButtonPanel::updateArrows);

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(220);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation only drives the hidden scroll bar's value; the area scrolls with it.
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_area->horizontalScrollBar()->setValue(v.toInt());
    });
    // Needs m_left, m_right and m_area to exist already, since relayout places them.
    PrepararPanel();
}

ButtonPanel::~ButtonPanel() = default;

void ButtonPanel::ReiniciarPanel()
{
    LimpiarBotones();
    // Forgets the last press too: index -1 means no record has been pressed.
    m_codigoPulsado.clear();
    m_captionPulsado.clear();
    m_indicePulsado = -1;
    m_area->horizontalScrollBar()->setValue(0);
}

void ButtonPanel::PrepararPanel()
{
    QPalette p = palette();
    // An invalid stored colour leaves the default window colour; the strip and viewport then fall
    // back to the panel's own colour.
    p.setColor(QPalette::Window, colour(m_fondoPrincipal, QPalette().color(QPalette::Window)));
    setPalette(p);
    QPalette s = m_strip->palette();
    s.setColor(QPalette::Window, colour(m_fondoSecundario, p.color(QPalette::Window)));
    m_strip->setPalette(s);
    m_area->viewport()->setPalette(s);
    relayout();
}

void ButtonPanel::dropButtons()
{
    // Later, not now: the screen may clear the panel from the handler of a press.
    for (QAbstractButton *b : std::as_const(m_buttons)) {
        b->hide();
        b->deleteLater();
    }
    m_buttons.clear();
    // Cleared together with m_buttons so both stay parallel by button index.
    m_recordOf.clear();
}

void ButtonPanel::LimpiarBotones()
{
    dropButtons();
    // Unlike dropButtons, it also forgets the records, so a later DibujarBotones draws nothing.
    m_registros.clear();
    relayout();
}

void ButtonPanel::CargarBotones(const QVector<DatosBotonPanel> &registros)
{
    // Nothing changes on screen until DibujarBotones.
    m_registros = registros;
}

void ButtonPanel::DibujarBotones()
{
    dropButtons();
    for (int i = 0; i < m_registros.size(); ++i) {
        const DatosBotonPanel &r = m_registros.at(i);
        // Buttons and records may then number differently: with records 0, 1 and 2 and an empty
        // code in 1, buttons 0 and 1 map to records 0 and 2.
        if (r.Codigo.isEmpty())
            continue;
        auto *b = new PanelButton(m_strip);
        b->setObjectName(QStringLiteral("boton%1").arg(m_buttons.size()));
        b->setText(r.Caption);
        b->setToolTip(r.Caption);
        b->number = r.Numero;
        if (!r.Imagen.isEmpty())
            b->picture.load(r.Imagen);
        // The drawing is used only with no loaded picture, no number and a drawing set; relayout
        // draws it at the cell's size.
        b->fallback = b->picture.isNull() && r.Numero.isEmpty() && m_fallbackPicture;
        const int button = int(m_buttons.size());
        // Captures the button's index, which pressed turns back into a record through m_recordOf.
        connect(b, &QAbstractButton::clicked, this, [this, button] { pressed(button); });
        m_buttons << b;
        m_recordOf << i;
        b->show();
    }
    relayout();
}

void ButtonPanel::setFallbackPicture(std::function<QPixmap(const QSize &)> drawing)
{
    m_fallbackPicture = std::move(drawing);
}

void ButtonPanel::setColorBotones(qint64 color)
{
    m_colorBotones = color;
    relayout();
}

void ButtonPanel::setOpcionColor(bool on)
{
    m_opcionColor = on;
    relayout();
}

void ButtonPanel::setFondos(qint64 principal, qint64 secundario, qint64 label)
{
    m_fondoPrincipal = principal;
    m_fondoSecundario = secundario;
    m_fondoLabel = label;
    PrepararPanel();
}

QAbstractButton *ButtonPanel::button(int i) const
{
    return i >= 0 && i < m_buttons.size() ? m_buttons.at(i) : nullptr;
}

double ButtonPanel::scale() const
{
    // Buttons keep their design size unless the panel is too low for them.
    const double needed = m_layout.boton_posy + m_layout.alto_boton + m_layout.alto_label + 60;
    const double available = double(height()) * kTwipsPerPixel;
    if (needed <= 0 || available <= 0)
        return 1;
    // Only ever shrinks: 3000 twips needed in a 100-pixel panel (1500 twips) give 0.5, and never
    // below 0.3.
    return std::clamp(available / needed, 0.3, 1.0);
}

void ButtonPanel::relayout()
{
    const double s = scale();
    // With no buttons the arrows take no width and are hidden, and the area gets the full width.
    const int arrows = m_buttons.isEmpty() ? 0 : kArrowWidth;
    m_left->setGeometry(0, 0, arrows, height());
    m_right->setGeometry(width() - arrows, 0, arrows, height());
    m_left->setVisible(arrows > 0);
    m_right->setVisible(arrows > 0);
    m_area->setGeometry(arrows, 0, std::max(0, width() - 2 * arrows), height());

    // The cell is as wide as the wider of picture and caption.
    const int cellWidth = px(std::max(m_layout.ancho_boton, m_layout.ancho_label) * s);
    const int pictureHeight = px(m_layout.alto_boton * s);
    const int labelHeight = px(m_layout.alto_label * s);
    const int step = cellWidth + px(m_layout.margen_entre_botones * s);
    const int x0 = px(m_layout.boton_posx * s);
    // Centres the cell vertically; a panel lower than the cell puts it at the top.
    const int y0 = std::max(0, (height() - pictureHeight - labelHeight) / 2);
    QFont buttonFont = m_layout.boton_fuente;
    QFont labelFont = m_layout.label_fuente;
    // Fonts shrink with the buttons, never below 5 points, and keep their size at full scale.
    if (s < 1) {
        buttonFont.setPointSizeF(std::max(5.0, buttonFont.pointSizeF() * s));
        labelFont.setPointSizeF(std::max(5.0, labelFont.pointSizeF() * s));
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *b = static_cast<PanelButton *>(m_buttons.at(i));
        const DatosBotonPanel &r = m_registros.at(m_recordOf.at(i));
        const qint64 own = VbColor::parse(r.Color);
        // A record's own colour counts only with m_opcionColor on and when VbColor::parse gives 0
        // or more; otherwise every button takes m_colorBotones.
        b->background = colour(m_opcionColor && own >= 0 ? own : m_colorBotones, Qt::white);
        b->labelBackground = colour(m_fondoLabel, QColor(192, 192, 192));
        b->buttonFont = buttonFont;
        b->labelFont = labelFont;
        b->pictureHeight = pictureHeight;
        b->labelHeight = labelHeight;
        b->labelWidth = px(m_layout.ancho_label * s);
        if (b->fallback)
            b->picture = m_fallbackPicture(QSize(cellWidth - 8, pictureHeight - 8));
        b->setGeometry(x0 + i * step, y0, cellWidth, pictureHeight + labelHeight);
        b->update();
    }
    // Starts at x0 and covers every step; it is never narrower than the area, so its background
    // fills the view.
    const int stripWidth = m_buttons.isEmpty() ? 0 : x0 + int(m_buttons.size()) * step;
    m_strip->resize(std::max(stripWidth, m_area->width()), std::max(1, m_area->height()));
    updateArrows();
}

void ButtonPanel::updateArrows()
{
    const QScrollBar *bar = m_area->horizontalScrollBar();
    m_left->setEnabled(bar->value() > bar->minimum());
    m_right->setEnabled(bar->value() < bar->maximum());
}

void ButtonPanel::scrollBy(int direction)
{
    QScrollBar *bar = m_area->horizontalScrollBar();
    const int step = m_buttons.isEmpty()
                         ? 0
                         : m_buttons.first()->width() + px(m_layout.margen_entre_botones * scale());
    // A page at a time, whole buttons.
    const int page = std::max(step, step > 0 ? (m_area->width() / step) * step : 0);
    const int target = std::clamp(bar->value() + direction * page, bar->minimum(), bar->maximum());
    // A tap while an animation runs jumps straight to its target instead of queueing another.
    if (m_animacion == 1 && m_scrollAnimation->state() != QAbstractAnimation::Running) {
        m_scrollAnimation->setStartValue(bar->value());
        m_scrollAnimation->setEndValue(target);
        m_scrollAnimation->start();
    } else {
        m_scrollAnimation->stop();
        bar->setValue(target);
    }
}

void ButtonPanel::ensureVisible(int i)
{
    if (QAbstractButton *b = button(i))
        m_area->ensureWidgetVisible(b, 0, 0);
}

void ButtonPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void ButtonPanel::pressed(int button)
{
    // A stale index gives -1 and the press is ignored.
    const int record = m_recordOf.value(button, -1);
    if (record < 0)
        return;
    // A copy, because the signal's handler may replace m_registros.
    const DatosBotonPanel r = m_registros.at(record);
    m_codigoPulsado = r.Codigo;
    m_captionPulsado = r.Caption;
    m_indicePulsado = record;
    if (m_animacion == 1) {
        auto *b = static_cast<PanelButton *>(m_buttons.at(button));
        auto *pulse = new QVariantAnimation(b);
        pulse->setDuration(180);
        pulse->setStartValue(0.0);
        pulse->setEndValue(1.0);
        // The button may be deleted before the animation ends; the guard checks it first.
        QPointer<PanelButton> target(b);
        connect(pulse, &QVariantAnimation::valueChanged, b, [target](const QVariant &v) {
            if (target) {
                target->pulse = v.toDouble();
                target->update();
            }
        });
        connect(pulse, &QVariantAnimation::finished, b, [target] {
            if (target) {
                target->pulse = 0;
                target->update();
            }
        });
        // The animation is a child of the button and deletes itself once stopped.
        pulse->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The screen may refill or close the panel from here: nothing of this press is used after.
    Q_EMIT BotonPulsado(r.Codigo, r.Caption, record);
}
