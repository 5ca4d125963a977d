#include "DataSource.h"

#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>

#include <odbcinst.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The odbcinst configuration mode is process-wide state.
QMutex &odbcMutex()
{
    static QMutex m;
    return m;
}

class ConfigMode
{
public:
    explicit ConfigMode(UWORD mode)
    {
        SQLGetConfigMode(&m_saved);
        SQLSetConfigMode(mode);
    }
    ~ConfigMode() { SQLSetConfigMode(m_saved); }

private:
    UWORD m_saved = ODBC_BOTH_DSN;
};

QStringList splitNulls(const QByteArray &buf, int len)
{
    QStringList out;
    int start = 0;
    for (int i = 0; i < len; ++i) {
        if (buf[i] == '\0') {
            if (i > start)
                out << QString::fromLocal8Bit(buf.constData() + start, i - start);
            else
                break;
            start = i + 1;
        }
    }
    if (start < len)
        out << QString::fromLocal8Bit(buf.constData() + start, len - start);
    return out;
}

// Sections of odbc.ini the driver manager keeps for itself: never a data source.
bool reservedSection(const QString &name)
{
    return name.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0;
}

QStringList sectionsLocked(UWORD mode)
{
    ConfigMode cm(mode);
    QByteArray buf(64 * 1024, '\0');
    const int len
        = SQLGetPrivateProfileString(nullptr, nullptr, "", buf.data(), buf.size(), "odbc.ini");
    if (len <= 0)
        return {};
    QStringList names = splitNulls(buf, len);
    names.removeIf(reservedSection);
    return names;
}

QMap<QString, QString> entriesLocked(UWORD mode, const QString &section)
{
    ConfigMode cm(mode);
    const QByteArray sec = section.toLocal8Bit();
    QByteArray keys(16 * 1024, '\0');
    const int len = SQLGetPrivateProfileString(
        sec.constData(), nullptr, "", keys.data(), keys.size(), "odbc.ini");
    QMap<QString, QString> out;
    if (len <= 0)
        return out;
    for (const QString &key : splitNulls(keys, len)) {
        QByteArray value(8 * 1024, '\0');
        const int vlen = SQLGetPrivateProfileString(sec.constData(),
                                                    key.toLocal8Bit().constData(),
                                                    "",
                                                    value.data(),
                                                    value.size(),
                                                    "odbc.ini");
        out.insert(key, QString::fromLocal8Bit(value.constData(), qMax(0, vlen)).trimmed());
    }
    return out;
}

std::optional<QString> matchName(const QStringList &names, const QString &wanted)
{
    for (const QString &n : names)
        if (n.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0)
            return n;
    return std::nullopt;
}

QString installerError()
{
    DWORD code = 0;
    char msg[512] = {};
    WORD len = 0;
    const RETCODE rc = SQLInstallerError(1, &code, msg, sizeof msg, &len);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        return QString::fromLocal8Bit(msg);
    return QStringLiteral("No se pudo escribir odbc.ini");
}

bool writeLocked(UWORD mode,
                 const QString &section,
                 const QMap<QString, QString> &entries,
                 QString *error)
{
    ConfigMode cm(mode);
    const QByteArray sec = section.toLocal8Bit();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!SQLWritePrivateProfileString(sec.constData(),
                                          it.key().toLocal8Bit().constData(),
                                          it.value().toLocal8Bit().constData(),
                                          "odbc.ini")) {
            if (error)
                *error = installerError() + QStringLiteral(" (%1)").arg(it.key());
            return false;
        }
    }
    return true;
}

bool removeLocked(UWORD mode, const QString &section, const QStringList &keys)
{
    ConfigMode cm(mode);
    const QByteArray sec = section.toLocal8Bit();
    for (const QString &key : keys)
        if (!SQLWritePrivateProfileString(
                sec.constData(), key.toLocal8Bit().constData(), nullptr, "odbc.ini"))
            return false;
    return true;
}

// Why odbc.ini cannot hold the entry as given, or "" when it can. The file is lines of
// "key=value" under "[name]": a line break would start an entry of its own (another Driver or
// Database), a NUL cuts the text, the driver manager trims blanks around a value, text the
// locale's encoding cannot carry would come back as other characters, and the sections the
// driver manager keeps for itself are never read back as a source.
QString notStorable(const QString &name, const QMap<QString, QString> &entries)
{
    const auto breaks = [](const QString &t) {
        return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))
               || t.contains(QChar(0)) || QString::fromLocal8Bit(t.toLocal8Bit()) != t;
    };
    const auto blanksAround = [](const QString &t) { return t != t.trimmed(); };
    if (name.isEmpty() || breaks(name) || blanksAround(name) || name.contains(QLatin1Char('['))
        || name.contains(QLatin1Char(']')) || reservedSection(name))
        return QStringLiteral("El nombre del origen de datos \"%1\" no es valido.").arg(name);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString &key = it.key();
        if (key.isEmpty() || breaks(key) || blanksAround(key) || key.contains(QLatin1Char('='))
            || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';'))
            || key.startsWith(QLatin1Char('#')))
            return QStringLiteral("La entrada \"%1\" del origen de datos %2 no es valida.")
                .arg(key, name);
        if (breaks(it.value()) || blanksAround(it.value()))
            return QStringLiteral("El valor de la entrada %1 del origen de datos %2 no puede "
                                  "llevar saltos de linea, caracteres nulos o no validos ni "
                                  "espacios al principio o al final.")
                .arg(key, name);
    }
    return {};
}

bool systemWritable()
{
    const QFileInfo fi(DataSource::systemIniPath());
    return writableByUs(fi.exists() ? fi.absoluteFilePath() : fi.absolutePath());
}

// The entries unixODBC's SQLite driver reads. A server source shadowed by a file source keeps
// nothing else: its password and server entries would only sit in the user's file.
bool sqliteEntry(const QString &key)
{
    static const QStringList known{QStringLiteral("Driver"),
                                   QStringLiteral("Description"),
                                   QStringLiteral("Database"),
                                   QStringLiteral("Timeout"),
                                   QStringLiteral("StepAPI"),
                                   QStringLiteral("SyncPragma"),
                                   QStringLiteral("NoTXN"),
                                   QStringLiteral("ShortNames"),
                                   QStringLiteral("LongNames"),
                                   QStringLiteral("NoCreat"),
                                   QStringLiteral("NoWCHAR"),
                                   QStringLiteral("FKSupport"),
                                   QStringLiteral("JournalMode"),
                                   QStringLiteral("OEMCP"),
                                   QStringLiteral("LoadExt"),
                                   QStringLiteral("BigInt"),
                                   QStringLiteral("JDConv")};
    return known.contains(key, Qt::CaseInsensitive);
}

} // namespace

QString DataSourceInfo::entry(const QString &key) const
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString DataSourceInfo::server() const
{
    const QString given = entry(QStringLiteral("Servername"));
    return given.isEmpty() ? entry(QStringLiteral("Server")) : given;
}

QString DataSourceInfo::user() const
{
    const QString given = entry(QStringLiteral("Username"));
    return given.isEmpty() ? entry(QStringLiteral("UID")) : given;
}

QString DataSourceInfo::password() const
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.key().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            return it.value();
    return DataSource::defaultPassword();
}

DataSourceInfo::Engine DataSourceInfo::engine() const
{
    const QString d = driver().trimmed();
    const QString file = QFileInfo(d).fileName().toLower();
    if (d.compare(QLatin1String("SQLite3"), Qt::CaseInsensitive) == 0
        || file.startsWith(QLatin1String("libsqlite3odbc")))
        return Engine::SQLite;
    if (d.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
        || file.startsWith(QLatin1String("psqlodbc")))
        return Engine::PostgreSQL;
    return Engine::Odbc;
}

QString DataSource::defaultPassword()
{
    return QStringLiteral("QuillonPark#HRTV");
}

QString DataSource::notFoundText()
{
    return QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                          "driver specified");
}

QString DataSource::systemIniPath()
{
    const QString dir = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    return QDir(dir).filePath(QStringLiteral("odbc.ini"));
}

QString DataSource::userIniPath()
{
    const QString explicitPath = qEnvironmentVariable("ODBCINI");
    if (!explicitPath.isEmpty())
        return explicitPath;
    // The driver manager takes the account's home folder, not $HOME.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return QDir(QString::fromLocal8Bit(pw->pw_dir)).filePath(QStringLiteral(".odbc.ini"));
    return QDir::home().filePath(QStringLiteral(".odbc.ini"));
}

QStringList DataSource::names(Scope scope)
{
    QMutexLocker lock(&odbcMutex());
    return sectionsLocked(scope == Scope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
}

std::optional<DataSourceInfo> DataSource::find(const QString &name)
{
    // The user's file may have been written by hand, with the mode its editor gave it, and
    // hold the database password: whichever program reads it first makes it its owner's alone,
    // as the suite's own files are.
    makePrivate(userIniPath());
    QMutexLocker lock(&odbcMutex());
    for (UWORD mode : {UWORD(ODBC_USER_DSN), UWORD(ODBC_SYSTEM_DSN)}) {
        if (auto stored = matchName(sectionsLocked(mode), name)) {
            DataSourceInfo info;
            info.name = *stored;
            info.system = mode == ODBC_SYSTEM_DSN;
            info.entries = entriesLocked(mode, *stored);
            return info;
        }
    }
    return std::nullopt;
}

bool DataSource::write(const QString &name,
                       const QMap<QString, QString> &entries,
                       Scope scope,
                       QString *error)
{
    if (const QString why = notStorable(name, entries); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QMutexLocker lock(&odbcMutex());
    UWORD mode = scope == Scope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN;
    QString section = name;
    QMap<QString, QString> all = entries;
    if (auto stored = matchName(sectionsLocked(mode), name))
        section = *stored;
    bool onlySqliteEntries = false;
    if (mode == ODBC_SYSTEM_DSN && !systemWritable()) {
        // Shadow the system source with a user one carrying its entries and the new ones.
        QMap<QString, QString> merged = entriesLocked(ODBC_SYSTEM_DSN, section);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            for (const QString &key : merged.keys())
                if (key.compare(it.key(), Qt::CaseInsensitive) == 0)
                    merged.remove(key);
            merged.insert(it.key(), it.value());
        }
        DataSourceInfo shadow;
        shadow.entries = merged;
        onlySqliteEntries = shadow.engine() == DataSourceInfo::Engine::SQLite;
        all.clear();
        for (auto it = merged.cbegin(); it != merged.cend(); ++it)
            if (!onlySqliteEntries || sqliteEntry(it.key()))
                all.insert(it.key(), it.value());
        mode = ODBC_USER_DSN;
        if (auto storedUser = matchName(sectionsLocked(mode), name))
            section = *storedUser;
    }
    // Replace existing keys that differ only in case, so a key is never stored twice.
    const QMap<QString, QString> existing = entriesLocked(mode, section);
    QMap<QString, QString> toWrite;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QString key = it.key();
        for (auto e = existing.cbegin(); e != existing.cend(); ++e)
            if (e.key().compare(key, Qt::CaseInsensitive) == 0)
                key = e.key();
        toWrite.insert(key, it.value());
    }
    // The driver manager writes into an existing file only, and writes it anew each time with
    // the process's default mode. It may hold a password: a file of ours, and the user's own,
    // are read by their owner only; a system file we did not create keeps its mode.
    const QString file = mode == ODBC_USER_DSN ? userIniPath() : systemIniPath();
    const bool created = !QFileInfo::exists(file);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions keep
        = mode == ODBC_USER_DSN || created ? ownerOnly : QFile::permissions(file);
    if (created) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
    }
    const auto restoreMode = qScopeGuard([&] { QFile::setPermissions(file, keep); });
    // Nor is the file, written anew, readable by others until its mode is set back.
    const OwnerOnlyUmask privateWhileWritten;
    if (onlySqliteEntries) {
        // What an earlier shadow copied from the server goes too.
        QStringList stale;
        for (auto e = existing.cbegin(); e != existing.cend(); ++e)
            if (!sqliteEntry(e.key()))
                stale << e.key();
        if (!removeLocked(mode, section, stale)) {
            if (error)
                *error = installerError();
            return false;
        }
    }
    return writeLocked(mode, section, toWrite, error);
}

bool DataSource::repoint(const QString &name, const QString &databaseFile, QString *error)
{
    const auto info = find(name);
    const Scope scope = info && !info->system ? Scope::User : Scope::System;
    return write(
        info ? info->name : name, {{QStringLiteral("Database"), databaseFile}}, scope, error);
}
