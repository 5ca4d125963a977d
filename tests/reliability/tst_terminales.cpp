// Four terminals of one venue working on one database at the same moment: stock postings,
// goods received and new customers, a fixed number of operations each. No unit is lost, no
// day's number or code is handed out twice, and nothing is told as failed that the engine did
// not refuse. This executable plays a terminal when started with "--terminal".

#include "EstadoEnPalabra.h"
#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Dialect.h"
#include "ModeloClientes.h"
#include "RegistroStock.h"
#include "TablasAndroid.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace ProcesoHijo;

namespace {

const char *const kTerminalArg = "--terminal";
const QString kTienda = QStringLiteral("T1");
// The products every terminal works on, and the order their goods come in on.
const QStringList kProductos{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
constexpr int kTerminales = 4;

// One terminal:
//   --terminal <number> <operations> <program folder>
// Says "listo", waits for a line on its standard input (the test's go, given to every terminal
// at once), then works. Each operation prints one line:
//   mov <kind> <product> <quantity> <outcome> <day's number>
//   rec <product> <quantity> <outcome>
//   cli <code> <outcome>
int terminal(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 64;
    const int numero = args.at(2).toInt();
    const int operaciones = args.at(3).toInt();
    const auto platform = plataforma(args.at(4));

    Connection c;
    if (!c.open(QStringLiteral("hosteleria"))) {
        std::fprintf(stderr, "DIALOGO-ERROR: %s\n", qPrintable(c.lastError()));
        return 2;
    }
    const qint64 pedido = c.scalar(QStringLiteral("select min(cod) from pedidos")).toLongLong();
    ModeloClientes clientes(c, 0, [] { return kHoy; });
    clientes.Abrir();
    std::printf("listo\n");
    std::fflush(stdout);
    char linea[16];
    if (!std::fgets(linea, sizeof linea, stdin))
        return 65;

    QRandomGenerator azar(1000 + numero);
    RegistroStock registro(c, kTienda);
    for (int i = 0; i < operaciones; ++i) {
        const QString producto = kProductos.at(int(azar.bounded(quint32(kProductos.size()))));
        const double cantidad = 1 + int(azar.bounded(4u)) + (azar.bounded(2u) ? 0.25 : 0.0);
        const quint32 r = azar.bounded(10u);
        if (r < 3) {
            const ResultadoRegistro res = registro.Registrar(MovimientoStock::entradaDirecta(
                producto, cantidad, QStringLiteral("t%1").arg(numero)));
            std::printf("mov 1 %s %g %s %d\n",
                        qPrintable(producto),
                        cantidad,
                        qPrintable(EstadoEnPalabra(res)),
                        res.indice);
        } else if (r < 5) {
            const ResultadoRegistro res = registro.Registrar(
                MovimientoStock::merma(producto, cantidad, QStringLiteral("t%1").arg(numero)));
            std::printf("mov 10 %s %g %s %d\n",
                        qPrintable(producto),
                        cantidad,
                        qPrintable(EstadoEnPalabra(res)),
                        res.indice);
        } else if (r < 7) {
            // Checked against the stock: refused when the others took it first.
            const ResultadoRegistro res = registro.Registrar(MovimientoStock::regularizacion(
                producto, cantidad * 4, QStringLiteral("t%1").arg(numero)));
            std::printf("mov 3 %s %g %s %d\n",
                        qPrintable(producto),
                        cantidad * 4,
                        qPrintable(EstadoEnPalabra(res)),
                        res.indice);
        } else if (r < 9) {
            const ResultadoRegistro res = registro.Registrar(MovimientoStock::entradaPedido(
                pedido, producto, cantidad, 2.0, QStringLiteral("t%1").arg(numero)));
            std::printf(
                "rec %s %g %s\n", qPrintable(producto), cantidad, qPrintable(EstadoEnPalabra(res)));
        } else {
            // A new customer, as the screen does it: the code offered, then the save. When
            // another terminal took the code meanwhile, the user asks for a new one.
            QString codigo;
            QString hecho;
            for (int intento = 0; intento < 5; ++intento) {
                FichaCliente f;
                clientes.AltaEnCurso = true;
                f.Codigo = clientes.NuevoCodigoCliente();
                clientes.CodigoActual = QStringLiteral("0");
                f.Nombre = QStringLiteral("Terminal %1 cliente %2").arg(numero).arg(i);
                f.Descuento = QStringLiteral("0");
                const ModeloClientes::Respuesta res = clientes.GuardarCliente(f);
                codigo = f.Codigo;
                if (res.resultado == ModeloClientes::Resultado::Hecho) {
                    hecho = QStringLiteral("ok");
                    break;
                }
                // The engine's text on the line too: a server's code ends it.
                hecho = res.resultado == ModeloClientes::Resultado::CodigoExiste
                            ? QStringLiteral("existe")
                            : QStringLiteral("fallo %1 %2")
                                  .arg(int(res.resultado))
                                  .arg(QString(res.detalle)
                                           .replace(QLatin1Char('\n'), QLatin1Char(' ')));
                std::printf("cli %s %s\n", qPrintable(codigo), qPrintable(hecho));
                if (res.resultado != ModeloClientes::Resultado::CodigoExiste)
                    break;
            }
            if (hecho == QLatin1String("ok"))
                std::printf("cli %s %s\n", qPrintable(codigo), qPrintable(hecho));
        }
        std::fflush(stdout);
    }
    return 0;
}

struct Producto
{
    double stock = 0;
    double entrada = 0;
    double salida = 0;
};

QMap<QString, Producto> leerProductos(Connection &c)
{
    QMap<QString, Producto> out;
    for (const QString &codigo : kProductos) {
        const Recordset rs = c.query(
            QStringLiteral("select stock, entrada, salida from Productos where Codigo = ?"),
            {codigo});
        out[codigo] = {rs.number(QStringLiteral("stock")),
                       rs.number(QStringLiteral("entrada")),
                       rs.number(QStringLiteral("salida"))};
    }
    return out;
}

} // namespace

class tst_Terminales : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fourTerminalsLoseNothing_data() { addEngineRows(); }
    void fourTerminalsLoseNothing();
};

// Four terminals post, receive goods and add customers on one database at the same moment
// (an SQLite file in WAL mode, or the PostgreSQL server). Afterwards each product's stock is
// its start plus every posting a terminal was told went through, and nothing else; every
// posting told as done has its history row (a day's number no other row of the store has)
// or its goods-received line (a line number of its own); every customer told as saved is
// there once, under a code of its own. A refusal is a real one: stock short, or a code
// another terminal took first; a lock the engine gave up on is the only failure allowed.
void tst_Terminales::fourTerminalsLoseNothing()
{
    TEZ_FETCH_ENGINE(engine);
    const bool largo = qEnvironmentVariableIsSet("TEZ_PRUEBAS_LARGAS");
    const int operaciones = largo ? 500 : 60;

    TestInstallation inst;
    inst.addSource(QStringLiteral("hosteleria"), engine);
    inst.addSource(QStringLiteral("informes"), engine);
    Connection c;
    QVERIFY(c.open(QStringLiteral("hosteleria")));
    crearBaseDemo(c);
    {
        Connection informes;
        QVERIFY(informes.open(QStringLiteral("informes")));
        createReportsDatabase(informes);
    }
    QVERIFY(ActualizarBaseDatos(c, {kEdicion, kId1}).aplazados.isEmpty());
    if (engine == TestEngine::SQLite)
        QCOMPARE(c.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    const QMap<QString, Producto> inicio = leerProductos(c);
    const qint64 ultimaLinea
        = c.scalar(QStringLiteral("select coalesce(max(cod), 0) from detalle_entrada"))
              .toLongLong();
    const qint64 clientesAntes
        = c.scalar(QStringLiteral("select count(*) from Clientes")).toLongLong();

    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int n = 1; n <= kTerminales; ++n) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kTerminalArg),
                  QString::number(n),
                  QString::number(operaciones),
                  QDir(inst.path()).filePath(QStringLiteral("terminal%1").arg(n))});
        procesos.push_back(std::move(p));
    }
    for (auto &p : procesos) {
        QVERIFY(p->waitForReadyRead(30000));
        QCOMPARE(p->readLine().trimmed(), QByteArray("listo"));
    }
    for (auto &p : procesos) {
        QCOMPARE(p->write("ya\n"), qint64(3));
        QVERIFY(p->waitForBytesWritten(30000));
    }

    QMap<QString, Producto> esperado = inicio;
    int hechas = 0;
    QMap<QString, int> rechazos; // by kind: stock short, code taken, lock given up
    QSet<QString> codigosCliente;
    int lineasAceptadas = 0;
    int historicosAceptados = 0;
    for (auto &p : procesos) {
        QVERIFY(p->waitForFinished(120000));
        const QString errores = QString::fromLocal8Bit(p->readAllStandardError());
        const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 qPrintable(out + errores));
        QVERIFY2(!errores.contains(QLatin1String("DIALOGO")), qPrintable(errores));
        for (const QString &linea : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList w = linea.split(QLatin1Char(' '));
            const QString que = w.at(0);
            const QString resultado = que == QLatin1String("cli")   ? w.at(2)
                                      : que == QLatin1String("rec") ? w.at(3)
                                                                    : w.at(4);
            if (resultado == QLatin1String("fallo")) {
                // Only a lock the engine gave up on after its wait is a refusal.
                QVERIFY2(c.dialect().isLockConflict(linea), qPrintable(linea));
                ++rechazos[QStringLiteral("lock")];
                continue;
            }
            if (resultado != QLatin1String("ok")) {
                QVERIFY2(resultado == QLatin1String("sinstock")
                             || resultado == QLatin1String("existe"),
                         qPrintable(linea));
                ++rechazos[resultado];
                continue;
            }
            ++hechas;
            if (que == QLatin1String("cli")) {
                QVERIFY2(!codigosCliente.contains(w.at(1)), qPrintable(linea));
                codigosCliente << w.at(1);
                continue;
            }
            const bool recepcion = que == QLatin1String("rec");
            const QString producto = w.at(recepcion ? 1 : 2);
            const double q = w.at(recepcion ? 2 : 3).toDouble();
            Producto &e = esperado[producto];
            if (recepcion || w.at(1) == QLatin1String("1")) {
                e.stock += q;
                e.entrada += q;
            } else {
                e.stock -= q;
                e.salida += q;
            }
            if (recepcion)
                ++lineasAceptadas;
            else
                ++historicosAceptados;
        }
    }

    const QMap<QString, Producto> final = leerProductos(c);
    for (const QString &codigo : kProductos) {
        QCOMPARE(final.value(codigo).stock, esperado.value(codigo).stock);
        QCOMPARE(final.value(codigo).entrada, esperado.value(codigo).entrada);
        QCOMPARE(final.value(codigo).salida, esperado.value(codigo).salida);
    }
    // One history row per posting told as done, each with a day's number of its own.
    const Recordset historia = c.query(
        QStringLiteral("select indice from HistoricoStock where fecha = ? and Tienda = ?"),
        {kHoy, kTienda});
    QCOMPARE(historia.RecordCount(), historicosAceptados);
    QSet<qint64> indices;
    for (int i = 0; i < historia.RecordCount(); ++i)
        indices << historia.row(i).at(0).toLongLong();
    QCOMPARE(int(indices.size()), historicosAceptados);
    // One goods-received line per reception told as done, each with a line number of its own.
    const Recordset lineas = c.query(
        QStringLiteral("select count(*), count(distinct cod) from detalle_entrada where cod > ?"),
        {ultimaLinea});
    QCOMPARE(lineas.row(0).at(0).toInt(), lineasAceptadas);
    QCOMPARE(lineas.row(0).at(1).toInt(), lineasAceptadas);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from Clientes")).toLongLong(),
             clientesAntes + codigosCliente.size());
    for (const QString &codigo : std::as_const(codigosCliente))
        QVERIFY2(c.scalar(QStringLiteral("select Nombre from Clientes where Codigo = ?"),
                          {codigo.toLongLong()})
                     .toString()
                     .startsWith(QLatin1String("Terminal ")),
                 qPrintable(codigo));
    qInfo("%s: %d terminals, %d operations done, 0 lost; refused: %d stock short, %d code "
          "taken meanwhile, %d lock given up",
          engine == TestEngine::SQLite ? "sqlite" : "postgresql",
          kTerminales,
          hechas,
          rechazos.value(QStringLiteral("sinstock")),
          rechazos.value(QStringLiteral("existe")),
          rechazos.value(QStringLiteral("lock")));
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kTerminalArg) == 0)
        return terminal(argc, argv);
    QCoreApplication app(argc, argv);
    tst_Terminales t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_terminales.moc"
