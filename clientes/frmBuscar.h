#pragma once

#include "Form.h"

#include <QVariant>
#include <QVector>

class Connection;
class Dialect;
class OnScreenKeyboard;
class QLineEdit;
class QTableView;

// What the search boxes hold: each non-empty one narrows the search to the customers whose
// column begins with it ("%" and "_" in a box act as wildcards; in the name, surnames and
// address an apostrophe and a backquote find each other).
struct CriteriosBusquedaClientes
{
    QString telefono; // fixed or mobile phone
    QString nombre;
    QString apellidos;
    QString email;
    QString codigoPostal;
    QString direccion;
};

// The statement of a search on `dialect`'s engine, with its values appended to `valores`.
QString ConsultaBuscarClientes(const Dialect &dialect,
                               const CriteriosBusquedaClientes &criterios,
                               QVariantList &valores);

// The customers that match, ordered by name, as the result grid takes them (GridModel::setCells):
// per customer, one after another, the code, fixed phone, mobile phone, name and surnames
// joined by one blank, postcode and fiscal id (a null column as an empty text).
constexpr int ColumnasBusquedaClientes = 6;
QVector<QVariant> BuscarClientes(Connection &base, const CriteriosBusquedaClientes &criterios);

// The result grid's captions, widths and alignments, as the search screen sets them up.
void InicializarGridBusqueda(QTableView &grid);

// "Buscar Clientes": finds customers by the beginning of their phone, name, surnames,
// postcode, address or e-mail and hands the chosen customer's code back through `resultado`
// ("-1" for none, however the screen is closed).
class frmBuscar : public Form
{
    Q_OBJECT
public:
    explicit frmBuscar(QString &resultado, QWidget *parent = nullptr);
    ~frmBuscar() override;

    void Buscar();

protected:
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QLineEdit *caja(const char *nombre) const;
    void colorearme();
    void pantallaInicial();
    void cmdLimpiar_Click();
    void gridResultado_Click(int fila);

    QString &m_resultado;
    OnScreenKeyboard *m_teclado = nullptr;
    qint64 m_colorFoco = 0xFFFF;
    qint64 m_colorNormal = 0xFFFFFF;
};
