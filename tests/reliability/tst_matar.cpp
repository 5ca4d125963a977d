// A computer's day of work killed outright (SIGKILL) at chosen points: the first start's
// schema upgrade, stock postings of every kind, goods received against an order, customers,
// rooms and printers saved through their screens, the demo-data wipe. After each kill the
// database is sound, holds every piece of work whole or not at all, and the next start of
// Principal completes its upgrade with nothing lost. This executable plays the computer when
// started with "--trabajo" (see trabajo() below).

#include "EstadoEnPalabra.h"
#include "ProcesoHijo.h"

#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "CopiaBaseDatos.h"
#include "Dialect.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Index21024.h"
#include "Mantenimiento.h"
#include "ModeloClientes.h"
#include "PaginaSalones.h"
#include "PasosEsquema.h"
#include "RegistroStock.h"
#include "ScreenFixtures.h"
#include "TablasAndroid.h"
#include "TestSupport.h"
#include "frmopciones1024.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

using namespace ProcesoHijo;

namespace {

const char *const kTrabajo = "--trabajo";
const char *const kArranque = "--arranque";
const QString kTienda = QStringLiteral("T1");

// Counts the statements it sends and, when told, kills its own process right after the given
// one, in the middle of whatever transaction is open.
class ConexionContada : public Connection
{
public:
    int matarTras = 0;
    int enviadas = 0;

    Recordset query(const QString &sql, const QVariantList &params = {}) override
    {
        Recordset rs = Connection::query(sql, params);
        contar();
        return rs;
    }
    int execute(const QString &sql, const QVariantList &params = {}) override
    {
        const int n = Connection::execute(sql, params);
        contar();
        return n;
    }

private:
    void contar()
    {
        if (++enviadas == matarTras)
            std::raise(SIGKILL);
    }
};

enum class Tarea {
    Actualizar,
    Reponer,
    Movimiento,
    Recepcion,
    ClienteNuevo,
    ClienteCambio,
    Salon,
    Impresora,
    UsosImpresora,
    Borrado
};

struct Paso
{
    Tarea tarea = Tarea::Actualizar;
    int tipo = 0;   // the stock movement's kind
    int indice = 0; // which product, order, customer, room or printer
    double cantidad = 0;
};

// The day's work of a seed: the first start's upgrade, then work picked at random, with one
// wipe of the demo data somewhere in the second half.
QVector<Paso> plan(quint32 semilla, int pasos)
{
    QRandomGenerator azar(semilla);
    QVector<Paso> out{{Tarea::Actualizar}};
    const int borrado = pasos / 2 + int(azar.bounded(quint32(pasos - pasos / 2 - 1)));
    static const int tipos[] = {1, 3, 4, 7, 9, 10};
    for (int i = 1; i < pasos; ++i) {
        Paso p;
        const quint32 r = azar.bounded(100u);
        p.indice = int(azar.bounded(6u));
        p.cantidad = 1 + int(azar.bounded(6u)) + (azar.bounded(2u) ? 0.5 : 0.0);
        p.tipo = tipos[azar.bounded(6u)];
        // Saving a printer and choosing its uses are two things the user does in turn.
        if (out.last().tarea == Tarea::Impresora)
            p.tarea = Tarea::UsosImpresora;
        else if (i == borrado)
            p.tarea = Tarea::Borrado;
        else if (i == borrado + 1)
            p.tarea = Tarea::Reponer;
        else if (r >= 86 && r < 96 && (i + 1 == borrado || i + 1 == pasos))
            p.tarea = Tarea::Movimiento;
        else if (r < 45)
            p.tarea = Tarea::Movimiento;
        else if (r < 58)
            p.tarea = Tarea::Recepcion;
        else if (r < 68)
            p.tarea = Tarea::ClienteNuevo;
        else if (r < 76)
            p.tarea = Tarea::ClienteCambio;
        else if (r < 86)
            p.tarea = Tarea::Salon;
        else if (r < 96)
            p.tarea = Tarea::Impresora;
        else
            p.tarea = Tarea::Actualizar;
        out << p;
    }
    return out;
}

const char *nombreTarea(Tarea t)
{
    switch (t) {
    case Tarea::Actualizar:
        return "upgrade";
    case Tarea::Movimiento:
        return "posting";
    case Tarea::Recepcion:
        return "goods received";
    case Tarea::ClienteNuevo:
        return "new customer";
    case Tarea::ClienteCambio:
        return "customer changed";
    case Tarea::Salon:
        return "room";
    case Tarea::Impresora:
        return "printer saved";
    case Tarea::UsosImpresora:
        return "printer's uses";
    case Tarea::Borrado:
        return "demo data wiped, restart";
    case Tarea::Reponer:
        return "own products added";
    }
    return "";
}

// A product's stock columns (an empty column counts as 0).
struct Existencias
{
    double stock = 0;
    double entrada = 0;
    double salida = 0;
    double interno = 0; // stockconsumointerno

    QString texto() const
    {
        return QStringLiteral("%1/%2/%3/%4").arg(stock).arg(entrada).arg(salida).arg(interno);
    }
    bool operator==(const Existencias &) const = default;
};

QMap<QString, Existencias> leerExistencias(Connection &c)
{
    QMap<QString, Existencias> out;
    const Recordset rs = c.query(QStringLiteral(
        "select Codigo, stock, entrada, salida, stockconsumointerno from Productos"));
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVariantList f = rs.row(i);
        out.insert(
            f.at(0).toString(),
            {f.at(1).toDouble(), f.at(2).toDouble(), f.at(3).toDouble(), f.at(4).toDouble()});
    }
    return out;
}

// The step a posting's remark names ("P12" is step 12), -1 for any other text.
int pasoDe(const QString &observacion)
{
    static const QRegularExpression re(QStringLiteral("^P(\\d+)$"));
    const QRegularExpressionMatch m = re.match(observacion.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The posting engine's invariants, worked out from the stock each product had at the start
// of the day (`inicio`; the venue's own products start as they were added) and the whole
// postings the database holds: every history row and goods-received line of the day moved
// its product's stock, and nothing else did; every kitchen write-off has its journal row;
// every goods-received line of an order has the note's header. "" when they hold.
QString comprobarRegistros(Connection &c, const QMap<QString, Existencias> &inicio)
{
    struct Suceso
    {
        int paso;
        int tipo; // 0 goods received
        QString codigo;
        double cantidad;
    };
    QList<Suceso> sucesos;
    const Recordset h = c.query(
        QStringLiteral("select DescripcionTipo, Codigo, Cantidad, ObservacionR, ObservacionC, "
                       "indice from HistoricoStock where fecha = ? and Tienda = ? order by indice"),
        {kHoy, kTienda});
    QList<Suceso> internos; // kinds 4 and 7, in the day's order
    for (int i = 0; i < h.RecordCount(); ++i) {
        const QVariantList f = h.row(i);
        const int tipo = f.at(0).toInt();
        const Suceso s{pasoDe(f.at(tipo == 9 ? 4 : 3).toString()),
                       tipo,
                       f.at(1).toString(),
                       f.at(2).toDouble()};
        if (tipo == 4 || tipo == 7)
            internos << s;
        if (tipo != 7) {
            if (s.paso < 0)
                return QStringLiteral("a history row of kind %1 without its step").arg(tipo);
            sucesos << s;
        }
    }
    const Recordset d = c.query(
        QStringLiteral("select producto, unidades, observaciones, pedido from detalle_entrada"));
    for (int i = 0; i < d.RecordCount(); ++i) {
        const QVariantList f = d.row(i);
        const int paso = pasoDe(f.at(2).toString());
        if (paso >= 0)
            sucesos << Suceso{paso, 0, f.at(0).toString(), f.at(1).toDouble()};
    }
    std::stable_sort(sucesos.begin(), sucesos.end(), [](const Suceso &a, const Suceso &b) {
        return a.paso < b.paso;
    });

    QMap<QString, Existencias> esperado;
    const QMap<QString, Existencias> ahora = leerExistencias(c);
    for (auto it = ahora.cbegin(); it != ahora.cend(); ++it)
        esperado.insert(
            it.key(), it.key().toInt() > 900 ? Existencias{40, 40, 0, 20} : inicio.value(it.key()));
    for (const Suceso &s : std::as_const(sucesos)) {
        if (!esperado.contains(s.codigo))
            continue;
        Existencias &e = esperado[s.codigo];
        if (s.tipo == 0 || s.tipo == 1) {
            e.stock += s.cantidad;
            e.entrada += s.cantidad;
        } else if (s.tipo == 4) {
            e = {s.cantidad, s.cantidad, 0, e.interno};
        } else {
            e.stock -= s.cantidad;
            e.salida += s.cantidad;
        }
    }
    for (const Suceso &s : std::as_const(internos))
        if (esperado.contains(s.codigo))
            esperado[s.codigo].interno = s.tipo == 4 ? 0 : esperado[s.codigo].interno - s.cantidad;
    for (auto it = ahora.cbegin(); it != ahora.cend(); ++it)
        if (!(esperado.value(it.key()) == it.value()))
            return QStringLiteral("product %1 holds %2, its start and postings make %3")
                .arg(it.key(), it.value().texto(), esperado.value(it.key()).texto());

    const qint64 bajas = c.scalar(QStringLiteral("select count(*) from HistoricoStock where "
                                                 "fecha = ? and DescripcionTipo = 7"),
                                  {kHoy})
                             .toLongLong();
    const qint64 diario = c.scalar(QStringLiteral("select count(*) from stockconsumointerno "
                                                  "where Fecha = ?"),
                                   {kHoy})
                              .toLongLong();
    if (bajas != diario)
        return QStringLiteral("%1 kitchen write-offs, %2 journal rows").arg(bajas).arg(diario);
    const qint64 sinCabecera
        = c.scalar(
               QStringLiteral("select count(*) from detalle_entrada d where exists (select 1 from "
                              "pedidos p where p.cod = d.pedido) and not exists (select 1 from "
                              "cabecera_entrada e where e.cod = d.pedido)"))
              .toLongLong();
    if (sinCabecera != 0)
        return QStringLiteral("%1 goods-received lines without their note").arg(sinCabecera);
    return {};
}

// The first line where two dumps of a database differ, with the one before it.
QString diferencia(const QStringList &a, const QStringList &b)
{
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("%1\n  found:    %2\n  expected: %3")
                .arg(a.value(i - 1), a.value(i), b.value(i));
    return {};
}

// The n-th of the codes a query lists (round), "" when it lists none.
QString elegir(Connection &c, const QString &sql, int n)
{
    const Recordset rs = c.query(sql);
    if (rs.RecordCount() == 0)
        return {};
    return rs.row(n % rs.RecordCount()).at(0).toString();
}

// The computer's work, as its screens and services do it.
class Trabajo
{
public:
    explicit Trabajo(ConexionContada &c)
        : m_c(c)
    {}
    ~Trabajo()
    {
        m_opciones.reset();
        m_menu.reset();
    }

    // Runs one step; returns what became of it ("ok" or the refusal), for the test to read.
    QString hacer(const Paso &p, int numero)
    {
        switch (p.tarea) {
        case Tarea::Actualizar:
            return actualizar();
        case Tarea::Movimiento:
            return movimiento(p, numero);
        case Tarea::Recepcion:
            return recepcion(p, numero);
        case Tarea::ClienteNuevo:
        case Tarea::ClienteCambio:
            return cliente(p, numero);
        case Tarea::Salon:
            return salon(p, numero);
        case Tarea::Impresora:
            return impresora(p, numero);
        case Tarea::UsosImpresora:
            return usosImpresora();
        case Tarea::Borrado: {
            QString error;
            if (!EliminarDatosPrueba(
                    m_c,
                    QDir(Platform::current().programFolder()).filePath(QStringLiteral("fotos")),
                    &error))
                return QStringLiteral("fallo ") + error;
            // The venue starts Principal again on its emptied database.
            return actualizar();
        }
        case Tarea::Reponer: {
            // The venue goes on with products of its own.
            Transaction t(m_c);
            for (int i = 1; i <= 6; ++i)
                m_c.execute(QStringLiteral("insert into Productos (Codigo, Nombre, Coste, stock, "
                                           "entrada, salida, stockconsumointerno, Borrar) "
                                           "values (?, ?, 1.5, 40, 40, 0, 20, 0)"),
                            {QString::number(900 + i), QStringLiteral("Propio %1").arg(i)});
            t.commit();
            return QStringLiteral("ok");
        }
        }
        return {};
    }

private:
    QString actualizar()
    {
        CopiaPrevia copia;
        const CerrojoActualizacion cerrojo(m_c);
        ResultadoActualizacion r = ActualizarBaseDatos(m_c, {kEdicion, kId1}, &copia);
        const ResultadoActualizacion movil = ActualizarTablasAndroid(m_c, &copia);
        r.aplazados << movil.aplazados;
        if (!r.aplazados.isEmpty() || r.enUso || movil.enUso)
            return QStringLiteral("aplazados ") + r.aplazados.join(QLatin1Char(' '));
        return QStringLiteral("ok");
    }

    QString producto(int indice)
    {
        return elegir(m_c, QStringLiteral("select Codigo from Productos order by Codigo"), indice);
    }

    QString movimiento(const Paso &p, int numero)
    {
        const QString codigo = producto(p.indice);
        const QString obs = QStringLiteral("P%1").arg(numero);
        MovimientoStock m;
        switch (p.tipo) {
        case 1:
            m = MovimientoStock::entradaDirecta(codigo, p.cantidad, obs);
            break;
        case 3:
            m = MovimientoStock::regularizacion(codigo, p.cantidad, obs);
            break;
        case 4:
            m = MovimientoStock::inventario(codigo, p.cantidad * 3, obs);
            break;
        case 7:
            m = MovimientoStock::bajaCocina(codigo, p.cantidad);
            break;
        case 9:
            m = MovimientoStock::devolucionProveedor(codigo, p.cantidad, obs);
            break;
        default:
            m = MovimientoStock::merma(codigo, p.cantidad, obs);
            break;
        }
        return EstadoEnPalabra(RegistroStock(m_c, kTienda).Registrar(m));
    }

    QString recepcion(const Paso &p, int numero)
    {
        const QString pedido
            = elegir(m_c, QStringLiteral("select cod from pedidos order by cod"), p.indice);
        const QString codigo = producto(p.indice + 1);
        return EstadoEnPalabra(
            RegistroStock(m_c, kTienda)
                .Registrar(MovimientoStock::entradaPedido(pedido.toLongLong(),
                                                          codigo,
                                                          p.cantidad,
                                                          1.25 + p.indice,
                                                          QStringLiteral("P%1").arg(numero))));
    }

    QString cliente(const Paso &p, int numero)
    {
        ModeloClientes m(m_c, 0, [] { return kHoy; });
        m.Abrir();
        FichaCliente f;
        if (p.tarea == Tarea::ClienteNuevo || m.RecordCount() == 0) {
            m.AltaEnCurso = true;
            f.Codigo = m.NuevoCodigoCliente();
            m.CodigoActual = f.Codigo;
            f.Nombre = QStringLiteral("Cliente P%1").arg(numero);
        } else {
            m.moveFirst();
            for (int i = 0; i < p.indice; ++i)
                m.moveNext();
            f = m.MostrarCliente();
            m.CodigoActual = f.Codigo;
            f.Telefono = QStringLiteral("600%1").arg(numero);
        }
        f.Descuento = QStringLiteral("0");
        const ModeloClientes::Respuesta r = m.GuardarCliente(f);
        return r.resultado == ModeloClientes::Resultado::Hecho
                   ? QStringLiteral("ok")
                   : QStringLiteral("rechazo %1 %2").arg(int(r.resultado)).arg(r.detalle);
    }

    frmopciones1024 &opciones()
    {
        if (!m_opciones) {
            m_menu = std::make_unique<Index21024>();
            m_opciones = std::make_unique<frmopciones1024>(*m_menu);
            m_opciones->showModeless();
        }
        return *m_opciones;
    }

    void escribir(const char *nombre, const QString &texto)
    {
        opciones().ctl<QLineEdit>(QString::fromUtf8(nombre))->clear();
        typeInto(opciones(), QString::fromUtf8(nombre), texto);
    }

    QString salon(const Paso &p, int numero)
    {
        frmopciones1024 &f = opciones();
        PaginaSalones &s = f.paginaSalones();
        s.AbrirSalonesBarras(true);
        const QString codigo
            = elegir(m_c,
                     QStringLiteral("select codigo from salones where barra = 0 order by codigo"),
                     p.indice);
        if (p.indice % 2 == 0 || codigo.isEmpty()) {
            clickControl(f, QStringLiteral("Command5"));
            escribir("txtNombreSalon", QStringLiteral("Sala P%1").arg(numero));
            escribir("txtCapacidad", QString());
            escribir("txt_recargo", QString());
        } else {
            s.MostrarRegistro(codigo);
            clickControl(f, QStringLiteral("cmd_modificar"));
        }
        escribir("txt_CapacidadMesas", QString::number(1 + int(p.cantidad * 2)));
        clickControl(f, QStringLiteral("cmd_aceptarSalones"));
        clickControl(f, QStringLiteral("cmd_SalirSalones"));
        return s.modoCambios() ? QStringLiteral("sin guardar") : QStringLiteral("ok");
    }

    QString impresora(const Paso &p, int numero)
    {
        frmopciones1024 &f = opciones();
        clickControl(f, QStringLiteral("cmd_impresoras"));
        clickControl(f, QStringLiteral("cmdImpListados"));
        doubleClickItem(f.ctl<QListWidget>(QStringLiteral("lb_Impresoras")), p.indice % 2);
        escribir("txt_nombreImp", QStringLiteral("Listados P%1").arg(numero));
        clickControl(f, QStringLiteral("cmd_AceptarNombre"));
        return f.control(QStringLiteral("frUsosImpresora"))->isVisibleTo(&f)
                   ? QStringLiteral("ok")
                   : QStringLiteral("sin usos");
    }

    QString usosImpresora()
    {
        frmopciones1024 &f = opciones();
        if (!f.control(QStringLiteral("frUsosImpresora"))->isVisibleTo(&f))
            return QStringLiteral("sin usos");
        clickControl(f, QStringLiteral("cmd_AceptarImpresoras"));
        return QStringLiteral("ok");
    }

    ConexionContada &m_c;
    std::unique_ptr<Index21024> m_menu;
    std::unique_ptr<frmopciones1024> m_opciones;
};

// The computer:
//   --trabajo <seed> <steps> <program folder> <kill after statement n, 0 never> [huellas]
// Prints "hecho <step> <statements so far> <outcome>" after each step and, with "huellas",
// the database's fingerprint after it ("huella <step> <hash>").
int trabajo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 64;
    const quint32 semilla = args.at(2).toUInt();
    const int pasos = args.at(3).toInt();
    const QString programa = args.at(4);
    const int matarTras = args.at(5).toInt();
    const bool huellas = args.size() > 6 && args.at(6) == QLatin1String("huellas");

    const auto platform = plataforma(programa);
    InstalarAvisoFallos();
    ConexionSlot() = std::make_unique<ConexionContada>();
    auto &c = static_cast<ConexionContada &>(*ConexionSlot());
    if (!c.open(QStringLiteral("hosteleria"))) {
        std::fprintf(stderr, "DIALOGO-ERROR: %s\n", qPrintable(c.lastError()));
        return 2;
    }
    GlobalesPrincipal &g = Globales();
    g = {};
    g.TipoPrograma = kEdicion;
    g.Identificador1 = kId1;
    g.Identificador2 = kId2;
    g.IdentificadorTerminal = kId1 + kId2;
    g.Idioma = QStringLiteral("CASTELLANO");
    g.IdColor = 1;
    g.NombreTerminal = kTerminal;
    g.EmpleadoActual = 0;
    g.RutaFotos = QDir(programa).filePath(QStringLiteral("fotos")) + QLatin1Char('/');
    g.codis = [] { return kId1; };

    Connection lector;
    c.matarTras = matarTras;
    int resultado = 0;
    {
        Trabajo t(c);
        const QVector<Paso> pasosDelDia = plan(semilla, pasos);
        for (int i = 0; i < pasosDelDia.size(); ++i) {
            const QString hecho = t.hacer(pasosDelDia.at(i), i);
            std::printf("hecho %d %d %s (%s)\n",
                        i,
                        c.enviadas,
                        qPrintable(hecho),
                        nombreTarea(pasosDelDia.at(i).tarea));
            if (hecho.startsWith(QLatin1String("fallo"))
                || hecho.startsWith(QLatin1String("aplaz")))
                resultado = 3;
            if (huellas) {
                if (!lector.isOpen())
                    lector.open(QStringLiteral("hosteleria"));
                // The stock each product starts the day with, once the first start is done.
                if (i == 0) {
                    QFile f(QDir(programa).filePath(QStringLiteral("inicio.txt")));
                    if (f.open(QIODevice::WriteOnly)) {
                        const QMap<QString, Existencias> inicio = leerExistencias(lector);
                        for (auto it = inicio.cbegin(); it != inicio.cend(); ++it)
                            f.write(QStringLiteral("%1|%2|%3|%4|%5\n")
                                        .arg(it.key())
                                        .arg(it->stock, 0, 'g', 17)
                                        .arg(it->entrada, 0, 'g', 17)
                                        .arg(it->salida, 0, 'g', 17)
                                        .arg(it->interno, 0, 'g', 17)
                                        .toUtf8());
                    }
                }
                std::printf("huella %d %s\n", i, huella(lector).constData());
                // The whole database beside it, to show a difference when one is found.
                QFile f(QDir(programa).filePath(QStringLiteral("volcado-%1.txt").arg(i)));
                if (f.open(QIODevice::WriteOnly))
                    f.write(volcado(lector).join(QLatin1Char('\n')).toUtf8());
            }
            std::fflush(stdout);
        }
    }
    ConexionSlot().reset();
    Globales() = {};
    Platform::setCurrent(nullptr);
    return resultado;
}

// The next start of Principal after a kill, up to its upgrades:
//   --arranque <program folder> [<the day's starting stock, as the uninterrupted day noted it>]
// Checks the SQLite file ("integridad <result>"), removes what a killed copy left, runs both
// upgrades ("aplazados <steps>" for any left over) and prints the database's fingerprint
// ("huella <hash>"), leaving the whole dump in the program folder (volcado-final.txt).
int arranque(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    const QString programa = args.at(2);
    const auto platform = plataforma(programa);
    Connection c;
    if (!c.open(QStringLiteral("hosteleria"))) {
        std::fprintf(stderr, "DIALOGO-ERROR: %s\n", qPrintable(c.lastError()));
        return 2;
    }
    if (c.dialect().engine() == Dialect::Engine::SQLite)
        std::printf("integridad %s\n",
                    qPrintable(c.scalar(QStringLiteral("pragma integrity_check")).toString()));
    BorrarCopiasInterrumpidas(QDir(programa).filePath(QStringLiteral("fotos")));
    {
        CopiaPrevia copia;
        const CerrojoActualizacion cerrojo(c);
        ResultadoActualizacion r = ActualizarBaseDatos(c, {kEdicion, kId1}, &copia);
        const ResultadoActualizacion movil = ActualizarTablasAndroid(c, &copia);
        r.aplazados << movil.aplazados;
        if (!r.aplazados.isEmpty() || r.enUso || movil.enUso)
            std::printf("aplazados %s\n", qPrintable(r.aplazados.join(QLatin1Char(' '))));
    }
    if (args.size() > 3) {
        QMap<QString, Existencias> inicio;
        QFile f(args.at(3));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &l : f.readAll().split('\n')) {
                const QList<QByteArray> v = l.split('|');
                if (v.size() == 5)
                    inicio.insert(QString::fromUtf8(v.at(0)),
                                  {v.at(1).toDouble(),
                                   v.at(2).toDouble(),
                                   v.at(3).toDouble(),
                                   v.at(4).toDouble()});
            }
        const QString fallo = comprobarRegistros(c, inicio);
        std::printf("registros %s\n", fallo.isEmpty() ? "ok" : qPrintable(fallo));
    }
    std::printf("huella %s\n", huella(c).constData());
    QFile f(QDir(programa).filePath(QStringLiteral("volcado-final.txt")));
    if (f.open(QIODevice::WriteOnly))
        f.write(volcado(c).join(QLatin1Char('\n')).toUtf8());
    Platform::setCurrent(nullptr);
    return 0;
}

// A run of the computer started by the test.
struct Corrida
{
    QProcess proceso;
    QString salida;

    // `inst`: the installation whose data sources and runtime folder the computer uses.
    Corrida(const TestInstallation &inst,
            const QString &programa,
            quint32 semilla,
            int pasos,
            int matarTras,
            bool huellas)
        : Corrida(inst, [&] {
            QStringList args{QString::fromLatin1(kTrabajo),
                             QString::number(semilla),
                             QString::number(pasos),
                             programa,
                             QString::number(matarTras)};
            if (huellas)
                args << QStringLiteral("huellas");
            return args;
        }())
    {}
    Corrida(const TestInstallation &inst, const QStringList &args)
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("ODBCINI"),
                       QDir(inst.path()).filePath(QStringLiteral("odbc.ini")));
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QDir(inst.path()).filePath(QStringLiteral("runtime")));
        proceso.setProcessEnvironment(entorno);
        proceso.start(QCoreApplication::applicationFilePath(), args);
    }
    bool termina()
    {
        const bool ok = proceso.waitForFinished(120000);
        salida = QString::fromLocal8Bit(proceso.readAllStandardOutput());
        return ok;
    }
    QString errores() { return QString::fromLocal8Bit(proceso.readAllStandardError()); }
};

// An installation with the venue's database before its first start.
struct Venue
{
    TestInstallation inst;

    explicit Venue(TestEngine engine)
    {
        inst.addSource(QStringLiteral("hosteleria"), engine);
        {
            Connection c;
            if (!c.open(QStringLiteral("hosteleria")))
                qFatal("%s", qPrintable(c.lastError()));
            crearBaseDemo(c);
        }
        inst.addSource(QStringLiteral("informes"), engine);
        Connection informes;
        if (!informes.open(QStringLiteral("informes")))
            qFatal("%s", qPrintable(informes.lastError()));
        createReportsDatabase(informes);
    }
};

} // namespace

class tst_Matar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWorkIsWholeOrAbsent_data() { addEngineRows(); }
    void killedWorkIsWholeOrAbsent();
};

// One seeded day of work runs whole once, noting the database after each step; then it runs
// again from the same database and is killed at seeded points (a step, then a statement of
// that step). After each kill: SQLite's integrity check passes, the next start's upgrade
// completes, and the database is exactly as the uninterrupted day left it after the step
// before the kill or after the killed step itself: every posting, customer, room and printer
// whole or absent, nothing else lost.
void tst_Matar::killedWorkIsWholeOrAbsent()
{
    TEZ_FETCH_ENGINE(engine);
    const bool largo = qEnvironmentVariableIsSet("TEZ_PRUEBAS_LARGAS");
    const bool sqlite = engine == TestEngine::SQLite;
    const int matanzas = largo ? 200 : (sqlite ? 30 : 6);
    // Computers killed at the same time, each on its own database.
    const size_t aLaVez = sqlite ? 4 : 6;
    const quint32 semilla = 20261214;
    const int pasos = 40;

    QStringList huellas;
    QList<int> finales; // statements sent when each step ended
    // Where the uninterrupted day left its dumps.
    QTemporaryDir referencia;
    {
        Venue v(engine);
        Corrida r(v.inst, referencia.path(), semilla, pasos, 0, true);
        QVERIFY(r.termina());
        const QString errores = r.errores();
        QVERIFY2(r.proceso.exitStatus() == QProcess::NormalExit && r.proceso.exitCode() == 0,
                 qPrintable(r.salida + errores));
        QVERIFY2(!errores.contains(QLatin1String("DIALOGO-ERROR")), qPrintable(errores));
        for (const QString &l : lineas(r.salida, QStringLiteral("huella")))
            huellas << l.section(QLatin1Char(' '), 1, 1);
        for (const QString &l : lineas(r.salida, QStringLiteral("hecho")))
            finales << l.section(QLatin1Char(' '), 1, 1).toInt();
    }
    QCOMPARE(huellas.size(), pasos);
    QCOMPARE(finales.size(), pasos);

    // Kills run a few at a time, each computer on a database of its own, and so do the next
    // starts that follow them.
    struct Matanza
    {
        QString caso;
        QString salidaTrabajo;
        std::unique_ptr<Venue> venue;
        std::unique_ptr<Corrida> corrida;
    };
    QRandomGenerator azar(semilla);
    int sobrevividas = 0;
    for (int k = 0; k < matanzas;) {
        std::vector<Matanza> lote;
        for (; k < matanzas && lote.size() < aLaVez; ++k) {
            const int paso = int(azar.bounded(quint32(pasos)));
            const int desde = paso == 0 ? 0 : finales.at(paso - 1);
            const int enPaso = finales.at(paso) - desde;
            if (enPaso <= 0)
                continue;
            const int matarTras = desde + 1 + int(azar.bounded(quint32(enPaso)));
            Matanza m;
            m.caso = QStringLiteral("kill %1: step %2, after statement %3")
                         .arg(k)
                         .arg(paso)
                         .arg(matarTras);
            m.venue = std::make_unique<Venue>(engine);
            m.corrida = std::make_unique<Corrida>(
                m.venue->inst, m.venue->inst.programFolder(), semilla, pasos, matarTras, false);
            lote.push_back(std::move(m));
        }
        for (Matanza &m : lote) {
            const QString &caso = m.caso;
            Corrida &r = *m.corrida;
            QVERIFY2(r.termina(), qPrintable(caso));
            QVERIFY2(r.proceso.exitStatus() == QProcess::CrashExit, qPrintable(caso + r.salida));
            m.salidaTrabajo = r.salida;
        }
        // The next start of each, again all at once.
        for (Matanza &m : lote)
            m.corrida = std::make_unique<Corrida>(
                m.venue->inst,
                QStringList{QString::fromLatin1(kArranque),
                            m.venue->inst.programFolder(),
                            QDir(referencia.path()).filePath(QStringLiteral("inicio.txt"))});
        for (Matanza &m : lote) {
            const QString &caso = m.caso;
            // The steps the computer finished before it was killed.
            const int hechos = int(lineas(m.salidaTrabajo, QStringLiteral("hecho")).size());
            QVERIFY2(hechos < pasos, qPrintable(caso));
            Corrida &r = *m.corrida;
            QVERIFY2(r.termina(), qPrintable(caso));
            const QString errores = r.errores();
            QVERIFY2(r.proceso.exitStatus() == QProcess::NormalExit && r.proceso.exitCode() == 0,
                     qPrintable(caso + r.salida + errores));
            QVERIFY2(!errores.contains(QLatin1String("DIALOGO-ERROR")), qPrintable(errores));
            if (sqlite)
                QCOMPARE(lineas(r.salida, QStringLiteral("integridad")), QStringList{"ok"});
            QVERIFY2(lineas(r.salida, QStringLiteral("aplazados")).isEmpty(),
                     qPrintable(caso + r.salida));
            // Every posting whole or absent: history row, stock change, journal and note.
            QVERIFY2(lineas(r.salida, QStringLiteral("registros")) == QStringList{"ok"},
                     qPrintable(caso + QLatin1Char(' ') + r.salida));

            const QStringList ahora = lineas(r.salida, QStringLiteral("huella"));
            const QString antes = huellas.at(std::max(0, hechos - 1));
            const QString despues = huellas.at(hechos);
            if (ahora != QStringList{antes} && ahora != QStringList{despues}) {
                const auto leer = [](const QString &carpeta, const QString &nombre) {
                    QFile f(QDir(carpeta).filePath(nombre));
                    f.open(QIODevice::ReadOnly);
                    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
                };
                const QStringList encontrado
                    = leer(m.venue->inst.programFolder(), QStringLiteral("volcado-final.txt"));
                const auto referido = [&](int paso) {
                    return leer(referencia.path(), QStringLiteral("volcado-%1.txt").arg(paso));
                };
                QFAIL(
                    qPrintable(caso
                               + QStringLiteral(": the database is neither as before nor as after "
                                                "the step.\nBefore: %1\nAfter: %2")
                                     .arg(diferencia(encontrado, referido(std::max(0, hechos - 1))),
                                          diferencia(encontrado, referido(hechos)))));
            }
            ++sobrevividas;
        }
        // Each installation restores the environment it found: the last one made goes first.
        while (!lote.empty())
            lote.pop_back();
    }
    qInfo("%s: %d kills survived", sqlite ? "sqlite" : "postgresql", sobrevividas);
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kTrabajo) == 0)
        return trabajo(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kArranque) == 0)
        return arranque(argc, argv);
    QApplication app(argc, argv);
    tst_Matar t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_matar.moc"
