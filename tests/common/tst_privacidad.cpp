// Files that hold the venue's data are read by their owner only, whatever the umask the program
// was started with: databases and their journals, copies and dumps, the error log, a listing
// saved or printed to a file, the computer's settings.
#include "ComputerSettings.h"
#include "Connection.h"
#include "CopiaBaseDatos.h"
#include "DataSource.h"
#include "ErrorLog.h"
#include "FileAccess.h"
#include "ReportEngine.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {

// One way the programs write a file.
using Escritor = std::function<void(TestInstallation &inst, TestEngine engine)>;

mode_t modo(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

// Makes the file (or folder) there beforehand with `m`, as an earlier version or the owner
// left it.
void dejar(const QString &path, mode_t m, bool carpeta)
{
    if (carpeta) {
        QDir().mkpath(path);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!QFile::exists(path) && f.open(QIODevice::WriteOnly))
            f.close();
    }
    ::chmod(QFile::encodeName(path).constData(), m);
}

QString en(const TestInstallation &inst, const char *relativo)
{
    return QDir(inst.programFolder()).filePath(QLatin1String(relativo));
}

// The shared database, opened by its data source; on SQLite it was written to, so its journals
// are there while it stays open.
Connection &base(TestInstallation &inst, TestEngine engine, std::unique_ptr<Connection> &c)
{
    c = std::make_unique<Connection>();
    if (!c->open(inst.addSource(QStringLiteral("hosteleria"), engine)))
        qFatal("%s", qPrintable(c->lastError()));
    c->execute(QStringLiteral("create table t (n %1)")
                   .arg(c->dialect().columnType(QStringLiteral("long"))));
    c->execute(QStringLiteral("insert into t values (1)"));
    return *c;
}

// The journal and its index are there while a connection holds the file.
std::unique_ptr<Connection> g_abierta;

// A one-line listing of the installation's reports database, from a definition of its own.
Report informe(TestInstallation &inst)
{
    Connection c;
    if (!c.open(inst.addSource(QStringLiteral("informes"), TestEngine::SQLite)))
        qFatal("informes: %s", qPrintable(c.lastError()));
    c.execute(QStringLiteral("create table lineas (texto1 %1)")
                  .arg(c.dialect().columnType(QStringLiteral("text(50)"))));
    c.execute(QStringLiteral("insert into lineas values (?)"), {QStringLiteral("Bar La Plaza")});
    const QString definiciones = QDir(inst.path()).filePath(QStringLiteral("definiciones"));
    QDir().mkpath(definiciones);
    QFile f(QDir(definiciones).filePath(QStringLiteral("prueba.json")));
    if (!f.open(QIODevice::WriteOnly)
        || f.write(R"({"title": "Prueba", "source": "lineas",
                      "columns": [{"field": "texto1", "caption": "Texto"}]})")
               < 0)
        qFatal("definition");
    f.close();
    return ReportEngine::load(definiciones, QStringLiteral("prueba"), QStringLiteral("informes"));
}

} // namespace

Q_DECLARE_METATYPE(Escritor)

class tst_Privacidad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void archivosDelDueno_data();
    void archivosDelDueno();
    void baseExistenteLegibleParaOtros();
    void origenesEscritosAMano();

private:
    mode_t m_umask = 0;
};

void tst_Privacidad::init()
{
    // The usual umask: what the programs create would be readable by everybody.
    m_umask = ::umask(022);
}

void tst_Privacidad::cleanup()
{
    g_abierta.reset();
    ::umask(m_umask);
}

void tst_Privacidad::archivosDelDueno_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<Escritor>("escritor");
    // The files it writes, from the program folder.
    QTest::addColumn<QStringList>("archivos");
    // Their mode (and their folder's) before the writer runs: none (0), one others may read,
    // or one the owner chose that keeps others out (a group of the venue may read). A folder
    // given as -1 is the test's own, not looked at.
    QTest::addColumn<int>("antes");
    QTest::addColumn<int>("carpetaAntes");
    QTest::addColumn<int>("despues");

    const Escritor copia = [](TestInstallation &inst, TestEngine engine) {
        std::unique_ptr<Connection> c;
        Connection &b = base(inst, engine, c);
        QString error;
        QVERIFY2(CopiarBaseDatos(b, en(inst, "fotos/hosteleria5") + ExtensionCopia(b), &error),
                 qPrintable(error));
    };
    const Escritor registro = [](TestInstallation &, TestEngine) {
        GrabarError(QStringLiteral("**Error Nro:  6"), QStringLiteral("la base de datos dice..."));
        CerrarVentanaError();
    };
    const Escritor pdf = [](TestInstallation &inst, TestEngine) {
        ReportEngine::writePdf(informe(inst), en(inst, "listado.pdf"));
    };
    // As the print dialog leaves the printer when the listing is printed to a file.
    const Escritor impreso = [](TestInstallation &inst, TestEngine) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(en(inst, "impreso.pdf"));
        ReportEngine::print(informe(inst), printer);
    };
    const Escritor ajustes = [](TestInstallation &inst, TestEngine) {
        QVERIFY(ComputerSettings(en(inst, "ajustes"))
                    .GuardarDato(QStringLiteral("tienda"), QStringLiteral("T01")));
    };
    const Escritor baseNueva = [](TestInstallation &inst, TestEngine) {
        const QString archivo = en(inst, "FASTFOOD/hosteleria.db");
        QDir().mkpath(QFileInfo(archivo).absolutePath());
        g_abierta = std::make_unique<Connection>();
        QVERIFY2(g_abierta->openSqliteFile(archivo, true), qPrintable(g_abierta->lastError()));
        g_abierta->execute(QStringLiteral("create table t (n integer)"));
        g_abierta->execute(QStringLiteral("insert into t values (1)"));
    };

    const QStringList copiaSqlite{QStringLiteral("fotos/hosteleria5.db")};
    const QStringList copiaPg{QStringLiteral("fotos/hosteleria5.dump")};
    const QStringList log{QStringLiteral("Errores.log")};
    const QStringList listado{QStringLiteral("listado.pdf")};
    const QStringList aArchivo{QStringLiteral("impreso.pdf")};
    const QStringList equipo{QStringLiteral("ajustes/ConfiguracionEquipo.ini")};
    const QStringList baseYDiario{QStringLiteral("FASTFOOD/hosteleria.db"),
                                  QStringLiteral("FASTFOOD/hosteleria.db-wal"),
                                  QStringLiteral("FASTFOOD/hosteleria.db-shm")};
    const auto sqlite = TestEngine::SQLite;
    const auto pg = TestEngine::PostgreSQL;
    // clang-format off
    QTest::newRow("copy, SQLite") << sqlite << copia << copiaSqlite << 0 << 0 << 0600;
    QTest::newRow("copy, SQLite, over one others could read") << sqlite << copia << copiaSqlite << 0644 << 0755 << 0600;
    QTest::newRow("copy, SQLite, folder kept from others") << sqlite << copia << copiaSqlite << 0640 << 0750 << 0600;
    QTest::newRow("dump, PostgreSQL") << pg << copia << copiaPg << 0 << 0 << 0600;
    QTest::newRow("dump, PostgreSQL, over one others could read") << pg << copia << copiaPg << 0644 << 0755 << 0600;
    QTest::newRow("error log") << sqlite << registro << log << 0 << 0 << 0600;
    QTest::newRow("error log others could read") << sqlite << registro << log << 0644 << 0 << 0600;
    QTest::newRow("error log kept from others") << sqlite << registro << log << 0640 << 0 << 0640;
    QTest::newRow("saved listing") << sqlite << pdf << listado << 0 << 0 << 0600;
    QTest::newRow("saved listing others could write") << sqlite << pdf << listado << 0666 << 0 << 0600;
    QTest::newRow("listing printed to a file") << sqlite << impreso << aArchivo << 0 << 0 << 0600;
    QTest::newRow("listing printed over a file others could read") << sqlite << impreso << aArchivo << 0644 << 0 << 0600;
    QTest::newRow("computer's settings") << sqlite << ajustes << equipo << 0 << 0 << 0600;
    QTest::newRow("computer's settings others could read") << sqlite << ajustes << equipo << 0644 << 0755 << 0600;
    QTest::newRow("new database and its journals") << sqlite << baseNueva << baseYDiario << 0 << -1 << 0600;
    // clang-format on
}

void tst_Privacidad::archivosDelDueno()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(Escritor, escritor);
    QFETCH(QStringList, archivos);
    QFETCH(int, antes);
    QFETCH(int, carpetaAntes);
    QFETCH(int, despues);
    TestInstallation inst;
    const QDir programa(inst.programFolder());
    for (const QString &a : archivos) {
        const QString ruta = programa.filePath(a);
        const QString carpeta = QFileInfo(ruta).absolutePath();
        if (carpetaAntes > 0)
            dejar(carpeta, mode_t(carpetaAntes), true);
        if (antes)
            dejar(ruta, mode_t(antes), false);
    }

    escritor(inst, engine);
    if (QTest::currentTestFailed())
        return;
    for (const QString &a : archivos) {
        const QString ruta = programa.filePath(a);
        QVERIFY2(QFile::exists(ruta), qPrintable(a));
        QCOMPARE(QString::number(modo(ruta), 8), QString::number(despues, 8));
        // A folder others could enter is its owner's after the write; one the owner kept
        // from others stays as it was.
        const QString carpeta = QFileInfo(ruta).absolutePath();
        if (carpetaAntes < 0 || carpeta == QFileInfo(programa.path()).absoluteFilePath())
            continue;
        const int esperada = carpetaAntes & 07 || !carpetaAntes ? 0700 : carpetaAntes;
        QCOMPARE(QString::number(modo(carpeta), 8), QString::number(esperada, 8));
    }
}

// A database an earlier version left readable by others (and its journals) becomes its
// owner's at the next open, on the way every program opens it; one whose owner kept others
// out stays as it is.
void tst_Privacidad::baseExistenteLegibleParaOtros()
{
    for (const mode_t antes : {mode_t(0644), mode_t(0660)}) {
        TestInstallation inst;
        const QString archivo = QDir(inst.path()).filePath(QStringLiteral("hosteleria.db"));
        {
            Connection c;
            QVERIFY(c.openSqliteFile(archivo, true));
            c.execute(QStringLiteral("create table t (n integer)"));
        }
        for (const char *lado : {"", "-wal", "-shm"}) {
            dejar(archivo + QLatin1String(lado), antes, false);
            QCOMPARE(modo(archivo + QLatin1String(lado)), antes);
        }
        inst.addSqliteSource(QStringLiteral("hosteleria"), archivo);
        Connection c;
        QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
        c.execute(QStringLiteral("insert into t values (1)"));
        const mode_t esperado = antes & 07 ? mode_t(0600) : antes;
        for (const char *lado : {"", "-wal", "-shm"})
            QCOMPARE(QString::number(modo(archivo + QLatin1String(lado)), 8),
                     QString::number(esperado, 8));
    }
}

// The user's odbc.ini written by hand (the network set-up has the database password typed
// into it) with the mode the editor gave it: the first program that reads it, to open its
// database, leaves it its owner's alone; a mode that keeps others out stays, and so does the
// system's file, which every account reads.
void tst_Privacidad::origenesEscritosAMano()
{
    for (const mode_t antes : {mode_t(0644), mode_t(0604), mode_t(0640)}) {
        TestInstallation inst;
        inst.addSqliteSource(QStringLiteral("informes"), {}, true);
        const QString usuario = DataSource::userIniPath();
        const QString archivo = QDir(inst.path()).filePath(QStringLiteral("hosteleria.db"));
        QVERIFY(Connection().openSqliteFile(archivo, true));
        {
            QFile f(usuario);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[Hosteleria]\nDriver = SQLite3\nDatabase = %1\n"
                                   "Password = la clave de la base\n")
                        .arg(archivo)
                        .toUtf8());
        }
        dejar(usuario, antes, false);
        dejar(DataSource::systemIniPath(), 0644, false);
        {
            Connection c;
            QVERIFY2(c.open(QStringLiteral("hosteleria")), qPrintable(c.lastError()));
        }
        const mode_t esperado = antes & 07 ? mode_t(0600) : antes;
        QCOMPARE(QString::number(modo(usuario), 8), QString::number(esperado, 8));
        QCOMPARE(QString::number(modo(DataSource::systemIniPath()), 8), QStringLiteral("644"));
    }
}

QTEST_MAIN(tst_Privacidad)
#include "tst_privacidad.moc"
