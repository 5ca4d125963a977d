#pragma once

// The programs' starts swept (the driver: BarridoArranque.h), each on a venue's database where
// it writes all it may of its own. Principal: a computer's first start of the programs, in
// management mode (the terminal's row, the ticket template, the printers' old sequences, the
// pictures' folder, the menu's opening count and place); and a start after the program was
// updated on the computer, where an employee logs in (the update's changes, the login's load,
// the steps after the login). Stock and Clientes after Principal (Clientes with a call of another
// program waiting and its clinic rows to take off), and the launcher (its registration step to
// mark). The programs tst_barrido_arranque_* share the rows out.

#include "BarridoArranque.h"

#include "Connection.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace BarridoArranques {

using BarridoArranque::Arranque;

// This computer's first start of the programs, in management mode.
inline void primerArranque(Connection &c, Platform &)
{
    c.execute(QStringLiteral("delete from opciones_terminal"));
    c.execute(QStringLiteral("delete from datosimpresion"));
    c.execute(QStringLiteral("update opciones set rutafotos = null, pedircontraseña = ?"), {0});
    c.execute(QStringLiteral("update impresoras set secuencia = ?"),
              {QStringLiteral("CHR(27)+CHR(112)")});
    c.execute(QStringLiteral("delete from entradas1"));
    c.execute(QStringLiteral("insert into entradas1 (formulario, empleado, entradas, "
                             "ultimafecha) values (?, ?, ?, ?)"),
              {QStringLiteral("Index21024"), 0, 2, QStringLiteral("01/04/2026")});
}

// A start after the program was updated on this computer: its terminal row names an older
// version (18.6.1), and the login is asked for.
inline void trasActualizar(Connection &c, Platform &)
{
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, id_color, "
                             "colorpredefinido, animacionesactivas, empleado, version, "
                             "fechaactualizacion) values (?, 2, 0, -1, 0, ?, ?)"),
              {BarridoArranque::parte1() + BarridoArranque::parte2(),
               QStringLiteral("1861"),
               QStringLiteral("01/01/2026")});
    c.execute(QStringLiteral("insert into relaciones_fijas (indice, datoa) values (?, ?)"),
              {QStringLiteral("TipoCaja"), BarridoArranque::parte1()});
    c.execute(QStringLiteral("update opciones set pedircontraseña = ?"), {-1});
}

// Principal's rows at `momento`, shared out in `partes`: this program's the `parte`-th.
inline void principal(ProxyCorte::Momento momento, int parte, int partes)
{
    const char *nombre = nombreMomento(momento);
    QTest::newRow(qPrintable(
        QStringLiteral("Principal, primer arranque, cada sentencia %1").arg(QLatin1String(nombre))))
        << Arranque{.programa = Programa::Principal,
                    .preparar = primerArranque,
                    .momento = momento,
                    .parte = parte,
                    .partes = partes};
    QTest::newRow(
        qPrintable(QStringLiteral("Principal, tras actualizar, con la clave de un empleado, cada "
                                  "sentencia %1")
                       .arg(QLatin1String(nombre))))
        << Arranque{.programa = Programa::Principal,
                    .preparar = trasActualizar,
                    .conClave = true,
                    .momento = momento,
                    .parte = parte,
                    .partes = partes};
}

// Another program's call waiting for Clientes, and two clinic rows of this terminal, one of
// which the start takes off.
inline void clientesConLlamada(Connection &c, Platform &)
{
    c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton) values (?, ?)"),
              {QStringLiteral("NuevoClientePTelefonico"), 0});
    for (const char *otros : {"primera", "segunda"})
        c.execute(QStringLiteral("insert into relaciones_fijas (indice, daton, datoa, otros) "
                                 "values (?, ?, ?, ?)"),
                  {QStringLiteral("AltaClienteClinicas"),
                   1,
                   BarridoArranque::parte1() + BarridoArranque::parte2(),
                   QLatin1String(otros)});
}

// The launcher's registration step to run, and the marks of it yet to be added to this
// terminal's row.
inline void lanzadorPorRegistrar(Connection &c, Platform &p)
{
    QFile lote(QDir(p.programFolder()).filePath(QStringLiteral("zentravo.sh")));
    QVERIFY(lote.open(QIODevice::WriteOnly));
    lote.write("exit 0\n");
    c.execute(QStringLiteral("insert into opciones_terminal (identificador, id_color, "
                             "colorpredefinido, empleado) values (?, 2, 0, 0)"),
              {BarridoArranque::parte1() + BarridoArranque::parte2()});
}

// Stock's, Clientes' and the launcher's rows at `momento`.
inline void otros(ProxyCorte::Momento momento)
{
    const char *nombre = nombreMomento(momento);
    QTest::newRow(qPrintable(QStringLiteral("Stock, cada sentencia %1").arg(QLatin1String(nombre))))
        << Arranque{.programa = Programa::Stock, .momento = momento};
    QTest::newRow(qPrintable(
        QStringLiteral("Clientes, con una llamada, cada sentencia %1").arg(QLatin1String(nombre))))
        << Arranque{
               .programa = Programa::Clientes, .preparar = clientesConLlamada, .momento = momento};
    QTest::newRow(
        qPrintable(QStringLiteral("lanzador, cada sentencia %1").arg(QLatin1String(nombre))))
        << Arranque{.programa = Programa::Lanzador,
                    .preparar = lanzadorPorRegistrar,
                    .momento = momento};
}

} // namespace BarridoArranques
