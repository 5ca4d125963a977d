#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A named data source of unixODBC's odbc.ini, read and written through the odbcinst API.
// Names compare without regard to case; a user data source shadows a system one.
struct DataSourceInfo
{
    enum class Engine { SQLite, PostgreSQL, Odbc };

    QString name;                   // the section name as stored
    bool system = false;            // found among the system data sources
    QMap<QString, QString> entries; // keys as stored

    QString entry(const QString &key) const; // case-insensitive key
    QString driver() const { return entry(QStringLiteral("Driver")); }
    QString database() const { return entry(QStringLiteral("Database")); }
    // The server's name: the Servername entry, or Server; "" when the source names none.
    QString server() const;
    // The login: the Username entry, or UID.
    QString user() const;
    // The database password: the source's Password entry, or the suite's default.
    QString password() const;
    Engine engine() const;
};

class DataSource
{
public:
    enum class Scope { User, System };

    // The password the suite has always used for its database, when the source sets none.
    static QString defaultPassword();

    // The source of that name. The user's odbc.ini, when others may use it, is first made
    // its owner's alone (it may hold a password).
    static std::optional<DataSourceInfo> find(const QString &name);
    static QStringList names(Scope scope);

    // What a driver manager says when a data source does not exist.
    static QString notFoundText();

    // Creates the source or sets the given entries of an existing one. A system source whose
    // file cannot be written is shadowed by a user source with the same entries instead.
    // Returns false with a description when odbc.ini cannot be written, or cannot hold the
    // name, a key or a value as given (a line break, a NUL, blanks around, "[" "]" in the
    // name, "=" in a key): nothing is written then.
    static bool write(const QString &name,
                      const QMap<QString, QString> &entries,
                      Scope scope,
                      QString *error = nullptr);

    // Points the source at another database file (keeps its other entries).
    static bool repoint(const QString &name, const QString &databaseFile, QString *error = nullptr);

    static QString systemIniPath();
    static QString userIniPath();
};
