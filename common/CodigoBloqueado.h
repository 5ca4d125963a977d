#pragma once

#include <QString>

#include <optional>

class Connection;

// The highest `codigo` of `tabla` (its rows limited by `filtro`, a condition of our own code
// such as " where codigo <> 100"), holding the rows that have it until the transaction ends:
// another computer asking the same waits and then sees the code taken. Nothing when no row
// matches; two computers may then both begin at 1, which the table's unique key refuses.
// Inside a transaction.
std::optional<qlonglong>
CodigoMaximoBloqueado(Connection &c, const QString &tabla, const QString &filtro = {});
