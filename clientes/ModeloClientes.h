#pragma once

#include "TablaClientes.h"

#include <QString>
#include <QVector>

#include <functional>

class Connection;

// What the record boxes of the customer screen hold: the texts as shown, the code being the
// hidden code label's caption.
struct FichaCliente
{
    QString Codigo;
    QString Nombre;
    QString Apellidos;
    QString CIF;
    QString Telefono;
    QString Fax; // the mobile phone
    QString Direccion;
    QString numero;
    QString piso;
    QString puerta;
    QString Poblacion;
    QString Provincia;
    QString codigo_postal;
    QString E_mail;
    QString Descuento; // the hidden discount field: "0" when null
    // Look-ups of the customer's sales, never written.
    QString Atendido;
    QString UltimaVisita;

    bool operator==(const FichaCliente &) const = default;
};

// The guarded actions of the customer screen: their entries in the permission catalogue.
enum class DerechoCliente { Nuevo = 17, Modificar = 18, Eliminar = 19 };

// The customer file's record operations, apart from any screen: the customer record set (the
// codes above 0 in code order, with a current row), showing, clearing, new codes, save and
// delete with their checks, and the in-memory customer list kept in step with them.
//
// The record set keeps only the codes; the row on screen is read by its code when it is
// shown, so a file of a hundred thousand customers costs one column in memory and a requery
// sees what other terminals added or deleted.
class ModeloClientes
{
public:
    // `empleado` is the terminal's employee: 0 management mode (every right), -1 nobody known
    // (no guarded right), else the catalogue's denials apply. `hoy` gives the date of a new
    // customer's registration.
    ModeloClientes(Connection &base, long empleado, std::function<QDate()> hoy);

    // Opens the record set and loads the customer list.
    void Abrir();
    // Reads the record set's codes again; the current row becomes the first.
    void Requery();

    TablaClientes &tabla() { return m_tabla; }

    // The record set.
    int RecordCount() const { return int(m_codigos.size()); }
    bool hayFilaActual() const { return m_pos >= 0 && m_pos < RecordCount(); }
    int posicion() const { return m_pos; }
    qint64 codigoFilaActual() const; // 0 when there is no current row
    void moveFirst();
    void moveLast();
    // False when the move passed the last (first) row; the current row is then the last
    // (first) one.
    bool moveNext();
    bool movePrevious();
    // Moves to the customer with the code; when it is not in the set, the current row stays.
    bool IrACodigo(qint64 codigo);

    // MostrarCliente: the boxes for the current row (read afresh); the empty ficha keeping
    // `codigoMostrado` when the set has no row or the row has gone meanwhile.
    FichaCliente MostrarCliente(const QString &codigoMostrado = {}) const;
    // LimpiarFicha: every box empty, the code kept.
    static FichaCliente LimpiarFicha(const QString &codigo);

    // One above the highest code ever given: of the customer table and of the sales headers,
    // so that a deleted customer's code (and its sales history) is never handed out again.
    QString NuevoCodigoCliente() const;

    // Sales look-ups.
    QString UltimoCamarero(qint64 codigo) const;
    QString UltimaVisita(qint64 codigo) const;
    bool TieneVentasActivas(qint64 codigo) const;

    // Whether the terminal's employee may do what the catalogue entry guards.
    bool Permitido(DerechoCliente derecho) const;
    long empleado() const { return m_empleado; }

    // Screen-wide state of the record operations.
    bool AltaEnCurso = false;
    QString CodigoActual;

    enum class Resultado {
        Hecho,
        CodigoExiste,           // "Ese código ya existe"
        FaltaNombre,            // the name is required
        CaracteresNoPermitidos, // "|" or "=" in a box
        TextoNoGuardable,       // a box holds what no column keeps exactly (a NUL, ...)
        SinPermiso,             // the employee may not do it
        YaNoExiste,             // changed or deleted customer gone meanwhile
        TieneVentas,            // open sales name the customer
        Fallo,                  // the database refused the write: `detalle` says why
    };
    struct Respuesta
    {
        Resultado resultado = Resultado::Hecho;
        QString detalle;
    };

    // GuardarCliente: checks in the screen's order (code taken, name, characters, right),
    // then writes the customer in one transaction through the record writer. A new code
    // another terminal has saved meanwhile is CodigoExiste, never a failure. Only a write
    // that went through changes the customer list, the record set (requeried, current row on
    // the saved code) and AltaEnCurso / CodigoActual.
    Respuesta GuardarCliente(const FichaCliente &ficha);
    // Cancelar_Datos: ends a new customer; true when the current row is to be shown again.
    bool Cancelar_Datos();
    // Borrar_Datos: deletes the customer `codigo` (the code on screen) unless open sales name
    // it; afterwards the current row is the first.
    Respuesta Borrar_Datos(qint64 codigo);

    // The texts that a box may not hold ("|" and "=").
    static bool TextoPermitido(const QString &texto);

private:
    Connection &m_base;
    long m_empleado;
    std::function<QDate()> m_hoy;
    QVector<qint64> m_codigos;
    int m_pos = 0;
    TablaClientes m_tabla;
};
