// Every way out of Principal and of the launcher, taken for real: the built programs in a
// throw-away installation, on an X server of the test's own, driven through xdotool as a user
// at the screen would. Each must end with the code it means, never through a signal.
#include "Connection.h"
#include "PantallaVirtual.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

// The longest wait for one window to show or for a program to end.
constexpr int kEsperaMs = 20000;
// Forms as wide as this are full-screen screens; anything narrower is a dialog or a status.
constexpr int kAnchoPantalla = 900;

// How the database looks to the program before it starts.
enum class Base {
    Demo,          // as the run command leaves it
    SinOrigen,     // no Hosteleria data source
    SinArchivo,    // the source names a file that is not there
    NoEsBase,      // the file is no database
    CeroBytes,     // the file is empty (0 bytes)
    Vacia,         // an empty database, none of the suite's tables
    ServidorCaido, // a PostgreSQL source on a loopback port nobody listens on
};

// One thing the user does.
struct Paso
{
    enum Tipo {
        Mensaje,  // accepts the message box the program shows next
        Boton,    // presses a button of a full-screen screen
        Empleado, // touches an employee's button on the login's panel
    } tipo
        = Mensaje;
    // Boton: the screen's design size and the button's centre, in twips.
    QSize diseno;
    QPoint centro;
    // Boton: on the screen pressed last rather than on a new one.
    bool mismaPantalla = false;
    // Empleado: the button's place on the panel, from the left.
    int indice = 0;
    // The error log holds no line while this step's window is up, before the step acts.
    bool sinErrores = false;
};

Paso mensaje()
{
    return {};
}

Paso boton(QSize diseno, QRect twips, bool misma = false)
{
    return {Paso::Boton, diseno, twips.center(), misma};
}

Paso empleado(int indice)
{
    Paso p{Paso::Empleado};
    p.indice = indice;
    return p;
}

Paso sinErrores(Paso p)
{
    p.sinErrores = true;
    return p;
}

// The buttons, from the screens' layout tables (places summed through their containers).
const QSize kAviso(15360, 11460);
const QRect kAvisoSalir(4935 + 165, 1935 + 5490, 9495, 1275);
const QRect kClaveSalir(9480, 4215, 4380, 900);
const QRect kMenuSalir(45 + 1905, 7260 + 45, 2055, 945);

// A program the steps act on: one the test started, or one another program started.
struct Programa
{
    std::function<qint64()> pid;
    std::function<bool()> vivo;
    // Waits up to `ms` for it to end.
    std::function<void(int ms)> esperar;
};

// Takes the user's steps on the program's windows, each on the window it is meant for. The
// failure, or an empty text when every step was taken.
QString recorrer(const Raton &raton,
                 const Programa &p,
                 const QList<Paso> &pasos,
                 const std::function<QStringList()> &errores)
{
    QSet<qulonglong> usadas;
    std::optional<Ventana> anterior;
    for (int i = 0; i < pasos.size(); ++i) {
        const Paso &paso = pasos.at(i);
        // The window the step acts on: the program's newest, other than the first it showed
        // (its status or splash window) and the error window, and not one an earlier step has
        // dealt with.
        std::optional<Ventana> ventana;
        QElapsedTimer reloj;
        reloj.start();
        while (!ventana && reloj.elapsed() < kEsperaMs && p.vivo()) {
            QList<Ventana> vs = raton.ventanas(p.pid());
            // The red error window comes and goes on its own; no step is meant for it.
            vs.removeIf(esVentanaError);
            const bool enPantalla = paso.tipo != Paso::Mensaje;
            if (vs.size() >= 2 || (enPantalla && !vs.isEmpty())) {
                const Ventana &nueva = vs.last();
                const bool pantalla = nueva.marco.width() >= kAnchoPantalla;
                if (enPantalla && paso.mismaPantalla && anterior)
                    ventana = anterior;
                else if (enPantalla == pantalla && !usadas.contains(nueva.id))
                    ventana = nueva;
            }
            if (!ventana)
                p.esperar(100);
        }
        if (!ventana)
            return QStringLiteral("paso %1: la ventana no ha aparecido").arg(i);
        usadas.insert(ventana->id);
        anterior = ventana;
        if (paso.sinErrores && !errores().isEmpty())
            return QStringLiteral("paso %1: errores registrados").arg(i);
        bool hecho = false;
        if (paso.tipo == Paso::Mensaje)
            hecho = raton.aceptar(*ventana);
        else if (paso.tipo == Paso::Empleado)
            hecho = raton.pulsar(*ventana, puntoEmpleado(ventana->marco, paso.indice));
        else
            hecho = raton.pulsar(*ventana, puntoDiseno(ventana->marco, paso.diseno, paso.centro));
        if (!hecho)
            return QStringLiteral("paso %1: xdotool ha fallado").arg(i);
    }
    return {};
}

// What in `carpeta` others may read, write or enter, one line each.
QStringList abiertoAOtros(const QString &carpeta)
{
    QProcess find;
    find.start(QStringLiteral("find"),
               {carpeta, QStringLiteral("-perm"), QStringLiteral("/o=rwx")});
    find.waitForFinished(30000);
    return QString::fromLocal8Bit(find.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

Q_DECLARE_METATYPE(Base)
Q_DECLARE_METATYPE(QList<Paso>)

class tst_Salidas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void salida_data();
    void salida();
    void instalacionSoloDeSuDueno();

private:
    std::unique_ptr<ServidorX> m_x;
};

void tst_Salidas::initTestCase()
{
    for (const char *herramienta : {"Xvfb", "xdotool"})
        if (ejecutable(herramienta).isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("%1 no está instalado (scripts/install-deps lo instala)")
                               .arg(QLatin1String(herramienta))));
    m_x = std::make_unique<ServidorX>();
    QString error;
    QVERIFY2(m_x->arrancar(&error), qPrintable(error));
}

void tst_Salidas::salida_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<Base>("base");
    QTest::addColumn<QList<Paso>>("pasos");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QStringList>("errores");

    const QString principal = QStringLiteral("Principal");
    const QString lanzador = QStringLiteral("Merlux_FASTFOOD");
    // The driver's text, then the connection notice, whose only button ends the program; the
    // log says why the program could not start.
    const QList<Paso> aviso{mensaje(), boton(kAviso, kAvisoSalir)};
    const QStringList noAbre{QStringLiteral("AbrirConexion")};

    // The start-up's own failure message ends it with the failure's code; the log's last line
    // says why.
    QTest::newRow("principal: fallo al arrancar")
        << principal << Base::Vacia << QList<Paso>{mensaje()} << 1
        << QStringList{QStringLiteral("Main")};
    QTest::newRow("principal: aviso, sin origen de datos")
        << principal << Base::SinOrigen << aviso << 0 << noAbre;
    QTest::newRow("principal: aviso, sin archivo")
        << principal << Base::SinArchivo << aviso << 0 << noAbre;
    QTest::newRow("principal: aviso, archivo que no es base")
        << principal << Base::NoEsBase << aviso << 0 << noAbre;
    QTest::newRow("principal: aviso, archivo vacío")
        << principal << Base::CeroBytes << aviso << 0 << noAbre;
    QTest::newRow("principal: aviso, servidor caído")
        << principal << Base::ServidorCaido << aviso << 0 << noAbre;
    QTest::newRow("principal: salir del login")
        << principal << Base::Demo << QList<Paso>{boton(kClave, kClaveSalir)} << 0 << QStringList{};
    // As the first demo employee (JUAN): touching the button fills the demo password in, so
    // Aceptar alone logs in, and the menu comes up with nothing logged. The menu's exit starts
    // the closing program, which this installation lacks.
    QTest::newRow("principal: salir del menú")
        << principal << Base::Demo
        << QList<Paso>{empleado(0),
                       boton(kClave, kClaveAceptar, true),
                       sinErrores(boton(kMenu, kMenuSalir))}
        << 0 << QStringList{QStringLiteral("**Error Nro:  48")};
    QTest::newRow("lanzador: aviso, sin archivo")
        << lanzador << Base::SinArchivo << aviso << 0 << noAbre;
    QTest::newRow("lanzador: aviso, archivo vacío")
        << lanzador << Base::CeroBytes << aviso << 0 << noAbre;
    QTest::newRow("lanzador: fallo al preparar")
        << lanzador << Base::Vacia << QList<Paso>{mensaje()} << 1
        << QStringList{QStringLiteral("EsBaseDeLaEdicion")};
}

void tst_Salidas::salida()
{
    QFETCH(QString, programa);
    QFETCH(Base, base);
    QFETCH(QList<Paso>, pasos);
    QFETCH(int, codigo);
    QFETCH(QStringList, errores);

    Instalacion inst;
    const QString fallo = inst.preparar();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));

    switch (base) {
    case Base::Demo:
        break;
    case Base::SinOrigen:
        inst.origenHosteleria({});
        break;
    case Base::SinArchivo:
        QVERIFY(QFile::remove(inst.baseDatos()));
        break;
    case Base::NoEsBase:
    case Base::CeroBytes: {
        QFile f(inst.baseDatos());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (base == Base::NoEsBase)
            f.write(QByteArray(4096, 'x'));
        break;
    }
    case Base::Vacia: {
        QVERIFY(QFile::remove(inst.baseDatos()));
        Connection c;
        QVERIFY2(c.openSqliteFile(inst.baseDatos(), true), qPrintable(c.lastError()));
        break;
    }
    case Base::ServidorCaido: {
        quint16 puerto = 0;
        {
            QTcpServer libre;
            QVERIFY(libre.listen(QHostAddress::LocalHost));
            puerto = libre.serverPort();
        }
        inst.origenHosteleria(QStringLiteral("[Hosteleria]\nDriver=PostgreSQL Unicode\n"
                                             "Servername=127.0.0.1\nPort=%1\nDatabase=hosteleria\n"
                                             "Username=tezmarin\nTimeout=5\n")
                                  .arg(puerto));
        break;
    }
    }

    ProgramaEnPantalla ejecucion(inst, programa, m_x->display());
    QString error;
    QVERIFY2(ejecucion.arrancado(&error), qPrintable(error));
    QProcess &p = ejecucion.proceso();
    const auto informe = [&](const QString &que) { return ejecucion.informe(que); };

    const Programa proceso{[&] { return p.processId(); },
                           [&] { return p.state() != QProcess::NotRunning; },
                           [&](int ms) { p.waitForFinished(ms); }};
    const QString atasco
        = recorrer(Raton(m_x->display()), proceso, pasos, [&] { return inst.codigosErrores(); });
    QVERIFY2(atasco.isEmpty(), qPrintable(informe(atasco)));

    QVERIFY2(p.waitForFinished(kEsperaMs), qPrintable(informe(QStringLiteral("no ha terminado"))));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit,
             qPrintable(informe(QStringLiteral("terminado por una señal"))));
    QVERIFY2(p.exitCode() == codigo,
             qPrintable(informe(QStringLiteral("código %1").arg(p.exitCode()))));
    QCOMPARE(inst.codigosErrores(), errores);
}

// Everything an installation holds is its owner's alone, whatever the umask it was made and
// run under: after the run command, a start through the launcher (the daily copies, the
// copy before the upgrade), a login and the menu's exit (the exit's copy, the error log of the
// missing closing program), nothing there is open to others. (A listing's PDF is
// common_privacidad's.)
void tst_Salidas::instalacionSoloDeSuDueno()
{
    const mode_t umaskAntes = ::umask(022);
    const auto restaurar = qScopeGuard([&] { ::umask(umaskAntes); });
    Instalacion inst;
    const QString preparada = inst.preparar();
    QVERIFY2(preparada.isEmpty(), qPrintable(preparada));
    QCOMPARE(abiertoAOtros(inst.carpeta()), QStringList());

    {
        ProgramaEnPantalla lanzador(inst, QStringLiteral("Merlux_FASTFOOD"), m_x->display());
        QString error;
        QVERIFY2(lanzador.arrancado(&error), qPrintable(error));
        QVERIFY(lanzador.proceso().waitForFinished(kEsperaMs));
        QCOMPARE(lanzador.proceso().exitCode(), 0);
    }

    // The launcher has started Principal, which upgrades the demo database before its login.
    const QString ejecutable = QDir(inst.carpeta()).filePath(QStringLiteral("Principal"));
    const auto fin = qScopeGuard([&] {
        if (const qint64 pid = procesoDe(ejecutable))
            ::kill(pid_t(pid), SIGKILL);
    });
    QElapsedTimer reloj;
    reloj.start();
    qint64 pid = 0;
    while (!(pid = procesoDe(ejecutable)) && reloj.elapsed() < kEsperaMs)
        QTest::qWait(100);
    QVERIFY2(pid, "Principal no ha arrancado");
    const Programa principal{[&] { return pid; },
                             [&] { return procesoDe(ejecutable) == pid; },
                             [&](int ms) { QTest::qWait(ms); }};
    const QString atasco
        = recorrer(Raton(m_x->display()),
                   principal,
                   {empleado(0), boton(kClave, kClaveAceptar, true), boton(kMenu, kMenuSalir)},
                   [&] { return inst.codigosErrores(); });
    QVERIFY2(atasco.isEmpty(), qPrintable(atasco));
    reloj.restart();
    while (procesoDe(ejecutable) == pid && reloj.elapsed() < kEsperaMs)
        QTest::qWait(100);
    QVERIFY(procesoDe(ejecutable) != pid);

    // What the start left: the day's copies, the copy before the upgrade, the error log.
    const QDir carpeta(inst.carpeta());
    const QString dia = QString::number(QDate::currentDate().day());
    QVERIFY(carpeta.exists(QStringLiteral("Hosteleria%1.db").arg(dia)));
    QVERIFY(!QDir(carpeta.filePath(QStringLiteral("fotos")))
                 .entryList({QStringLiteral("*_antes_de_actualizar_*")}, QDir::Files)
                 .isEmpty());
    QVERIFY(carpeta.exists(QStringLiteral("Errores.log")));
    QCOMPARE(abiertoAOtros(inst.carpeta()), QStringList());
    QCOMPARE(abiertoAOtros(inst.odbcIni()), QStringList());
}

QTEST_MAIN(tst_Salidas)
#include "tst_salidas.moc"
