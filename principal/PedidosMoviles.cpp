/*
 * Two small start-up helpers. One decides from two database reads whether the new ticket design is
 * in use. The other stops two external programs through the platform's program control, trapping
 * their failures rather than throwing.
 */
#include "PedidosMoviles.h"

#include "Connection.h"
#include "DbError.h"
#include "ErrorTrap.h"
#include "Platform.h"
#include "ProgramControl.h"

bool ComprobarDiseñoOnOff(Connection &c)
{
    // A database without confticket does not stop the test: the setting then decides alone.
    try {
        // An empty confticket answers no at once; a DbError here is swallowed, so the check goes
        // on to the setting.
        if (c.query(QStringLiteral("Select * from confticket")).isEmpty())
            return false;
    } catch (const DbError &) {
    }
    try {
        const Recordset rs
            = c.query(QStringLiteral("Select datoa from relaciones_Fijas where indice = ?"),
                      {QStringLiteral("DisTicketUtilizado")});
        if (rs.isEmpty())
            return false;
        // Exact case: "nuevo" is the old design.
        return rs.text(QStringLiteral("datoa")).compare(QLatin1String("NUEVO"), Qt::CaseSensitive)
               == 0;
    } catch (const DbError &) {
    }
    return false;
}

void CerrarPedidosAndroid()
{
    ErrorTrap trap;
    ProgramControl &control = Platform::current().programControl();
    for (const QString &programa : {QStringLiteral("Taldrevin"), QStringLiteral("Vesquinol")})
        trap.run([&] { control.TerminarPrograma(programa); });
    trap.logIfPending(QStringLiteral("**Error Nro:  42"));
}
