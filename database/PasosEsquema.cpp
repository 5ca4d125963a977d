#include "PasosEsquema.h"

#include "ActualizarBaseDatos.h"
#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Platform.h"
#include "TableColumns.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcActualizacion, "tezmarin.actualizacion")

namespace {

// Logged when the copy before the first change cannot be written.
const QString kCodigoCopia = QStringLiteral("**Error Nro:  120");

QString sondaSql(const QString &tabla, const QStringList &columnas)
{
    const QString lista
        = columnas.isEmpty() ? QStringLiteral("*") : columnas.join(QStringLiteral(", "));
    // Only whether the probe can be opened matters: no row is read.
    return QStringLiteral("select %1 from %2 where 1 = 0").arg(lista, tabla);
}

const QString kFormatoFecha = QStringLiteral("yyyyMMdd_HHmmss_zzz");

QString prefijoCopia(const QString &base)
{
    return base + QStringLiteral("_antes_de_actualizar_");
}

// Removes all but the `conservar` newest upgrade copies of `base` from `carpeta`. Other files,
// the daily copies among them, stay.
void podarCopias(const QString &carpeta, const QString &base, const QString &ext, int conservar)
{
    const QRegularExpression nombre(
        QStringLiteral("^%1(\\d{8}_\\d{6}_\\d{3})%2$")
            .arg(QRegularExpression::escape(prefijoCopia(base)), QRegularExpression::escape(ext)));
    const QDir dir(carpeta);
    QStringList copias;
    for (const QString &f : dir.entryList(QDir::Files))
        if (nombre.match(f).hasMatch())
            copias << f;
    // The date and time sort as text; the prefix is the same for all.
    std::sort(copias.begin(), copias.end(), std::greater<>());
    for (qsizetype i = conservar; i < copias.size(); ++i)
        QFile::remove(dir.filePath(copias.at(i)));
}

} // namespace

QString OrigenInformes()
{
    return QStringLiteral("informes");
}

CopiaPrevia::CopiaPrevia(QString carpeta)
    : m_carpeta(std::move(carpeta))
{}

void CopiaPrevia::asegurar(Connection &c)
{
    if (m_intentada)
        return;
    m_intentada = true;
    if (c.dialect().engine() == Dialect::Engine::Odbc)
        return; // nothing on this computer can copy it
    const QString carpeta
        = m_carpeta.isEmpty()
              ? QDir(Platform::current().programFolder()).filePath(QStringLiteral("fotos"))
              : m_carpeta;
    QString base = c.dialect().engine() == Dialect::Engine::SQLite
                       ? QFileInfo(c.databaseName()).completeBaseName()
                       : c.databaseName();
    if (base.isEmpty())
        base = QStringLiteral("hosteleria");
    const QString ext = ExtensionCopia(c);
    const QString archivo = QDir(carpeta).filePath(
        prefijoCopia(base) + QDateTime::currentDateTime().toString(kFormatoFecha) + ext);
    QString error;
    if (!CopiarBaseDatos(c, archivo, &error)) {
        GrabarError(kCodigoCopia, error);
        return;
    }
    m_archivo = archivo;
    podarCopias(carpeta, base, ext, CopiasConservadas);
}

namespace {

// The upgrade's lock as each session holds it: how many holders it has (the server counts a
// session's locks alike, so only the first takes it and the last gives it back), and the number
// the session got when it took the lock from the server, kept while it holds it: what was read
// of the schema under one number has seen every change made since, as no other computer
// changes the schema while the lock is held.
struct Tenencia
{
    int veces = 0;
    quint64 mandato = 0;
};
QMutex g_cerrojos;
QHash<quint64, Tenencia> g_tenencias;
quint64 g_ultimoMandato = 0;

// The number of the lock the session holds now; 0 when it holds none.
quint64 mandatoActual(quint64 sesion)
{
    QMutexLocker l(&g_cerrojos);
    return g_tenencias.value(sesion).mandato;
}

} // namespace

CerrojoActualizacion::CerrojoActualizacion(Connection &c)
    : m_c(c)
    , m_sesion(c.sessionId())
{
    if (c.dialect().engine() != Dialect::Engine::PostgreSQL)
        return;
    {
        QMutexLocker l(&g_cerrojos);
        auto it = g_tenencias.find(m_sesion);
        if (it != g_tenencias.end() && it->veces > 0) {
            ++it->veces;
            m_tomado = true;
            return;
        }
    }
    try {
        // Waits no longer than the session's lock_timeout.
        c.query(QStringLiteral("select pg_advisory_lock(?)"), {QVariant(Clave)});
        // The session that holds it: a lost one is opened again before the statement.
        m_sesion = c.sessionId();
        m_tomado = true;
        QMutexLocker l(&g_cerrojos);
        g_tenencias[m_sesion] = {1, ++g_ultimoMandato};
    } catch (const DbError &e) {
        // Any other failure leaves each step to its own transaction, as without the lock.
        m_enUso = c.dialect().isLockConflict(e.message());
    }
}

CerrojoActualizacion::~CerrojoActualizacion()
{
    if (!m_tomado)
        return;
    {
        QMutexLocker l(&g_cerrojos);
        if (--g_tenencias[m_sesion].veces > 0)
            return;
        g_tenencias.remove(m_sesion);
    }
    // A session that has ended took its lock with it.
    if (m_c.sessionId() != m_sesion)
        return;
    try {
        m_c.query(QStringLiteral("select pg_advisory_unlock(?)"), {QVariant(Clave)});
    } catch (const DbError &) {
        // The server releases it when the session ends.
    }
}

PasosEsquema::PasosEsquema(Connection &c, Catalogue::Database base, CopiaPrevia *copia)
    : m_c(c)
    , m_base(base)
    , m_copia(copia)
{}

const Catalogue::Table &PasosEsquema::definicion(const QString &tabla) const
{
    const Catalogue::Table *t = Catalogue::table(m_base, tabla);
    if (!t)
        throw DbError(QStringLiteral("Tabla desconocida: %1").arg(tabla));
    return *t;
}

QStringList PasosEsquema::columnasCreadas(const QString &tabla) const
{
    QStringList out;
    if (const Catalogue::Table *t = Catalogue::table(m_base, tabla))
        for (const Catalogue::Column &c : t->createdColumns())
            out << c.name;
    return out;
}

QString TextoBaseEnUso()
{
    return QStringLiteral("La base de datos está en uso por otro equipo y no se ha podido "
                          "preparar.\n\nEspere a que el otro equipo termine y vuelva a abrir el "
                          "programa.");
}

bool PasosEsquema::bloqueo(const QString &texto)
{
    m_trap.set(texto);
    if (m_c.dialect().isLockConflict(texto))
        m_enUso = true;
    return m_enUso;
}

bool PasosEsquema::saltar()
{
    if (m_enUso)
        m_trap.set(TextoBaseEnUso());
    return m_enUso;
}

namespace {

struct CatalogoGuardado
{
    quint64 generacion = 0;
    quint64 mandato = 0;
    quint64 uso = 0;
    QHash<QString, QSet<QString>> columnas;
    QSet<QString> indices;
};

// By session; the one used longest ago goes first (a closed session is never used again, and
// its number is never given to another).
QMutex g_catalogos;
QHash<quint64, CatalogoGuardado> g_guardados;
quint64 g_usos = 0;
constexpr qsizetype kCatalogosGuardados = 4;

} // namespace

void PasosEsquema::leerCatalogo()
{
    if (m_catalogoLeido || m_enUso)
        return;
    m_catalogoLeido = true;
    const QString sql = m_c.dialect().catalogueQuery();
    if (sql.isEmpty())
        return;
    {
        QMutexLocker l(&g_catalogos);
        const auto g = g_guardados.find(m_c.sessionId());
        if (g != g_guardados.end() && g->generacion == m_c.schemaGeneration()) {
            g->uso = ++g_usos;
            m_esquema = Esquema{g->columnas, g->indices};
            m_mandato = g->mandato;
            return;
        }
    }
    // Read under the lock, it holds until the lock goes (see completo()).
    m_mandato = mandatoActual(m_c.sessionId());
    Esquema e;
    try {
        const Recordset rs = m_c.query(sql);
        for (int i = 0; i < rs.RecordCount(); ++i) {
            const QVariantList fila = rs.row(i);
            const QString nombre = fila.value(1).toString().toLower();
            if (fila.value(0).toString() == QLatin1String("i"))
                e.indices.insert(nombre);
            else
                e.columnas[nombre].insert(fila.value(2).toString().toLower());
        }
    } catch (const DbError &err) {
        // Without it every step asks the database itself, as it always could; another
        // computer's lock leaves the run for the next start like any step's.
        if (m_c.dialect().isLockConflict(err.message()))
            bloqueo(err.message());
        return;
    }
    m_esquema = std::move(e);
    guardarCatalogo();
}

void PasosEsquema::guardarCatalogo() const
{
    if (!m_esquema)
        return;
    if (m_c.sessionId() == 0)
        return;
    QMutexLocker l(&g_catalogos);
    g_guardados.insert(
        m_c.sessionId(),
        {m_c.schemaGeneration(), m_mandato, ++g_usos, m_esquema->columnas, m_esquema->indices});
    while (g_guardados.size() > kCatalogosGuardados) {
        auto viejo = g_guardados.begin();
        for (auto it = g_guardados.begin(); it != g_guardados.end(); ++it)
            if (it->uso < viejo->uso)
                viejo = it;
        g_guardados.erase(viejo);
    }
}

bool PasosEsquema::bajoCerrojo() const
{
    return mandatoActual(m_c.sessionId()) != 0;
}

bool PasosEsquema::completo() const
{
    return m_esquema && m_mandato != 0 && m_mandato == mandatoActual(m_c.sessionId());
}

bool PasosEsquema::conocida(const QString &tabla, const QStringList &columnas) const
{
    if (!m_esquema)
        return false;
    const auto t = m_esquema->columnas.constFind(tabla.toLower());
    if (t == m_esquema->columnas.constEnd())
        return false;
    return std::all_of(columnas.cbegin(), columnas.cend(), [&](const QString &c) {
        return t->contains(c.toLower());
    });
}

void PasosEsquema::anotar(const QString &tabla, const QStringList &columnas)
{
    if (!m_esquema)
        return;
    QSet<QString> &t = m_esquema->columnas[tabla.toLower()];
    for (const QString &c : columnas)
        t.insert(c.toLower());
    guardarCatalogo();
}

void PasosEsquema::anotarIndice(const QString &indice)
{
    if (!m_esquema)
        return;
    m_esquema->indices.insert(indice.toLower());
    guardarCatalogo();
}

void PasosEsquema::contarAntes(const QList<Consulta> &consultas)
{
    m_cuentas.clear();
    leerCatalogo();
    if (consultas.isEmpty() || saltar())
        return;
    QStringList cuentas;
    QVariantList valores;
    for (int i = 0; i < consultas.size(); ++i) {
        cuentas
            << QStringLiteral("(select count(*) from (%1) q%2)").arg(consultas.at(i).sql).arg(i);
        valores << consultas.at(i).valores;
    }
    try {
        const Recordset rs
            = m_c.query(QStringLiteral("select ") + cuentas.join(QStringLiteral(", ")), valores);
        if (rs.isEmpty())
            return;
        const QVariantList fila = rs.row(0);
        for (int i = 0; i < consultas.size(); ++i)
            m_cuentas.append({consultas.at(i), fila.value(i).toLongLong()});
    } catch (const DbError &err) {
        if (m_c.dialect().isLockConflict(err.message()))
            bloqueo(err.message());
    }
}

std::optional<qint64> PasosEsquema::filasPrevias(const Consulta &q) const
{
    for (const auto &[consulta, filas] : m_cuentas)
        if (consulta == q)
            return filas;
    return std::nullopt;
}

PasosEsquema::Sonda PasosEsquema::sondear(const QString &tabla, const QStringList &columnas)
{
    if (saltar())
        return Sonda::Fallo;
    leerCatalogo();
    if (saltar())
        return Sonda::Fallo;
    if (conocida(tabla, columnas))
        return Sonda::Existe;
    // Read under the lock still held: what it lacks is missing, without a statement. Until the
    // first change the probe is made all the same: it also tells, before the copy is taken,
    // whether another computer holds the table (the engine locks a table before it looks for
    // its columns).
    if (completo() && m_cambiado)
        return Sonda::Falta;
    try {
        m_c.query(sondaSql(tabla, columnas));
        return Sonda::Existe;
    } catch (const DbError &e) {
        if (bloqueo(e.message()))
            return Sonda::Fallo;
        // The probe failed: the catalogue says whether that is because something is missing.
        const auto f = falta(tabla, columnas);
        if (!f || *f)
            return f ? Sonda::Falta : Sonda::Fallo;
    }
    // All there by the catalogue: another computer may have just added what the probe
    // missed. A second probe tells that from a failure that stays.
    try {
        m_c.query(sondaSql(tabla, columnas));
        m_trap.clear();
        return Sonda::Existe;
    } catch (const DbError &e) {
        bloqueo(e.message());
        return Sonda::Fallo;
    }
}

std::optional<Recordset> PasosEsquema::consultar(const QString &sql, const QVariantList &params)
{
    if (saltar())
        return std::nullopt;
    try {
        return m_c.query(sql, params);
    } catch (const DbError &e) {
        bloqueo(e.message());
        return std::nullopt;
    }
}

std::optional<bool> PasosEsquema::falta(const QString &tabla, const QStringList &columnas)
{
    if (completo())
        return !conocida(tabla, columnas);
    std::optional<QStringList> hay;
    try {
        hay = TableColumns::driverColumns(m_c, tabla);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!hay)
        return true;
    for (const QString &c : columnas)
        if (!hay->contains(c, Qt::CaseInsensitive))
            return true;
    return false;
}

bool PasosEsquema::fallaPorFalta(const QString &tabla, const QStringList &columnas)
{
    return m_trap.pending() && !m_enUso && falta(tabla, columnas).value_or(false);
}

void PasosEsquema::aplazar(const QString &paso)
{
    m_aplazados << paso;
    m_motivos << (m_trap.pending() ? m_trap.description() : QString());
}

void RegistrarAplazados(const ResultadoActualizacion &r)
{
    if (r.aplazados.isEmpty())
        return;
    // In the order first met, so the line reads like the run.
    QStringList motivos;
    QHash<QString, QStringList> pasos;
    for (qsizetype i = 0; i < r.aplazados.size(); ++i) {
        const QString motivo = r.motivos.value(i).simplified();
        if (!pasos.contains(motivo))
            motivos << motivo;
        pasos[motivo] << r.aplazados.at(i);
    }
    QStringList lineas;
    for (const QString &m : motivos)
        lineas << QStringLiteral("%1: %2").arg(pasos.value(m).join(QStringLiteral(", ")),
                                               m.isEmpty() ? QStringLiteral("(sin motivo)") : m);
    qCWarning(lcActualizacion).noquote()
        << QStringLiteral("Pasos de la actualización aplazados hasta el próximo inicio:\n%1")
               .arg(lineas.join(QLatin1Char('\n')));
}

bool PasosEsquema::cambiar(const std::function<void()> &cambios, Copia copia, Sentencias sentencias)
{
    if (saltar())
        return false;
    m_cambiado = true;
    if (m_copia && copia == Copia::Antes)
        m_copia->asegurar(m_c);
    // Whatever it writes, the look-ups counted before may now count otherwise.
    m_cuentas.clear();
    if (m_trap.run([&] {
            if (sentencias == Sentencias::Una) {
                cambios();
                return;
            }
            Transaction t(m_c);
            cambios();
            t.commit();
        }))
        return true;
    if (!bloqueo(m_trap.description()) && m_cambioFallido.isEmpty())
        m_cambioFallido = m_trap.description();
    return false;
}

bool PasosEsquema::ejecutar(const QString &sql, const QVariantList &valores)
{
    return cambiar([&] { m_c.execute(sql, valores); }, Copia::Antes, Sentencias::Una);
}

bool PasosEsquema::cambiarPaso(const QString &paso,
                               const std::function<void()> &cambios,
                               Copia copia,
                               Sentencias sentencias)
{
    const bool antes = m_enUso;
    if (cambiar(cambios, copia, sentencias))
        return true;
    // The step that met another computer's lock waits for the next start like those after it.
    if (m_enUso && !antes)
        aplazar(paso);
    return false;
}

std::optional<QStringList> PasosEsquema::faltantes(const QString &tabla,
                                                   const QStringList &columnas)
{
    if (columnas.size() == 1)
        return columnas; // its own probe has just said so
    QStringList out;
    // Read under the lock still held: the catalogue tells which, without a probe each (the
    // probe of them all has just told whether another computer holds the table).
    if (completo()) {
        for (const QString &c : columnas)
            if (!conocida(tabla, {c}))
                out << c;
        return out;
    }
    for (const QString &c : columnas) {
        switch (sondear(tabla, {c})) {
        case Sonda::Existe:
            break;
        case Sonda::Falta:
            out << c;
            break;
        case Sonda::Fallo:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QStringList>
PasosEsquema::columnasQueFaltan(const QString &paso, const QString &tabla, const QStringList &cols)
{
    m_trap.clear();
    switch (sondear(tabla, cols)) {
    case Sonda::Existe:
        return QStringList();
    case Sonda::Fallo:
        aplazar(paso);
        return std::nullopt;
    case Sonda::Falta:
        break;
    }
    const auto faltan = faltantes(tabla, cols);
    if (!faltan)
        aplazar(paso);
    return faltan;
}

bool PasosEsquema::cambiarEsquema(const QString &paso,
                                  const std::function<QStringList()> &esquema,
                                  const std::function<void()> &despues)
{
    QStringList sentencias;
    try {
        sentencias = esquema();
    } catch (const DbError &e) {
        // A name the catalogue does not know fails the step like a statement the engine refused.
        return cambiarPaso(paso, [&] { throw e; });
    }
    // In one statement the change needs no BEGIN and COMMIT of its own (on a server, two
    // round trips fewer).
    const QString bloque
        = sentencias.size() == 1 ? sentencias.first() : m_c.dialect().block(sentencias);
    return cambiarPaso(
        paso,
        [&] {
            if (!bloque.isEmpty())
                m_c.execute(bloque);
            else
                for (const QString &sql : sentencias)
                    m_c.execute(sql);
            if (despues)
                despues();
        },
        Copia::Antes,
        !bloque.isEmpty() && !despues ? Sentencias::Una : Sentencias::Varias);
}

bool PasosEsquema::columnas(const QString &paso,
                            const QString &tabla,
                            const QStringList &cols,
                            const std::function<void(const QStringList &)> &despues)
{
    return columnasY(paso, tabla, cols, {}, despues);
}

bool PasosEsquema::columnasY(const QString &paso,
                             const QString &tabla,
                             const QStringList &cols,
                             const QStringList &sentencias,
                             const std::function<void(const QStringList &)> &despues)
{
    const auto faltan = columnasQueFaltan(paso, tabla, cols);
    if (!faltan || faltan->isEmpty())
        return false;
    std::function<void()> luego;
    if (despues)
        luego = [&] { despues(*faltan); };
    const bool hecho = cambiarEsquema(
        paso, [&] { return altas(tabla, *faltan, {}) + sentencias; }, luego);
    if (hecho)
        anotar(tabla, *faltan);
    return hecho;
}

namespace {

// A value written into a column definition: the upgrade's own constants (whole numbers, yes/no
// as -1/0, a text of digits or none), which a statement of definitions cannot take as bound
// values.
QString literal(const QVariant &valor)
{
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return QString::number(valor.toBool() ? Dialect::True : Dialect::False);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(valor.toLongLong());
    case QMetaType::QString: {
        const QString texto = valor.toString();
        if (std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); }))
            return QLatin1Char('\'') + texto + QLatin1Char('\'');
        break;
    }
    default:
        break;
    }
    throw DbError(QStringLiteral("Valor inicial no admitido: %1").arg(valor.toString()));
}

} // namespace

QStringList PasosEsquema::altas(const QString &tabla,
                                const QStringList &faltan,
                                const QVariantList &valores,
                                QStringList *asignaciones,
                                QVariantList *asignados) const
{
    const bool servidor = m_c.dialect().engine() == Dialect::Engine::PostgreSQL;
    const Catalogue::Table &t = definicion(tabla);
    QStringList out, columnas, sinValor;
    for (qsizetype i = 0; i < faltan.size(); ++i) {
        const QString &nombre = faltan.at(i);
        const Catalogue::Column *c = t.column(nombre);
        if (!c)
            throw DbError(QStringLiteral("Columna desconocida: %1.%2").arg(tabla, nombre));
        const QVariant valor = valores.value(i);
        if (servidor) {
            // The rows there read the default kept beside the table; dropped at once, so a
            // row added later gets Null. The columns go in one statement, their defaults in
            // another (the server takes a column's default away only once it is there).
            QString alta
                = QStringLiteral("add column %1 %2").arg(nombre, m_c.dialect().columnType(c->type));
            if (valor.isValid()) {
                alta += QStringLiteral(" default ") + literal(valor);
                sinValor << QStringLiteral("alter column %1 drop default").arg(nombre);
            }
            columnas << alta;
        } else {
            out << Catalogue::addColumnStatement(t, *c, m_c.dialect());
            if (valor.isValid() && asignaciones && asignados) {
                *asignaciones << QStringLiteral("%1 = ?").arg(nombre);
                *asignados << valor;
            }
        }
    }
    for (const QStringList *partes : {&columnas, &sinValor})
        if (!partes->isEmpty())
            out << QStringLiteral("alter table %1 %2")
                       .arg(t.name, partes->join(QStringLiteral(", ")));
    return out;
}

bool PasosEsquema::columnasConValor(const QString &paso,
                                    const QString &tabla,
                                    const QStringList &cols,
                                    const QVariantList &valores)
{
    Q_ASSERT(cols.size() == valores.size());
    const auto faltan = columnasQueFaltan(paso, tabla, cols);
    if (!faltan || faltan->isEmpty())
        return false;
    QVariantList deFaltan;
    for (const QString &c : *faltan)
        deFaltan << valores.at(cols.indexOf(c));
    QStringList asignaciones;
    QVariantList asignados;
    // Elsewhere than on a server one update gives the rows there every value at once.
    const auto despues = [&] {
        m_c.execute(
            QStringLiteral("update %1 set %2").arg(tabla, asignaciones.join(QStringLiteral(", "))),
            asignados);
    };
    const bool conValor = m_c.dialect().engine() != Dialect::Engine::PostgreSQL
                          && std::any_of(deFaltan.cbegin(), deFaltan.cend(), [](const QVariant &v) {
                                 return v.isValid();
                             });
    const bool hecho = cambiarEsquema(
        paso,
        [&] { return altas(tabla, *faltan, deFaltan, &asignaciones, &asignados); },
        conValor ? std::function<void()>(despues) : nullptr);
    if (hecho)
        anotar(tabla, *faltan);
    return hecho;
}

bool PasosEsquema::columna(const QString &paso,
                           const QString &tabla,
                           const QString &col,
                           const std::function<void()> &despues)
{
    if (!despues)
        return columnas(paso, tabla, {col});
    return columnas(paso, tabla, {col}, [&](const QStringList &) { despues(); });
}

bool PasosEsquema::columna(const QString &paso,
                           const QString &tabla,
                           const QString &col,
                           const QStringList &despues)
{
    return columnasY(paso, tabla, {col}, despues, {});
}

bool PasosEsquema::tabla(const QString &paso,
                         const QString &tabla,
                         const QStringList &columnasSonda,
                         const std::function<void()> &semilla)
{
    m_trap.clear();
    switch (sondear(tabla, columnasSonda)) {
    case Sonda::Existe:
        return false;
    case Sonda::Fallo:
        aplazar(paso);
        return false;
    case Sonda::Falta:
        break;
    }
    if (!columnasSonda.isEmpty()) {
        // Read under the lock still held, the catalogue tells a missing table from missing
        // columns without another probe.
        const Sonda entera
            = completo() ? (conocida(tabla, {}) ? Sonda::Existe : Sonda::Falta) : sondear(tabla);
        switch (entera) {
        case Sonda::Fallo:
            aplazar(paso);
            return false;
        case Sonda::Falta:
            break;
        case Sonda::Existe:
            // The table is there without some of the probed columns: add those.
            columnas(paso, tabla, columnasSonda);
            return false;
        }
    }
    const bool hecho = cambiarEsquema(
        paso,
        [&] {
            const Catalogue::Table &t = definicion(tabla);
            return QStringList{Catalogue::createStatement(t, m_c.dialect())}
                   + Catalogue::indexStatements(t, m_c.dialect());
        },
        semilla);
    if (hecho)
        anotar(tabla, columnasCreadas(tabla));
    return hecho;
}

bool PasosEsquema::indices(const QString &paso, const QString &tabla)
{
    m_trap.clear();
    const QString consulta = m_c.dialect().indexLookup();
    if (consulta.isEmpty())
        return false;
    leerCatalogo();
    QList<Catalogue::IndexStatement> faltan;
    for (const Catalogue::IndexStatement &ix :
         Catalogue::allIndexStatements(definicion(tabla), m_c.dialect())) {
        if (m_esquema) {
            if (!m_esquema->indices.contains(ix.name))
                faltan << ix;
            continue;
        }
        const auto rs = consultar(consulta, {ix.name});
        if (!rs) {
            aplazar(paso);
            return false;
        }
        if (rs->isEmpty())
            faltan << ix;
    }
    bool creado = false;
    for (const Catalogue::IndexStatement &ix : faltan)
        if (cambiarPaso(
                paso, [&] { m_c.execute(ix.sql); }, Copia::Sin, Sentencias::Una)) {
            anotarIndice(ix.name);
            creado = true;
        }
    return creado;
}

bool PasosEsquema::fila(const QString &paso,
                        const QString &tabla,
                        const QString &consulta,
                        const QVariantList &valores,
                        const std::function<void()> &insertar)
{
    m_trap.clear();
    const auto rs = consultar(consulta, valores);
    if (!rs) {
        if (!fallaPorFalta(tabla))
            aplazar(paso);
        return false;
    }
    if (!rs->isEmpty())
        return false;
    bool añadida = false;
    return añadirFila(paso, consulta, valores, insertar, &añadida) && añadida;
}

bool PasosEsquema::añadirFila(const QString &paso,
                              const QString &consulta,
                              const QVariantList &valores,
                              const std::function<void()> &insertar,
                              bool *añadida)
{
    const bool sola = bajoCerrojo();
    const auto cambio = [&] {
        if (!sola && !m_c.query(consulta, valores).isEmpty())
            return;
        insertar();
        if (añadida)
            *añadida = true;
    };
    const Sentencias como = sola ? Sentencias::Una : Sentencias::Varias;
    return paso.isEmpty() ? cambiar(cambio, Copia::Sin, como)
                          : cambiarPaso(paso, cambio, Copia::Sin, como);
}
