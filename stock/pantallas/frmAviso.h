#pragma once

#include "Form.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The yes/no window with which every posting screen has a stock movement confirmed. The
// caller sets the three lines (what is done, the product, the quantity), may give a place,
// shows it modally and reads GlobalesDeStock().RespuestaAviso: "ACEPTAR" or "CANCELAR".
// Every showing starts from "CANCELAR", so a close by the window manager refuses; Escape
// does nothing; Enter chooses the button with the focus (Aceptar when it opens).
class frmAviso : public Form
{
    Q_OBJECT
public:
    explicit frmAviso(QWidget *parent = nullptr);

    // The layout table, readable without making the window.
    static FormSpec DisenoFormulario();
    static QVector<ControlSpec> DisenoControles();

    // A back colour a caller passes as decimal text; empty for none. It colours the window
    // behind its frame only, as it always has.
    QString COLORFondo;

    // The window's place and size in twips (after its load, which scales it); without one it
    // takes its design size scaled to the screen, centred.
    void setLugar(const QRect &twips) { m_lugar = twips; }
    // The three lines.
    void setTextos(const QString &linea1, const QString &linea2, const QString &linea3);

    // Shows it modally; true when the answer is "ACEPTAR".
    bool preguntar();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void command1_Click();
    void command2_Click();
    void ponerTextos();

    std::optional<QRect> m_lugar;
    std::optional<QStringList> m_textos;
};

// What a posting screen asks.
struct PreguntaAviso
{
    QString linea1; // "ESTA HACIENDO UNA ENTRADA DE PRODUCTO", ...
    QString linea2; // the product
    QString linea3; // "CANTIDAD = ..."
    QString COLORFondo;
    std::optional<QRect> lugar; // twips
};

// Creates frmAviso, shows it modally with `pregunta` and returns whether the user accepted
// (the answer also stays in GlobalesDeStock().RespuestaAviso).
bool PreguntarAviso(const PreguntaAviso &pregunta, QWidget *parent = nullptr);
