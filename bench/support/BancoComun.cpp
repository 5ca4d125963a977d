#include "BancoComun.h"

#include "DataSource.h"
#include "PasosEsquema.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int Grabacion::consultas() const
{
    return int(std::count_if(
        sentencias.begin(), sentencias.end(), [](const Sentencia &s) { return s.consulta; }));
}

bool ConexionGrabadora::open(const QString &dataSourceName)
{
    ++m_g->aperturas;
    m_g->abiertas << dataSourceName;
    return Connection::open(dataSourceName);
}

Recordset ConexionGrabadora::query(const QString &sql, const QVariantList &params)
{
    m_g->sentencias.append({sql, params, true, dataSourceName()});
    return Connection::query(sql, params);
}

int ConexionGrabadora::execute(const QString &sql, const QVariantList &params)
{
    m_g->sentencias.append({sql, params, false, dataSourceName()});
    return Connection::execute(sql, params);
}

QMap<QString, QString> ServidorPg()
{
    QMap<QString, QString> out;
    for (const QString &part :
         qEnvironmentVariable("TEZ_TEST_PG").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
    return out;
}

namespace {

[[noreturn]] void salirBanco(const QString &texto)
{
    std::fprintf(
        stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(texto));
    std::exit(1);
}

} // namespace

QSqlDatabase administracionPg()
{
    const auto s = ServidorPg();
    QSqlDatabase db
        = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
    db.setHostName(s.value(QStringLiteral("host")));
    db.setPort(s.value(QStringLiteral("port")).toInt());
    db.setUserName(s.value(QStringLiteral("user")));
    db.setPassword(s.value(QStringLiteral("password")));
    db.setDatabaseName(QStringLiteral("postgres"));
    return db;
}

namespace {

void escribirFuente(const QString &fuente, const QMap<QString, QString> &entradas)
{
    QString error;
    if (!DataSource::write(fuente, entradas, DataSource::Scope::User, &error))
        salirBanco(error);
}

} // namespace

BasesBanco::BasesBanco(bool pg, QString carpeta)
    : m_pg(pg)
    , m_carpeta(std::move(carpeta))
{
    if (m_pg && ServidorPg().isEmpty())
        salirBanco(QStringLiteral("TEZ_TEST_PG is not set"));
}

BasesBanco::~BasesBanco()
{
    if (m_creadas.isEmpty())
        return;
    {
        QSqlDatabase db = administracionPg();
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString &n : std::as_const(m_creadas))
                q.exec(QStringLiteral("drop database if exists %1 with (force)").arg(n));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
}

void BasesBanco::nueva(const QString &fuente, const QString &archivo)
{
    if (!m_pg) {
        local(fuente,
              archivo.isEmpty()
                  ? QDir(m_carpeta).filePath(QStringLiteral("%1_%2.db").arg(fuente).arg(++m_n))
                  : archivo);
        return;
    }
    const QString nombre
        = QStringLiteral("bench_%1_%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    {
        QSqlDatabase db = administracionPg();
        if (!db.open())
            salirBanco(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("create database %1 template template1").arg(nombre)))
            salirBanco(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    m_creadas << nombre;
    const auto s = ServidorPg();
    escribirFuente(fuente,
                   {{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                    {QStringLiteral("Servername"),
                     m_proxy > 0 ? QStringLiteral("127.0.0.1") : s.value(QStringLiteral("host"))},
                    {QStringLiteral("Port"),
                     m_proxy > 0 ? QString::number(m_proxy) : s.value(QStringLiteral("port"))},
                    {QStringLiteral("Database"), nombre},
                    {QStringLiteral("Username"), s.value(QStringLiteral("user"))},
                    {QStringLiteral("Password"), s.value(QStringLiteral("password"))}});
}

void BasesBanco::copia(const QString &fuente, const QString &origen)
{
    if (!m_pg) {
        const QString file
            = QDir(m_carpeta).filePath(QStringLiteral("%1_%2.db").arg(fuente).arg(++m_n));
        QFile::remove(file);
        if (!QFile::copy(origen, file))
            salirBanco(QStringLiteral("cannot copy %1").arg(origen));
        local(fuente, file);
        return;
    }
    nueva(fuente);
    {
        // The new database is made again from the original, which the server copies whole.
        QSqlDatabase db = administracionPg();
        if (!db.open())
            salirBanco(db.lastError().text());
        QSqlQuery q(db);
        const QString nombre = m_creadas.constLast();
        if (!q.exec(QStringLiteral("drop database %1").arg(nombre))
            || !q.exec(QStringLiteral("create database %1 template %2").arg(nombre, origen)))
            salirBanco(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
}

void BasesBanco::local(const QString &fuente, const QString &archivo)
{
    if (!QFile::exists(archivo)) {
        Connection c;
        if (!c.openSqliteFile(archivo, true))
            salirBanco(c.lastError());
    }
    escribirFuente(fuente,
                   {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                    {QStringLiteral("Database"), archivo}});
}

void UsarOdbcPropio(const QString &carpeta)
{
    qputenv("ODBCINI", QDir(carpeta).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", carpeta.toLocal8Bit());
    QFile::copy(QStringLiteral("/etc/odbcinst.ini"),
                QDir(carpeta).filePath(QStringLiteral("odbcinst.ini")));
}

double MedianaMs(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.isEmpty() ? 0 : ns.at(ns.size() / 2) / 1e6;
}

qint64 TiempoCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void VaciarEventos()
{
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    for (int pasada = 0; pasada < 100; ++pasada) {
        QCoreApplication::sendPostedEvents();
        if (!d || !d->processEvents(QEventLoop::AllEvents))
            break;
    }
}

QSqlDatabase AbrirDirecta(const Connection &c, const QString &nombre)
{
    const bool sqlite = c.dialect().engine() == Dialect::Engine::SQLite;
    const DataSourceInfo &info = c.dataSource();
    QSqlDatabase db = QSqlDatabase::addDatabase(
        sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), nombre);
    if (sqlite) {
        db.setDatabaseName(info.database());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(info.entry(QStringLiteral("Servername")));
        db.setPort(info.entry(QStringLiteral("Port")).toInt());
        db.setDatabaseName(info.database());
        db.setUserName(info.entry(QStringLiteral("Username")));
        db.setPassword(info.password());
    }
    if (db.open())
        for (const QString &s : c.dialect().sessionSetup())
            QSqlQuery(db).exec(s);
    return db;
}

qint64 LeerDirecto(QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return -1;
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    if (!q.exec())
        return -1;
    const int columnas = q.record().count();
    while (q.next())
        for (int i = 0; i < columnas; ++i)
            (void)q.value(i);
    return t.nsecsElapsed();
}

bool EnviarDirecto(QSqlDatabase &db, bool sqlite, const QList<Sentencia> &sentencias)
{
    bool todas = true;
    for (const Sentencia &s : sentencias) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok;
        if (s.valores.isEmpty()) {
            ok = q.exec(s.sql);
        } else {
            ok = q.prepare(s.sql);
            for (int i = 0; ok && i < s.valores.size(); ++i) {
                QVariant v = s.valores.at(i);
                if (v.typeId() == QMetaType::Bool)
                    v = v.toBool() ? -1 : 0;
                else if (v.typeId() == QMetaType::QDate)
                    v = sqlite
                            ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                            : QVariant(v.toDate().startOfDay());
                q.bindValue(i, v);
            }
            ok = ok && q.exec();
        }
        todas = todas && ok;
        if (ok && s.consulta) {
            const int n = q.record().count();
            while (q.next())
                for (int i = 0; i < n; ++i)
                    q.value(i);
        }
    }
    return todas;
}

// The staging statements of the print just made, sent straight to the engine: the same lines
// (the columns it filled) deleted, written in one transaction and read back; nanoseconds.
qint64 EscrituraInformesDirecta(QSqlDatabase &informes)
{
    QStringList columnas;
    QList<QVariantList> filas;
    {
        QSqlQuery q(informes);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select * from informes")))
            return -1;
        const QSqlRecord r = q.record();
        QList<bool> usada(r.count(), false);
        QList<QVariantList> todas;
        while (q.next()) {
            QVariantList f;
            for (int i = 0; i < r.count(); ++i) {
                f << q.value(i);
                usada[i] = usada[i] || !q.value(i).isNull();
            }
            todas << f;
        }
        for (int i = 0; i < r.count(); ++i)
            if (usada[i])
                columnas << r.fieldName(i);
        for (const QVariantList &f : todas) {
            QVariantList v;
            for (int i = 0; i < r.count(); ++i)
                if (usada[i])
                    v << f.at(i);
            filas << v;
        }
    }
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    QElapsedTimer t;
    t.start();
    informes.transaction();
    QSqlQuery borrar(informes);
    borrar.exec(QStringLiteral("delete from informes"));
    QSqlQuery insertar(informes);
    insertar.prepare(
        QStringLiteral("insert into informes (%1) values (%2)")
            .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
    for (const QVariantList &f : std::as_const(filas)) {
        for (int i = 0; i < f.size(); ++i)
            insertar.bindValue(i, f.at(i));
        if (!insertar.exec()) {
            informes.rollback();
            return -1;
        }
    }
    informes.commit();
    QSqlQuery leer(informes);
    leer.setForwardOnly(true);
    if (!leer.exec(
            QStringLiteral("select %1 from informes").arg(columnas.join(QStringLiteral(", ")))))
        return -1;
    while (leer.next())
        for (int i = 0; i < columnas.size(); ++i)
            leer.value(i);
    return t.nsecsElapsed();
}

QString PrepararBasesListado(const QString &carpeta,
                             const QString &guardada,
                             const std::function<void(const QString &archivo)> &llenar)
{
    const QString base = QDir(carpeta).filePath(QStringLiteral("hosteleria.db"));
    const QString informes = QDir(carpeta).filePath(QStringLiteral("informes.db"));
    if (!guardada.isEmpty() && QFile::exists(guardada)) {
        if (!QFile::copy(guardada, base))
            return QStringLiteral("cannot copy %1").arg(guardada);
    } else {
        llenar(base);
        if (!guardada.isEmpty() && !QFile::copy(base, guardada))
            return QStringLiteral("cannot keep the database in %1").arg(guardada);
    }
    {
        Connection c;
        if (!c.openSqliteFile(base, false))
            return c.lastError();
        PasosEsquema pasos(c, Catalogue::Database::Hosteleria, nullptr);
        pasos.indices(QStringLiteral("historico"), QStringLiteral("HistoricoStock"));
        pasos.columna(
            QStringLiteral("hechoen"), QStringLiteral("Productos"), QStringLiteral("HechoEn"));
        pasos.columna(QStringLiteral("elaborado"),
                      QStringLiteral("stockconsumointerno"),
                      QStringLiteral("cod_ProductoElaborado"));
        Connection i;
        if (!i.openSqliteFile(informes, true))
            return i.lastError();
    }
    for (const auto &[fuente, archivo] : {std::pair{QStringLiteral("hosteleria"), base},
                                          std::pair{QStringLiteral("informes"), informes}})
        DataSource::write(fuente,
                          {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                           {QStringLiteral("Database"), archivo}},
                          DataSource::Scope::User);
    return {};
}
