#pragma once

// What a PostgreSQL server saw its sessions run, read from its log, against what the proxy
// wrote down of them (ProxyCorte::grabar): a proxy that missed a kind of statement shows as a
// difference, instead of a sweep that silently cuts fewer statements.

#include "ProxyCorte.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace RegistroSentencias {

// The statements the server logged (ServidorPg::registrarSentencias) of the processes
// `procesos`, in order, each as ProxyCorte writes it down: a simple query as sent, PREPARE
// name AS text as "PREPARE text", EXECUTE name by the text prepared under that name,
// DEALLOCATE name as "DEALLOCATE text", a statement of the extended protocol by its text, run;
// a statement the server refused before logging it (a syntax error, a value its parameter's
// type refuses) by the text its error names. `registro` holds the log from before those
// sessions began, so that what they prepared earlier is known; only what was logged from its
// byte `desde` on is given.
QList<ProxyCorte::Grabada>
sentencias(const QByteArray &registro, qsizetype desde, const QSet<int> &procesos);

// Empty when both lists hold the same statements for each process, in the same order;
// otherwise both lists, and where they part.
QString diferencias(const QList<ProxyCorte::Grabada> &grabadas,
                    const QList<ProxyCorte::Grabada> &registradas);

} // namespace RegistroSentencias
