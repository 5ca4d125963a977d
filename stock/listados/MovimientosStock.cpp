#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

namespace Movimientos::detail {

namespace {

Producto leido(const QString &nombre, const QVariant &coste, const QVariant &hechoEn)
{
    Producto p;
    p.existe = true;
    p.nombre = TextoComun(nombre.trimmed());
    if (!coste.isNull())
        p.coste = FieldValue::number(coste, 0);
    p.hechoEn = hechoEn;
    p.costeDos = costeDosDecimales(p.coste.value_or(0));
    return p;
}

} // namespace

QString columnasProducto(const QString &tabla)
{
    return QStringLiteral("%1.codigo, %1.nombre, %1.coste, %1.hechoen").arg(tabla);
}

Producto producto(const QueryRow &r, int columna)
{
    if (r.value(columna).isNull())
        return {};
    return leido(r.text(columna + 1), r.value(columna + 2), r.value(columna + 3));
}

const Producto &Productos::buscar(const QString &codigo)
{
    auto it = m_leidos.find(codigo);
    if (it != m_leidos.end())
        return *it;
    Producto p;
    if (!codigo.isEmpty()) {
        const Recordset rs = m_c.query(
            QStringLiteral("select nombre, coste, hechoen from productos where codigo = ?"),
            {codigo});
        if (!rs.isEmpty())
            p = leido(rs.text(QStringLiteral("nombre")),
                      rs.value(QStringLiteral("coste")),
                      rs.value(QStringLiteral("hechoen")));
    }
    return *m_leidos.insert(codigo, p);
}

const Producto &Productos::buscar(qint64 codigo)
{
    auto it = m_porNumero.constFind(codigo);
    if (it != m_porNumero.constEnd())
        return *it;
    static const Producto ninguno;
    if (m_leidosAntes)
        return ninguno;
    return *m_porNumero.insert(codigo, buscar(QString::number(codigo)));
}

void Productos::leerAntes(std::optional<qint64> codigo)
{
    if (codigo) {
        buscar(*codigo);
    } else {
        // A number's code is its digits: only a code written so is found by one.
        m_c.forEachRow(QStringLiteral("select codigo, nombre, coste, hechoen from productos"),
                       {},
                       [&](const QueryRow &r) {
                           bool ok = false;
                           const QString texto = r.text(0);
                           const qint64 n = texto.toLongLong(&ok);
                           if (ok && QString::number(n) == texto && !m_porNumero.contains(n))
                               m_porNumero.insert(n, leido(r.text(1), r.value(2), r.value(3)));
                           return true;
                       });
    }
    m_leidosAntes = true;
}

namespace {

// Whether two stored values are the same text or the same date-time, read without converting
// either (a date-time's own comparison may ask the C library for the zone).
bool mismoGuardado(const QVariant &a, const QVariant &b)
{
    const int tipo = a.typeId();
    if (tipo != b.typeId() || a.isNull() || b.isNull())
        return false;
    if (tipo == QMetaType::QString)
        return *static_cast<const QString *>(a.constData())
               == *static_cast<const QString *>(b.constData());
    if (tipo == QMetaType::QDateTime) {
        const auto &x = *static_cast<const QDateTime *>(a.constData());
        const auto &y = *static_cast<const QDateTime *>(b.constData());
        const Qt::TimeSpec zona = x.timeSpec();
        if (zona != y.timeSpec() || zona == Qt::TimeZone
            || (zona == Qt::OffsetFromUTC && x.offsetFromUtc() != y.offsetFromUtc()))
            return false;
        return x.date() == y.date() && x.time() == y.time();
    }
    return false;
}

} // namespace

const TextoComun &Comunes::comun(const QString &texto)
{
    auto it = m_textos.constFind(texto);
    if (it == m_textos.constEnd())
        it = m_textos.insert(texto, TextoComun(texto));
    return *it;
}

QDateTime Fechas::fecha(const QueryRow &r, int columna)
{
    QVariant guardada = r.stored(columna);
    if (mismoGuardado(guardada, m_guardada))
        return m_fecha;
    // A date read as text (SQLite's stored text, a server's date-time sent as text,
    // Dialect::dateTimeText) is made here, without the general parser for the usual shape.
    const QVariant v = m_fechas.read(guardada);
    m_fecha = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime() : detail::fecha(v);
    m_guardada = std::move(guardada);
    return m_fecha;
}

QVariantList rango(const Filtro &f)
{
    return {f.desde, f.hasta.addDays(1)};
}

QDateTime fecha(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double costeDosDecimales(double coste)
{
    const Formats f = Platform::current().formats();
    return f.toNumber(f.fixed(coste, 2, false)).value_or(0);
}

} // namespace Movimientos::detail

namespace Movimientos {

TextoComun::TextoComun(const QString &texto)
    : d(new Datos)
{
    d->texto = texto;
}

const QString &TextoComun::texto() const
{
    static const QString vacio;
    return d ? d->texto : vacio;
}

QString Fila::textoFecha() const
{
    return Textos().fecha(*this);
}

QString Fila::textoCantidad() const
{
    return Textos().cantidad(*this);
}

QString Fila::textoValor() const
{
    return Textos().valor(*this);
}

Textos::Textos()
    : m_formatos(Platform::current().formats())
{}

const QString &Textos::fecha(const Fila &f)
{
    static const QString vacio;
    const QDateTime &d = f.fecha;
    if (!d.isValid())
        return vacio;
    const qint64 dia = d.date().toJulianDay();
    const int hora = d.time().msecsSinceStartOfDay();
    if (dia != m_diaTexto || hora != m_horaTexto) {
        m_texto = textoNuevo(d);
        m_diaTexto = dia;
        m_horaTexto = hora;
    }
    return m_texto;
}

QString Textos::textoNuevo(const QDateTime &d)
{
    // A year of rows shares a few hundred days: each day's text is made once, the time by hand.
    auto it = m_dias.constFind(d.date().toJulianDay());
    if (it == m_dias.constEnd())
        it = m_dias.insert(d.date().toJulianDay(), Formats::shortDate(d.date()));
    const QTime t = d.time();
    if (!t.isValid() || t == QTime(0, 0))
        return *it;
    QString texto;
    texto.reserve(it->size() + 9);
    texto += *it;
    texto += QLatin1Char(' ');
    const int partes[] = {t.hour(), t.minute(), t.second()};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            texto += QLatin1Char(':');
        texto += QLatin1Char(char('0' + partes[i] / 10));
        texto += QLatin1Char(char('0' + partes[i] % 10));
    }
    return texto;
}

const QString &Textos::cantidad(const Fila &f)
{
    static const QString vacio;
    const std::optional<double> cantidad = f.cantidad();
    if (!f.dosCuentas)
        return cantidad ? numero(*cantidad) : vacio;
    // Either count may be missing; the sign stays.
    const std::optional<double> barra = f.cantidadBarra();
    // Copies: the second look-up may move the first's text.
    const QString tienda = cantidad ? numero(*cantidad) : QString();
    const QString cocinaYBarra = barra ? numero(*barra) : QString();
    m_inventario = tienda + QStringLiteral(" + ") + cocinaYBarra;
    return m_inventario;
}

const QString &Textos::valor(const Fila &f)
{
    static const QString vacio;
    const std::optional<double> v = f.valor();
    if (!v)
        return vacio;
    switch (f.formatoValor()) {
    case Fila::FormatoValor::DosDecimales:
        return fijo(*v, 2);
    case Fila::FormatoValor::TresDecimales:
        return fijo(*v, 3);
    case Fila::FormatoValor::Numero:
        break;
    }
    return numero(*v);
}

const QString &Textos::numero(double v)
{
    auto it = m_numeros.constFind(v);
    if (it == m_numeros.constEnd())
        it = m_numeros.insert(v, m_formatos.text(v));
    return *it;
}

const QString &Textos::fijo(double v, int decimales)
{
    const QPair<double, int> clave{v, decimales};
    auto it = m_fijos.constFind(clave);
    if (it == m_fijos.constEnd())
        it = m_fijos.insert(clave, m_formatos.fixed(v, decimales));
    return *it;
}

} // namespace Movimientos
