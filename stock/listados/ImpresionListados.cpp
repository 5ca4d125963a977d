#include "ImpresionListados.h"

#include "Catalogue.h"
#include "Connection.h"
#include "DbError.h"
#include "ErrorLog.h"
#include "Platform.h"
#include "ReportEngine.h"
#include "frmparar.h"

#include <QDir>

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

TablaInformes::TablaInformes()
    : m_conexion(Platform::current().newConnection())
{
    if (!m_conexion->open(Staging))
        throw DbError(m_conexion->lastError());
    crearSiFalta(*m_conexion);
    // The old lines go in the print's one transaction.
    m_transaccion = std::make_unique<Transaction>(*m_conexion);
    m_conexion->execute(QStringLiteral("delete from informes"));
}

// Lines not confirmed by guardar() are undone with the transaction, which brings the last
// print's lines back: they are deleted again, so a print that fails leaves the table empty.
TablaInformes::~TablaInformes()
{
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

void TablaInformes::guardar()
{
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

bool MostrarInforme(QWidget *pantalla, const QString &nombre, TablaInformes &tabla)
{
    QString fallo;
    try {
        tabla.guardar();
        Impresion().progreso(pantalla);
        const Report informe = ReportEngine::load(
            Impresion().carpetaDefiniciones(), nombre, tabla.conexionCompartida());
        Impresion().visor(informe, pantalla);
        return true;
    } catch (const ReportError &e) {
        fallo = e.message();
    } catch (const DbError &e) {
        fallo
            = QStringLiteral("No se pudo preparar el informe \"%1\": %2").arg(nombre, e.message());
    } catch (const std::exception &e) {
        fallo = QStringLiteral("No se pudo mostrar el informe \"%1\": %2")
                    .arg(nombre, QString::fromLocal8Bit(e.what()));
    }
    GrabarError(QStringLiteral("Informe ") + nombre, fallo);
    Platform::current().dialogs().error(fallo, {}, pantalla);
    return false;
}
