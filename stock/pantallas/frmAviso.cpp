/*
 * A modal yes/no confirmation window. The two design functions give its layout, the constructor
 * builds it and wires both buttons, and Form_Load colours, places and fills it. A caller sets the
 * colour, the place and the three text lines, then calls preguntar. preguntar resets the shared
 * answer to the refusal word, shows the window modally, and compares the answer with the accept
 * word once the window closes. Each button writes its word into GlobalesDeStock().RespuestaAviso
 * and unloads, while Escape is swallowed. PreguntarAviso runs those steps for one PreguntaAviso.
 */
#include "frmAviso.h"

#include "DesenlaceToque.h"
#include "GlobalesStock.h"
#include "ModificarTamanos.h"

#include "Platform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// These are the two words stored in the shared RespuestaAviso. preguntar compares only against
// Aceptar, so any other value, including one left by another screen, reads as a refusal.
const QString Aceptar = QStringLiteral("ACEPTAR");
const QString Cancelar = QStringLiteral("CANCELAR");

} // namespace

FormSpec frmAviso::DisenoFormulario()
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmAviso");
    diseno.caption = QStringLiteral("Confirmacion");
    // The design size is in twips. When no place is given, Form_Load multiplies it by the screen
    // proportions.
    diseno.width = 10440;
    diseno.height = 3540;
    diseno.borderless = true;
    diseno.showInTaskbar = false;
    // Placed and sized by its load: the caller's place, or centred at its scaled size.
    diseno.centred = false;
    diseno.scaling = WindowScaling::DesignSize;
    return diseno;
}

QVector<ControlSpec> frmAviso::DisenoControles()
{
    const QString verdana = QStringLiteral("Verdana");
    // Every label shares these flags. Label2 and Label3 have no caption of their own and get their
    // text only from ponerTextos. The hidden shp_botones shape is read only for its back colour,
    // which Form_Load uses as a fallback.
    const unsigned linea = ControlFlag::Transparent | ControlFlag::Centred | ControlFlag::WordWrap;
    // clang-format off
    return {
        {.name = "fr_SeparacionH1", .kind = ControlKind::Frame, .left = 0, .top = 0, .width = 10485, .height = 3570,
         .flags = ControlFlag::NoBorder},
        {.name = "Label1", .kind = ControlKind::Label, .container = "fr_SeparacionH1",
         .caption = "ESTA HACIENDO UNA ENTRADA DE PRODUCTO", .left = 0, .top = 0, .width = 10320, .height = 885,
         .font = {verdana, 18, true}, .flags = linea},
        {.name = "Label2", .kind = ControlKind::Label, .container = "fr_SeparacionH1", .left = 180, .top = 945,
         .width = 10005, .height = 510, .font = {verdana, 14.25, true}, .flags = linea},
        {.name = "Label3", .kind = ControlKind::Label, .container = "fr_SeparacionH1", .left = 75, .top = 1425,
         .width = 10170, .height = 585, .font = {verdana, 14.25, true}, .flags = linea},
        {.name = "command2", .kind = ControlKind::CommandButton, .container = "fr_SeparacionH1", .caption = "Cancelar",
         .left = 1680, .top = 1965, .width = 3480, .height = 1065, .font = {verdana, 14.25, true},
         .flags = ControlFlag::Graphical},
        {.name = "command1", .kind = ControlKind::CommandButton, .container = "fr_SeparacionH1", .caption = "Aceptar",
         .left = 5130, .top = 1965, .width = 3480, .height = 1065, .font = {verdana, 14.25, true},
         .flags = ControlFlag::Graphical},
        {.name = "shp_botones", .kind = ControlKind::Shape, .left = 0, .top = 0, .width = 375, .height = 375,
         .backColor = 0xF7E7D9, .flags = ControlFlag::Hidden},
        {.name = "shp_titulos", .kind = ControlKind::Shape, .left = 0, .top = 0, .width = 375, .height = 375,
         .flags = ControlFlag::Hidden, .index = 1},
        {.name = "shp_titulos", .kind = ControlKind::Shape, .left = 0, .top = 0, .width = 375, .height = 375,
         .flags = ControlFlag::Hidden, .index = 2},
    };
    // clang-format on
}

frmAviso::frmAviso(QWidget *parent)
    : Form(parent)
{
    build(DisenoFormulario(), DisenoControles());

    // Enter presses the button with the focus, and only that one.
    for (const char *nombre : {"command1", "command2"}) {
        auto *boton = ctl<QPushButton>(QString::fromLatin1(nombre));
        boton->setAutoDefault(true);
        boton->setDefault(false);
    }
    // command1 accepts and command2 refuses; both handlers write the shared answer and unload.
    onClick(QStringLiteral("command1"), &frmAviso::command1_Click);
    onClick(QStringLiteral("command2"), &frmAviso::command2_Click);
}

void frmAviso::setTextos(const QString &linea1, const QString &linea2, const QString &linea3)
{
    // The lines are stored even before the load, so that Form_Load can apply them after its
    // translation. Once the window is loaded, the labels change straight away.
    m_textos = QStringList{linea1, linea2, linea3};
    if (isLoaded())
        ponerTextos();
}

void frmAviso::ponerTextos()
{
    // The caller's lines are never translated: they go on after the load's translation.
    if (!m_textos)
        return;
    // m_textos only ever holds the three strings that setTextos gives, so at(i) for i from 0 to 2
    // stays in range. Label1 to Label3 take them in order.
    for (int i = 0; i < 3; ++i)
        ctl<QLabel>(QStringLiteral("Label%1").arg(i + 1))->setText(m_textos->at(i));
}

void frmAviso::Form_Load()
{
    // The colour, translation and scaling stages come before the steps added below, so the back
    // colour and the place are set on the translated, scaled window.
    CargaPantalla carga(*this, DatosCargaStock());
    carga.colores().traduccion().escalado();
    carga.paso([this] {
        bool esNumero = false;
        // COLORFondo is read as trimmed decimal text, so " 255 " gives 255. Empty or non-numeric
        // text falls back to the back colour of the hidden shp_botones shape.
        const qint64 color = COLORFondo.trimmed().toLongLong(&esNumero);
        setFormBackColour(esNumero ? color
                                   : Form::backColour(control(QStringLiteral("shp_botones"))));
    });
    carga.paso([this] {
        // A caller's place wins outright. It is applied in twips after scaling, so the window gets
        // exactly that rectangle and is not centred.
        if (m_lugar) {
            setTwipsGeometry(this, *m_lugar);
            return;
        }
        // Scaling keeps this window's own size: without a caller's place it grows with its
        // controls, or they would run off it on a large screen.
        if (ProporcionAncho > 0 && ProporcionAlto > 0)
            setTwipsSize(int(diseno().width * ProporcionAncho),
                         int(diseno().height * ProporcionAlto));
        // The window is centred whether or not the proportions were known. For example, a width
        // proportion of 1.5 makes the 10440-twip design 15660 twips wide before centring. A
        // proportion that is not above zero leaves the size as scaling set it.
        centreOnScreen();
    });
    ponerTextos();
}

void frmAviso::Form_Activate()
{
    // On each activation the frame is stretched over the whole window: the pixel size times twips
    // per pixel. For example, 700 px at 15 twips per pixel gives 10500 twips.
    const int t = Platform::TwipsPerPixel;
    setTwipsGeometry(control(QStringLiteral("fr_SeparacionH1")),
                     QRect(0, 0, width() * t, height() * t));
    control(QStringLiteral("command1"))->setFocus();
}

void frmAviso::showEvent(QShowEvent *e)
{
    // An earlier "ACEPTAR" never stands for this showing.
    GlobalesDeStock().RespuestaAviso = Cancelar;
    Form::showEvent(e);
}

void frmAviso::keyPressEvent(QKeyEvent *e)
{
    // Escape is accepted here and never reaches Form::keyPressEvent, so it neither closes the
    // window nor changes the answer.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    Form::keyPressEvent(e);
}

bool frmAviso::preguntar()
{
    // The answer is reset here as well as in showEvent, so the comparison below can only match an
    // Aceptar written during this modal run.
    GlobalesDeStock().RespuestaAviso = Cancelar;
    // What the touch does once it is answered (the posting) comes before the box of a loss that
    // took nothing, met as the window opens.
    const DesenlaceToque::Confirmando confirmando;
    // This blocks until a button unloads the window or it is closed some other way; in the second
    // case the answer stays at the refusal word.
    showModal();
    return GlobalesDeStock().RespuestaAviso == Aceptar;
}

void frmAviso::command1_Click()
{
    GlobalesDeStock().RespuestaAviso = Aceptar;
    // Unloading ends the modal run, and preguntar then reads the word set on the line above.
    unload();
}

void frmAviso::command2_Click()
{
    GlobalesDeStock().RespuestaAviso = Cancelar;
    unload();
}

bool PreguntarAviso(const PreguntaAviso &pregunta, QWidget *parent)
{
    // A fresh window is made on the stack for each question and destroyed when the call returns.
    // The answer outlives it in GlobalesDeStock.
    frmAviso aviso(parent);
    aviso.COLORFondo = pregunta.COLORFondo;
    // Without a place, Form_Load centres the window at its scaled design size.
    if (pregunta.lugar)
        aviso.setLugar(*pregunta.lugar);
    aviso.setTextos(pregunta.linea1, pregunta.linea2, pregunta.linea3);
    return aviso.preguntar();
}
