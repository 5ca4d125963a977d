#pragma once

#include <QString>

class Connection;

// The management password: what a new one may be, where it is kept, and the growing wait
// after wrong ones. The login of Principal and the suite's tills compare it as stored, so
// it stays plain text in VALORES_FIJOS.ClaveGerencia; it is never logged or shown.
namespace Gerencia {

inline constexpr int LongitudMaxima = 8;

// Why `clave` cannot become the management password; empty when it can. It takes 1 to 8
// digits: the screens' keypads also type a comma, which is refused here.
QString MotivoRechazo(const QString &clave);

// Stores `clave` (the row is added when VALORES_FIJOS has none) and makes it the run's
// ClaveGerencia. A failure reaches the caller and leaves both as they were.
void GrabarClaveGerencia(Connection &c, const QString &clave);

// Wrong management passwords, for the whole run: after the n-th in a row the next try is
// not compared for 2^(n-1) seconds, at most 30.
int SegundosDeEspera();
void AnotarFallo();
void OlvidarFallos();
// The message for a try that came too soon.
QString TextoEspera(int segundos);

} // namespace Gerencia
