#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

class tst_CopiaBaseDatos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesAndReplaces_data() { addEngineRows(); }
    void copiesAndReplaces();
    void copyIsOfOneMomentWhileAnotherWrites_data() { addEngineRows(); }
    void copyIsOfOneMomentWhileAnotherWrites();
    void failedCopyKeepsTheEarlierOne();
    void interruptedCopiesGoAtTheNextCopy();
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
    QCOMPARE(QFileInfo(copy).dir().entryList({QStringLiteral("*.tmp*")}, QDir::Files),
             QStringList());
    if (engine == TestEngine::SQLite) {
        Connection back;
        QVERIFY(back.openSqliteFile(copy));
        QCOMPARE(back.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    }
}

// Another terminal writing while the copy is made: the copy holds what was committed, never
// its rows half-way, and the writer is not held up.
void tst_CopiaBaseDatos::copyIsOfOneMomentWhileAnotherWrites()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    c.execute(QStringLiteral("create table t (n %1)")
                  .arg(c.dialect().columnType(QStringLiteral("long"))));
    for (int n = 1; n <= 50; ++n)
        c.execute(QStringLiteral("insert into t values (?)"), {n});
    Connection otro;
    QVERIFY(otro.open(QStringLiteral("hosteleria")));
    {
        Transaction escribe(otro);
        otro.execute(QStringLiteral("insert into t values (?)"), {51});
        const QString copy = QDir(inst.programFolder())
                                 .filePath(QStringLiteral("fotos/momento") + ExtensionCopia(c));
        QString error;
        QVERIFY2(CopiarBaseDatos(c, copy, &error), qPrintable(error));
        otro.execute(QStringLiteral("insert into t values (?)"), {52});
        escribe.commit();
        if (engine == TestEngine::SQLite) {
            Connection copia;
            QVERIFY(copia.openSqliteFile(copy));
            QCOMPARE(copia.scalar(QStringLiteral("select count(*) from t")).toInt(), 50);
            QCOMPARE(copia.scalar(QStringLiteral("select max(n) from t")).toInt(), 50);
        } else {
            QVERIFY(QFileInfo(copy).size() > 0);
        }
    }
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from t")).toInt(), 52);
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

void tst_CopiaBaseDatos::interruptedCopiesGoAtTheNextCopy()
{
    TestInstallation inst;
    inst.addSqliteSource(QStringLiteral("hosteleria"));
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    const QDir fotos(QDir(inst.programFolder()).filePath(QStringLiteral("fotos")));
    QVERIFY(fotos.mkpath(QStringLiteral(".")));
    // No process has an id this large: these copies were killed half-way.
    const QString muerto = QStringLiteral(".copia-2147483647.tmp");
    // A process that is running (the one that started this test) is still writing its copy.
    const QString vivo = QStringLiteral(".copia-%1.tmp").arg(getppid());
    const QStringList restos{QStringLiteral("hosteleria14.db") + muerto,
                             QStringLiteral("hosteleria14.db") + muerto
                                 + QStringLiteral("-journal"),
                             QStringLiteral("hosteleria_antes_de_actualizar_1.dump") + muerto};
    const QStringList ajenos{QStringLiteral("hosteleria14.db") + vivo,
                             QStringLiteral("notas.tmp"),
                             QStringLiteral("hosteleria14.db.tmp"),
                             QStringLiteral("copia-99.tmp"),
                             QStringLiteral("hosteleria14.db.copia-12.tmp.txt")};
    for (const QString &nombre : restos + ajenos) {
        QFile f(fotos.filePath(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString error;
    QVERIFY2(CopiarBaseDatos(c, fotos.filePath(QStringLiteral("hosteleria15.db")), &error),
             qPrintable(error));
    QStringList esperado = ajenos;
    esperado << QStringLiteral("hosteleria15.db");
    esperado.sort();
    QCOMPARE(fotos.entryList(QDir::Files), esperado);
}

QTEST_MAIN(tst_CopiaBaseDatos)
#include "tst_copiabasedatos.moc"
