// Every statement of the switches of "Otras opciones" and of its invoice width cut in turn (the
// driver: Desenlace.h): whichever the loss meets, the box says what the database holds, the
// switch shows the stored state, and the user who reads it and touches it only when it does
// not show what he wanted stores the setting once.

#include "PantallasOpciones.h"

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

// Each switch from off to on: the state it starts from, its picture button, its caption and
// what the database holds of it.
struct Interruptor
{
    const char *nombre;
    std::function<void(Connection &)> apagar;
    QString boton;
    QString rotulo;
    std::function<QStringList(Connection &)> leer;
    QString encendido;
    std::function<bool(Connection &)> activado;
};

void barridos()
{
    const Interruptor interruptores[] = {
        {"solo un empleado en caja",
         [](Connection &c) {
             c.execute(
                 QStringLiteral("update entradas set empleadocajafijo = ? where identificador = ?"),
                 {QStringLiteral("N"), kId1});
         },
         QStringLiteral("cmd_EmpleadoFijo"),
         QStringLiteral("lblEmpleadoFijo"),
         lee(kEmpleadoFijo),
         QStringLiteral("S"),
         igual(kEmpleadoFijo, QStringLiteral("S"))},
        {"ver la facturación total",
         [](Connection &c) {
             c.execute(QStringLiteral("update valores_fijos set verfacturaciontotal = ?"), {0});
         },
         QStringLiteral("cmd_CierreCaja"),
         QStringLiteral("lblCierreDeCaja"),
         leeInterruptor(kFacturacion),
         QStringLiteral("on"),
         verdadero(kFacturacion)},
        // Its guard (no sale open) is read in the same transaction as the change.
        {"compartir ventas",
         [](Connection &c) {
             c.execute(QStringLiteral("update relaciones_fijas set datoa = ? where indice = ?"),
                       {QStringLiteral("NO"), QStringLiteral("CompartirVentasRed")});
         },
         QStringLiteral("Command5"),
         QStringLiteral("Command4"),
         lee(kCompartir),
         QStringLiteral("SI"),
         igual(kCompartir, QStringLiteral("SI"))},
    };
    for (const Interruptor &i : interruptores)
        for (const auto &[momento, nombre] : kMomentos)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, cada sentencia %2")
                               .arg(QString::fromUtf8(i.nombre), QString::fromUtf8(nombre))))
                << Barrido{.programa = Programa::Principal,
                           .abrir = [apagar = i.apagar](Prueba &p) -> Form * {
                               apagar(p.leer());
                               return otrasOpciones(p);
                           },
                           .tocar = pulsar(i.boton),
                           .momento = momento,
                           .leer = i.leer,
                           .cambio = queda(i.encendido),
                           .cifras = rotulo(i.rotulo, i.activado),
                           .deNuevo = activarRotulo(i.boton, i.rotulo)};

    // The width chosen among three: the option shown chosen is the stored one, and the user
    // chooses it again when it is not.
    const auto anchoComoLaBase = [](Prueba &p, Form &f) {
        const QString guardado = texto(p.leer(), kFormato);
        for (const char *opcion : {"optA4", "opt10cm", "opt14cm"})
            QCOMPARE(f.ctl<QRadioButton>(QLatin1String(opcion))->isChecked(),
                     guardado == QLatin1String(opcion).mid(3));
    };
    for (const auto &[momento, nombre] : kMomentos)
        QTest::newRow(qPrintable(QStringLiteral("ancho de factura, cada sentencia %1").arg(nombre)))
            << Barrido{.programa = Programa::Principal,
                       .abrir = formatoA4,
                       .tocar = pulsar(QStringLiteral("opt10cm")),
                       .momento = momento,
                       .leer = lee(kFormato),
                       .cambio = queda(QStringLiteral("10cm")),
                       .cifras = anchoComoLaBase,
                       .deNuevo = [](Prueba &, Form &f, QueSePerdio) {
                           if (!f.ctl<QRadioButton>(QStringLiteral("opt10cm"))->isChecked())
                               tocarVisible(f, QStringLiteral("opt10cm"));
                       }};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
