#pragma once

class Connection;

// The databases a new installation starts from, built from the schema catalogue.
//
// Each function runs in one transaction of its own, or inside the caller's when one is open,
// so a database is either built whole or left as it was.

// The shipped shared database: every table the catalogue marks as shipped, with the columns
// it has before any schema upgrade, their indexes, and the single row of VALORES_FIJOS.
void createShippedDatabase(Connection &c);

// The same in two halves, for bulk loads that fill the tables before indexing them.
void createShippedTables(Connection &c);
void createShippedIndexes(Connection &c);

// The local reports database: the identity cache ListadosTemporal and the report staging
// table informes.
void createReportsDatabase(Connection &c);
