#pragma once

class Connection;

// True when the venue uses the new ticket design: confticket holds a row and the
// "DisTicketUtilizado" setting reads exactly "NUEVO". Failing reads count as no.
bool ComprobarDiseñoOnOff(Connection &c);

// Stops the kitchen-order checker and the mobile-device connector (only this user's
// processes). The last failure is logged as "**Error Nro:  42".
void CerrarPedidosAndroid();
