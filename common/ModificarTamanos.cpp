/*
 * Scales a form and its controls from a reference screen of 15360 x 11280 twips to the current
 * one. ModificarTamaños works out the width and height ratios and stores them in the globals. It
 * then sizes the window and runs one step per control: escalarControl handles geometry, grid
 * columns and the font shrink through pasoFuente, and ajustarDibujo refits the control's picture.
 * ReglasEscalado::para picks the rules per program, and only Stock's rules let a failure stop the
 * scaling.
 */
#include "ModificarTamanos.h"

#include "ErrorTrap.h"
#include "Form.h"
#include "GridView.h"
#include "Pictures.h"
#include "Platform.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>

#include <cmath>

// Each ModificarTamaños call writes these before any step runs, so they hold the new ratios even
// when a later step fails.
double ProporcionAncho = 0;
double ProporcionAlto = 0;

ReglasEscalado ReglasEscalado::para(Programa programa)
{
    ReglasEscalado r;
    const QStringList etiquetasMosaico = {"lblFamiliaImagen",
                                          "lblPrimerosImagen",
                                          "lblSegundosImagen",
                                          "lblOtrosImagen",
                                          "lblProductoImagen",
                                          "lblSalonImagen"};
    // Stock adds lblMesaImagen to the unresized labels, scales two grids, shrinks month views,
    // takes the menu colour and lets the first failure through; every other program keeps the
    // defaults.
    if (programa == Programa::Stock) {
        r.controlesSinRedimensionar
            = etiquetasMosaico + QStringList{QStringLiteral("lblMesaImagen")};
        r.rejillas = {QStringLiteral("grid_ListaPrecios"), QStringLiteral("Grid")};
        r.calendarios = true;
        r.colorDelMenu = true;
        r.ignorarFallos = false;
        return r;
    }
    r.controlesSinRedimensionar = etiquetasMosaico
                                  + QStringList{QStringLiteral("Image17"),
                                                QStringLiteral("Image3"),
                                                QStringLiteral("lbl_Impresora")};
    r.rejillas = {QStringLiteral("grid_ListaPrecios")};
    return r;
}

void LetraConPartes(QWidget *w, const QFont &letra)
{
    w->setFont(letra);
    // findChildren is recursive, so nested parts get the letter too; only family and size are
    // carried, and each part keeps the rest of its own font.
    for (QWidget *parte : w->findChildren<QWidget *>()) {
        QFont suya = parte->font();
        suya.setFamily(letra.family());
        if (letra.pointSizeF() > 0)
            suya.setPointSizeF(letra.pointSizeF());
        else if (letra.pixelSize() > 0)
            suya.setPixelSize(letra.pixelSize());
        parte->setFont(suya);
    }
}

bool HayAyuda(int &n)
{
    n = 0;
    return true;
}

namespace {

int por(int twips, double ratio)
{
    return int(std::lround(twips * ratio));
}

void pasoFuente(const Form &formu, QWidget *w, double f, const ReglasEscalado &reglas)
{
    // Fonts only shrink, so on a screen at least as large as the reference (a mean ratio of 1 or
    // more) they keep their design size.
    if (f >= 1)
        return;
    bool encoge = false;
    switch (formu.kindOf(w)) {
    case ControlKind::Label:
    case ControlKind::TextBox:
    case ControlKind::CommandButton:
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::Frame:
    case ControlKind::Grid:
        encoge = true;
        break;
    case ControlKind::Custom:
        // A custom control shrinks only if it is a table, or a month view when the rules ask for
        // calendars.
        encoge = qobject_cast<QTableView *>(w)
                 || (reglas.calendarios && qobject_cast<QCalendarWidget *>(w));
        break;
    default:
        break;
    }
    if (!encoge)
        return;
    QFont font = w->font();
    // A pixel-sized font is rounded and kept at 1 px at least: 9 px at f 0.8 gives 7 (from 7.2).
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * f);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(std::lround(font.pixelSize() * f))));
    if (qobject_cast<QCalendarWidget *>(w))
        LetraConPartes(w, font);
    else
        w->setFont(font);
}

void escalarControl(
    const Form &formu, QWidget *w, double pw, double pa, double f, const ReglasEscalado &reglas)
{
    const QString nombre = w->objectName();
    const ControlKind kind = formu.kindOf(w);
    QRect t = Form::twipsGeometry(w);
    if (kind == ControlKind::Line) {
        // Both ends move by the ratios.
        Form::setTwipsGeometry(
            w, QRect(por(t.left(), pw), por(t.top(), pa), por(t.width(), pw), por(t.height(), pa)));
    } else {
        // Combo boxes and listed controls keep their twips size; only their top-left corner is
        // scaled below.
        if (kind != ControlKind::ComboBox && !reglas.controlesSinRedimensionar.contains(nombre)) {
            t.setWidth(por(t.width(), pw));
            t.setHeight(por(t.height(), pa));
        }
        t.moveTo(por(t.left(), pw), por(t.top(), pa));
        Form::setTwipsGeometry(w, t);
        // A GridView's widths are scaled in twips, while a plain QTableView has its header
        // sections scaled in pixels.
        if (reglas.rejillas.contains(nombre)) {
            if (auto *grid = qobject_cast<GridView *>(w)) {
                // From the twips, so pixel rounding does not build up.
                for (int i = 0; i < grid->model()->columnCount(); ++i)
                    grid->setColumnWidthTwips(i, por(grid->columnWidthTwips(i), pw));
            } else if (auto *tabla = qobject_cast<QTableView *>(w)) {
                QHeaderView *h = tabla->horizontalHeader();
                for (int i = 0; i < h->count(); ++i)
                    h->resizeSection(i, int(std::lround(h->sectionSize(i) * pw)));
            }
        }
    }
    pasoFuente(formu, w, f, reglas);
}

// A control's picture follows its new size: drawn pictures are drawn again, a button's
// picture from a file is scaled with it.
void ajustarDibujo(QWidget *w, const QSize &antes)
{
    if (Pictures::redraw(w))
        return;
    auto *boton = qobject_cast<QAbstractButton *>(w);
    // There is nothing to scale for a non-button, a button with no icon, an empty former size
    // (which would divide by zero) or an unchanged size.
    if (!boton || boton->icon().isNull() || antes.isEmpty() || w->size() == antes)
        return;
    // The icon keeps its share of the button, so a 32 px icon on a button that grew from 100 to
    // 150 px wide becomes 48 px wide.
    const QSize icono = boton->iconSize();
    boton->setIconSize(
        QSize(int(std::lround(icono.width() * double(w->width()) / antes.width())),
              int(std::lround(icono.height() * double(w->height()) / antes.height()))));
}

} // namespace

void ModificarTamaños(Form &formu)
{
    ModificarTamaños(formu, ReglasEscalado::para(Entorno().programa));
}

void ModificarTamaños(Form &formu, const ReglasEscalado &reglas)
{
    const QSize pantalla = Platform::current().screenSize();
    const double W = double(pantalla.width()) * Platform::TwipsPerPixel;
    const double H = double(pantalla.height()) * Platform::TwipsPerPixel;
    // For example, a 1280 x 1024 px screen at 15 twips per pixel gives W 19200 and H 15360, so pw
    // is 1.25, pa about 1.36 and f about 1.31, and fonts are not shrunk.
    ProporcionAncho = W / 15360.0;
    ProporcionAlto = H / 11280.0;
    const double pw = ProporcionAncho;
    const double pa = ProporcionAlto;
    const double f = (pw + pa) / 2;

    ErrorTrap trap;
    // Principal's copy goes on after a failing step; Stock's stops at the first one.
    auto paso = [&](auto &&step) {
        if (reglas.ignorarFallos)
            trap.run(step);
        else
            step();
    };

    // Under Proportional the window is sized from its current twips, under WholeDisplay it fills
    // the screen, and under DesignSize it is left alone.
    paso([&] {
        const QRect t = formu.twipsGeometry();
        switch (formu.diseno().scaling) {
        case WindowScaling::WholeDisplay:
            formu.setTwipsSize(int(std::lround(W)), int(std::lround(H)));
            break;
        case WindowScaling::Proportional:
            formu.setTwipsSize(por(t.width(), pw), por(t.height(), pa));
            break;
        case WindowScaling::DesignSize:
            break;
        }
        // This applies only when the environment supplies a menu colour; otherwise the form keeps
        // its own colour.
        if (reglas.colorDelMenu && Entorno().colorFondoMenu)
            formu.setFormBackColour(Entorno().colorFondoMenu());
    });
    for (QWidget *w : formu.controls())
        paso([&] {
            const QSize antes = w->size();
            escalarControl(formu, w, pw, pa, f, reglas);
            ajustarDibujo(w, antes);
        });

    if (reglas.ignorarFallos) {
        int n = 0;
        if (!HayAyuda(n))
            if (QWidget *ayuda = formu.findControl(QStringLiteral("cmdAyuda")))
                ayuda->setVisible(false);
        trap.logIfPending(QStringLiteral("ModificarTamaños"));
    }
}
