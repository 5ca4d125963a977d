#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_CopiaBaseDatos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesAndReplaces_data() { addEngineRows(); }
    void copiesAndReplaces();
    void failedCopyKeepsTheEarlierOne();
};

void tst_CopiaBaseDatos::copiesAndReplaces()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    c.execute(QStringLiteral("create table t (n %1)")
                  .arg(c.dialect().columnType(QStringLiteral("long"))));
    c.execute(QStringLiteral("insert into t values (1)"));
    const QString copy = QDir(inst.programFolder())
                             .filePath(QStringLiteral("fotos/hosteleria31") + ExtensionCopia(c));
    QString error;
    QVERIFY2(CopiarBaseDatos(c, copy, &error), qPrintable(error));
    QVERIFY(QFile::exists(copy));
    const qint64 first = QFileInfo(copy).size();
    QVERIFY(first > 0);
    c.execute(QStringLiteral("insert into t values (2)"));
    QVERIFY2(CopiarBaseDatos(c, copy, &error), qPrintable(error));
    QVERIFY(!QFile::exists(copy + QStringLiteral(".tmp")));
    if (engine == TestEngine::SQLite) {
        Connection back;
        QVERIFY(back.openSqliteFile(copy));
        QCOMPARE(back.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    }
}

void tst_CopiaBaseDatos::failedCopyKeepsTheEarlierOne()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("hosteleria"));
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    const QString copy
        = QDir(inst.programFolder()).filePath(QStringLiteral("fotos/hosteleria5.db"));
    QVERIFY(CopiarBaseDatos(c, copy));
    QFile f(copy);
    const qint64 size = f.size();
    c.close(); // a closed connection cannot copy
    QString error;
    QVERIFY(!CopiarBaseDatos(c, copy, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QFileInfo(copy).size(), size);
}

QTEST_MAIN(tst_CopiaBaseDatos)
#include "tst_copiabasedatos.moc"
