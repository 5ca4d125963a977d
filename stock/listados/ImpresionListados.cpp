#include "ImpresionListados.h"

#include "Catalogue.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "ExplicarFallo.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "frmparar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString Staging = QStringLiteral("informes");

void crearSiFalta(Connection &c)
{
    try {
        c.query(QStringLiteral("select texto1 from informes where 1 = 0"));
    } catch (const DbError &e) {
        if (!c.dialect().isMissingObject(e.message()))
            throw;
        const Catalogue::Table *t = Catalogue::table(Catalogue::Database::Informes, Staging);
        c.execute(Catalogue::createStatement(*t, c.dialect()));
    }
}

} // namespace

CabeceraEmpresa LeerCabeceraEmpresa(Connection &conexion)
{
    const Recordset rs = conexion.query(QStringLiteral("select nombre, direccion from opciones"));
    if (rs.isEmpty())
        return {};
    return {rs.text(QStringLiteral("nombre")), rs.text(QStringLiteral("direccion"))};
}

// What the report sees of lines written in order: it lives as long as the report, which may
// outlive the print.
class TablaInformes::EnCurso : public ReportStaging
{
public:
    EnCurso(TablaInformes *tabla, QVector<Run> grupos)
        : m_grupos(std::move(grupos))
        , m_tabla(tabla)
    {}
    QVector<Run> runs() const override { return m_grupos; }
    qint64 staged() const override { return m_tabla ? m_tabla->m_filas : m_escritas; }
    void stage(qint64 filas) override
    {
        if (m_tabla) {
            m_tabla->escribirHasta(filas < 0 ? m_tabla->m_total : filas);
        } else if (filas < 0 || filas > m_escritas) {
            throw DbError(QStringLiteral("La impresión terminó antes de escribir sus líneas."));
        }
    }
    // The print is over: the lines written are all there will be.
    void soltar()
    {
        m_escritas = m_tabla->m_filas;
        m_tabla = nullptr;
    }

private:
    const QVector<Run> m_grupos;
    TablaInformes *m_tabla;
    qint64 m_escritas = 0;
};

TablaInformes::TablaInformes()
    : m_conexion(Platform::current().newConnection())
{
    if (!m_conexion->open(Staging))
        throw DbError(m_conexion->lastError());
    crearSiFalta(*m_conexion);
    // SQLite sorts a report's lines in as much memory as its page cache may hold, and the
    // lines of a year's print are 200 MB: this connection, which only appends lines and reads
    // them back in order, sorts past 8 MB in temporary files.
    if (m_conexion->dialect().engine() == Dialect::Engine::SQLite)
        m_conexion->execute(QStringLiteral("pragma cache_size = -8192"));
    // The old lines go in the print's one transaction.
    m_transaccion = std::make_unique<Transaction>(*m_conexion);
    m_conexion->execute(QStringLiteral("delete from informes"));
}

// Lines not confirmed by guardar() are undone with the transaction, which brings the last
// print's lines back: they are deleted again, so a print that fails leaves the table empty.
TablaInformes::~TablaInformes()
{
    if (m_enCurso)
        m_enCurso->soltar();
    if (!m_transaccion)
        return;
    m_transaccion.reset();
    // A table that cannot be emptied now keeps old lines until the next print empties it; the
    // failure that ended this print is the one told.
    try {
        m_conexion->execute(QStringLiteral("delete from informes"));
    } catch (...) {
    }
}

void TablaInformes::columnas(const QStringList &columnas)
{
    escribir();
    m_columnas = columnas;
}

void TablaInformes::agregar(const QVariantList &valores)
{
    if (valores.size() != m_columnas.size())
        throw DbError(QStringLiteral("Línea de informe con %1 valores para %2 columnas")
                          .arg(valores.size())
                          .arg(m_columnas.size()));
    m_pendientes.append(valores);
    if (m_pendientes.size() >= Lote)
        escribir();
}

QString TablaInformes::insert(const QStringList &columnas)
{
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    return QStringLiteral("insert into informes (%1) values (%2)")
        .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
}

void TablaInformes::escribir()
{
    if (m_pendientes.isEmpty())
        return;
    // One transaction for the whole print: a commit per batch costs more than the inserts.
    // One line to an insert, prepared once a batch: through the driver, inserts of many lines
    // each bind every value the same way and measured slower.
    if (!m_transaccion)
        m_transaccion = std::make_unique<Transaction>(*m_conexion);
    m_conexion->executeMany(insert(m_columnas), m_pendientes);
    m_filas += int(m_pendientes.size());
    m_pendientes.clear();
}

void TablaInformes::enOrden(qint64 total,
                            QVector<ReportStaging::Run> grupos,
                            std::function<QVariantList(qint64)> linea)
{
    escribir();
    m_total = m_filas + total;
    m_linea = std::move(linea);
    m_enCurso = std::make_shared<EnCurso>(this, std::move(grupos));
}

std::shared_ptr<ReportStaging> TablaInformes::comenzar()
{
    // The caller sorted the lines as SQLite compares texts; on another engine, whose order of
    // texts is its own, every line is in before the report reads any.
    if (!m_linea || m_filas >= m_total
        || m_conexion->dialect().engine() != Dialect::Engine::SQLite) {
        guardar();
        return {};
    }
    QObject::connect(&m_fondo, &QTimer::timeout, &m_fondo, [this] { seguir(); });
    m_fondo.start(0);
    return m_enCurso;
}

void TablaInformes::escribirHasta(qint64 lineas)
{
    if (!m_fallo.isEmpty())
        throw DbError(m_fallo);
    lineas = std::min(lineas, m_total);
    if (m_filas >= lineas)
        return;
    // Seconds of writing show the busy pointer.
    const bool largo = lineas - m_filas > 40 * Lote && qobject_cast<QGuiApplication *>(qApp);
    if (largo)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([largo] {
        if (largo)
            QGuiApplication::restoreOverrideCursor();
    });
    try {
        while (m_filas < lineas) {
            agregar(m_linea(m_filas + m_pendientes.size()));
            if (m_filas + m_pendientes.size() == m_total)
                escribir();
        }
        if (m_filas < m_total)
            return;
        m_fondo.stop();
        m_linea = {};
        m_transaccion->commit();
        m_transaccion.reset();
    } catch (const DbError &e) {
        // The transaction stays open until the print ends, which undoes it.
        m_fallo = e.message();
        m_fondo.stop();
        throw;
    }
}

void TablaInformes::seguir()
{
    // A slice short enough for the window to stay smooth.
    QElapsedTimer t;
    t.start();
    try {
        while (m_filas < m_total && t.elapsed() < 15)
            escribirHasta(m_filas + Lote);
    } catch (const DbError &) {
        // Told when the report or guardar() needs the lines.
    }
}

void TablaInformes::guardar()
{
    if (m_linea)
        escribirHasta(m_total);
    else if (!m_fallo.isEmpty())
        throw DbError(m_fallo);
    escribir();
    if (!m_transaccion)
        return;
    m_transaccion->commit();
    m_transaccion.reset();
}

namespace {

PasosImpresion predeterminados()
{
    PasosImpresion p;
    p.progreso = [](QWidget *pantalla) {
        frmparar parar(pantalla);
        parar.showModal();
    };
    p.visor = [](const Report &informe, QWidget *pantalla) {
        ReportEngine::preview(informe, pantalla);
    };
    p.carpetaDefiniciones = [] {
        return QDir(Platform::current().programFolder()).filePath(QStringLiteral("reports"));
    };
    return p;
}

} // namespace

PasosImpresion &Impresion()
{
    static PasosImpresion pasos = predeterminados();
    return pasos;
}

void RestablecerImpresion()
{
    Impresion() = predeterminados();
}

int CompararTextos(const QString &a, const QString &b, bool sinMayusculas)
{
    if (&a == &b)
        return 0;
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    // UTF-16 units sort as code points do, but for the surrogates (characters past U+FFFF),
    // which sort after U+E000 to U+FFFF.
    auto punto = [sinMayusculas](QChar c) {
        const int u = c.unicode();
        if (sinMayusculas && u >= 'A' && u <= 'Z')
            return u + ('a' - 'A');
        return u >= 0xE000 ? u - 0x800 : u >= 0xD800 ? u + 0x2000 : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.at(i) == b.at(i))
            continue;
        const int x = punto(a.at(i)), y = punto(b.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

QStringList OrdenGrupos(const QString &nombre)
{
    try {
        const ReportDefinition d = ReportDefinition::fromFile(
            ReportEngine::definitionFile(Impresion().carpetaDefiniciones(), nombre));
        return d.group ? d.group->order : QStringList();
    } catch (const ReportError &) {
        return {};
    }
}

bool MostrarInforme(QWidget *pantalla, const QString &nombre, TablaInformes &tabla)
{
    QString fallo;
    try {
        std::exception_ptr informeFallido;
        {
            const std::shared_ptr<ReportStaging> enCurso = tabla.comenzar();
            Impresion().progreso(pantalla);
            try {
                const Report informe = ReportEngine::load(
                    Impresion().carpetaDefiniciones(), nombre, tabla.conexionCompartida(), enCurso);
                Impresion().visor(informe, pantalla);
            } catch (...) {
                informeFallido = std::current_exception();
            }
        }
        // Whatever the report did, the print's lines are all written and committed.
        tabla.guardar();
        if (informeFallido)
            std::rethrow_exception(informeFallido);
        return true;
    } catch (const ReportError &e) {
        fallo = e.message();
    } catch (const DbError &e) {
        fallo = QStringLiteral("No se pudo preparar el informe \"%1\": %2")
                    .arg(nombre, ExplicarFallo(e.message()));
    } catch (const std::exception &e) {
        fallo = QStringLiteral("No se pudo mostrar el informe \"%1\": %2")
                    .arg(nombre, QString::fromLocal8Bit(e.what()));
    }
    GrabarError(QStringLiteral("Informe ") + nombre, fallo);
    Platform::current().dialogs().error(fallo, {}, pantalla);
    return false;
}
