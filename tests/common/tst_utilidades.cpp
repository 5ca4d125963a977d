/*
 * Checks the program's shared helpers one behaviour at a time: settings read from
 * relaciones_fijas, the country flag on a label, file lookup with wildcards, opening help pages,
 * shell quoting of a word and of a command split into lines, the locale's decimal mark, the key
 * filters of number boxes, and finding or closing windows by title. Tests that read the database
 * call openShared, which registers a source on a fresh TestInstallation, opens the shared
 * connection and makes only the two tables the helpers read. cleanup drops that shared connection
 * and any error window after every test, so each test starts without them. The shell tests hand
 * the helpers' output to /bin/sh and /bin/bash and compare what the shell gives back with the
 * words put in.
 */
#include "Conexion.h"
#include "ErrorLog.h"
#include "Programas.h"
#include "Regional.h"
#include "TestSupport.h"
#include "Utilidades.h"
#include "Ventanas.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Builds "create table name (col type, ...)" with each generic type passed through the
// connection's dialect, so one column list serves every engine; {{"Nombre", "text(50)"}} becomes
// Nombre followed by whatever the dialect makes of text(50). Columns keep the order given.
void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &cols)
{
    QStringList defs;
    for (const auto &[col, type] : cols)
        defs << col + QLatin1Char(' ') + c.dialect().columnType(type);
    c.execute(QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
}

// The source is registered before AbrirConexion, which opens it; only the two tables the helpers
// here read are created.
void openShared(TestInstallation &inst, TestEngine engine)
{
    inst.addSource(QStringLiteral("hosteleria"), engine);
    AbrirConexion();
    createTable(
        Conexion(),
        QStringLiteral("Relaciones_Fijas"),
        {{"Indice", "text(50)"}, {"DatoN", "int"}, {"DatoA", "text(50)"}, {"Otros", "text(50)"}});
    createTable(Conexion(),
                QStringLiteral("configuracionregional"),
                {{"Nombre", "text(50)"}, {"Bandera", "text(250)"}});
}

// Otros is not named, so it stays Null; a null QVariant passed as daton stores Null too, which is
// how a row with no kind yet is written.
void addSetting(const QString &indice, const QVariant &daton, const QVariant &datoa)
{
    Conexion().execute(
        QStringLiteral("insert into relaciones_fijas (indice, daton, datoa) values (?, ?, ?)"),
        {indice, daton, datoa});
}

// Spanish of Spain writes decimals with a comma, English of the United States with a point; tests
// set the platform locale to one or the other.
const QLocale kComma(QLocale::Spanish, QLocale::Spain);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

} // namespace

class tst_Utilidades : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void tillKindOfThisComputerOnly_data() { addEngineRows(); }
    void tillKindOfThisComputerOnly();
    void invoiceFormat_data() { addEngineRows(); }
    void invoiceFormat();
    void countryFlag();
    void fileExistence_data();
    void fileExistence();
    void helpPages_data();
    void helpPages();
    void shellWordReadsAsGiven_data();
    void shellWordReadsAsGiven();
    void commandLinesTypeAsGiven_data();
    void commandLinesTypeAsGiven();
    void decimalSeparatorFollowsTheLocale();
    void numericKeyFilter_data();
    void numericKeyFilter();
    void numericKeyFilterTypesANumber();
    void numericKeyFilterWithoutABox();
    void quantityKeyFilter_data();
    void quantityKeyFilter();
    void windowTitleTest();

private:
    // Private folder for XDG_RUNTIME_DIR; it belongs to the test object, so it exists for the
    // whole run and is removed with the object.
    QTemporaryDir m_runtime;
};

void tst_Utilidades::initTestCase()
{
    // Set once before the first test, so every test sees the same runtime folder whatever the
    // machine's environment holds.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
}

void tst_Utilidades::cleanup()
{
    // Resetting the slot drops the shared connection, so the next test's openShared opens one on
    // its own installation rather than reusing this test's; a helper that failed may have shown an
    // error window, closed here so it does not carry over.
    ConexionSlot().reset();
    CerrarVentanaError();
}

// ObtenerTipoCaja returns the daton of the TipoCaja row whose datoa is the given identifier, and 0
// otherwise. The four rows cover two computers with different kinds, a row of another setting and
// a TipoCaja row whose daton is Null, so each way of getting 0 is tried.
void tst_Utilidades::tillKindOfThisComputerOnly()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    openShared(inst, engine);
    // Checked before any row is written: an empty table gives 0, not a failure.
    QCOMPARE(ObtenerTipoCaja(QStringLiteral("111")), 0); // no row at all
    addSetting(QStringLiteral("TipoCaja"), 2, QStringLiteral("111"));
    addSetting(QStringLiteral("TipoCaja"), 1, QStringLiteral("222"));
    addSetting(QStringLiteral("Otra"), 5, QStringLiteral("333"));
    addSetting(QStringLiteral("TipoCaja"), QVariant(), QStringLiteral("444"));
    // "111" reads 2 and "222" reads 1, so the value comes from the matching row, not from the
    // first TipoCaja row.
    QCOMPARE(ObtenerTipoCaja(QStringLiteral("111")), 2);
    QCOMPARE(ObtenerTipoCaja(QStringLiteral("222")), 1);
    QCOMPARE(ObtenerTipoCaja(QStringLiteral("333")), 0); // another setting of that computer
    QCOMPARE(ObtenerTipoCaja(QStringLiteral("444")), 0); // no kind stored yet
    // An identifier holding quotes and an always-true comparison must still find nothing: it is
    // compared as a whole value, and no row's datoa equals it.
    QCOMPARE(ObtenerTipoCaja(QStringLiteral("1' or '1'='1")), 0);
}

void tst_Utilidades::invoiceFormat()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    openShared(inst, engine);
    // With no FormatoFactura row the helper returns the text "False"; once a row exists, its datoa
    // comes back unchanged.
    QCOMPARE(ObtenerFormatoFactura(), QStringLiteral("False"));
    addSetting(QStringLiteral("FormatoFactura"), QVariant(), QStringLiteral("14cm"));
    QCOMPARE(ObtenerFormatoFactura(), QStringLiteral("14cm"));
}

// MostrarBandera reads configuracionregional, sets the label's picture from the file named in
// bandera and its tool tip from nombre. The steps try no row, a picture that loads, a path that
// cannot load and an empty path, one after the other on the same label.
void tst_Utilidades::countryFlag()
{
    TestInstallation inst;
    openShared(inst, TestEngine::SQLite);
    const QString flag = QDir(inst.path()).filePath(QStringLiteral("bandera.png"));
    // A 16 by 12 picture, so the label's pixmap size proves it was loaded from this file.
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(flag));

    QLabel bandera;
    bandera.setToolTip(QStringLiteral("antes"));
    MostrarBandera(&bandera); // no row: left alone
    QCOMPARE(bandera.toolTip(), QStringLiteral("antes"));

    Conexion().execute(
        QStringLiteral("insert into configuracionregional (nombre, bandera) values (?, ?)"),
        {QString::fromUtf8("España"), flag});
    MostrarBandera(&bandera);
    QCOMPARE(bandera.pixmap().size(), QSize(16, 12));
    QCOMPARE(bandera.toolTip(), QString::fromUtf8("España"));

    Conexion().execute(
        QStringLiteral("update configuracionregional set nombre = ?, bandera = ?"),
        {QStringLiteral("Portugal"), QDir(inst.path()).filePath(QStringLiteral("no.png"))});
    MostrarBandera(&bandera); // a picture that cannot be loaded keeps the old one
    QCOMPARE(bandera.pixmap().size(), QSize(16, 12));
    QCOMPARE(bandera.toolTip(), QStringLiteral("Portugal"));

    Conexion().execute(QStringLiteral("update configuracionregional set bandera = ?"), {QString()});
    MostrarBandera(&bandera); // an empty path clears it
    QVERIFY(bandera.pixmap().isNull());
}

// length is what ExisteArchivo returns: the length of the matching file's name, or 0 when nothing
// matches. "hosteleria3.mdb" has 15 characters and "Datos.TXT" 9, so the number shows which file
// matched. Case does not matter, * and ? work as wildcards, and a folder, a hidden file or a
// missing folder give 0.
void tst_Utilidades::fileExistence_data()
{
    QTest::addColumn<QString>("ruta"); // below the test folder; "" stays empty
    QTest::addColumn<int>("length");
    QTest::newRow("the file") << "fotos/hosteleria3.mdb" << 15;
    QTest::newRow("other case") << "fotos/HOSTELERIA3.MDB" << 15;
    QTest::newRow("star") << "fotos/hosteleria*.mdb" << 15;
    QTest::newRow("question mark") << "fotos/?atos.txt" << 9;
    QTest::newRow("first of several") << "fotos/*" << 9; // "Datos.TXT" before "hosteleria3.mdb"
    QTest::newRow("no match") << "fotos/*.xyz" << 0;
    QTest::newRow("missing file") << "fotos/hosteleria4.mdb" << 0;
    QTest::newRow("a folder") << "fotos" << 0;
    QTest::newRow("a folder with separator") << "fotos/" << 0;
    QTest::newRow("hidden file") << "fotos/.oculto" << 0;
    QTest::newRow("missing folder") << "nada/x.mdb" << 0;
    QTest::newRow("empty") << "" << 0;
}

// Each row gets a fresh folder with a subfolder and three empty files, one hidden and one with
// upper-case letters, so every data row meets the same tree.
void tst_Utilidades::fileExistence()
{
    QFETCH(QString, ruta);
    QFETCH(int, length);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("fotos/subcarpeta"));
    for (const char *name : {"fotos/hosteleria3.mdb", "fotos/.oculto", "fotos/Datos.TXT"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // An empty path is passed as an empty string, because joining "" to the folder would give the
    // folder's own path.
    QCOMPARE(ExisteArchivo(ruta.isEmpty() ? QString() : QDir(dir.path()).filePath(ruta)), length);
}

// A page name is put after the help base address, while a name holding "http" or "www" in any case
// is opened as it is, wherever it stands in the name: "ver_Http_manual.html" is opened unchanged.
void tst_Utilidades::helpPages_data()
{
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("opened");
    const QString base = QStringLiteral("https://ayuda.ejemplo/");
    QTest::newRow("page") << "A_Principal.html" << base + "A_Principal.html";
    QTest::newRow("lower-case page") << "a_clientes.html" << base + "a_clientes.html";
    QTest::newRow("HTTP address") << "HTTP://otra.ejemplo/Ayuda.html"
                                  << "HTTP://otra.ejemplo/Ayuda.html";
    QTest::newRow("http inside") << "ver_Http_manual.html"
                                 << "ver_Http_manual.html";
    QTest::newRow("www") << "www.otra.ejemplo/ayuda"
                         << "www.otra.ejemplo/ayuda";
    QTest::newRow("WWW") << "WWW.OTRA.EJEMPLO"
                         << "WWW.OTRA.EJEMPLO";
}

// The installation's document opener is replaced by a recorder, so no browser starts: it notes
// each target and reports success or failure as navegador says.
void tst_Utilidades::helpPages()
{
    QFETCH(QString, pagina);
    QFETCH(QString, opened);
    TestInstallation inst;
    QStringList seen;
    bool navegador = true;
    // Captured by reference, so setting navegador to false later makes the same opener report
    // failure.
    inst.platform().setDocumentOpener([&](const QString &t) {
        seen << t;
        return navegador;
    });
    inst.platform().setHelpBaseUrl(QStringLiteral("https://ayuda.ejemplo/"));
    AbrirAyuda(pagina);
    QCOMPARE(seen, QStringList{opened});
    QVERIFY(inst.dialogs().shown.isEmpty());
    // AbrirDocumento takes its argument unchanged, with no help base before it.
    AbrirDocumento(pagina);
    QCOMPARE(seen.last(), pagina);

    // A computer without a browser: the user is told, in Spanish, which page did not open.
    navegador = false;
    AbrirAyuda(pagina);
    QCOMPARE(seen.last(), opened);
    // Exactly one dialog, and it comes from the failed attempt, since the list was empty after the
    // successful one.
    QCOMPARE(inst.dialogs().shown.size(), 1);
    QCOMPARE(inst.dialogs().shown.first().title, QStringLiteral("Ayuda"));
    QVERIFY(inst.dialogs().shown.first().text.startsWith(
        QStringLiteral("No se pudo abrir la página de ayuda %1").arg(opened)));
}

// tal is true where PalabraShell returns the word unchanged, as it does for the rows made only of
// letters, digits and "-_./@%+=:,". A space, a quote, anything a shell expands, control
// characters, letters beyond ASCII and the empty word all come back quoted; an unquoted empty word
// would be dropped by the shell.
void tst_Utilidades::shellWordReadsAsGiven_data()
{
    QTest::addColumn<QString>("palabra");
    // Whether it is shown as it is.
    QTest::addColumn<bool>("tal");
    QTest::newRow("a plain path") << "/home/pepe/.local/share/tezmarin-2/make_database" << true;
    QTest::newRow("every character left alone") << "A-z_0.9/@%+=:,x" << true;
    QTest::newRow("a space") << "/srv/Bar de Pepe/Tezmarin/make_database" << false;
    QTest::newRow("an apostrophe") << "/srv/L'Escala/make_database" << false;
    QTest::newRow("apostrophes at both ends") << "'/srv/x'" << false;
    QTest::newRow("what a shell expands")
        << "/srv/$HOME/`id`/$(id)/*/?/[a]/~/{a,b}/!!/make_database" << false;
    QTest::newRow("quotes, backslashes and separators") << "/srv/\"a\"\\b;c&d|e<f>g#h" << false;
    QTest::newRow("line ends") << "/srv/a\nb\n" << false;
    QTest::newRow("a tab") << "/srv/a\tb" << false;
    QTest::newRow("not ASCII") << "/srv/Peña/Café" << false;
    QTest::newRow("nothing") << "" << false;
}

// The word as a shell reads it is the word given: nothing of it expanded, split or lost.
void tst_Utilidades::shellWordReadsAsGiven()
{
    QFETCH(QString, palabra);
    QFETCH(bool, tal);
    // Each shell runs printf %s with the written word as its argument; printf prints it without a
    // newline, so the output must be the original word exactly. A nonzero exit, as from an
    // unclosed quote, shows the shell's error text.
    const QString escrita = PalabraShell(palabra);
    QCOMPARE(escrita == palabra, tal);
    for (const char *shell : {"/bin/sh", "/bin/bash"}) {
        QProcess p;
        p.start(QString::fromLatin1(shell),
                {QStringLiteral("-c"), QStringLiteral("printf %s ") + escrita});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), palabra);
    }
}

// ancho is the widest line LineasOrdenShell may produce. enUnaLinea says whether joining the
// lines, with or without their trailing backslashes, still gives the same words; where a line can
// end only before a backslash escape, where lines are one character wide, or where a name holds a
// line end, only typing with Enter is checked.
void tst_Utilidades::commandLinesTypeAsGiven_data()
{
    QTest::addColumn<QStringList>("palabras");
    // Characters a line holds.
    QTest::addColumn<int>("ancho");
    // Whether the lines typed one after the other on one line give the same command.
    QTest::addColumn<bool>("enUnaLinea");
    const QStringList opciones{"--edition", "FASTFOOD", "--computer", "--dsn", "Hosteleria"};
    const auto orden
        = [&](const char *programa) { return QStringList{QString::fromUtf8(programa)} + opciones; };
    QTest::newRow("a plain path, one line")
        << orden("/home/pepe/.local/share/tezmarin/make_database") << 200 << true;
    QTest::newRow("names with spaces longer than a line")
        << orden("/srv/Copia de Seguridad del Programa de Gestion del Restaurante La Plaza "
                 "Mayor/Terminal del Comedor Principal/make_database")
        << 36 << true;
    QTest::newRow("a name without a space longer than a line")
        << orden("/srv/CopiaDeSeguridadDelProgramaDeGestionDelRestauranteLaPlazaMayor/"
                 "make_database")
        << 24 << true;
    QTest::newRow("what a shell expands or quotes")
        << orden("/srv/L'Escala $(id) `id` $HOME \"a\" \\b;c&d|e<f>g/*/?/[a]/~x/#y/{a,b}/!!/"
                 "make_database")
        << 20 << true;
    QTest::newRow("two spaces, and spaces at both ends of a name")
        << orden("/srv/ Bar  de Pepe /make_database") << 12 << true;
    QTest::newRow("not ASCII") << orden("/srv/Peña del Café/Tezmarín/make_database") << 16 << true;
    // Where a line can end only before a backslash, the lines are typed as they are shown.
    QTest::newRow("a run of characters each after a backslash")
        << orden("/srv/a$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$b/make_database") << 16 << false;
    QTest::newRow("lines too narrow for anything")
        << orden("/srv/Bar de Pepe/make_database") << 1 << false;
    // An empty argument must reach the shell as a word of its own and not vanish between its
    // neighbours.
    QTest::newRow("an empty argument") << QStringList{"/bin/x", "", "y"} << 6 << true;
    // A line end inside a name is quoted, and is one only when typed as one.
    QTest::newRow("a line end in a name") << orden("/srv/a\nb/make_database") << 20 << false;
}

// Typed as a person reads the lines (Enter at each line's end, or every line on one line, with
// or without the backslashes that end them) a shell has the words given, each whole.
void tst_Utilidades::commandLinesTypeAsGiven()
{
    // LineasOrdenShell splits the quoted command into lines that cabe accepts, every line but the
    // last ending in a backslash. The test checks the widths, then types the lines into sh and
    // bash in up to three ways and compares the words each shell receives.
    QFETCH(QStringList, palabras);
    QFETCH(int, ancho);
    QFETCH(bool, enUnaLinea);
    // The helper is handed this predicate rather than a width and asks it whether a candidate line
    // fits.
    const auto cabe = [ancho](const QString &linea) { return linea.size() <= ancho; };
    const QStringList lineas = LineasOrdenShell(palabras, cabe);
    QVERIFY(!lineas.isEmpty());
    for (const QString &linea : lineas) {
        // Only a piece no line can hold (a character and its backslash, a line's backslash)
        // goes past the width.
        QVERIFY2(cabe(linea) || (ancho < 4 && linea.size() <= 4), qPrintable(linea));
        // A line that is only the end of the line before is never shown.
        QVERIFY2(linea != QLatin1String("\\"), qPrintable(lineas.join('|')));
    }
    // Joined with newlines, each trailing backslash before a newline continues the command, as
    // when a person presses Enter after each line.
    QStringList tecleadas{lineas.join(QLatin1Char('\n'))};
    if (enUnaLinea) {
        // Joined with nothing between them, each trailing backslash now escapes the next line's
        // first character, which must leave the words unchanged.
        tecleadas << lineas.join(QString());
        QStringList sinBarras = lineas;
        // Drops the trailing backslash of every line but the last, which has none: "a \" and "b"
        // become "a " and "b", which join to "a b".
        for (qsizetype i = 0; i + 1 < sinBarras.size(); ++i)
            sinBarras[i].chop(1);
        tecleadas << sinBarras.join(QString());
    }
    for (const QString &tecleada : std::as_const(tecleadas))
        for (const char *shell : {"/bin/sh", "/bin/bash"}) {
            QProcess p;
            p.start(QString::fromLatin1(shell), {});
            // set -- splits the typed text into positional parameters, and printf '%s\0' writes
            // each followed by a NUL, so words holding spaces or newlines can still be told apart.
            p.write(QStringLiteral("set -- %1\nprintf '%s\\0' \"$@\"\n").arg(tecleada).toUtf8());
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(30000));
            QVERIFY2(p.exitCode() == 0,
                     qPrintable(tecleada + QString::fromLocal8Bit(p.readAllStandardError())));
            // Splitting at NUL leaves an empty piece after the last terminator; taking it off and
            // checking it is empty proves the output ended with one.
            QStringList leidas = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0));
            QCOMPARE(leidas.takeLast(), QString());
            QVERIFY2(leidas == palabras,
                     qPrintable(QLatin1String(shell) + QStringLiteral(": ") + tecleada));
        }
}

// The separator follows the platform locale at the time of the call, so switching the locale
// within one installation changes the next answer.
void tst_Utilidades::decimalSeparatorFollowsTheLocale()
{
    TestInstallation inst;
    inst.platform().setLocale(kComma);
    QCOMPARE(SeparadorDecimal(), QStringLiteral(","));
    inst.platform().setLocale(kPoint);
    QCOMPARE(SeparadorDecimal(), QStringLiteral("."));
}

// passes is the key code FiltrarTeclaNumerica returns, 0 meaning the key is swallowed. Each row
// runs under a comma locale and a point locale: digits and backspace pass; the locale's mark
// passes only into a box with text and no mark yet; the other mark key gives the locale's mark
// under the same rules; enter, minus, a blank and other characters are swallowed.
void tst_Utilidades::numericKeyFilter_data()
{
    QTest::addColumn<bool>("point");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("passes");
    for (const bool point : {false, true}) {
        const QString tag = point ? QStringLiteral("point: ") : QStringLiteral("comma: ");
        const int mark = point ? '.' : ',';
        const int other = point ? ',' : '.';
        const QString m = QString(QChar(char16_t(mark)));
        const auto row = [&](const char *what, const QString &box, int key, int passes) {
            QTest::newRow(qPrintable(tag + QLatin1String(what))) << point << box << key << passes;
        };
        row("digit into empty box", QString(), '5', '5');
        row("digit", QStringLiteral("12"), '0', '0');
        row("mark after a digit", QStringLiteral("5"), mark, mark);
        row("mark before digits", QStringLiteral("12"), mark, mark); // the caret is not looked at
        row("second mark", QStringLiteral("5") + m + QStringLiteral("2"), mark, 0);
        row("mark into empty box", QString(), mark, 0);
        // Either key types the locale's mark, under the same rules.
        row("the other mark", QStringLiteral("5"), other, mark);
        row("the other mark as a second one",
            QStringLiteral("5") + m + QStringLiteral("2"),
            other,
            0);
        row("the other mark into empty box", QString(), other, 0);
        row("enter", QStringLiteral("5"), 13, 0);
        row("backspace", QStringLiteral("5"), 8, 8);
        row("backspace in empty box", QString(), 8, 8);
        row("minus", QString(), '-', 0);
        row("blank", QStringLiteral("5"), ' ', 0);
        row("letter", QStringLiteral("5"), 'a', 0);
        row("enye", QStringLiteral("5"), 209, 0);
    }
}

// The box starts with the row's text; after filtering it must hold the same text, and the error
// log must be empty.
void tst_Utilidades::numericKeyFilter()
{
    QFETCH(bool, point);
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, passes);
    TestInstallation inst;
    inst.platform().setLocale(point ? kPoint : kComma);
    QLineEdit caja(box);
    QCOMPARE(FiltrarTeclaNumerica(key, &caja), passes);
    QCOMPARE(caja.text(), box); // the filter only decides
    QCOMPARE(errorLogText(inst), QString());
}

// Types keys as a user would, adding each passed key to the box. Under the comma locale the first
// comma meets an empty box and is swallowed, "1" passes, the comma passes giving "1,", "5" passes,
// the next comma and the point are second marks and are swallowed, and "0" passes, giving "1,50".
void tst_Utilidades::numericKeyFilterTypesANumber()
{
    TestInstallation inst;
    inst.platform().setLocale(kComma);
    QLineEdit caja;
    for (const int key : {int(','), int('1'), int(','), int('5'), int(','), int('.'), int('0')}) {
        const int passed = FiltrarTeclaNumerica(key, &caja);
        if (passed)
            caja.setText(caja.text() + QChar(char16_t(passed)));
    }
    QCOMPARE(caja.text(), QStringLiteral("1,50"));
}

// Without a box a digit needs nothing more and passes without a log entry, while a mark needs the
// box's text: with a null box it is swallowed and one entry in the program's error log format is
// written.
void tst_Utilidades::numericKeyFilterWithoutABox()
{
    TestInstallation inst;
    inst.platform().setLocale(kComma);
    QCOMPARE(FiltrarTeclaNumerica('7', nullptr), int('7'));
    QCOMPARE(errorLogText(inst), QString());
    QCOMPARE(FiltrarTeclaNumerica(',', nullptr), 0);
    QCOMPARE(
        errorLogText(inst),
        QStringLiteral(
            "Opciones  265, Descripcion: Variable de objeto o bloque With no establecida\r\n"));
}

// kept is the key textoNumerico lets through, 0 when refused. decimals caps the digits after the
// mark: "12,3" with 2 decimals takes one more digit, "12,34" takes none. With 0 decimals no mark
// is taken and a digit after "1," is refused. Enter is swallowed and backspace passes even on a
// full box, and the key of the other mark becomes the given separator: '.' after "12" gives ','.
void tst_Utilidades::quantityKeyFilter_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("kept");
    auto row
        = [](const char *name, const char *sep, const char *box, int decimals, int key, int kept) {
              QTest::newRow(name) << QString::fromLatin1(sep) << QString::fromLatin1(box)
                                  << decimals << key << kept;
          };
    row("no decimals: digit", ",", "61", 0, '5', '5');
    row("no decimals: point", ",", "61", 0, '.', 0);
    row("no decimals: comma", ",", "61", 0, ',', 0);
    row("enter is swallowed", ",", "61", 2, 13, 0);
    row("backspace on a full box", ",", "12,34", 2, 8, 8);
    row("one decimal typed: digit", ",", "12,3", 2, '4', '4');
    row("one decimal typed: second mark", ",", "12,3", 2, ',', 0);
    row("full: digit refused", ",", "12,34", 2, '5', 0);
    row("full: enter", ",", "12,34", 2, 13, 0);
    row("empty box: mark refused", ",", "", 2, ',', 0);
    row("point becomes comma", ",", "12", 2, '.', ',');
    row("point locale: comma becomes point", ".", "12", 2, ',', '.');
    row("point locale: comma as a second mark", ".", "1.2", 2, ',', 0);
    row("point locale: point kept", ".", "12", 2, '.', '.');
    row("letter", ",", "12", 2, 'a', 0);
    row("three decimals", ",", "1,23", 3, '4', '4');
    row("mark alone with no decimals allowed", ",", "1,", 0, '4', 0);
}

// The separator comes from a function, so no locale has to be set; the helper works on the box's
// text rather than on a widget.
void tst_Utilidades::quantityKeyFilter()
{
    QFETCH(QString, separator);
    QFETCH(QString, box);
    QFETCH(int, decimals);
    QFETCH(int, key);
    QFETCH(int, kept);
    QCOMPARE(textoNumerico(key, box, decimals, [&] { return separator; }), kept);
}

// SigueAbierto matches a shown window's whole title: "Princ" and "Principal 2" do not match
// "Principal", and a closed window no longer counts though its widget still exists. CerrarVentana
// returns 1 for the one window it closed and leaves the other open.
void tst_Utilidades::windowTitleTest()
{
    TestInstallation inst;
    QVERIFY(!SigueAbierto(QStringLiteral("Principal")));
    QWidget principal;
    principal.setWindowTitle(QStringLiteral("Principal"));
    principal.show();
    QVERIFY(SigueAbierto(QStringLiteral("Principal")));
    QVERIFY(!SigueAbierto(QStringLiteral("Principal 2")));
    QVERIFY(!SigueAbierto(QStringLiteral("Princ")));

    QWidget quendral;
    quendral.setWindowTitle(QStringLiteral("quendral"));
    quendral.show();
    QCOMPARE(CerrarVentana(QStringLiteral("quendral")), 1);
    // QTRY_VERIFY runs the event loop until the window is hidden, so a close that takes effect
    // later still passes.
    QTRY_VERIFY(!quendral.isVisible());
    QVERIFY(principal.isVisible());

    principal.close();
    QVERIFY(!SigueAbierto(QStringLiteral("Principal")));
}

// Creates the application object the widgets need and runs each private slot with its data rows.
QTEST_MAIN(tst_Utilidades)
#include "tst_utilidades.moc"
