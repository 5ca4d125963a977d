#pragma once

// On a computer that works on a shared database held by another computer: makes sure this
// computer's reports database holds its own copies of the two open-sale tables
// (detalle_factura_temp, cabecera_factura_temp with TerminalActivo). A reports database that
// cannot be opened is logged through GrabarError and the start goes on; returns false then.
bool CrearTablasTemporalesLocales();
