/*
 * Helpers for the tests that drive Principal, Stock and Clientes. prepararGlobales fills each
 * program's global structure from a PuestoDePrueba, and descuadres compares stock with movements
 * in the database. The remaining helpers drive Stock's product search and the login form with
 * simulated keys and clicks.
 */
#include "ProgramasDePrueba.h"

#include "ButtonPanel.h"
#include "Connection.h"
#include "DemoData.h"
#include "Form.h"
#include "Globales.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "Identity.h"
#include "PanelBusquedaProducto.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmClave1024.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

void prepararGlobales(Programa programa, const PuestoDePrueba &puesto, TestInstallation &inst)
{
    // What Principal's and Stock's starts set alike.
    const auto delPuesto = [&puesto](auto &g) {
        // The lambda is generic, so the same fields can be set on both GlobalesPrincipal and
        // GlobalesStock; resetting first means nothing from an earlier test is left behind.
        g = {};
        g.TipoPrograma = puesto.edicion;
        g.Identificador1 = puesto.identificador1;
        g.Identificador2 = puesto.identificador2;
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
    };
    switch (programa) {
    case Programa::Principal: {
        GlobalesPrincipal &g = Globales();
        delPuesto(g);
        g.IdentificadorTerminal = puesto.identificador1 + puesto.identificador2;
        g.NombreTerminal = puesto.terminal;
        g.RutaFotos
            = QDir(inst.programFolder()).filePath(QStringLiteral("fotos")) + QLatin1Char('/');
        // The lambda captures identificador1 by value, so it stays valid after puesto is gone.
        g.codis = [parte1 = puesto.identificador1] { return parte1; };
        RegistrarEntorno(g);
        break;
    }
    case Programa::Stock: {
        GlobalesStock &g = GlobalesDeStock();
        delPuesto(g);
        g.NumeroDecimales = 2;
        RegistrarEntornoStock();
        break;
    }
    case Programa::Clientes: {
        GlobalesClientes &g = VariablesClientes();
        g = {};
        RegistrarEntorno(g);
        // The identity is set from the same values (4242, "caja") that the two identifiers are
        // derived from, so they agree.
        inst.platform().setIdentity(std::make_shared<FixedIdentity>(4242, QStringLiteral("caja")));
        g.Identificador1 = Identity::serialText(4242);
        g.Identificador2 = Identity::part2From(QStringLiteral("caja"));
        g.IdColor = 1;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.EmpleadoActual = 0;
        break;
    }
    case Programa::Lanzador:
        break;
    }
}

QMap<QString, double> descuadres(Connection &c)
{
    QMap<QString, double> out;
    // Each code starts at its stock and loses the units received with an order. For example, stock
    // 10, a receipt of 4 and a Merma of 2 give 10 − 4 + 2 = 8; a further Merma of 1 makes the
    // stock 9 and the history 3, and 9 − 4 + 3 is still 8.
    const Recordset p = c.query(QStringLiteral("select Codigo, stock from Productos"));
    for (int i = 0; i < p.RecordCount(); ++i)
        out[p.row(i).at(0).toString()] += p.row(i).at(1).toDouble();
    const Recordset e = c.query(QStringLiteral("select producto, unidades from detalle_entrada"));
    for (int i = 0; i < e.RecordCount(); ++i)
        out[e.row(i).at(0).toString()] -= e.row(i).at(1).toDouble();
    const Recordset h
        = c.query(QStringLiteral("select Codigo, DescripcionTipo, Cantidad from HistoricoStock"));
    for (int i = 0; i < h.RecordCount(); ++i) {
        const QVariantList f = h.row(i);
        // A code found only in the movements, and not in Productos, still gets an entry starting
        // from 0, because operator[] inserts it.
        switch (TipoMovimiento(f.at(1).toInt())) {
        case TipoMovimiento::EntradaPedido:
        case TipoMovimiento::EntradaDirecta:
            out[f.at(0).toString()] -= f.at(2).toDouble();
            break;
        case TipoMovimiento::Regularizacion:
        case TipoMovimiento::DevolucionProveedor:
        case TipoMovimiento::Merma:
            out[f.at(0).toString()] += f.at(2).toDouble();
            break;
        case TipoMovimiento::Inventario:
        case TipoMovimiento::BajaCocina:
            break;
        }
    }
    return out;
}

PanelBusquedaProducto *panelDe(Form &f)
{
    return f.findChild<PanelBusquedaProducto *>();
}

void buscarProducto(Form &f, const QString &nombre)
{
    QLineEdit *caja = f.ctl<QLineEdit>(QStringLiteral("TxtBusProd"), 2);
    // The box is cleared first so that the search is exactly the typed name; Enter then runs it.
    caja->clear();
    caja->setFocus();
    QTest::keyClicks(caja, nombre);
    pressEnter(caja);
}

void tocarLinea(Form &f, int fila)
{
    PanelBusquedaProducto *panel = panelDe(f);
    QVERIFY(panel);
    QListView *lista = panel->lst_resultado();
    const QModelIndex i = panel->resultados()->index(fila);
    // The row is scrolled into view first, because the visual rectangle of an off-screen row lies
    // outside the viewport and the click would miss it.
    lista->scrollTo(i);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(i).center());
}

void entrarComoEmpleado(frmClave1024 &login, int codigo)
{
    const auto &empleados = Globales().EmpleadosActivos;
    auto *panel = login.ctl<ButtonPanel>(QStringLiteral("PanelEmpleados"));
    // Only employees with a code have a button, so boton counts just those. With codes ["1", "",
    // "3"], employee 3 is button 1; with no match, no button is pressed.
    for (int i = 0, boton = 0; i < empleados.size(); ++i) {
        if (empleados.at(i).Codigo.isEmpty())
            continue;
        if (empleados.at(i).Codigo == QString::number(codigo)) {
            panel->button(boton)->click();
            break;
        }
        ++boton;
    }
    // The field is cleared first so that the password is only the user name that is typed next.
    login.ctl<QLineEdit>(QStringLiteral("txtClave"))->clear();
    typeInto(login, QStringLiteral("txtClave"), DemoData::demoUserName(codigo));
    clickControl(login, QStringLiteral("cmd_aceptar"));
}
