/*
 * Support shared by the benchmarks: a connection that records every statement it runs, data-source
 * setup that makes SQLite files or PostgreSQL databases on the TEZ_TEST_PG server, timing helpers,
 * and LibreriaMotor, which sends statements straight through libpq or sqlite3 as a floor. Data
 * sources are written in user scope, so UsarOdbcPropio must first point the ODBC environment at a
 * private folder. PostgreSQL databases are created and dropped through a short-lived "bench_admin"
 * connection, which is removed after each use. Every direct read touches each returned value and
 * adds it into g_vistos, so a floor includes looking at the rows and not only fetching them.
 */
#include "BancoComun.h"

#include "DataSource.h"
#include "PasosEsquema.h"
#include "PgParameters.h"
#include "ProxyRetardo.h"
#include "Statements.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

// Counts the recorded statements that went through query, as opposed to execute.
int Grabacion::consultas() const
{
    return int(std::count_if(
        sentencias.begin(), sentencias.end(), [](const Sentencia &s) { return s.consulta; }));
}

// The open is counted and its name kept before delegating, so a failed open is still recorded.
bool ConexionGrabadora::open(const QString &dataSourceName)
{
    ++m_g->aperturas;
    m_g->abiertas << dataSourceName;
    return Connection::open(dataSourceName);
}

// The statement is appended before it runs, so a statement that fails is still in the record,
// together with the data source the connection is on.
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

// Parses "key=value" parts separated by ';'. Empty parts, parts without '=' and parts starting
// with '=' are skipped. Only the first '=' splits, so "password=a=b" gives "a=b". A repeated key
// keeps its last value. An unset variable gives an empty map, which callers treat as having no
// server.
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

// Connects to the "postgres" database, because a database cannot be created from or dropped by a
// session on itself. The fixed name means callers must let every handle go out of scope and call
// removeDatabase before the next call.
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
    // Fails at construction rather than at the first nueva.
    if (m_pg && ServidorPg().isEmpty())
        salirBanco(QStringLiteral("TEZ_TEST_PG is not set"));
}

// Drops every database nueva recorded, ignoring failures. A SQLite-only run created none and
// returns at once.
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

// On SQLite origen is a file: any old file of the new name is removed first, because QFile::copy
// does not overwrite. On PostgreSQL origen is a database name. nueva makes the name and its data
// source, and the database is then dropped and recreated from origen as its template, so the data
// source stays valid.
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

// Creates the SQLite file only when it is missing, then points the data source at it. An existing
// file is used as it is.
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

// The list is taken by value and sorted, and the element at size/2 is used, the upper middle for
// an even count: {4,1,3,2} ns sorts to 1,2,3,4 and gives 3 ns, i.e. 0.000003 ms. An empty list
// gives 0.
double MedianaMs(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.isEmpty() ? 0 : ns.at(ns.size() / 2) / 1e6;
}

// This is the calling thread's CPU time, so waiting on a server or a socket does not count.
qint64 TiempoCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Each pass delivers posted events, then lets the dispatcher run once. It stops when a pass finds
// nothing to do, or after 100 passes, and without a dispatcher it runs a single pass.
void VaciarEventos()
{
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    for (int pasada = 0; pasada < 100; ++pasada) {
        QCoreApplication::sendPostedEvents();
        if (!d || !d->processEvents(QEventLoop::AllEvents))
            break;
    }
}

// Opens a Qt SQL connection under the given name on the same database as c, with the 10-second
// busy timeout on SQLite. The dialect's session setup runs only when the open succeeds, so callers
// must check isOpen themselves.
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

namespace {

// A value as the data layer binds it, in the text libpq sends for it; nothing for Null. Bytes
// go as they are, in the binary form.
struct ValorPg
{
    std::optional<QByteArray> datos;
    bool bytes = false;
};

// The value first goes through the data layer's PostgreSQL binding, so the text sent matches what
// that layer would bind. Doubles use the shortest text that reads back to the same value, dates
// and times use ISO form, and anything else uses its string form in UTF-8.
ValorPg valorPg(const QVariant &original)
{
    const QVariant v = Statements::boundValue(original, Dialect::Engine::PostgreSQL);
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return {QByteArray(v.toBool() ? "true" : "false")};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)};
    case QMetaType::QByteArray:
        return {v.toByteArray(), true};
    case QMetaType::QDate:
        return {v.toDate().toString(Qt::ISODate).toLatin1()};
    case QMetaType::QDateTime:
        return {v.toDateTime().toString(Qt::ISODateWithMs).toLatin1()};
    default:
        return {v.toString().toUtf8()};
    }
}

// What a plain read does with each value it is handed: looks at its bytes, keeps nothing.
quint64 g_vistos = 0;

// For each non-null field, adds its length and its first byte. An empty text value has only its
// terminating zero there.
void verFilas(const PGresult *r)
{
    const int filas = PQntuples(r);
    const int columnas = PQnfields(r);
    quint64 v = 0;
    for (int f = 0; f < filas; ++f)
        for (int c = 0; c < columnas; ++c)
            if (!PQgetisnull(r, f, c))
                v += quint64(PQgetlength(r, f, c)) + quint8(PQgetvalue(r, f, c)[0]);
    g_vistos += v;
}

// Adds each value by its type. A double is truncated to an integer, text adds its first byte and
// its length, a blob adds only its length, and NULL adds nothing.
void verFila(sqlite3_stmt *s, int columnas)
{
    quint64 v = 0;
    for (int c = 0; c < columnas; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            v += quint64(sqlite3_column_int64(s, c));
            break;
        case SQLITE_FLOAT:
            v += quint64(sqlite3_column_double(s, c));
            break;
        case SQLITE_TEXT: {
            const unsigned char *t = sqlite3_column_text(s, c);
            v += (t ? t[0] : 0) + quint64(sqlite3_column_bytes(s, c));
            break;
        }
        case SQLITE_BLOB:
            v += quint64(sqlite3_column_bytes(s, c));
            break;
        default:
            break;
        }
    }
    g_vistos += v;
}

// Binds `valores` by position as the data layer binds them on SQLite.
int enlazarSqlite(sqlite3_stmt *s, const QVariantList &valores)
{
    // Values bind at 1-based positions. Bools bind as integers 0 or 1. SQLITE_TRANSIENT makes
    // sqlite3 copy the bytes, since each QByteArray dies at the end of its case. The first failing
    // bind stops the loop and its code is returned.
    for (int i = 0; i < valores.size(); ++i) {
        const QVariant v = Statements::boundValue(valores.at(i), Dialect::Engine::SQLite);
        int rc;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(s, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(
                    s, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(s,
                                         i + 1,
                                         t.constData(),
                                         sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Rewrites the data layer's placeholders with the lambda, which numbers each one as $ followed by
// the index it is handed, the form libpq expects. The count withPlaceholders reports is not used.
QByteArray textoPg(const QString &sql)
{
    int n = 0;
    return withPlaceholders(
        sql, [](int i) { return QStringLiteral("$%1").arg(i); }, n);
}

} // namespace

// The staging statements of the print just made, sent through the sqlite3 library: the same
// lines (the columns it filled) deleted, written in one transaction by one prepared insert and
// read back; nanoseconds.
qint64 EscrituraInformesDirecta(QSqlDatabase &informes)
{
    // Reads the current rows through Qt and keeps only the columns that are non-null in at least
    // one row, so the insert fills what the print filled. A table with no rows leaves no columns,
    // the insert then fails to prepare, and the result is -1.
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
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(informes.databaseName()).constData(),
                        &db,
                        SQLITE_OPEN_READWRITE,
                        nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    // The same busy timeout and session setup as the data layer, so both sides run under the same
    // settings.
    sqlite3_busy_timeout(db, 10000);
    for (const QString &s : Dialect(Dialect::Engine::SQLite).sessionSetup())
        sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
    const QByteArray insercion
        = QStringLiteral("insert into informes (%1) values (%2)")
              .arg(columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")))
              .toUtf8();
    const QByteArray lectura = QStringLiteral("select %1 from informes")
                                   .arg(columnas.join(QStringLiteral(", ")))
                                   .toUtf8();
    // Timing covers the delete, the inserts, the commit and the read-back, but not the Qt read or
    // the opening of the file.
    QElapsedTimer t;
    t.start();
    bool bien = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                && sqlite3_exec(db, "delete from informes", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *insertar = nullptr;
    // One prepared insert serves every row. After each row it is reset, and binding replaces every
    // value.
    bien = bien
           && sqlite3_prepare_v2(db, insercion.constData(), -1, &insertar, nullptr) == SQLITE_OK;
    for (const QVariantList &f : std::as_const(filas)) {
        if (!bien)
            break;
        bien = enlazarSqlite(insertar, f) == SQLITE_OK && sqlite3_step(insertar) == SQLITE_DONE
               && sqlite3_reset(insertar) == SQLITE_OK;
    }
    sqlite3_finalize(insertar);
    // Commits only when every step succeeded and rolls back otherwise. Either way a failed COMMIT
    // or ROLLBACK also makes the result -1.
    bien = sqlite3_exec(db, bien ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK
           && bien;
    sqlite3_stmt *leer = nullptr;
    bien = bien && sqlite3_prepare_v2(db, lectura.constData(), -1, &leer, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    if (bien) {
        const int n = sqlite3_column_count(leer);
        // Every row read is touched through verFila. The loop must end on SQLITE_DONE for the time
        // to count.
        while ((rc = sqlite3_step(leer)) == SQLITE_ROW)
            verFila(leer, n);
    }
    sqlite3_finalize(leer);
    const qint64 ns = t.nsecsElapsed();
    sqlite3_close(db);
    return bien && rc == SQLITE_DONE ? ns : -1;
}

// A kept database is copied in; otherwise llenar builds it and, when asked, a copy is kept. The
// schema steps then run on the working copy, informes.db is created, and both data sources are
// written. An empty string means success; otherwise it holds the message.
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

LibreriaMotor::LibreriaMotor(const Connection &c)
{
    if (c.dialect().engine() == Dialect::Engine::SQLite) {
        // The file is opened read-write without creating it, so a missing file fails here. sqlite3
        // may still hand back a handle on failure, and its message is read from that handle before
        // it is closed.
        if (sqlite3_open_v2(QFile::encodeName(c.databaseName()).constData(),
                            &m_sqlite,
                            SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
            sqlite3_close(m_sqlite);
            m_sqlite = nullptr;
            return;
        }
        // The busy timeout the data layer gives its own sessions.
        sqlite3_busy_timeout(m_sqlite, 10000);
        for (const QString &s : c.dialect().sessionSetup())
            sqlite3_exec(m_sqlite, s.toUtf8().constData(), nullptr, nullptr, nullptr);
        return;
    }
    // For any other engine both handles stay null, so leer returns -1 and enviar returns false.
    if (c.dialect().engine() != Dialect::Engine::PostgreSQL) {
        m_error = QStringLiteral("no client library of its own behind ODBC");
        return;
    }
    const DataSourceInfo &info = c.dataSource();
    // An empty server falls back to localhost. An empty port is passed as null, so libpq uses its
    // default. Both arrays end with a null entry, as PQconnectdbParams requires.
    const QByteArray host
        = info.server().isEmpty() ? QByteArray("localhost") : info.server().toUtf8();
    const QByteArray port = info.entry(QStringLiteral("Port")).toUtf8();
    const QByteArray base = info.database().toUtf8();
    const QByteArray usuario = info.user().toUtf8();
    const QByteArray clave = info.password().toUtf8();
    const char *claves[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char *valores[] = {host.constData(),
                             port.isEmpty() ? nullptr : port.constData(),
                             base.constData(),
                             usuario.constData(),
                             clave.constData(),
                             nullptr};
    m_pg = PQconnectdbParams(claves, valores, 0);
    if (PQstatus(m_pg) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_pg));
        PQfinish(m_pg);
        m_pg = nullptr;
        return;
    }
    // Session setup results are cleared without being checked.
    for (const QString &s : c.dialect().sessionSetup())
        PQclear(PQexec(m_pg, s.toUtf8().constData()));
}

LibreriaMotor::~LibreriaMotor()
{
    if (m_pg)
        PQfinish(m_pg);
    // Cached statements are finalized before the database is closed, since sqlite3_close refuses a
    // database with unfinalized statements.
    for (sqlite3_stmt *s : std::as_const(m_preparadas))
        sqlite3_finalize(s);
    if (m_sqlite)
        sqlite3_close(m_sqlite);
}

qint64
LibreriaMotor::leer(const QString &sql, const QVariantList &valores, Modo modo, qint64 *filas)
{
    // On SQLite modo is ignored: sqlite3 always steps row by row.
    if (m_sqlite)
        return leerSqlite(sql, valores, filas);
    if (!m_pg)
        return -1;
    return leerPg(textoPg(sql), valores, modo, filas);
}

qint64
LibreriaMotor::leerPg(const QByteArray &sql, const QVariantList &valores, Modo modo, qint64 *filas)
{
    // enviados owns the bytes that datos points into, so it must outlive both the PQexecParams and
    // the PQsendQueryParams calls.
    std::vector<ValorPg> enviados;
    enviados.reserve(size_t(valores.size()));
    for (const QVariant &v : valores)
        enviados.push_back(valorPg(v));
    std::vector<const char *> datos;
    std::vector<Oid> tipos;
    std::vector<int> largos, formas;
    for (const ValorPg &v : enviados) {
        datos.push_back(v.datos ? v.datos->constData() : nullptr);
        tipos.push_back(v.bytes ? Oid(17) : Oid(0)); // bytea
        largos.push_back(v.datos ? int(v.datos->size()) : 0);
        formas.push_back(v.bytes ? 1 : 0);
    }
    const int n = int(datos.size());
    qint64 leidas = 0;
    // The clock starts after the values are converted, so only sending, waiting and touching the
    // rows are timed.
    QElapsedTimer t;
    t.start();
    if (modo == Modo::Entero) {
        PGresult *r = PQexecParams(
            m_pg, sql.constData(), n, tipos.data(), datos.data(), largos.data(), formas.data(), 0);
        const ExecStatusType estado = PQresultStatus(r);
        if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK) {
            m_error = QString::fromUtf8(PQerrorMessage(m_pg));
            PQclear(r);
            return -1;
        }
        verFilas(r);
        leidas = PQntuples(r);
        PQclear(r);
    } else {
        // In single-row mode every row arrives as its own result, so leidas counts results of that
        // kind. The final status result carries no row.
        if (PQsendQueryParams(m_pg,
                              sql.constData(),
                              n,
                              tipos.data(),
                              datos.data(),
                              largos.data(),
                              formas.data(),
                              0)
                != 1
            || PQsetSingleRowMode(m_pg) != 1) {
            m_error = QString::fromUtf8(PQerrorMessage(m_pg));
            // Results are drained until null; libpq takes no new query on the connection until
            // then.
            while (PGresult *r = PQgetResult(m_pg))
                PQclear(r);
            return -1;
        }
        bool bien = true;
        // The loop always runs to the null result, even after an error, so the connection is left
        // ready.
        while (PGresult *r = PQgetResult(m_pg)) {
            const ExecStatusType estado = PQresultStatus(r);
            if (estado == PGRES_SINGLE_TUPLE) {
                verFilas(r);
                ++leidas;
            } else if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK) {
                m_error = QString::fromUtf8(PQerrorMessage(m_pg));
                bien = false;
            }
            PQclear(r);
        }
        if (!bien)
            return -1;
    }
    const qint64 ns = t.nsecsElapsed();
    if (filas)
        *filas = leidas;
    return ns;
}

qint64 LibreriaMotor::leerSqlite(const QString &sql, const QVariantList &valores, qint64 *filas)
{
    const QByteArray texto = sql.toUtf8();
    qint64 leidas = 0;
    QElapsedTimer t;
    t.start();
    // Statements are cached by their UTF-8 text and prepared once. The first use of a text
    // therefore includes its prepare in the time.
    sqlite3_stmt *s = m_preparadas.value(texto);
    int rc = SQLITE_OK;
    if (!s) {
        rc = sqlite3_prepare_v2(m_sqlite, texto.constData(), int(texto.size()), &s, nullptr);
        if (rc == SQLITE_OK)
            m_preparadas.insert(texto, s);
    }
    if (rc == SQLITE_OK)
        rc = enlazarSqlite(s, valores);
    if (rc == SQLITE_OK) {
        const int columnas = sqlite3_column_count(s);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            verFila(s, columnas);
            ++leidas;
        }
    }
    // Reset, it holds no read of the database open while it waits for its next run.
    if (s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    const qint64 ns = t.nsecsElapsed();
    // Anything other than SQLITE_DONE fails, including a prepare or bind error and a step error in
    // mid-read. Such a failure is reported only after the statement has been reset.
    if (rc != SQLITE_DONE) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
        return -1;
    }
    if (filas)
        *filas = leidas;
    return ns;
}

// Every statement is sent even after one fails; only the first failure is reported, cut to 200
// characters of SQL. Recorded begin and commit statements go through like any other, so the replay
// keeps the transaction's shape.
bool LibreriaMotor::enviar(const QList<Sentencia> &sentencias)
{
    QString fallos;
    for (const Sentencia &s : sentencias) {
        bool bien;
        if (m_pg && s.valores.isEmpty()) {
            // As the data layer sends a statement without values: the simple protocol, which
            // also takes a block of several.
            PGresult *r = PQexec(m_pg, s.sql.toUtf8().constData());
            const ExecStatusType estado = PQresultStatus(r);
            bien = estado == PGRES_TUPLES_OK || estado == PGRES_COMMAND_OK;
            if (estado == PGRES_TUPLES_OK)
                verFilas(r);
            else if (!bien)
                m_error = QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
            PQclear(r);
        } else if (m_pg) {
            // Statements with values take the extended protocol in whole-result mode, as the data
            // layer binds them.
            bien = leerPg(textoPg(s.sql), s.valores, Modo::Entero, nullptr) >= 0;
        } else if (m_sqlite) {
            bien = leerSqlite(s.sql, s.valores, nullptr) >= 0;
        } else {
            return false;
        }
        // The first failure is told, with its statement.
        if (!bien && fallos.isEmpty())
            fallos = s.sql.left(200) + QStringLiteral(": ") + m_error;
    }
    if (!fallos.isEmpty())
        m_error = fallos;
    return fallos.isEmpty();
}

void SuelosLectura::medir(LibreriaMotor &m,
                          const QList<LecturaSuelo> &lecturas,
                          ProxyRetardo *proxy)
{
    // One pass over all the reads in one mode. It appends the summed per-read times, the thread
    // CPU of the whole pass, and, with a proxy, the round trips it counted since its reset. A
    // failing read ends the program. filas ends up holding the last pass's total.
    const auto una
        = [&](LibreriaMotor::Modo modo, QList<qint64> &veces, QList<qint64> &cpu, long &idas) {
              if (proxy)
                  proxy->reiniciar();
              const qint64 cpuAntes = TiempoCpuNs();
              qint64 ns = 0, todas = 0;
              for (const LecturaSuelo &l : lecturas) {
                  qint64 n = 0;
                  const qint64 t = m.leer(l.sql, l.valores, modo, &n);
                  if (t < 0) {
                      std::fprintf(stderr,
                                   "%s: %s: %s\n",
                                   qPrintable(QCoreApplication::applicationName()),
                                   qPrintable(l.sql),
                                   qPrintable(m.error()));
                      std::exit(1);
                  }
                  ns += t;
                  todas += n;
              }
              cpu << TiempoCpuNs() - cpuAntes;
              veces << ns;
              if (proxy)
                  idas = proxy->idasYVueltas();
              filas = todas;
          };
    una(LibreriaMotor::Modo::Entero, entero, cpuEntero, idasEntero);
    // SQLite gets only the whole-result pass, so filaAFila stays empty, and texto relies on that
    // to choose its line.
    if (!m.sqlite())
        una(LibreriaMotor::Modo::FilaAFila, filaAFila, cpuFilaAFila, idasFilaAFila);
}

QString SuelosLectura::texto(double ms) const
{
    // e.g. a page time of 12.0 ms against a 4.0 ms floor over one round trip gives "sqlite3
    // 4.0 ms (1 round trip), ratio 3.00". A negative idas leaves out the round-trip note.
    const auto uno = [ms](const char *nombre, const QList<qint64> &veces, long idas) {
        const double suelo = MedianaMs(veces);
        return QStringLiteral("%1 %2 ms%3 ratio %4")
            .arg(QLatin1String(nombre))
            .arg(suelo, 8, 'f', 1)
            .arg(idas < 0    ? QStringLiteral(",")
                 : idas == 1 ? QStringLiteral(" (1 round trip),")
                             : QStringLiteral(" (%1 round trips),").arg(idas))
            .arg(suelo > 0 ? ms / suelo : 0.0, 0, 'f', 2);
    };
    if (filaAFila.isEmpty())
        return uno("sqlite3", entero, idasEntero);
    return uno("libpq whole result", entero, idasEntero) + QStringLiteral("   ")
           + uno("single-row", filaAFila, idasFilaAFila);
}
