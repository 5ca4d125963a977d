// Every statement of the management password asked of everybody ("Permisos") cut in turn (the
// driver: Desenlace.h): the switch and the rights of every employee it replaces change in one
// transaction, asked first. Whichever the loss meets, the box says what the database holds,
// the switch is lit as stored, and the user who touches "on" only where it is not lit stores it
// once.

#include "PantallasOpciones.h"

using namespace Desenlace;
using namespace PantallasOpciones;

namespace {

// The switch, and whether the rights it replaces (removing a sale, a discount at the end of a
// sale, changing a line sent or charged) are every employee's, or how many there are.
QStringList gerenciaYDerechos(Connection &c)
{
    const qint64 derechos
        = c.scalar(QStringLiteral("select count(*) from empleadosatributos where codatributo in "
                                  "(?, ?, ?)"),
                   {22, 109, 110})
              .toLongLong();
    const qint64 empleados
        = c.scalar(QStringLiteral("select count(*) from empleados")).toLongLong();
    return leeInterruptor(kGerencia)(c)
           << (derechos == 3 * empleados ? QStringLiteral("todos")
                                         : QStringLiteral("%1 derechos").arg(derechos));
}

void barridos()
{
    for (const auto &[momento, nombre] : kMomentos)
        QTest::newRow(qPrintable(
            QStringLiteral("contraseña de dirección para todos, cada sentencia %1").arg(nombre)))
            << encenderPermiso(QStringLiteral("cmdActivarContraseñaDireccion"),
                               QStringLiteral("cmdDesactivarContraseñaDireccion"),
                               kGerencia,
                               gerenciaYDerechos,
                               {QStringLiteral("on"), QStringLiteral("todos")},
                               true,
                               momento);
}

} // namespace

int main(int argc, char **argv)
{
    return Desenlace::ejecutar(argc, argv, {}, barridos);
}
