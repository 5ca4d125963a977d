/*
 * Tests, with Qt Test, how DataSource looks up named data sources, picks an engine from their
 * driver entry and rewrites them, and how Connection opens them. Most tests build a
 * TestInstallation, add sources through it or through DataSource::write, then check what
 * DataSource::find returns and what the user and system ini files hold afterwards. Some tests make
 * the system ini or its folder read-only, so that writes must fall back to the user ini. Data
 * functions supply the rows their test of the same name runs once per row.
 */
#include "Connection.h"
#include "DataSource.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

class tst_DataSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesResolveWithoutRegardToCase_data();
    void namesResolveWithoutRegardToCase();
    void missingSourceGivesDriverText();
    void userSourceShadowsSystemSource();
    void engineFollowsDriver_data();
    void engineFollowsDriver();
    void sqliteAndOdbcPathsOpen();
    void repointKeepsOtherEntries();
    void repointOfUnwritableSystemSourceWritesUserSource();
    void fileSourceShadowingServerSourceKeepsNoPassword();
    void passwordDefaultsToTheSuitesValue();
    void missingDatabaseFileFailsWithoutCreatingIt();
};

void tst_DataSource::namesResolveWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("asked");
    // Three spellings of one name; the source is added as "Hosteleria", so only one row matches it
    // exactly.
    QTest::newRow("lower") << "hosteleria";
    QTest::newRow("capital") << "Hosteleria";
    QTest::newRow("upper") << "HOSTELERIA";
}

void tst_DataSource::namesResolveWithoutRegardToCase()
{
    QFETCH(QString, asked);
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("Hosteleria"));
    // Lookup ignores case but returns the name as stored, which the next checks rely on.
    const auto info = DataSource::find(asked);
    QVERIFY(info);
    QCOMPARE(info->name, QStringLiteral("Hosteleria"));
    QCOMPARE(info->engine(), DataSourceInfo::Engine::SQLite);
    Connection c;
    QVERIFY2(c.open(asked), qPrintable(c.lastError()));
}

void tst_DataSource::missingSourceGivesDriverText()
{
    TestInstallation inst;
    // Nothing was added, so find must come back empty and open must fail.
    QVERIFY(!DataSource::find(QStringLiteral("hosteleria")));
    Connection c;
    QVERIFY(!c.open(QStringLiteral("hosteleria")));
    // The error is the fixed text from DataSource::notFoundText, which carries the driver
    // manager's wording.
    QCOMPARE(c.lastError(), DataSource::notFoundText());
    QVERIFY(c.lastError().contains(QLatin1String("Data source name not found")));
}

void tst_DataSource::userSourceShadowsSystemSource()
{
    TestInstallation inst;
    const QString sysDb = QDir(inst.path()).filePath(QStringLiteral("system.db"));
    const QString userDb = QDir(inst.path()).filePath(QStringLiteral("user.db"));
    // The true argument adds the source at system scope, as the system flag checked below
    // confirms.
    inst.addSqliteSource(QStringLiteral("HOSTELERIA"), sysDb, true);
    QCOMPARE(DataSource::find(QStringLiteral("hosteleria"))->database(), sysDb);
    QVERIFY(DataSource::find(QStringLiteral("hosteleria"))->system);
    // Same name in other case, now at user scope: from here find, asked in any case, must return
    // the user entry and its file.
    inst.addSqliteSource(QStringLiteral("hosteleria"), userDb, false);
    const auto info = DataSource::find(QStringLiteral("Hosteleria"));
    QCOMPARE(info->database(), userDb);
    QVERIFY(!info->system);
}

void tst_DataSource::engineFollowsDriver_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("engine");
    // Driver names and library paths for SQLite 3 map to SQLite in any case, PostgreSQL ones map
    // to PostgreSQL, and any other driver, the old "SQLite" included, maps to Odbc.
    QTest::newRow("SQLite3") << "SQLite3" << int(DataSourceInfo::Engine::SQLite);
    QTest::newRow("sqlite3 lower") << "sqlite3" << int(DataSourceInfo::Engine::SQLite);
    QTest::newRow("sqlite3 path") << "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"
                                  << int(DataSourceInfo::Engine::SQLite);
    QTest::newRow("PostgreSQL Unicode")
        << "PostgreSQL Unicode" << int(DataSourceInfo::Engine::PostgreSQL);
    QTest::newRow("psqlodbc path")
        << "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so" << int(DataSourceInfo::Engine::PostgreSQL);
    QTest::newRow("FreeTDS") << "FreeTDS" << int(DataSourceInfo::Engine::Odbc);
    QTest::newRow("old SQLite 2") << "SQLite" << int(DataSourceInfo::Engine::Odbc);
}

void tst_DataSource::engineFollowsDriver()
{
    QFETCH(QString, driver);
    QFETCH(int, engine);
    DataSourceInfo info;
    // Only the driver entry is set, so engine() decides from that value alone.
    info.entries.insert(QStringLiteral("driver"), driver);
    QCOMPARE(int(info.engine()), engine);
}

void tst_DataSource::sqliteAndOdbcPathsOpen()
{
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("shared.db"));
    {
        // The inner scope ends the Connection that builds the file before the same file is reached
        // again through the two sources.
        Connection c;
        QVERIFY(c.openSqliteFile(file, true));
        c.execute(QStringLiteral("create table t (codigo integer, nombre varchar(20))"));
        // A non-ASCII value checks that text survives both paths unchanged.
        c.execute(QStringLiteral("insert into t values (?, ?)"), {7, QStringLiteral("Caña")});
    }
    inst.addSqliteSource(QStringLiteral("hosteleria"), file);
    // The same file is exposed through an ODBC SQLite source, which find must report as
    // Engine::Odbc rather than SQLite.
    inst.addOdbcSqliteSource(QStringLiteral("porodbc"), file);
    QCOMPARE(DataSource::find(QStringLiteral("porodbc"))->engine(), DataSourceInfo::Engine::Odbc);

    for (const QString &dsn : {QStringLiteral("hosteleria"), QStringLiteral("porodbc")}) {
        Connection c;
        QVERIFY2(c.open(dsn), qPrintable(dsn + QLatin1String(": ") + c.lastError()));
        const Recordset rs
            = c.query(QStringLiteral("select codigo, nombre from t where codigo = ?"), {7});
        QCOMPARE(rs.RecordCount(), 1);
        // The column is asked as "NOMBRE" though created as "nombre", so text() must find it
        // regardless of case.
        QCOMPARE(rs.text(QStringLiteral("NOMBRE")), QStringLiteral("Caña"));
    }
}

void tst_DataSource::repointKeepsOtherEntries()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("Hosteleria"));
    // Adds a Password entry to the user section; the repoint below must keep it.
    DataSource::write(QStringLiteral("Hosteleria"),
                      {{QStringLiteral("Password"), QStringLiteral("x")}},
                      DataSource::Scope::User);
    const QString other = QDir(inst.path()).filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
    // Repoint is asked in lower case, yet the stored section name and its other entries stay as
    // they were.
    QVERIFY(DataSource::repoint(QStringLiteral("hosteleria"), other));
    const auto info = DataSource::find(QStringLiteral("HOSTELERIA"));
    QCOMPARE(info->name, QStringLiteral("Hosteleria"));
    QCOMPARE(info->database(), other);
    QCOMPARE(info->driver(), QStringLiteral("SQLite3"));
    QCOMPARE(info->password(), QStringLiteral("x"));
    // Only one section and one Database key after the change.
    QFile f(DataSource::userIniPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString ini = QString::fromUtf8(f.readAll());
    // Both counts ignore case, so a second section differing only in case, or a duplicated
    // Database key, fails here.
    QCOMPARE(ini.count(QLatin1String("[Hosteleria]"), Qt::CaseInsensitive), 1);
    QCOMPARE(ini.count(QLatin1String("Database"), Qt::CaseInsensitive), 1);
}

void tst_DataSource::repointOfUnwritableSystemSourceWritesUserSource()
{
    TestInstallation inst;
    const QString sysDb = QDir(inst.path()).filePath(QStringLiteral("sys.db"));
    inst.addSqliteSource(QStringLiteral("Hosteleria"), sysDb, true);
    // The system ini and its folder lose write permission, so repoint cannot change the system
    // entry and must write a user source instead.
    QFile::setPermissions(DataSource::systemIniPath(), QFileDevice::ReadOwner);
    QFile::setPermissions(inst.systemDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString other = QDir(inst.path()).filePath(QStringLiteral("other.db"));
    QVERIFY(DataSource::repoint(QStringLiteral("hosteleria"), other));
    const auto info = DataSource::find(QStringLiteral("hosteleria"));
    QVERIFY(!info->system);
    QCOMPARE(info->database(), other);
    // The user source keeps the driver the system entry had.
    QCOMPARE(info->driver(), QStringLiteral("SQLite3"));
    // Owner write permission on the system folder is given back at the end.
    QFile::setPermissions(inst.systemDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_DataSource::fileSourceShadowingServerSourceKeepsNoPassword()
{
    TestInstallation inst;
    const QMap<QString, QString> servidor{
        {QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
        {QStringLiteral("Servername"), QStringLiteral("10.0.0.5")},
        {QStringLiteral("Port"), QStringLiteral("5432")},
        {QStringLiteral("Database"), QStringLiteral("hosteleria")},
        {QStringLiteral("Username"), QStringLiteral("caja")},
        {QStringLiteral("Password"), QStringLiteral("s3creto")}};
    // A PostgreSQL server source with user name and password at system scope.
    QVERIFY(DataSource::write(QStringLiteral("Hosteleria"), servidor, DataSource::Scope::System));
    // Another account's file: nobody may write it, root included.
    QVERIFY(QFile::setPermissions(DataSource::systemIniPath(), QFileDevice::ReadOwner));
    // The following write starts with no user ini at all.
    QFile::remove(DataSource::userIniPath());
    const QString file = QDir(inst.path()).filePath(QStringLiteral("FASTFOOD/hosteleria.db"));
    QString error;
    // Asked for system scope while the system ini is read-only, write must still succeed by
    // creating a user source from only the two entries given.
    QVERIFY2(DataSource::write(QStringLiteral("hosteleria"),
                               {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                {QStringLiteral("Database"), file}},
                               DataSource::Scope::System,
                               &error),
             qPrintable(error));

    const auto info = DataSource::find(QStringLiteral("hosteleria"));
    // The new user source shadows the server one, so none of the server's entries reach it.
    QVERIFY(!info->system);
    QCOMPARE(info->engine(), DataSourceInfo::Engine::SQLite);
    QCOMPARE(info->database(), file);
    // With no Password of its own, the source reports DataSource::defaultPassword.
    QCOMPARE(info->password(), DataSource::defaultPassword());
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(DataSource::userIniPath()).constData(), &st) == 0);
    // Only the owner may read and write the user ini: mode 0600.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    // The driver manager writes the file anew at each change; it stays the owner's.
    QVERIFY(DataSource::repoint(QStringLiteral("hosteleria"), file + QStringLiteral("2")));
    QVERIFY(::stat(QFile::encodeName(DataSource::userIniPath()).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QFile user(DataSource::userIniPath());
    QVERIFY(user.open(QIODevice::ReadOnly));
    const QByteArray ini = user.readAll();
    // None of the server's credentials or host entries may appear in the user ini.
    for (const char *gone : {"Password", "s3creto", "Servername", "Username"})
        QVERIFY2(!ini.contains(gone), ini.constData());
    // The system source is as it was.
    QVERIFY(QFile::setPermissions(DataSource::systemIniPath(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile system(DataSource::systemIniPath());
    QVERIFY(system.open(QIODevice::ReadOnly));
    // The system ini still holds the server password after both writes.
    QVERIFY(system.readAll().contains("s3creto"));
}

void tst_DataSource::passwordDefaultsToTheSuitesValue()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("hosteleria"));
    // A SQLite source added without a password reports the default one.
    QCOMPARE(DataSource::find(QStringLiteral("hosteleria"))->password(),
             DataSource::defaultPassword());
}

void tst_DataSource::missingDatabaseFileFailsWithoutCreatingIt()
{
    TestInstallation inst;
    const QString file = QDir(inst.path()).filePath(QStringLiteral("gone.db"));
    inst.addSqliteSource(QStringLiteral("hosteleria"), file);
    // The source stays registered while its file is removed, so open must fail, name the path in
    // its error and leave no new file behind.
    QFile::remove(file);
    Connection c;
    QVERIFY(!c.open(QStringLiteral("hosteleria")));
    QVERIFY(c.lastError().contains(file));
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(tst_DataSource)
#include "tst_datasource.moc"
