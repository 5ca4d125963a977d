#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "Identity.h"
#include "Platform.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

enum class Fuente { Base, Archivo }; // the database itself, or a finished copy of it

QByteArray leer(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}

// The temporary files of copies in the folder of `copy`.
QStringList temporales(const QString &copy)
{
    return QFileInfo(copy).dir().entryList({QStringLiteral("*.tmp*")}, QDir::Files);
}

// Makes the copy at `copy` from the database `c` or, as the launcher's second place, from a
// finished copy of it.
bool copiar(Connection &c, Fuente fuente, const QString &copy, QString *error)
{
    if (fuente == Fuente::Base)
        return CopiarBaseDatos(c, copy, error);
    const QString hecha = QDir(QFileInfo(copy).dir()).filePath(QStringLiteral("../hecha.bin"));
    escribir(hecha, QByteArray(100000, 'c'));
    return CopiarArchivoCopia(hecha, copy, error);
}

} // namespace

Q_DECLARE_METATYPE(Fuente)

class tst_CopiaBaseDatos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesAndReplaces_data() { addEngineRows(); }
    void copiesAndReplaces();
    void copyIsOfOneMomentWhileAnotherWrites_data() { addEngineRows(); }
    void copyIsOfOneMomentWhileAnotherWrites();
    void failedCopyKeepsTheEarlierOne();
    void copyIsOnTheDiskBeforeItsName_data();
    void copyIsOnTheDiskBeforeItsName();
    void copyThatCannotReachTheDiskFails_data();
    void copyThatCannotReachTheDiskFails();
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
    // This computer, and another that may write into the same folder.
    inst.platform().setIdentity(std::make_shared<FixedIdentity>(1234, QStringLiteral("este")));
    const QString propio = Identity::part2From(QStringLiteral("este"));
    const QString otro = Identity::part2From(QStringLiteral("otro"));
    // No process has an id this large: these copies were killed half-way.
    const QString muerto = QStringLiteral(".copia-%1-2147483647.tmp").arg(propio);
    // A process that is running (the one that started this test) is still writing its copy.
    const QString vivo = QStringLiteral(".copia-%1-%2.tmp").arg(propio).arg(getppid());
    // Named as before computers were told apart, by the process alone.
    const QString antiguo = QStringLiteral(".copia-2147483647.tmp");
    const QStringList restos{QStringLiteral("hosteleria14.db") + muerto,
                             QStringLiteral("hosteleria14.db") + muerto
                                 + QStringLiteral("-journal"),
                             QStringLiteral("hosteleria_antes_de_actualizar_1.dump") + muerto,
                             QStringLiteral("hosteleria13.db") + antiguo};
    // Another computer's copy under way: its process is no process of this computer's.
    const QString ajeno = QStringLiteral(".copia-%1-2147483647.tmp").arg(otro);
    const QStringList ajenos{QStringLiteral("hosteleria14.db") + vivo,
                             QStringLiteral("hosteleria14.db") + ajeno,
                             QStringLiteral("hosteleria14.db") + ajeno + QStringLiteral("-wal"),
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

void tst_CopiaBaseDatos::copyIsOnTheDiskBeforeItsName_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<Fuente>("fuente");
    QTest::newRow("SQLite") << TestEngine::SQLite << Fuente::Base;
    QTest::newRow("PostgreSQL, pg_dump") << TestEngine::PostgreSQL << Fuente::Base;
    QTest::newRow("a finished copy copied on") << TestEngine::SQLite << Fuente::Archivo;
}

// A power cut finds the earlier copy or the new one whole, never a short file under the name:
// the new copy is flushed whole under its temporary name while the earlier one still holds the
// name, then renamed, and the folder flushed once the name is the new copy's.
void tst_CopiaBaseDatos::copyIsOnTheDiskBeforeItsName()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(Fuente, fuente);
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    const QString copy = QDir(inst.programFolder())
                             .filePath(QStringLiteral("fotos/hosteleria7") + ExtensionCopia(c));
    const QString folder = QFileInfo(copy).absolutePath();
    const QByteArray earlier("la copia de hace un mes");
    escribir(copy, earlier);

    DurableStepLog log;
    QList<QList<qint64>> sizes; // of the temporary files at each step
    QList<QByteArray> named;    // what the copy's name held at each step
    log.onStep = [&](DurableStep, const QString &) {
        QList<qint64> s;
        for (const QString &t : temporales(copy))
            s << QFileInfo(QDir(folder).filePath(t)).size();
        sizes << s;
        named << leer(copy);
    };
    QString error;
    QVERIFY2(copiar(c, fuente, copy, &error), qPrintable(error));

    QCOMPARE(log.steps,
             QStringList({QStringLiteral("flush file ") + copy,
                          QStringLiteral("rename ") + copy,
                          QStringLiteral("flush folder ") + folder}));
    const QByteArray made = leer(copy);
    QVERIFY(made.size() > 100);
    const QList<qint64> whole{made.size()};
    QCOMPARE(sizes, QList<QList<qint64>>({whole, whole, {}}));
    QCOMPARE(named, QList<QByteArray>({earlier, earlier, made}));
}

void tst_CopiaBaseDatos::copyThatCannotReachTheDiskFails_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<Fuente>("fuente");
    QTest::addColumn<DurableStep>("falla");
    const auto sqlite = TestEngine::SQLite;
    QTest::newRow("SQLite, not flushed") << sqlite << Fuente::Base << DurableStep::FlushFile;
    QTest::newRow("PostgreSQL, not flushed")
        << TestEngine::PostgreSQL << Fuente::Base << DurableStep::FlushFile;
    QTest::newRow("a finished copy, not flushed")
        << sqlite << Fuente::Archivo << DurableStep::FlushFile;
    QTest::newRow("SQLite, not renamed") << sqlite << Fuente::Base << DurableStep::Rename;
    QTest::newRow("SQLite, folder not flushed")
        << sqlite << Fuente::Base << DurableStep::FlushFolder;
}

// A copy that cannot be flushed is a failed copy: the earlier one keeps its name and nothing
// is left behind. Once renamed, a folder that cannot be flushed still fails the copy: its name
// may not survive a power cut.
void tst_CopiaBaseDatos::copyThatCannotReachTheDiskFails()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(Fuente, fuente);
    QFETCH(DurableStep, falla);
    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    const QString copy = QDir(inst.programFolder())
                             .filePath(QStringLiteral("fotos/hosteleria7") + ExtensionCopia(c));
    const QByteArray earlier("la copia de hace un mes");
    escribir(copy, earlier);

    DurableStepLog log;
    log.fail = falla;
    QString error;
    QVERIFY(!copiar(c, fuente, copy, &error));
    // Told by the copy's own name and the system's cause.
    QCOMPARE(error,
             QStringLiteral("No se puede guardar la copia %1: %2.")
                 .arg(copy, QString::fromLocal8Bit(std::strerror(EIO))));
    QCOMPARE(temporales(copy), QStringList());
    if (falla == DurableStep::FlushFolder)
        QVERIFY(leer(copy) != earlier);
    else
        QCOMPARE(leer(copy), earlier);
}

QTEST_MAIN(tst_CopiaBaseDatos)
#include "tst_copiabasedatos.moc"
