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

CerrojoActualizacion::CerrojoActualizacion(Connection &c)
    : m_c(c)
{
    if (c.dialect().engine() != Dialect::Engine::PostgreSQL)
        return;
    try {
        // Waits no longer than the session's lock_timeout.
        c.query(QStringLiteral("select pg_advisory_lock(?)"), {QVariant(Clave)});
        m_tomado = true;
    } catch (const DbError &e) {
        // Any other failure leaves each step to its own transaction, as without the lock.
        m_enUso = c.dialect().isLockConflict(e.message());
    }
}

CerrojoActualizacion::~CerrojoActualizacion()
{
    if (!m_tomado)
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

PasosEsquema::Sonda PasosEsquema::sondear(const QString &tabla, const QStringList &columnas)
{
    if (saltar())
        return Sonda::Fallo;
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

bool PasosEsquema::cambiar(const std::function<void()> &cambios, Copia copia)
{
    if (saltar())
        return false;
    if (m_copia && copia == Copia::Antes)
        m_copia->asegurar(m_c);
    if (m_trap.run([&] {
            Transaction t(m_c);
            cambios();
            t.commit();
        }))
        return true;
    bloqueo(m_trap.description());
    return false;
}

bool PasosEsquema::cambiarPaso(const QString &paso,
                               const std::function<void()> &cambios,
                               Copia copia)
{
    const bool antes = m_enUso;
    if (cambiar(cambios, copia))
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

bool PasosEsquema::columnas(const QString &paso,
                            const QString &tabla,
                            const QStringList &cols,
                            const std::function<void(const QStringList &)> &despues)
{
    const auto faltan = columnasQueFaltan(paso, tabla, cols);
    if (!faltan || faltan->isEmpty())
        return false;
    return cambiarPaso(paso, [&] {
        const Catalogue::Table &t = definicion(tabla);
        for (const QString &nombre : *faltan) {
            const Catalogue::Column *c = t.column(nombre);
            if (!c)
                throw DbError(QStringLiteral("Columna desconocida: %1.%2").arg(tabla, nombre));
            m_c.execute(Catalogue::addColumnStatement(t, *c, m_c.dialect()));
        }
        if (despues)
            despues(*faltan);
    });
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

bool PasosEsquema::columnasConValor(const QString &paso,
                                    const QString &tabla,
                                    const QStringList &cols,
                                    const QVariantList &valores)
{
    Q_ASSERT(cols.size() == valores.size());
    const auto faltan = columnasQueFaltan(paso, tabla, cols);
    if (!faltan || faltan->isEmpty())
        return false;
    return cambiarPaso(paso, [&] {
        const Catalogue::Table &t = definicion(tabla);
        const bool servidor = m_c.dialect().engine() == Dialect::Engine::PostgreSQL;
        QStringList asignaciones;
        QVariantList valoresFaltan;
        for (const QString &nombre : *faltan) {
            const Catalogue::Column *c = t.column(nombre);
            if (!c)
                throw DbError(QStringLiteral("Columna desconocida: %1.%2").arg(tabla, nombre));
            const QVariant valor = valores.at(cols.indexOf(nombre));
            const QString alta = Catalogue::addColumnStatement(t, *c, m_c.dialect());
            if (servidor) {
                // The rows there read the default kept beside the table; dropped at once, so
                // a row added later gets Null.
                m_c.execute(alta + QStringLiteral(" default ") + literal(valor));
                m_c.execute(QStringLiteral("alter table %1 alter column %2 drop default")
                                .arg(tabla, nombre));
            } else {
                m_c.execute(alta);
                asignaciones << QStringLiteral("%1 = ?").arg(nombre);
                valoresFaltan << valor;
            }
        }
        if (!asignaciones.isEmpty())
            m_c.execute(QStringLiteral("update %1 set %2")
                            .arg(tabla, asignaciones.join(QStringLiteral(", "))),
                        valoresFaltan);
    });
}

bool PasosEsquema::columna(const QString &paso,
                           const QString &tabla,
                           const QString &col,
                           const std::function<void()> &despues)
{
    return columnas(paso, tabla, {col}, [&](const QStringList &) {
        if (despues)
            despues();
    });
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
        switch (sondear(tabla)) {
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
    return cambiarPaso(paso, [&] {
        const Catalogue::Table &t = definicion(tabla);
        m_c.execute(Catalogue::createStatement(t, m_c.dialect()));
        for (const QString &indice : Catalogue::indexStatements(t, m_c.dialect()))
            m_c.execute(indice);
        if (semilla)
            semilla();
    });
}

bool PasosEsquema::indices(const QString &paso, const QString &tabla)
{
    m_trap.clear();
    const QString consulta = m_c.dialect().indexLookup();
    if (consulta.isEmpty())
        return false;
    QList<Catalogue::IndexStatement> faltan;
    for (const Catalogue::IndexStatement &ix :
         Catalogue::allIndexStatements(definicion(tabla), m_c.dialect())) {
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
                paso, [&] { m_c.execute(ix.sql); }, Copia::Sin))
            creado = true;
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
    const bool hecho = cambiarPaso(
        paso,
        [&] {
            if (!m_c.query(consulta, valores).isEmpty())
                return;
            insertar();
            añadida = true;
        },
        Copia::Sin);
    return hecho && añadida;
}
