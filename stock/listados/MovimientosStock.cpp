#include "MovimientosStock.h"

#include "Connection.h"
#include "Formats.h"
#include "Platform.h"
#include "Recordset.h"

#include <cmath>

namespace Movimientos::detail {

Producto leido(const QString &nombre, const QVariant &coste, const QVariant &hechoEn)
{
    Producto p;
    p.existe = true;
    p.nombre = TextoComun(nombre.trimmed());
    if (!coste.isNull())
        p.coste = FieldValue::number(coste, 0);
    p.hechoEn = hechoEn;
    return p;
}

double Producto::costeDos() const
{
    if (!m_costeDos)
        m_costeDos = costeDosDecimales(coste.value_or(0));
    return *m_costeDos;
}

namespace {

// The number a code writes, when it is written as QString::number() writes one (no leading
// zeros, no sign but a minus); nothing for any other code. Such a code is the same as another
// only when both are the same digits.
std::optional<qint64> numeroEscrito(QStringView codigo)
{
    const bool negativo = codigo.startsWith(QLatin1Char('-'));
    qsizetype i = negativo ? 1 : 0;
    const qsizetype cifras = codigo.size() - i;
    // Up to 18 digits, which no qint64 overflows.
    if (cifras < 1 || cifras > 18 || (codigo[i] == QLatin1Char('0') && (cifras > 1 || negativo)))
        return {};
    qint64 n = 0;
    for (; i < codigo.size(); ++i) {
        const char16_t c = codigo[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        n = n * 10 + (c - u'0');
    }
    return negativo ? -n : n;
}

// The code with its ASCII letters in lower case, when it is all ASCII; empty otherwise. Codes
// compare without regard to case on SQLite (ASCII letters only) and on a server (the letters of
// its language, which for ASCII are the same): two ASCII codes are equal there when these are.
QString minusculasAscii(const QString &codigo)
{
    QString clave = codigo;
    for (QChar &ch : clave) {
        const char16_t u = ch.unicode();
        if (u >= 0x80)
            return {};
        if (u >= 'A' && u <= 'Z')
            ch = QChar(char16_t(u + ('a' - 'A')));
    }
    return clave;
}

} // namespace

const Producto &Productos::buscar(const QString &codigo)
{
    if (const Producto *p = leido(codigo))
        return *p;
    auto it = m_leidos.find(codigo);
    if (it != m_leidos.end())
        return *it;
    Producto p;
    if (!codigo.isEmpty()) {
        const Recordset rs = m_c.query(
            QStringLiteral("select nombre, coste, hechoen from productos where codigo = ?"),
            {codigo});
        if (!rs.isEmpty())
            p = detail::leido(rs.text(QStringLiteral("nombre")),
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
    if (m_leidosAntes)
        return ninguno();
    return *m_porNumero.insert(codigo, buscar(QString::number(codigo)));
}

const Producto *Productos::leido(const QString &codigo) const
{
    if (!m_todos)
        return nullptr;
    if (codigo.isEmpty())
        return &ninguno();
    if (const std::optional<qint64> n = numeroEscrito(codigo)) {
        const auto it = m_porNumero.constFind(*n);
        if (it != m_porNumero.constEnd())
            return &*it;
        return m_otrosCodigos ? nullptr : &ninguno();
    }
    const QString clave = minusculasAscii(codigo);
    // Only the database knows whether a code beyond ASCII, or a product's code beyond ASCII,
    // is the same code.
    if (clave.isEmpty())
        return nullptr;
    const auto it = m_porClave.constFind(clave);
    if (it != m_porClave.constEnd())
        return &*it;
    return m_otrosCodigos ? nullptr : &ninguno();
}

const Producto &Productos::ninguno()
{
    static const Producto p;
    return p;
}

void Productos::leerAntes(std::optional<qint64> codigo)
{
    if (codigo)
        buscar(*codigo);
    else
        leerNumeros(nullptr);
    m_leidosAntes = true;
}

void Productos::leerNumeros(const QSet<qint64> &numeros)
{
    leerNumeros(&numeros);
    m_leidosAntes = true;
}

void Productos::leerNumeros(const QSet<qint64> *numeros)
{
    if (numeros && numeros->isEmpty())
        return;
    QString sql = QStringLiteral("select codigo, nombre, coste, hechoen from productos");
    QVariantList valores;
    // Up to a thousand numbers are asked for by their digits; the whole table is read for more
    // (a venue's every product), and on an engine reached through ODBC.
    constexpr qsizetype MasPedidos = 1024;
    if (numeros && numeros->size() <= MasPedidos
        && m_c.dialect().engine() != Dialect::Engine::Odbc) {
        // As many values as the next power of two (the last repeated): a few statements,
        // kept prepared, serve every load. A number's digits have no case: the codes compare
        // as the text they are, the cheapest comparison on a server.
        qsizetype cuantos = 8;
        while (cuantos < numeros->size())
            cuantos *= 2;
        valores.reserve(cuantos);
        for (const qint64 n : *numeros)
            valores << QString::number(n);
        while (valores.size() < cuantos)
            valores << valores.constLast();
        QString marcas(cuantos * 2 - 1, QLatin1Char(','));
        for (qsizetype i = 0; i < marcas.size(); i += 2)
            marcas[i] = QLatin1Char('?');
        sql += QStringLiteral(" where cast(codigo as varchar(60)) in (%1)").arg(marcas);
    }
    // A number's code is its digits: only a code written so is found by one. What no row
    // names is not made.
    m_c.forEachRow(sql, valores, [&](const QueryRow &r) {
        const std::optional<qint64> n = numeroEscrito(r.text(0));
        if (n && (!numeros || numeros->contains(*n)) && !m_porNumero.contains(*n))
            m_porNumero.insert(*n, detail::leido(r.text(1), r.value(2), r.value(3)));
        return true;
    });
}

void Productos::leerTodos()
{
    // What an engine reached through ODBC takes for equal codes (case, blanks at the end) is
    // its own: each code is asked of it.
    if (m_todos || m_c.dialect().engine() == Dialect::Engine::Odbc)
        return;
    m_c.forEachRow(
        QStringLiteral("select codigo, nombre, coste, hechoen from productos"),
        {},
        [&](const QueryRow &r) {
            // An empty code names no product.
            const QString codigo = r.text(0);
            if (codigo.isEmpty())
                return true;
            if (const std::optional<qint64> n = numeroEscrito(codigo)) {
                if (!m_porNumero.contains(*n))
                    m_porNumero.insert(*n, detail::leido(r.text(1), r.value(2), r.value(3)));
                return true;
            }
            const QString clave = minusculasAscii(codigo);
            if (clave.isEmpty())
                m_otrosCodigos = true;
            else if (!m_porClave.contains(clave))
                m_porClave.insert(clave, detail::leido(r.text(1), r.value(2), r.value(3)));
            return true;
        });
    m_todos = true;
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
    return Formats::fixedValue(coste, 2).value_or(0);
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

QString Textos::valorMasLargo(const QList<Fila> &filas)
{
    QString largo;
    // The largest size of each fixed format (two and three decimals) and sign.
    std::optional<double> mayor[2][2];
    for (const Fila &f : filas) {
        const std::optional<double> v = f.valor();
        if (!v)
            continue;
        const Fila::FormatoValor formato = f.formatoValor();
        if (formato == Fila::FormatoValor::Numero) {
            const QString &t = valor(f);
            if (t.size() > largo.size())
                largo = t;
            continue;
        }
        std::optional<double> &m
            = mayor[formato == Fila::FormatoValor::DosDecimales ? 0 : 1][*v < 0 ? 1 : 0];
        if (!m || std::fabs(*v) > *m)
            m = std::fabs(*v);
    }
    for (int decimales : {2, 3})
        for (int negativo : {0, 1})
            if (const std::optional<double> &m = mayor[decimales - 2][negativo]) {
                const QString &t = fijo(negativo ? -*m : *m, decimales);
                if (t.size() > largo.size())
                    largo = t;
            }
    return largo;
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
