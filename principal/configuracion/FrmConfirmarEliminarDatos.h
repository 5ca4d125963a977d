#pragma once

#include "Form.h"

class Connection;

// Confirmation of the demo-data wipe, opened from the configuration screen.
class FrmConfirmarEliminarDatos : public Form
{
    Q_OBJECT
public:
    explicit FrmConfirmarEliminarDatos(QWidget *parent = nullptr);

protected:
    void Form_Load() override;

private:
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    void cmdSalir_Click();
    bool EliminarDatosPrueba();
    // The wipe done: its notice and the way out.
    void MostrarEliminados();
};

// The configuration screen offers the wipe only while the demo data is there: hides its
// button and shows it again when VALORES_FIJOS says the demo data was not removed.
void ComprobarEliminarDatos(QWidget *cmdEliminarDatos, Connection &c);
