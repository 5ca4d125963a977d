// What the README's run command installs is all the programs read: a fresh home, the run
// command, then the programs' own start and screens with the installation as their program
// folder and nothing else. A file the installation lacks fails here.
#include "Arranque.h"
#include "ArranqueStock.h"
#include "Conexion.h"
#include "ErrorLog.h"
#include "FRMALMACENINTERNO.h"
#include "Globales.h"
#include "GlobalesStock.h"
#include "ImpresionListados.h"
#include "Index21024.h"
#include "PaginaSalones.h"
#include "ProgramFakes.h"
#include "ReportEngine.h"
#include "ScreenFixtures.h"
#include "TestSupport.h"
#include "frmListado.h"
#include "frmListadoInterno.h"
#include "frmOtrasOpciones.h"
#include "frmlistadoMovimientos.h"
#include "frmopciones1024.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// The title a report definition of the sources gives its listing.
QString tituloDe(const QString &informe)
{
    // QFINDTESTDATA resolves the path from the test's source folder, so the title comes from the
    // report definitions in the sources and not from the installation.
    QFile f(QFINDTESTDATA(QStringLiteral("../../resources/reports/%1.json").arg(informe)));
    // A definition that cannot be opened yields an empty title.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Text that is not a JSON object, or has no "title" key, also yields an empty string.
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("title")).toString();
}

// Chooses which screen and call each data row of listadosDeStock drives to produce its PDF.
enum class Listado { Productos, BajoMinimos, Movimientos, AlmacenInterno, ValoracionCocina };

} // namespace

// Registering the enum lets QTest::addColumn<Listado> and QFETCH carry it as row data.
Q_DECLARE_METATYPE(Listado)

class tst_Instalacion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void programasInstalados();
    void listadosDeStock_data();
    void listadosDeStock();
    void vistaDeMesas();
    void ajustesDeEntradas();

private:
    // Created in initTestCase and reset last in cleanupTestCase, so every test function shares one
    // installation and its database.
    std::unique_ptr<TestInstallation> m_inst;
    // Set by the wrapped menu hook during Principal's start; the configuration screens in later
    // tests are built on it.
    Index21024 *m_menu = nullptr;
};

void tst_Instalacion::initTestCase()
{
    m_inst = std::make_unique<TestInstallation>();
    // The demo data lies in the month before the day it is made.
    m_inst->clock().set(QDateTime(QDate::currentDate(), QTime(12, 0)));

    // The run command in a new home; nothing started.
    const QString fallo = instalarConRun(*m_inst);
    // instalarConRun returns an empty string on success and the failure text otherwise, which
    // becomes the failure message.
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    // Principal's own start on what was installed: upgrade, settings, the menu.
    Globales() = {};
    PantallasArranque p = PantallasArranque::Principal();
    // The login step is replaced with a no-op, so the start goes straight on to the menu.
    p.login = [] {};
    // The original hook is captured by value and still builds the form; the wrapper only records
    // it. A form that is not an Index21024 leaves m_menu null, which the check below catches.
    p.menu = [this, menu = p.menu] {
        Form *f = menu();
        m_menu = qobject_cast<Index21024 *>(f);
        return f;
    };
    QCOMPARE(Main(p), FinArranque::Menu);
    QVERIFY(m_menu);
    // A clean start shows no dialog and writes nothing to the error log.
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    QCOMPARE(errorLogLines(*m_inst), QStringList());
}

void tst_Instalacion::cleanupTestCase()
{
    // Printing, stock, start screens, connection, error window and globals are all released before
    // the installation itself is destroyed at the end.
    RestablecerImpresion();
    LiberarStock();
    LiberarPantallasArranque();
    ConexionSlot().reset();
    CerrarVentanaError();
    Globales() = {};
    m_inst.reset();
}

void tst_Instalacion::init()
{
    // Each test function's dialog check starts from an empty list, so dialogs from an earlier test
    // cannot fail it.
    m_inst->dialogs().shown.clear();
}

void tst_Instalacion::programasInstalados()
{
    const QDir carpeta(m_inst->programFolder());
    for (const char *programa :
         {"Principal", "Stock", "Clientes", "Merlux_FASTFOOD", "make_database"}) {
        const QFileInfo fi(carpeta.filePath(QLatin1String(programa)));
        // Each named program must exist in the program folder as a regular, executable file.
        QVERIFY2(fi.isFile() && fi.isExecutable(), programa);
    }
}

void tst_Instalacion::listadosDeStock_data()
{
    QTest::addColumn<Listado>("listado");
    QTest::addColumn<QString>("informe");
    // The second column names both the report definition whose title the PDF must show and the PDF
    // file's name.
    QTest::newRow("productos") << Listado::Productos << "hosteleria_productos";
    QTest::newRow("bajo mínimos") << Listado::BajoMinimos << "hosteleria_productos_bajominimos";
    QTest::newRow("movimientos") << Listado::Movimientos << "movimientogeneralesalmacen";
    QTest::newRow("almacén interno") << Listado::AlmacenInterno << "consumo";
    QTest::newRow("valoración de cocina") << Listado::ValoracionCocina << "consumostock";
}

void tst_Instalacion::listadosDeStock()
{
    QFETCH(Listado, listado);
    QFETCH(QString, informe);

    // Stock's own start beside Principal; the listings read their definitions where the
    // program does (the default), and the preview's "Guardar PDF" writes the report.
    auto control = std::make_shared<FakeProgramControl>();
    // The fake control reports Principal as running before Stock starts beside it.
    control->run(QStringLiteral("Principal"), 0);
    m_inst->platform().setProgramControl(control);
    // Releasing Stock first gives each data row a fresh start of MainStock.
    LiberarStock();
    QCOMPARE(MainStock([]() -> Form * { return nullptr; }), FinArranqueStock::Menu);
    const QString pdf = QDir(m_inst->path()).filePath(informe + QStringLiteral(".pdf"));
    // Removing an earlier PDF keeps a stale file from passing the checks below.
    QFile::remove(pdf);
    RestablecerImpresion();
    Impresion().progreso = [](QWidget *) {};
    // The preview is replaced by writing the report straight to the PDF, and the progress window
    // is suppressed.
    Impresion().visor = [&](const Report &r, QWidget *) { ReportEngine::writePdf(r, pdf); };
    // The guard restores printing even when a QVERIFY returns early.
    const auto restablecer = qScopeGuard([] { RestablecerImpresion(); });

    // The demo's movements lie in the month before today.
    const QDate hoy = Platform::current().clock().today();
    // Generic lambda, since both movement screens expose calendario; with today 15 March, calendar
    // 1 gets 12 February and calendar 2 gets 15 March.
    const auto rango = [&](auto &f) {
        f.calendario(1)->setSelectedDate(hoy.addDays(-31));
        f.calendario(2)->setSelectedDate(hoy);
    };
    switch (listado) {
    case Listado::Productos:
    case Listado::BajoMinimos: {
        // Setting stockminimo one above stock makes the product with the lowest codigo the one
        // that falls below its minimum.
        if (listado == Listado::BajoMinimos)
            // A product that has fallen below its minimum.
            Conexion().execute(
                QStringLiteral("update productos set stockminimo = stock + 1 "
                               "where codigo = (select min(codigo) from productos)"));
        frmListado f;
        f.BajoMinimo = listado == Listado::BajoMinimos;
        f.load();
        f.ElegirTodos();
        // The listing must load and print for the PDF to exist.
        QVERIFY(f.CargarProductos(3));
        break;
    }
    case Listado::Movimientos: {
        frmlistadoMovimientos f;
        f.showModeless();
        rango(f);
        // Every movement kind is clicked before the grid is checked.
        for (const char *clase :
             {"cmdVentas", "cmdEntradas", "cmdRegularizaciones", "cmdInventario", "cmdBajas"})
            clickControl(f, QLatin1String(clase));
        // An empty grid would mean the demo movements fell outside the chosen range.
        QVERIFY(f.Grid()->model()->rowCount() > 0);
        QVERIFY(f.Imprimir());
        break;
    }
    case Listado::AlmacenInterno: {
        frmListadoInterno f;
        f.showModeless();
        rango(f);
        f.CargarGrid();
        QVERIFY(f.Grid()->model()->rowCount() > 0);
        QVERIFY(f.Imprimir());
        break;
    }
    case Listado::ValoracionCocina: {
        FRMALMACENINTERNO f;
        QVERIFY(f.ValoracionStockCocina());
        break;
    }
    }
    // None of the listings may raise a dialog on the way to the PDF.
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    const QString texto = pdfText(pdf);
    QVERIFY2(!texto.isEmpty(), qPrintable(pdf));
    // On failure the first 400 characters of the extracted text are shown.
    QVERIFY2(texto.contains(tituloDe(informe)), qPrintable(texto.left(400)));
    QVERIFY(texto.contains(QStringLiteral("Empresa de Prueba")));
    QVERIFY(texto.contains(QStringLiteral("Página 1 de")));
}

void tst_Instalacion::vistaDeMesas()
{
    // A demo room's tables, as the configuration screen shows them.
    const QString salon
        = Conexion()
              .scalar(QStringLiteral("select min(salon) from mesas where imagen is not null"))
              .toString();
    // The room is the lowest-named one with at least one table that has a picture.
    QVERIFY(!salon.isEmpty());
    const QString imagen
        = Conexion()
              .scalar(QStringLiteral("select min(imagen) from mesas where salon = ?"), {salon})
              .toString();
    QVERIFY(!imagen.isEmpty());
    frmopciones1024 f(*m_menu);
    f.showModeless();
    // With a zero interval the table drawing runs at once; the wait below ends only when the timer
    // has stopped, up to ten seconds.
    f.timer(QStringLiteral("timerMesa"))->setInterval(0);
    f.paginaSalones().AbrirSalonesBarras(true);
    f.paginaSalones().MostrarRegistro(salon);
    QTRY_VERIFY_WITH_TIMEOUT(!f.timer(QStringLiteral("timerMesa"))->isActive(), 10000);

    // Index 0 is the first table button of the room shown.
    auto *boton = f.ctl<QAbstractButton>(QStringLiteral("imgMesa"), 0);
    QVERIFY(boton->isVisibleTo(&f));
    QVERIFY2(!boton->icon().isNull(), qPrintable(imagen));
    // The picture is the file of the pictures folder.
    const QImage esperado(QDir(Globales().RutaFotos).filePath(imagen));
    QVERIFY(!esperado.isNull());
    const QImage visto
        = boton->icon().pixmap(esperado.size()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fichero = esperado.convertToFormat(QImage::Format_RGB32);
    // Only the centre pixel is compared, after both images are converted to RGB32 so formats
    // match; a 64×48 picture is sampled at (32, 24).
    QCOMPARE(visto.pixel(visto.width() / 2, visto.height() / 2),
             fichero.pixel(fichero.width() / 2, fichero.height() / 2));
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    f.unload();
}

void tst_Instalacion::ajustesDeEntradas()
{
    frmopciones1024 opciones(*m_menu);
    // The other-options screen is opened over a configuration screen built on the menu.
    frmOtrasOpciones f(opciones);
    f.showModeless();
    waitUntilActive(&f);
    // The till's identifier selects its row in entradas.
    const QString equipo = Globales().Identificador1;
    // The column name is put into the query text, while the identifier is passed as a bound value.
    const auto valor = [&](const char *columna) {
        return Conexion()
            .scalar(QStringLiteral("select %1 from entradas where identificador = ?")
                        .arg(QLatin1String(columna)),
                    {equipo})
            .toString();
    };

    // One employee per till.
    clickControl(f, QStringLiteral("cmd_EmpleadoFijo"));
    QCOMPARE(valor("EmpleadoCajaFijo"), QStringLiteral("S"));

    // The opening and the kitchen hours.
    const auto horas = [&](const char *tile, const QString &desde, const QString &hasta) {
        clickControl(f, QLatin1String(tile));
        for (const auto &[caja, texto] :
             {std::pair{"txtDesde", desde}, std::pair{"txtHasta", hasta}}) {
            QLineEdit *e = f.ctl<QComboBox>(QLatin1String(caja))->lineEdit();
            // Clearing first makes the typed text replace the current hour instead of adding to
            // it.
            e->clear();
            QTest::keyClicks(e, texto);
        }
        qobject_cast<QAbstractButton *>(f.control(QStringLiteral("cmdHorario"), 0))->click();
    };
    horas("Boton_SM6", QStringLiteral("10:00"), QStringLiteral("23:30"));
    horas("Boton_SM5", QStringLiteral("12:00"), QStringLiteral("16:00"));
    QCOMPARE(valor("horaapertura"), QStringLiteral("10:00"));
    QCOMPARE(valor("horacierre"), QStringLiteral("23:30"));
    QCOMPARE(valor("horaaperturacocina"), QStringLiteral("12:00"));
    QCOMPARE(valor("horacierrecocina"), QStringLiteral("16:00"));
    QCOMPARE(m_inst->dialogs().texts(), QStringList());
    f.unload();
}

// QTEST_MAIN builds the application and runs each private slot, calling init before every test
// function.
QTEST_MAIN(tst_Instalacion)
#include "tst_instalacion.moc"
