#pragma once

// Clientes' record screen before a touch that meets the loss of the connection, the screen against
// the database after it, and the user who then does what the box says: shared by the chosen cuts
// (tst_desenlace_clientes) and the sweep (tst_barrido_clientes).

#include "Desenlace.h"

#include "Connection.h"
#include "GridView.h"
#include "ListaClientes.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmClientes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace DesenlaceClientes {

using namespace Desenlace;

// The customer the screen opens on (the second by code), whom the change and the deletion
// touch.
inline constexpr qint64 kCliente = 2;
inline const QString kNuevo = QStringLiteral("Zacarias");
inline const QString kApellidos = QStringLiteral("Apellido cambiado");

// Every customer, "code|name|surnames" by code.
inline QStringList clientes(Connection &c)
{
    QStringList filas;
    const Recordset rs = c.query(
        QStringLiteral(
            "select codigo, nombre, apellidos from clientes where codigo > ? order by codigo"),
        {0});
    for (int i = 0; i < rs.RecordCount(); ++i)
        filas << QStringLiteral("%1|%2|%3")
                     .arg(rs.row(i).at(0).toLongLong())
                     .arg(rs.row(i).at(1).toString(), rs.row(i).at(2).toString());
    return filas;
}

// Every customer by code, "code|column=value|..." for each of `columnas` (a value as its text,
// "" for Null): what a sweep row reads when its touch changes those columns.
inline std::function<QStringList(Connection &)> clientesCon(const QStringList &columnas)
{
    return [columnas](Connection &c) {
        QStringList filas;
        const Recordset rs = c.query(
            QStringLiteral("select codigo, %1 from clientes where codigo > ? order by codigo")
                .arg(columnas.join(QStringLiteral(", "))),
            {0});
        for (int i = 0; i < rs.RecordCount(); ++i) {
            QString fila = QString::number(rs.row(i).at(0).toLongLong());
            for (qsizetype k = 0; k < columnas.size(); ++k)
                fila += QLatin1Char('|') + columnas.at(k) + QLatin1Char('=')
                        + FieldValue::text(rs.row(i).at(int(k) + 1));
            filas << fila;
        }
        return filas;
    };
}

inline qint64 codigoDe(const QString &fila)
{
    return fila.section(QLatin1Char('|'), 0, 0).toLongLong();
}

// ---- The screen, ready for the touch

inline frmClientes &ficha(Form &f)
{
    return static_cast<frmClientes &>(f);
}

inline QString texto(Form &f, const char *caja)
{
    return f.ctl<QLineEdit>(QLatin1String(caja))->text();
}

inline QString codigoMostrado(Form &f)
{
    return f.ctl<QLabel>(QStringLiteral("lblCod"))->text().trimmed();
}

// The record screen on the customer it opens on, then `preparar` done on it.
inline std::function<Form *(Prueba &)> fichaAbierta(std::function<bool(Form &)> preparar)
{
    return [preparar](Prueba &p) -> Form * {
        auto &f = p.pantalla<frmClientes>();
        f.showModeless();
        waitUntilActive(&f);
        if (codigoMostrado(f) != QString::number(kCliente) || !preparar(f))
            return nullptr;
        return &f;
    };
}

inline bool altaTecleada(Form &f)
{
    clickControl(f, QStringLiteral("cmdNuevo"));
    typeInto(f, QStringLiteral("txtNombre"), kNuevo);
    return ficha(f).modoEdicion() && ficha(f).modelo().AltaEnCurso;
}

inline bool apellidosTecleados(Form &f)
{
    clickControl(f, QStringLiteral("Command3"));
    auto *apellidos = f.ctl<QLineEdit>(QStringLiteral("txtApellidos"));
    apellidos->setText(kApellidos);
    return ficha(f).modoEdicion() && apellidos->text() == kApellidos;
}

inline bool borradoPreguntado(Form &f)
{
    clickControl(f, QStringLiteral("cmdEliminar"));
    return !f.control(QStringLiteral("Label9"))->isHidden();
}

inline void aceptar(Prueba &, Form &f)
{
    clickControl(f, QStringLiteral("cmdAceptar"));
}

// ---- The screen against the database

// The list shows every customer the database holds, as it holds him, and only those.
inline void listaComoLaBase(Prueba &p, Form &f)
{
    const ListaClientes &lista = ficha(f).lista();
    QStringList mostrados;
    for (int fila = 0; fila < lista.rowCount(); ++fila) {
        const qint64 codigo = lista.codigoDeFila(fila);
        if (codigo > 0)
            mostrados << QStringLiteral("%1|%2").arg(codigo).arg(
                lista.index(fila, TablaClientes::Nombre).data().toString());
    }
    QStringList guardados;
    for (const QString &fila : clientes(p.leer()))
        guardados << QStringLiteral("%1|%2 %3")
                         .arg(codigoDe(fila))
                         .arg(fila.section(QLatin1Char('|'), 1, 1),
                              fila.section(QLatin1Char('|'), 2, 2));
    mostrados.sort();
    guardados.sort();
    QCOMPARE(mostrados, guardados);
}

// In browse mode the card shows the database's record of its customer; the list marks no
// other.
inline void fichaComoLaBase(Prueba &p, Form &f)
{
    QVERIFY2(!ficha(f).modoEdicion(), "the screen stayed in edit mode");
    const qint64 codigo = codigoMostrado(f).toLongLong();
    const Recordset rs = p.leer().query(
        QStringLiteral(
            "select nombre, apellidos, telefono, fax, cif from clientes where codigo = ?"),
        {codigo});
    QVERIFY2(rs.RecordCount() == 1,
             qPrintable(QStringLiteral("the card shows customer %1, whom the database does not "
                                       "hold")
                            .arg(codigo)));
    QCOMPARE(texto(f, "txtNombre"), rs.text(QStringLiteral("nombre")));
    QCOMPARE(texto(f, "txtApellidos"), rs.text(QStringLiteral("apellidos")));
    QCOMPARE(texto(f, "txtTlfFijo"), rs.text(QStringLiteral("telefono")));
    QCOMPARE(texto(f, "txtTlfMovil"), rs.text(QStringLiteral("fax")));
    QCOMPARE(texto(f, "txtNif"), rs.text(QStringLiteral("cif")));
    const QModelIndex marcado = f.ctl<GridView>(QStringLiteral("List2"))->currentIndex();
    if (marcado.isValid())
        QCOMPARE(ficha(f).lista().codigoDeFila(marcado.row()), codigo);
}

inline void cifras(Prueba &p, Form &f)
{
    listaComoLaBase(p, f);
    if (QTest::currentTestFailed())
        return;
    fichaComoLaBase(p, f);
}

// The new customer: shown from the database once stored; otherwise still as typed, in edit
// mode, ready to be saved again. `marcado`: the one stored is marked in the list too (as after
// a loss; a save that went whole leaves the list's mark where it was).
inline void cifrasAltaComo(Prueba &p, Form &f, bool marcado)
{
    listaComoLaBase(p, f);
    if (QTest::currentTestFailed())
        return;
    const QVariant guardado = p.leer().scalar(
        QStringLiteral("select max(codigo) from clientes where nombre = ?"), {kNuevo});
    if (guardado.isNull()) {
        QVERIFY2(ficha(f).modoEdicion(), "the customer typed is no longer ready to be saved");
        QVERIFY(ficha(f).modelo().AltaEnCurso);
        QCOMPARE(texto(f, "txtNombre"), kNuevo);
        return;
    }
    QCOMPARE(codigoMostrado(f), guardado.toString());
    QVERIFY(!ficha(f).modelo().AltaEnCurso);
    QVERIFY2(!marcado || f.ctl<GridView>(QStringLiteral("List2"))->currentIndex().isValid(),
             "the customer stored is not marked in the list");
    fichaComoLaBase(p, f);
}

inline void cifrasAlta(Prueba &p, Form &f)
{
    cifrasAltaComo(p, f, true);
}

inline void cifrasAltaSinMarca(Prueba &p, Form &f)
{
    cifrasAltaComo(p, f, false);
}

// A change undone whole: the list as the database holds it, the change still typed, ready to
// be saved again.
inline void cifrasCambioTecleado(Prueba &p, Form &f)
{
    listaComoLaBase(p, f);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(ficha(f).modoEdicion(), "the change typed is no longer ready to be saved");
    QCOMPARE(codigoMostrado(f), QString::number(kCliente));
    QCOMPARE(texto(f, "txtApellidos"), kApellidos);
}

// The user looks for him in the list, as the box asks, and adds him only when he is not
// there: saving what is still typed, or typing him again.
inline void altaDeNuevo(Prueba &, Form &f)
{
    const ListaClientes &lista = ficha(f).lista();
    for (int fila = 0; fila < lista.rowCount(); ++fila)
        if (lista.index(fila, TablaClientes::Nombre).data().toString().trimmed() == kNuevo)
            return;
    if (!ficha(f).modoEdicion()) {
        clickControl(f, QStringLiteral("cmdNuevo"));
        typeInto(f, QStringLiteral("txtNombre"), kNuevo);
    }
    clickControl(f, QStringLiteral("cmdAceptar"));
}

// ---- What the database holds after each

inline Estado conAlta(Estado e)
{
    // The demo's sales name no customer above the file's last code.
    const qint64 nuevo = e.otros.isEmpty() ? 1 : codigoDe(e.otros.last()) + 1;
    e.otros << QStringLiteral("%1|%2|").arg(nuevo).arg(kNuevo);
    return e;
}

inline Estado conApellidos(Estado e)
{
    for (QString &fila : e.otros)
        if (codigoDe(fila) == kCliente)
            fila = fila.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|') + kApellidos;
    return e;
}

inline Estado sinCliente(Estado e)
{
    e.otros.removeIf([](const QString &fila) { return codigoDe(fila) == kCliente; });
    return e;
}

// ---- The sweep: every statement of each touch cut in turn

inline bool muestraCliente(Form &f)
{
    return codigoMostrado(f) == QString::number(kCliente);
}

inline void altaOtraVez(Prueba &, Form &f, QueSePerdio)
{
    const ListaClientes &lista = ficha(f).lista();
    for (int fila = 0; fila < lista.rowCount(); ++fila)
        if (lista.index(fila, TablaClientes::Nombre).data().toString().trimmed() == kNuevo)
            return;
    if (!ficha(f).modoEdicion()) {
        tocarVisible(f, QStringLiteral("cmdNuevo"));
        typeInto(f, QStringLiteral("txtNombre"), kNuevo);
    }
    tocarVisible(f, QStringLiteral("cmdAceptar"));
}

// A change of the customer the screen opens on, made on the card in edit mode: `hacer` makes it,
// `mostrado` tells whether the card shows it, and once stored `columna` holds `valor` (as
// clientesCon reads it).
struct CambioFicha
{
    QString columna;
    QString valor;
    std::function<void(Form &)> hacer;
    std::function<bool(Form &)> mostrado;
};

inline const CambioFicha kCambioApellidos{
    .columna = QStringLiteral("apellidos"),
    .valor = kApellidos,
    .hacer = [](Form &f) { f.ctl<QLineEdit>(QStringLiteral("txtApellidos"))->setText(kApellidos); },
    .mostrado = [](Form &f) { return texto(f, "txtApellidos") == kApellidos; }};

// A yes/no column made yes by ticking its check box on the card.
inline CambioFicha casillaMarcada(const QString &columna, const QString &casilla)
{
    return {.columna = columna,
            .valor = QStringLiteral("-1"),
            .hacer = [casilla](Form &f) { clickControl(f, casilla); },
            .mostrado = [casilla](Form &f) { return f.ctl<QCheckBox>(casilla)->isChecked(); }};
}

// A touch the sweep cuts at each of its statements, in each moment.
struct ToqueBarrido
{
    const char *nombre;
    std::function<bool(Form &)> preparar;
    std::function<Estado(Estado)> cambio;
    std::function<void(Prueba &, Form &)> cifras;
    std::function<void(Prueba &, Form &, QueSePerdio)> deNuevo;
    std::function<QStringList(Connection &)> leer = clientes;
};

// The change accepted. Undone, what was typed stays in edit mode, ready to be saved again;
// otherwise the card shows the database's record in browse mode. Told "not saved", the user
// accepts again what is still typed; told "perhaps", he looks at the card and makes the change
// again only when it does not show it.
inline ToqueBarrido barridoDeCambio(const char *nombre, const CambioFicha &c)
{
    const auto guardado = [c](Prueba &p, qint64 codigo) {
        return FieldValue::text(p.leer().scalar(
            QStringLiteral("select %1 from clientes where codigo = ?").arg(c.columna), {codigo}));
    };
    return {
        .nombre = nombre,
        .preparar =
            [c](Form &f) {
                clickControl(f, QStringLiteral("Command3"));
                c.hacer(f);
                return ficha(f).modoEdicion() && c.mostrado(f);
            },
        .cambio =
            [c](Estado e) {
                const QString pieza = c.columna + QLatin1Char('=');
                for (QString &fila : e.otros) {
                    if (codigoDe(fila) != kCliente)
                        continue;
                    QStringList piezas = fila.split(QLatin1Char('|'));
                    for (QString &p : piezas)
                        if (p.startsWith(pieza))
                            p = pieza + c.valor;
                    fila = piezas.join(QLatin1Char('|'));
                }
                return e;
            },
        .cifras =
            [c, guardado](Prueba &p, Form &f) {
                if (!ficha(f).modoEdicion()) {
                    cifras(p, f);
                    if (QTest::currentTestFailed())
                        return;
                    QCOMPARE(c.mostrado(f), guardado(p, codigoMostrado(f).toLongLong()) == c.valor);
                    return;
                }
                QVERIFY2(guardado(p, kCliente) != c.valor,
                         "the change is stored, and the screen still waits to save it");
                listaComoLaBase(p, f);
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(codigoMostrado(f), QString::number(kCliente));
                QVERIFY2(c.mostrado(f), "the change typed is no longer ready to be saved");
            },
        .deNuevo =
            [c](Prueba &, Form &f, QueSePerdio dicho) {
                if (dicho == QueSePerdio::UltimaAccion) {
                    tocarVisible(f, QStringLiteral("cmdAceptar"));
                    return;
                }
                QVERIFY(muestraCliente(f));
                if (c.mostrado(f))
                    return;
                tocarVisible(f, QStringLiteral("Command3"));
                c.hacer(f);
                tocarVisible(f, QStringLiteral("cmdAceptar"));
            },
        .leer = clientesCon({QStringLiteral("nombre"), c.columna}),
    };
}

// The customer still on the card (chosen in the list) is deleted again.
inline void borradoOtraVez(Prueba &, Form &f, QueSePerdio)
{
    const ListaClientes &lista = ficha(f).lista();
    if (lista.filaDeCodigo(kCliente) < 0)
        return;
    QVERIFY2(muestraCliente(f), "the customer not deleted is not the one shown");
    tocarVisible(f, QStringLiteral("cmdEliminar"));
    tocarVisible(f, QStringLiteral("cmdAceptar"));
}

} // namespace DesenlaceClientes
