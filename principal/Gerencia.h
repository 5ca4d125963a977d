#pragma once

#include <QString>

class Connection;

// The management password: what a new one may be and where it is kept. The login of Principal
// and the suite's tills compare it as stored, so it stays plain text in
// VALORES_FIJOS.ClaveGerencia; it is never logged or shown, and never reaches a server's log
// (Connection::executeSecret; Claves holds the comparison and the wait after wrong tries).
namespace Gerencia {

inline constexpr int LongitudMaxima = 8;

// Why `clave` cannot become the management password; empty when it can. It takes 1 to 8
// digits: the screens' keypads also type a comma, which is refused here.
QString MotivoRechazo(const QString &clave);

// Stores `clave` (the row is added when VALORES_FIJOS has none) and makes it the run's
// ClaveGerencia. A failure reaches the caller and leaves both as they were.
void GrabarClaveGerencia(Connection &c, const QString &clave);

} // namespace Gerencia
