#pragma once

#include "Form.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>

#include "OnScreenKeyboard.h"
class QLineEdit;
class QListView;
class Connection;
class Dialect;
class Recordset;

// What the search boxes ask for.
struct CriteriosBusqueda
{
    QString nombre;    // beginning of the product's name
    QString proveedor; // beginning of the supplier's name
    QString familia;   // beginning of the family's name
    bool sinAsignar = false;
    QString codigoBarras; // whole
};

// The product query of the search panel: SQL with its values.
struct ConsultaProductos
{
    QString sql;
    QVariantList valores;
};

// What each screen that carries the panel decides for itself.
struct OpcionesPanelBusqueda
{
    // A further condition on Productos with its values ("tipoprod in (?, ?)"); empty = none.
    std::function<void(QString &condicion, QVariantList &valores)> filtro;
    // Decimals the quantity box takes from the physical keyboard.
    std::function<int()> decimales;
    // Enter in the quantity box.
    std::function<void()> enter;
    // A result line chosen (click, double click, or the only line of a search).
    std::function<void(const QString &codigo, const QString &nombre)> lineaElegida;
    // After each search: whether it found any product.
    std::function<void(bool encontrados)> buscado;
    // The chosen line is no longer in the list (a search that no longer lists it, or one that
    // failed): the screen takes away what it shows of the product, so that it never shows one
    // it would not post.
    std::function<void()> lineaSoltada;
};

// The lines of the result list: the product's name shown, its code kept whole as
// Qt::UserRole. Read-only. A search reads its lines in name order a batch at a time, as the
// list shows them: the first batch when it runs, the next ones as the list scrolls down to
// its end (canFetchMore/fetchMore), so that a search that matches the whole catalogue reads
// no more than the list can show.
class ResultadosBusqueda : public QAbstractListModel
{
    Q_OBJECT
public:
    // Lines a batch reads: more than the tallest list box shows at 1920x1080 (about 35).
    static constexpr int PorLote = 50;
    // Lines read after a chosen line that a new search keeps: the list, scrolled to the line,
    // shows none of them, and with its last line out of sight it reads no more until the user
    // scrolls on.
    static constexpr int TrasLaElegida = PorLote / 2;

    // `form` reports the failures of the reads that the list asks for as it scrolls.
    ResultadosBusqueda(Form *form, QObject *parent);

    // Which stretch of the list order a batch reads: everything, or the lines with a name and
    // those without apart, so that each can go on after a line through the name's index.
    enum class Tramo { Todo, ConNombre, SinNombre };
    // A line of the order: its code (Null: before the first line) and name.
    struct Clave
    {
        QVariant codigo;
        QVariant nombre;
    };
    // The statement that reads a batch of `consulta` (PanelBusquedaProducto::Consulta) in list
    // order: the lines of `tramo` after `despues`, at most `filas` of them (all when negative
    // or when the engine reads no window).
    static ConsultaProductos Lote(const Dialect &dialecto,
                                  const ConsultaProductos &consulta,
                                  Tramo tramo,
                                  const Clave &despues,
                                  int filas);

    // The statement that reads, in one row, where the product `codigo` stands in the list of
    // `consulta`: its line counted from 1, or 0 when the search does not list it.
    static ConsultaProductos
    Posicion(const Dialect &dialecto, const ConsultaProductos &consulta, const QString &codigo);

    // The line chosen before a new search: its product code, and how far down the new search
    // may list it and keep it (the lines the list held, which the user could have seen).
    struct Elegida
    {
        QString codigo;
        int filas;
    };
    // The statement that reads the first `filas` lines of `consulta` in list order, or, when
    // it lists the chosen line within `elegida.filas` lines, every line as far as that one and
    // TrasLaElegida more: the statement itself works out how far, so that the chosen line costs
    // no statement of its own however deep it stands. One line more tells whether any are left.
    // Every line where the engine reads no window.
    static ConsultaProductos LoteHasta(const Dialect &dialecto,
                                       const ConsultaProductos &consulta,
                                       const Elegida &elegida,
                                       int filas);

    // Replaces every line with the first batch of `consulta` (read as far as the line
    // `elegida`, as LoteHasta says, when one is given). Throws DbError with the list left empty.
    void poner(const ConsultaProductos &consulta, const Elegida &elegida = {});
    // Reads the rest of the search the list holds, then adds the first batch of `consulta`
    // after it. Whether `consulta` found any product.
    bool anadir(const ConsultaProductos &consulta);
    void vaciar();
    // The line of the product `codigo` (-1: not in the list).
    int filaDe(const QString &codigo) const;

    QString codigo(int fila) const { return m_filas.value(fila).codigo; }
    QString nombre(int fila) const { return m_filas.value(fila).nombre; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Linea
    {
        QString codigo;
        QString nombre;
    };
    // The search whose lines are still being read.
    struct Pendiente
    {
        ConsultaProductos consulta;
        Tramo tramo = Tramo::Todo;
        Clave despues;
    };
    // Reads up to `filas` more lines of the pending search (all when negative), or as far as
    // the line `elegida` (LoteHasta), and whether any are left after them.
    QVector<Linea> leer(int filas, const Elegida &elegida = {});
    void insertar(QVector<Linea> lineas);

    QPointer<Form> m_form;
    QVector<Linea> m_filas;
    std::optional<Pendiente> m_pendiente;
};

// The product search panel of the stock movement screens: the search boxes (name, supplier,
// family, "sin asignar", bar code), the result list, the on-screen keyboard, the key filters
// and focus colours of the boxes and the box clearing. The screen puts diseno()'s rows into
// its layout table beside its own quantity box `Text_Unidades` (and, where it has one, the
// observation box `Text5`), builds, and then creates the panel on itself.
class PanelBusquedaProducto : public QObject
{
    Q_OBJECT
public:
    // The rows of the panel: the search frame `FrProd` at `arriba` (twips from the top), its
    // two buttons and hint under it, the result list beside it and the keyboard `fr_teclas`.
    static QVector<ControlSpec> diseno(int arriba, int arribaTeclado);

    PanelBusquedaProducto(Form *form, OpcionesPanelBusqueda opciones);
    ~PanelBusquedaProducto() override;

    // The products BuscarProducto lists on an engine of `dialecto`, without their order (see
    // ResultadosBusqueda::Lote): typed text is bound, its LIKE wildcards taken literally.
    static ConsultaProductos Consulta(const Dialect &dialecto,
                                      const CriteriosBusqueda &criterios,
                                      const QString &condicionExtra = {},
                                      const QVariantList &valoresExtra = {});

    void Mostrar();
    void Buscar();
    void BuscarProducto();
    void limpiarcajas();
    // The character an on-screen key adds to the quantity box (0: none).
    int teclaNumerica(int key, const QWidget *box) const;

    // The chosen line: its product code (empty when none is chosen) and name.
    QString codigoElegido() const;
    QString nombreElegido() const;
    void quitarSeleccion();

    QLineEdit *Text_Unidades() const;
    QLineEdit *Text5() const; // nullptr on screens without one
    QListView *lst_resultado() const;
    ResultadosBusqueda *resultados() const { return m_resultados; }
    OnScreenKeyboard *teclado() const { return m_teclado; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLineEdit *caja(const QString &name, int index = -1) const;
    void alEntrar(QLineEdit *box);
    void alSalir(QLineEdit *box);
    void pintar(QLineEdit *box, const QString &color);
    bool teclaFisica(QLineEdit *box, class QKeyEvent *k);
    void elegirLinea();
    void volverAElegir(const QString &codigo, int filas);
    void soltar();
    int filaElegida() const;
    void ponerLista();
    void buscar(bool sustituir);

    QPointer<Form> m_form;
    OpcionesPanelBusqueda m_opciones;
    QPointer<OnScreenKeyboard> m_teclado;
    QList<QPointer<QLineEdit>> m_busqueda; // TxtBusProd(0..2)
    QPointer<QLineEdit> m_unidades;
    QPointer<QLineEdit> m_barras;
    QPointer<QLineEdit> m_text5;
    QPointer<QListView> m_lista;
    ResultadosBusqueda *m_resultados = nullptr;
    QList<QMetaObject::Connection> m_conexiones;
    bool m_eligiendo = false; // the panel itself is selecting: no line handling from the signal
};

// A copy of `texto` cut to its first `n` characters, blanks around removed: what the labels
// and the confirmation show of a product's name.
QString RecortarNombre(const QString &texto, int n);

// A stock as the screens show it and check it: rounded to 3 decimals (half away from zero).
double RedondearStock(double stock);
