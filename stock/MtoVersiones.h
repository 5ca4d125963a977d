#pragma once

#include "Form.h"

#include <QPoint>
#include <QString>
#include <QVector>

#include <optional>

// The maintenance editor of screen-layout versions: for a program type and a screen it stores
// the screen's place (cabecera_version) and the places of single controls (detalle_version).
// The places offered come from the screens' layout tables; no screen is made or loaded.
class MtoVersiones : public Form
{
    Q_OBJECT
public:
    explicit MtoVersiones(QWidget *parent = nullptr);

    // The design of a screen as its layout table has it: its place on the reference screen
    // and its controls.
    struct Diseno
    {
        QPoint lugar; // twips
        QVector<ControlSpec> controles;
    };
    // One entry of the screen list: "code|name" and the design of the screen of this program
    // that supplies the places (none for the entries no screen here stands for: they offer
    // no place and no control).
    struct Pantalla
    {
        QString entrada;
        std::optional<Diseno> diseno;
    };
    static QList<Pantalla> Pantallas();

protected:
    void Form_Load() override;

private:
    void CargarVersiones();
    void CargarFormularios();
    void cargarBotonesForm();
    void limpiarDatos();
    void cb_Formularios_Click(int posicion);
    void lb_Objetos_Click(int fila);
    void aceptar_Click();
    void Command2_Click();
    void Command1_Click();

    // The design of the screen chosen last; none when that entry has none.
    std::optional<Diseno> m_diseno;
    // The last selection.
    QString m_contenedor;
    QString m_boton;
    QString m_label;
    int m_xContenedor = 0;
    int m_yContenedor = 0;
    int m_xBoton = 0;
    int m_yBoton = 0;
    int m_xLabel = 0;
    int m_yLabel = 0;
    bool m_seleccion = false;
};
