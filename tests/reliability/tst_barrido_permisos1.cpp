// Every statement of the saves of "Permisos" cut in turn (the driver: Desenlace.h): three of its
// switches and the management password (the fourth switch: tst_barrido_permisos2). Whichever
// the loss meets, the box says what the database holds; each switch is lit as stored, and the
// user who touches "on" only where it is not lit stores it once; the password's panel closes
// only on a password stored, and stays as typed, ready to be saved again, on one that is not.

#include "PantallasOpciones.h"

#include "Globales.h"

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

const Consulta kEntrar{
    QStringLiteral("select pedircontraseña from opciones where identificador = ?"), {kId1}};

// Closed, the password is stored; open, it is not, and both boxes still hold it, with the
// panel's "Aceptar" to save it again.
void panelComoLaBase(Prueba &p, Form &f)
{
    const bool guardada = texto(p.leer(), kClave) == QLatin1String("4321");
    QCOMPARE(f.control(QStringLiteral("frClaveGerencia"))->isVisibleTo(&f), !guardada);
    if (guardada)
        return;
    QVERIFY(f.control(QStringLiteral("cmdGrabarClaveGerencia"))->isVisibleTo(&f));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtClave1"))->text(), QStringLiteral("4321"));
    QCOMPARE(f.ctl<QLineEdit>(QStringLiteral("txtClave2"))->text(), QStringLiteral("4321"));
}

// The panel still open (not stored, whatever the box said): its "Aceptar" again.
void claveOtraVez(Prueba &, Form &f, QueSePerdio)
{
    if (f.control(QStringLiteral("frClaveGerencia"))->isVisibleTo(&f))
        tocarVisible(f, QStringLiteral("cmdGrabarClaveGerencia"));
}

void barridos()
{
    // Each switch turned on from off. The first two are this computer's (a change on its own),
    // the third the database's (a transaction).
    const struct
    {
        const char *nombre;
        QString activar;
        QString desactivar;
        Consulta guardado;
    } interruptores[] = {
        {"contraseña al entrar",
         QStringLiteral("cmdActivarContraseñaEntrar"),
         QStringLiteral("cmdDesactivarContraseñaEntrar"),
         kEntrar},
        {"contraseña del cajetín",
         QStringLiteral("cmdActivarContraseñaCajetin"),
         QStringLiteral("cmdDesactivarContraseñaCajetin"),
         kCajetin},
        {"contraseña al cambiar de empleado",
         QStringLiteral("Command9"),
         QStringLiteral("Command8"),
         kCambioEmpleado},
    };
    for (const auto &i : interruptores)
        for (const auto &[momento, nombre] : kMomentos)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, cada sentencia %2")
                               .arg(QString::fromUtf8(i.nombre), QString::fromUtf8(nombre))))
                << encenderPermiso(i.activar,
                                   i.desactivar,
                                   i.guardado,
                                   leeInterruptor(i.guardado),
                                   {QStringLiteral("on")},
                                   false,
                                   momento);

    // The first management password, set in management mode and by an employee (who, before
    // it is stored, is refused one that another computer may have stored meanwhile).
    const struct
    {
        const char *quien;
        int empleado;
    } quienes[] = {{"en modo dirección", 0}, {"un empleado", kEmpleado}};
    for (const auto &q : quienes)
        for (const auto &[momento, nombre] : kMomentos)
            QTest::newRow(
                qPrintable(QStringLiteral("contraseña de dirección, %1, cada sentencia %2")
                               .arg(QString::fromUtf8(q.quien), QString::fromUtf8(nombre))))
                << Barrido{.programa = Programa::Principal,
                           .abrir = [empleado = q.empleado](Prueba &p) -> Form * {
                               Globales().EmpleadoActual = empleado;
                               return claveTecleada(p);
                           },
                           .tocar = pulsar(QStringLiteral("cmdGrabarClaveGerencia")),
                           .momento = momento,
                           .leer = lee(kClave),
                           .cambio = queda(QStringLiteral("4321")),
                           .cifras = panelComoLaBase,
                           .deNuevo = claveOtraVez};
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
