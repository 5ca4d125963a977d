#pragma once

#include "Form.h"

#include <QPointer>

// The menu of Stock: its main window, from which the movement screens and listings open
// modeless, the purchase-orders program starts, and the program ends. The start shows it
// once and it stays up until the exit button ends the program.
class frmMenu : public Form
{
    Q_OBJECT
public:
    explicit frmMenu(QWidget *parent = nullptr);

    // One entry: its caption button, the picture button beside it and what it opens.
    struct Entrada
    {
        const char *boton;  // caption button (the one the permission catalogue names)
        const char *dibujo; // picture button
        const char *caption;
        int left;
        int top;
    };
    static const QList<Entrada> &Entradas();

    // The design back colour, which every scaled Stock screen takes while no menu exists.
    static constexpr qint64 ColorFondo = 0xF7E7D9;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // Runs the entry of a caption or picture button; a picture does nothing while its
    // caption button is disabled (restricted).
    void clickEntrada(const QString &control);
    void lblPedidos_Click();
    void lblEntrada_Click();
    void Bt_Ayuda_Click();
    void BtSalir_Click();
    void Label6_Click();
    void Command1_Click();
    void Command2_Click();
    void ponerEdicion();
    void ponerDibujos();
    // Breaks the captions of the entry buttons into lines that fit them (after translation
    // and scaling, so the words and widths are the final ones).
    void ajustarCaptions();
    void ocuparPantalla();

    QPointer<QWidget> m_pulsado;
    QPointer<Form> m_entradaStock;
    QPointer<Form> m_versiones;
};

// The menu of this run (nullptr before the start shows it).
frmMenu *MenuStock();
