#include "RegistroSentencias.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace RegistroSentencias {

namespace {

// An entry of the log: its first line's place, its server process, its level ("LOG", "ERROR",
// and in Spanish "SENTENCIA" for a failing statement's text) and what it says, its lines
// joined.
struct Entrada
{
    qsizetype en = 0;
    int proceso = 0;
    QString nivel;
    QString mensaje;
};

// A session's statements prepared by name (from the simple protocol's PREPARE), and the last one
// it logged, until an error names it.
struct Sesion
{
    PreparadasSimples preparadas;
    QString ultima;
};

QString linea(const QList<ProxyCorte::Grabada> &l, qsizetype i)
{
    return QStringLiteral("  %1. [%2] %3")
        .arg(i + 1)
        .arg(l.at(i).proceso)
        .arg(l.at(i).texto.simplified().left(160));
}

} // namespace

QList<ProxyCorte::Grabada>
sentencias(const QByteArray &registro, qsizetype desde, const QSet<int> &procesos)
{
    // "%m [%p] " and the level; a message's later lines are led by a tab.
    static const QRegularExpression cabecera(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \S+ \[(\d+)\] (\S+):  )"));
    // The extended protocol's statement, logged as it is executed: "ejecutar <unnamed>: text".
    static const QRegularExpression ejecutada(QStringLiteral(R"(^ejecutar \S+: )"));

    QHash<int, Sesion> sesiones;
    QList<ProxyCorte::Grabada> salida;
    const auto tomar = [&](const Entrada &e) {
        if (!procesos.contains(e.proceso))
            return;
        Sesion &s = sesiones[e.proceso];
        QString texto;
        bool simple = true;
        if (e.nivel == QLatin1String("LOG")) {
            if (e.mensaje.startsWith(QLatin1String("sentencia: "))) {
                texto = e.mensaje.mid(11);
            } else if (const auto m = ejecutada.match(e.mensaje); m.hasMatch()) {
                texto = e.mensaje.mid(m.capturedLength());
                simple = false;
            } else {
                return;
            }
            s.ultima = texto;
        } else if (e.nivel == QLatin1String("SENTENCIA")) {
            // A failing statement's text, after its error: the server logs a statement once it
            // has read it (parsed, on the extended protocol bound too), so one it refused before
            // that is here only.
            if (std::exchange(s.ultima, QString()) == e.mensaje)
                return;
            texto = e.mensaje;
        } else {
            return;
        }
        if (simple)
            texto = s.preparadas.comoGrabada(texto);
        if (e.en >= desde)
            salida << ProxyCorte::Grabada{e.proceso, texto};
    };

    std::optional<Entrada> actual;
    qsizetype en = 0;
    while (en < registro.size()) {
        qsizetype fin = registro.indexOf('\n', en);
        if (fin < 0)
            fin = registro.size();
        const QByteArray l = registro.mid(en, fin - en);
        if (l.startsWith('\t')) {
            if (actual)
                actual->mensaje += QLatin1Char('\n') + QString::fromUtf8(l.mid(1));
        } else {
            if (actual)
                tomar(*actual);
            actual.reset();
            const QString texto = QString::fromUtf8(l);
            if (const auto m = cabecera.match(texto); m.hasMatch())
                actual = Entrada{
                    en, m.captured(1).toInt(), m.captured(2), texto.mid(m.capturedLength())};
        }
        en = fin + 1;
    }
    if (actual)
        tomar(*actual);
    return salida;
}

QString diferencias(const QList<ProxyCorte::Grabada> &grabadas,
                    const QList<ProxyCorte::Grabada> &registradas)
{
    // The sessions' statements are compared each in its own order: two sessions' statements
    // reach the log in the order their processes run them.
    const auto porSesion = [](QList<ProxyCorte::Grabada> l) {
        std::stable_sort(
            l.begin(), l.end(), [](const auto &a, const auto &b) { return a.proceso < b.proceso; });
        return l;
    };
    const QList<ProxyCorte::Grabada> a = porSesion(grabadas);
    const QList<ProxyCorte::Grabada> b = porSesion(registradas);
    if (a == b)
        return {};
    qsizetype parte = 0;
    while (parte < a.size() && parte < b.size() && a.at(parte) == b.at(parte))
        ++parte;
    QStringList texto{
        QStringLiteral("what the proxy wrote down and what the server logged part at statement %1 "
                       "([server process] statement):")
            .arg(parte + 1),
        QStringLiteral("written down:")};
    for (qsizetype i = 0; i < a.size(); ++i)
        texto << linea(a, i);
    texto << QStringLiteral("logged:");
    for (qsizetype i = 0; i < b.size(); ++i)
        texto << linea(b, i);
    return texto.join(QLatin1Char('\n'));
}

} // namespace RegistroSentencias
