#include "DataSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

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

QStringList sectionsLocked(UWORD mode)
{
    ConfigMode cm(mode);
    QByteArray buf(64 * 1024, '\0');
    const int len
        = SQLGetPrivateProfileString(nullptr, nullptr, "", buf.data(), buf.size(), "odbc.ini");
    if (len <= 0)
        return {};
    QStringList names = splitNulls(buf, len);
    names.removeAll(QStringLiteral("ODBC Data Sources"));
    names.removeAll(QStringLiteral("ODBC"));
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

bool systemWritable()
{
    const QFileInfo fi(DataSource::systemIniPath());
    if (fi.exists())
        return fi.isWritable();
    return QFileInfo(fi.absolutePath()).isWritable();
}

} // namespace

QString DataSourceInfo::entry(const QString &key) const
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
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
    QMutexLocker lock(&odbcMutex());
    UWORD mode = scope == Scope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN;
    QString section = name;
    QMap<QString, QString> all = entries;
    if (auto stored = matchName(sectionsLocked(mode), name))
        section = *stored;
    if (mode == ODBC_SYSTEM_DSN && !systemWritable()) {
        // Shadow the system source with a user one carrying the same entries.
        QMap<QString, QString> merged = entriesLocked(ODBC_SYSTEM_DSN, section);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            merged.insert(it.key(), it.value());
        all = merged;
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
    // The driver manager writes into an existing file only.
    const QString file = mode == ODBC_USER_DSN ? userIniPath() : systemIniPath();
    if (!QFileInfo::exists(file)) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error)
                *error = f.errorString();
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
