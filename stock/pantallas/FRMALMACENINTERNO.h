#pragma once

#include "Form.h"
#include "frmListadoInterno.h"

#include <QPointer>

// The internal store: the kitchen's stock of elaborated products. From here the user opens the
// journal of internal moves, prints the kitchen stock valuation, and writes stock off.
class FRMALMACENINTERNO : public Form
{
    Q_OBJECT
public:
    explicit FRMALMACENINTERNO(QWidget *parent = nullptr);
    ~FRMALMACENINTERNO() override;

    // The screen's design, and the place its load gives it (twips, on the reference screen).
    static FormSpec DisenoFormulario();
    static QVector<ControlSpec> DisenoControles();
    static QPoint Lugar();

    // Sums of the product's journal rows: write-offs (kind 2) into `Consumo`, returns to the
    // warehouse (kind 3) into `Devolucion`, as text; "0" when there are none.
    static void ObtenerConsumoInterno(const QString &codigo, QString &Consumo, QString &Devolucion);

    // The kitchen stock valuation: stages one line per product with kitchen stock and shows
    // "consumostock". Returns whether the report was shown.
    bool ValoracionStockCocina();

    // The journal listing, once it was opened from here.
    frmListadoInterno *listado() const { return m_listado; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool &cancel) override;

private:
    void AbrirListado();
    void AbrirBajas();

    QPointer<frmListadoInterno> m_listado;
};

// The Stock menu's "Consumo Interno": the one internal store screen, made on first use and
// shown modeless over `menu`.
FRMALMACENINTERNO &MostrarAlmacenInterno(QWidget *menu = nullptr);
