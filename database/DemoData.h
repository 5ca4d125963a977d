#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;

// The demo data a new installation comes with, so the suite can be tried out, and the large
// data set the benchmarks run on. Both go into a shipped database (createShippedDatabase).
namespace DemoData {

// The editions with a demo data set: "FASTFOOD", "RESTAURANTE" and "COPAS".
QStringList editions();
bool isEdition(const QString &edition);

// Demo employees 1 to 4 carry one upper-case first name each (of 4, 3, 4 and 5 letters) as
// both user name and password; the login fills the password in for them while both still are
// that name. Empty for any other code.
QString demoUserName(int codigo);

// Fills the demo data set of an edition: employees, families, products, suppliers, purchase
// orders with goods received, stock movements, rooms with their tables, customers with
// comments, and a few closed and open sales. Every date lies in the month before `today`.
// Marks the database as holding demo data (VALORES_FIJOS.EliminarDatos false) so that
// "Eliminar Datos de Prueba" is offered. One transaction, or the caller's.
void fillDemoData(Connection &c, const QString &edition, const QDate &today);

// The business name of the demo installation.
QString demoCompanyName();

// What an installation's first run writes for the computer it is made on, keyed by identity
// part 1 (as the start-up and the configuration screens look them up): its `Opciones` row, with
// the demo company, the edition, language "CASTELLANO" and the login switch on, and its
// `Entradas` row, where its till settings and opening and kitchen hours are kept (all unset).
// A row the computer already has is left as it is.
void addComputer(Connection &c, const QString &edition, const QString &identificador1);

// Sizes of the large data set; the defaults are the benchmarks' database.
struct LargeSizes
{
    int customers = 100000;
    int products = 5000;
    int saleLines = 1000000;
    int linesPerSale = 5;
    int stockHistory = 200000;
    int orders = 2000;
    int linesPerOrder = 5;
    int internalMoves = 20000;
};

// Adds the large data set on top of an edition's demo data (fillDemoData first): totals of
// products, customers and orders up to the sizes given, plus that many sale lines, stock
// history rows and internal-store moves, spread over the year before `today`. Every row
// refers to rows that exist. One transaction, or the caller's.
void fillLargeData(Connection &c,
                   const QString &edition,
                   const LargeSizes &sizes,
                   const QDate &today);

} // namespace DemoData
