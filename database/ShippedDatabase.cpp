/*
 * Builds the shipped shared database and the local reports database from the schema catalogue.
 * createTables runs the create statement of each table the catalogue marks as shipped, then writes
 * the one VALORES_FIJOS row. createIndexes runs the index statements of those same tables. The
 * public functions wrap these helpers in withTransaction, either together or separately, so bulk
 * loads can fill the tables before indexing them.
 */
#include "ShippedDatabase.h"

#include "Catalogue.h"
#include "Connection.h"
#include "WithTransaction.h"

namespace {

void createTables(Connection &c)
{
    for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Hosteleria))
        if (t->isShipped())
            c.execute(Catalogue::createStatement(*t, c.dialect()));
    // The one row of database-wide values, as a new installation has it.
    c.execute(
        QStringLiteral("insert into VALORES_FIJOS (Num_factura, Num_facturaReal, cod_cliente, "
                       "observacionesticket, EmailInformes, VerFacturacionTotal, ActivadoVisor) "
                       "values (?, ?, ?, ?, ?, ?, ?)"),
        {0, 0, 0, QString(""), QString(""), false, false});
}

void createIndexes(Connection &c)
{
    for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Hosteleria))
        if (t->isShipped())
            for (const QString &s : Catalogue::indexStatements(*t, c.dialect()))
                c.execute(s);
}

} // namespace

void createShippedDatabase(Connection &c)
{
    withTransaction(c, [&] {
        createTables(c);
        createIndexes(c);
    });
}

void createShippedTables(Connection &c)
{
    withTransaction(c, [&] { createTables(c); });
}

void createShippedIndexes(Connection &c)
{
    withTransaction(c, [&] { createIndexes(c); });
}

void createReportsDatabase(Connection &c)
{
    withTransaction(c, [&] {
        for (const Catalogue::Table *t : Catalogue::tables(Catalogue::Database::Informes)) {
            // A reports table is kept when it is shipped or created by the upgrade, and its
            // indexes are created right after its own table.
            if (!t->isShipped() && !t->isCreatedByUpgrade())
                continue; // the client computers' local sale tables are made by Principal
            c.execute(Catalogue::createStatement(*t, c.dialect()));
            for (const QString &s : Catalogue::indexStatements(*t, c.dialect()))
                c.execute(s);
        }
    });
}
