#pragma once

class Connection;

// True when the venue uses the new ticket design: confticket holds a row and the
// "DisTicketUtilizado" setting reads exactly "NUEVO". Failing reads count as no.
bool ComprobarDiseñoOnOff(Connection &c);
