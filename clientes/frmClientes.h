#pragma once

#include "Form.h"
#include "ModeloClientes.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class ListaClientes;
class OnScreenKeyboard;
class QLineEdit;

// "Mantenimiento de Clientes": the one working screen of Clientes. The record of one customer
// on the right (the customer list's place on the left), a bar of buttons at the bottom and,
// in edit mode, an on-screen keyboard. The record operations are ModeloClientes'; this
// screen shows them and reacts to the user. It lives until the program ends.
class frmClientes : public Form
{
    Q_OBJECT
public:
    explicit frmClientes(QWidget *parent = nullptr);
    ~frmClientes() override;

    // The record operations behind the screen (after the load).
    ModeloClientes &modelo() { return *m_modelo; }
    // What the record boxes hold now.
    FichaCliente ficha() const;
    // Edit mode: the bar hidden, Aceptar/Cancelar and the keyboard shown.
    bool modoEdicion() const;
    bool CambiosActivos = false;
    int BorradoConfirmado = 0;
    // The code the search screen hands back, "-1" for none.
    QString resultado_Bus = QStringLiteral("-1");

    // The customer list beside the record (after the load).
    ListaClientes &lista() { return *m_lista; }

    // Go to code: shows the customer with that code when the record set has it.
    void IrACodigo(qint64 codigo);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Escape does not close the screen; its close box does.
    void reject() override {}

private:
    QLineEdit *caja(const char *nombre) const;
    QList<QLineEdit *> cajasFicha() const;

    void colorearme();
    void colocarpaneles();
    void Bloqueo_Botones(int modo);
    void aplicarDerechos();
    void pintar(QLineEdit *caja, qint64 color);

    void MostrarCliente();
    void LimpiarFicha();
    void ponerFicha(const FichaCliente &f);
    void MoverRegistro(bool sinMostrar, int movimiento);
    void mover(int movimiento);
    // Moves the record (`paso` says whether to show its customer) and shows it. A customer
    // that cannot be read leaves the record, the arrows and the edit switch at the customer
    // still shown, so that the next touch starts from what the user sees.
    void moverYMostrar(const std::function<bool()> &paso);
    void NuevoCliente();
    void IniciarModificacion();
    // True when the screen is to stay in edit mode: what was typed is to be saved again.
    bool GuardarCliente();
    // After a save that the lost connection cut (`quizaHecho`: perhaps made, its confirmation
    // cut): the list and the record set read again. A customer the database may hold is shown
    // as it holds him, chosen in the list; what it cannot hold (a save undone whole, a new
    // customer not found) stays as typed: true, to be saved again.
    bool
    MostrarTrasPerdida(const FichaCliente &tecleada, bool alta, qint64 anterior, bool quizaHecho);
    // Marks the customer's row in the list (none when the list does not show him).
    void elegirEnLista(qint64 codigo);
    void Borrar_Datos();
    void mostrarPregunta(bool mostrar);
    bool preguntaVisible() const;
    void Salir();

    void InicializarList2();
    void CargaInicial();
    void List2_Click(int fila);
    void ordenar(int columna);
    void cmdBuscar_Click();
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    void cmdEliminar_Click();
    void teclaPulsada(int codigo);

    std::unique_ptr<ModeloClientes> m_modelo;
    std::unique_ptr<ListaClientes> m_lista;
    OnScreenKeyboard *m_teclado = nullptr;
    qint64 m_colorFoco = 0xFFFF;
    qint64 m_colorNormal = 0xFFFFFF;
    bool m_llamadaAplicada = false;
    bool m_puedeNuevo = false;
    bool m_puedeModificar = false;
    bool m_puedeEliminar = false;
};
