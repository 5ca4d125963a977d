// Every statement cut in turn (the driver: Desenlace.h) of what the main menu and its small
// screens save: the update searches' consent (ticked, and accepted), the animations' switch (set
// on this computer, and standing in the terminal's) and a mobile order's request to pay taken off
// its list. Whichever the loss meets, the box says
// what the database holds, the screen shows it, and the user who does what the box says stores
// the change once.

#include "PantallasOpciones.h"

#include "Globales.h"
#include "GridView.h"
#include "Index21024.h"
#include "RegistroTerminal.h"
#include "TablasAndroid.h"
#include "VariablesGlobales.h"
#include "frmAceptarActualizaciones.h"
#include "frmCierrePedidoMovil.h"

#include <QCheckBox>

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

// ---- The update searches' consent

QCheckBox *casilla(Form &f)
{
    return f.ctl<QCheckBox>(QStringLiteral("chkActualizaciones"));
}

// The consent screen, not yet consented on this computer.
Form *consentimiento(Prueba &p)
{
    p.leer().execute(QStringLiteral("delete from relaciones_fijas where indice = ?"),
                     {QStringLiteral("ActivadoBuscarActualizaciones")});
    Globales().BuscarActualizaciones = false;
    return mostrar(p.pantalla<frmAceptarActualizaciones>());
}

// The box ticked as stored; after "Aceptar" stored, the screen is gone.
void consentimientoComoLaBase(Prueba &p, Form &f)
{
    const bool guardado = texto(p.leer(), kConsentimiento) != QLatin1String("0");
    if (!f.isVisible()) {
        QVERIFY2(guardado, "the screen closed on a consent not stored");
        return;
    }
    QCOMPARE(casilla(f)->isChecked(), guardado);
    QCOMPARE(Globales().BuscarActualizaciones, guardado);
}

// ---- The animations' switch

QLabel *animaciones(Form &f)
{
    return f.ctl<QLabel>(QStringLiteral("lblAnimaciones"));
}

const Consulta kAnimaciones{
    QStringLiteral("select animacioncaja from opciones where identificador = ?"), {kId1}};

// The main menu, with the animations off on this computer.
Form *menuSinAnimaciones(Prueba &p)
{
    p.leer().execute(
        QStringLiteral("update opciones set animacioncaja = ? where identificador = ?"), {0, kId1});
    Globales().AnimacionesActivas = false;
    Form *f = mostrar(p.pantalla<Index21024>());
    return f && animaciones(*f)->text() == QLatin1String("-") ? f : nullptr;
}

void animacionesComoLaBase(Prueba &p, Form &f)
{
    const bool activas = verdadero(kAnimaciones)(p.leer());
    QCOMPARE(animaciones(f)->text(), activas ? QStringLiteral("~") : QStringLiteral("-"));
    QCOMPARE(Globales().AnimacionesActivas, activas);
}

// The settings a start of the program would go by now, read as the start reads them.
GlobalesPrincipal comoAlArrancar(Connection &c)
{
    GlobalesPrincipal g = Globales();
    const std::optional<QString> fecha = RegistrarTerminal(c, g);
    CargarVariablesGlobales(c, g, fecha);
    return g;
}

const Consulta kAnimacionesTerminal{
    QStringLiteral("select AnimacionesActivas from opciones_terminal where identificador = ?"),
    {kId1 + kId2}};

// The main menu of a computer that never touched the switch (its own Null), on a terminal whose
// row has them on (a new row's -1), as the start shows it.
Form *menuConAnimacionesDelTerminal(Prueba &p)
{
    Connection &c = p.leer();
    c.execute(QStringLiteral("update opciones set animacioncaja = ? where identificador = ?"),
              {QVariant(), kId1});
    c.execute(QStringLiteral(
                  "update opciones_terminal set AnimacionesActivas = ? where identificador = ?"),
              {-1, kId1 + kId2});
    Globales().AnimacionesActivas = comoAlArrancar(c).AnimacionesActivas;
    Form *f = mostrar(p.pantalla<Index21024>());
    return f && animaciones(*f)->text() == QLatin1String("~") ? f : nullptr;
}

// The switch, and what the program goes by, as the next start would have them.
void animacionesComoAlArrancar(Prueba &p, Form &f)
{
    const bool activas = comoAlArrancar(p.leer()).AnimacionesActivas;
    QCOMPARE(animaciones(f)->text(), activas ? QStringLiteral("~") : QStringLiteral("-"));
    QCOMPARE(Globales().AnimacionesActivas, activas);
}

// ---- A mobile order's request to pay

QStringList peticiones(Connection &c)
{
    QStringList pedidos;
    const Recordset rs = c.query(
        QStringLiteral("select Num_Pedido from cierre_pedidos_android order by Num_Pedido"));
    for (int i = 0; i < rs.RecordCount(); ++i)
        pedidos << rs.row(i).at(0).toString();
    return pedidos;
}

// Two tables ask to pay; the list shows them.
Form *dosPeticiones(Prueba &p)
{
    Connection &c = p.leer();
    ActualizarTablasAndroid(c);
    c.execute(QStringLiteral("delete from cierre_pedidos_android"));
    for (const char *pedido : {"P-1", "P-2"})
        c.execute(QStringLiteral("insert into cierre_pedidos_android (Num_Pedido, Salon, Mesa, "
                                 "Hora, Fecha) values (?, ?, ?, ?, ?)"),
                  {QLatin1String(pedido),
                   QStringLiteral("Salon 1"),
                   QStringLiteral("7"),
                   QStringLiteral("12:00"),
                   ProcesoHijo::kHoy});
    auto *f = mostrar(p.pantalla<frmCierrePedidoMovil>());
    return f && f->ctl<GridView>(QStringLiteral("Grid"))->rowCount() == 2 ? f : nullptr;
}

QStringList peticionesMostradas(Form &f)
{
    auto *grid = f.ctl<GridView>(QStringLiteral("Grid"));
    QStringList pedidos;
    for (int fila = 0; fila < grid->rowCount(); ++fila)
        pedidos << grid->text(fila, QStringLiteral("Num_Pedido"));
    pedidos.sort();
    return pedidos;
}

// The first request taken off, its question answered yes.
void quitarPrimera(Prueba &p, Form &f)
{
    auto *grid = f.ctl<GridView>(QStringLiteral("Grid"));
    const int fila = gridRowOf(grid, QStringLiteral("Num_Pedido"), QStringLiteral("P-1"));
    QVERIFY2(grid->isVisible() && grid->isEnabled(), "the list is not there to be touched");
    p.inst->dialogs().answers << true;
    clickGridRow(grid, fila);
}

void barridos()
{
    for (const auto &[momento, nombre] : kMomentos) {
        // Ticked: the box stays as stored, and the user ticks it again when it is not.
        QTest::newRow(qPrintable(
            QStringLiteral("actualizaciones: casilla del consentimiento, cada sentencia %1")
                .arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = consentimiento,
                       .tocar = pulsar(QStringLiteral("chkActualizaciones")),
                       .momento = momento,
                       .leer = lee(kConsentimiento),
                       .cambio = queda(QStringLiteral("1")),
                       .cifras = consentimientoComoLaBase,
                       .deNuevo = [](Prueba &, Form &f, QueSePerdio) {
                           if (!casilla(f)->isChecked())
                               tocarVisible(f, QStringLiteral("chkActualizaciones"));
                       }};
        // "Aceptar" unticked consents and closes; on the screen still up the user accepts again
        // (which, the consent found stored, only closes it).
        QTest::newRow(
            qPrintable(QStringLiteral("actualizaciones: aceptar, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = consentimiento,
                       .tocar = pulsar(QStringLiteral("Command4")),
                       .momento = momento,
                       .leer = lee(kConsentimiento),
                       .cambio = queda(QStringLiteral("1")),
                       .cifras = consentimientoComoLaBase,
                       .deNuevo = [](Prueba &, Form &f, QueSePerdio) {
                           if (f.isVisible())
                               tocarVisible(f, QStringLiteral("Command4"));
                       }};
        QTest::newRow(
            qPrintable(QStringLiteral("menú: animaciones, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = menuSinAnimaciones,
                       .tocar = pulsar(QStringLiteral("lblAnimaciones")),
                       .momento = momento,
                       .leer = leeInterruptor(kAnimaciones),
                       .cambio = queda(QStringLiteral("on")),
                       .cifras = animacionesComoLaBase,
                       .deNuevo = [](Prueba &, Form &f, QueSePerdio) {
                           if (animaciones(f)->text() != QLatin1String("~"))
                               tocarVisible(f, QStringLiteral("lblAnimaciones"));
                       }};
        // Turned off where the terminal's switch stood in for this computer's: told it may have
        // been saved, the user reads the switch as a start would show it.
        QTest::newRow(qPrintable(
            QStringLiteral("menú: animaciones del terminal, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = menuConAnimacionesDelTerminal,
                       .tocar = pulsar(QStringLiteral("lblAnimaciones")),
                       .momento = momento,
                       .leer =
                           [](Connection &c) {
                               return QStringList{texto(c, kAnimaciones),
                                                  texto(c, kAnimacionesTerminal)};
                           },
                       .cambio =
                           [](Estado e) {
                               e.otros[0] = QStringLiteral("0");
                               return e;
                           },
                       .cifras = animacionesComoAlArrancar,
                       .deNuevo =
                           [](Prueba &, Form &f, QueSePerdio) {
                               if (animaciones(f)->text() != QLatin1String("-"))
                                   tocarVisible(f, QStringLiteral("lblAnimaciones"));
                           }};
        QTest::newRow(qPrintable(
            QStringLiteral("pedido móvil: quitar una petición, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = dosPeticiones,
                       .tocar = quitarPrimera,
                       .momento = momento,
                       .leer = peticiones,
                       .cambio =
                           [](Estado e) {
                               e.otros.removeAll(QStringLiteral("P-1"));
                               return e;
                           },
                       .cifras
                       = [](Prueba &p,
                            Form &f) { QCOMPARE(peticionesMostradas(f), peticiones(p.leer())); },
                       .deNuevo =
                           [](Prueba &p, Form &f, QueSePerdio) {
                               if (peticionesMostradas(f).contains(QStringLiteral("P-1")))
                                   quitarPrimera(p, f);
                           }};
    }
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
