// Hostile text on its way into what the suite writes: an odbc.ini entry, a setting of the
// computer and a text column each keep the text exactly, or refuse it and change nothing.
#include "ComputerSettings.h"
#include "Connection.h"
#include "DataSource.h"
#include "DbError.h"
#include "Grabacion_BD.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Each slot sets up its own temporary installation, folder or database, so no row or slot depends
// on state left by another.
class tst_HostilFicheros : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entradaOdbc_data();
    void entradaOdbc();
    void ajusteEquipo_data();
    void ajusteEquipo();
    void ajusteNoValido();
    void ajusteEscritoAMano();
    void textoNoValido();
};

// Each row names a data source, a key and a value. `guardada` says whether `DataSource::write`
// must accept the entry (and read it back unchanged) or refuse it and leave the file byte for byte
// as it was.
void tst_HostilFicheros::entradaOdbc_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("guardada");

    QString nul = QStringLiteral("/srv/a.db");
    // Index 5 falls just after "/srv/", so the value becomes "/srv/", NUL, "a.db". Text read up to
    // the NUL would come back as "/srv/" alone.
    nul.insert(5, QChar(0));
    // clang-format off
    QTest::newRow("marks of the file inside a value") << "hosteleria" << "Database" << "/srv/a;b#c=d [x].db" << true;
    QTest::newRow("emoji and accents") << "hosteleria" << "Description" << "Caf\u00e9 \U0001F37A" << true;
    QTest::newRow("empty value") << "hosteleria" << "Password" << "" << true;
    QTest::newRow("line feed adds an entry") << "hosteleria" << "Database" << "/srv/a.db\nDriver=Otro" << false;
    QTest::newRow("carriage return") << "hosteleria" << "Database" << "/srv/a.db\rDriver=Otro" << false;
    QTest::newRow("NUL cuts the value") << "hosteleria" << "Database" << nul << false;
    // " 5 " would read back as "5", so the write must refuse it rather than store a value that
    // comes back different.
    QTest::newRow("blanks around are lost") << "hosteleria" << "Timeout" << " 5 " << false;
    QTest::newRow("equals in the key") << "hosteleria" << "Data=base" << "x" << false;
    QTest::newRow("key read as a comment") << "hosteleria" << ";Database" << "x" << false;
    QTest::newRow("name closes the section") << "hoste]leria" << "Database" << "x" << false;
    QTest::newRow("line feed in the name") << "hosteleria\n[otra" << "Database" << "x" << false;
    QTest::newRow("driver manager's own section") << "ODBC" << "Database" << "x" << false;
    QTest::newRow("list of sources, any case") << "odbc data sources" << "Driver" << "x" << false;
    // clang-format on
}

// A known source ("hosteleria", driver SQLite3) is written first. Its file bytes are kept in
// `antes`, so that after a refused write the whole file can be compared and not just the entry.
void tst_HostilFicheros::entradaOdbc()
{
    QFETCH(QString, nombre);
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(bool, guardada);
    TestInstallation inst;
    QVERIFY(DataSource::write(QStringLiteral("hosteleria"),
                              {{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                               {QStringLiteral("Database"), QStringLiteral("/srv/hosteleria.db")}},
                              DataSource::Scope::User));
    QFile archivo(DataSource::userIniPath());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QByteArray antes = archivo.readAll();
    archivo.close();

    QString error;
    QCOMPARE(DataSource::write(nombre, {{clave, valor}}, DataSource::Scope::User, &error),
             guardada);
    if (guardada) {
        const auto leida = DataSource::find(nombre);
        QVERIFY(leida);
        QCOMPARE(leida->entry(clave), valor);
        // Writing one key into the existing "hosteleria" section must keep its other keys, so the
        // driver read back is still SQLite3.
        QCOMPARE(leida->driver(), QStringLiteral("SQLite3"));
        return;
    }
    // A refusal must come with an error naming the data source; the text is printed when the check
    // fails.
    QVERIFY2(error.contains(QLatin1String("origen de datos")), qPrintable(error));
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QCOMPARE(archivo.readAll(), antes);
    QCOMPARE(DataSource::find(QStringLiteral("hosteleria"))->driver(), QStringLiteral("SQLite3"));
}

// Values that a plain settings file would trim, split across lines, unescape or read as a section,
// a key or a comment.
void tst_HostilFicheros::ajusteEquipo_data()
{
    QTest::addColumn<QString>("valor");
    // clang-format off
    QTest::newRow("tab and line feed") << "\t\n";
    QTest::newRow("blanks around") << "  T01|Central  ";
    QTest::newRow("wide blank first") << "\u3000T01";
    QTest::newRow("backslash and u") << "C:\\u0041\\";
    QTest::newRow("line ends inside") << "a\r\nb";
    QTest::newRow("marks of the file") << "[Equipo] a=b ;c #d";
    QTest::newRow("only blanks") << "   ";
    // clang-format on
}

void tst_HostilFicheros::ajusteEquipo()
{
    QFETCH(QString, valor);
    QTemporaryDir carpeta;
    ComputerSettings ajustes(carpeta.path());
    QVERIFY(ajustes.GuardarDato(QStringLiteral("tienda"), valor));
    // A second key is saved after the hostile one. A value that leaked a line end or a section
    // mark would damage this entry, and reading "otro" back exposes that.
    QVERIFY(ajustes.GuardarDato(QStringLiteral("otro"), QStringLiteral("x")));
    QCOMPARE(ajustes.value(QStringLiteral("tienda")), valor);
    QCOMPARE(ajustes.value(QStringLiteral("otro")), QStringLiteral("x"));
}

// Half of a surrogate pair in a name or value could not be read back: nothing is stored.
void tst_HostilFicheros::ajusteNoValido()
{
    QTemporaryDir carpeta;
    ComputerSettings ajustes(carpeta.path());
    // 0xDFFF on its own is the low half of a surrogate pair with no high half before it.
    const QString mitad(QChar(0xDFFF));
    QVERIFY(!ajustes.GuardarDato(QStringLiteral("tienda") + mitad, QStringLiteral("x")));
    QVERIFY(!ajustes.GuardarDato(QStringLiteral("tienda"), mitad));
    // Neither refused save may create the settings file.
    QVERIFY(!QFile::exists(ajustes.fileName()));
}

// Lines written by hand or by an older copy read as they always did.
void tst_HostilFicheros::ajusteEscritoAMano()
{
    QTemporaryDir carpeta;
    ComputerSettings ajustes(carpeta.path());
    QFile f(ajustes.fileName());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Equipo]\n  tienda =  T01|Central  \nruta=C:\\\\u00\\n\n");
    f.close();
    QCOMPARE(ajustes.value(QStringLiteral("tienda")), QStringLiteral("T01|Central"));
    // The value is split on '|' and field 2 is taken: "T01|Central" gives "Central".
    QCOMPARE(ajustes.LeerDato(QStringLiteral("tienda"), 2), QStringLiteral("Central"));
    QCOMPARE(ajustes.value(QStringLiteral("ruta")), QStringLiteral("C:\\u00\n"));
}

// Half of a surrogate pair cannot be kept in UTF-8: the writer refuses it before sending.
void tst_HostilFicheros::textoNoValido()
{
    TestInstallation inst;
    Connection c;
    QVERIFY(c.openSqliteFile(QDir(inst.path()).filePath(QStringLiteral("t.db")), true));
    c.execute(QStringLiteral("create table fichas (nombre %1)")
                  .arg(c.dialect().columnType(QStringLiteral("text(50)"))));
    Grabacion_BD escritor(OpcionesGrabacion{false, false});
    QString mitad = QStringLiteral("ab");
    // Inserting at index 1 gives "a", a lone U+D800 and then "b".
    mitad.insert(1, QChar(0xD800));
    // Both strings must make `Insert_BD_Local` throw DbError.
    for (const QString &malo : {mitad, QStringLiteral("a") + QChar(0xFFFF)})
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 escritor.Insert_BD_Local(c,
                                                          QStringLiteral("fichas"),
                                                          {{QStringLiteral("nombre"), malo}}));
    const QString emoji = QStringLiteral("Caf\u00e9 \U0001F37A");
    escritor.Insert_BD_Local(c, QStringLiteral("fichas"), {{QStringLiteral("nombre"), emoji}});
    QCOMPARE(c.scalar(QStringLiteral("select nombre from fichas")).toString(), emoji);
    // One row exactly: the emoji text was stored, and the refused inserts left nothing behind.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from fichas")).toInt(), 1);
}

QTEST_MAIN(tst_HostilFicheros)
#include "tst_hostil_ficheros.moc"
