#pragma once

// What the main-menu tests share: an installation with an upgraded shared database and the
// run's globals set as the start-up leaves them, the suite's programs watched as they are
// asked after, closed and started, and helpers to drive screens by control name.

#include "ActualizarBaseDatos.h"
#include "Conexion.h"
#include "ErrorLog.h"
#include "Globales.h"
#include "Index21024.h"
#include "ProgramControl.h"
#include "ProgramDouble.h"
#include "ProgramStarter.h"
#include "ScreenFixtures.h"
#include "ShippedDatabase.h"
#include "TablasAndroid.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace MenuPruebas {

inline const QString kId1 = QStringLiteral("111");
inline const QString kId2 = QStringLiteral("AB");

// One line per request, in order: "cerrar:<name>" for a close request, "inicio:<file>" for a
// start. Programs are found and started for real (copies of the test in the program folder).
struct Registro
{
    QStringList sucesos;

    QStringList inicios() const
    {
        QStringList out;
        for (const QString &s : sucesos)
            if (s.startsWith(QLatin1String("inicio:")))
                out << s.mid(7);
        return out;
    }
    QStringList cierres() const
    {
        QStringList out;
        for (const QString &s : sucesos)
            if (s.startsWith(QLatin1String("cerrar:")))
                out << s.mid(7);
        return out;
    }
};

class ControlRegistrado : public ProcessProgramControl
{
public:
    ControlRegistrado(QString carpeta, std::shared_ptr<Registro> r)
        : ProcessProgramControl(std::move(carpeta))
        , m_r(std::move(r))
    {}
    void TerminarPrograma(const QString &name) override
    {
        m_r->sucesos << QStringLiteral("cerrar:") + name;
        ProcessProgramControl::TerminarPrograma(name);
    }

private:
    std::shared_ptr<Registro> m_r;
};

class ArranqueRegistrado : public ProgramStarter
{
public:
    explicit ArranqueRegistrado(std::shared_ptr<Registro> r)
        : m_r(std::move(r))
    {}
    bool start(const QString &folder, const QString &fileName, QString *error) override
    {
        m_r->sucesos << QStringLiteral("inicio:") + fileName;
        return ProgramStarter::start(folder, fileName, error);
    }

private:
    std::shared_ptr<Registro> m_r;
};

// The installation of one test: the shipped database brought up to date by the schema
// upgrade, this computer's Opciones row and terminal row, and the globals of the run.
struct Instalacion
{
    TestInstallation inst;
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    QList<qint64> dobles;

    explicit Instalacion(TestEngine engine, const QString &edicion = QStringLiteral("FASTFOOD"))
    {
        inst.addSource(QStringLiteral("hosteleria"), engine);
        inst.addSource(QStringLiteral("informes"), engine);
        AbrirConexion();
        Connection &c = Conexion();
        if (!c.isOpen())
            qFatal("cannot open hosteleria: %s", qPrintable(c.lastError()));
        createShippedDatabase(c);
        ActualizarBaseDatos(c, {edicion, kId1});
        if (edicion == QLatin1String("RESTAURANTE"))
            ActualizarTablasAndroid(c);
        // The upgrade keeps its copy in "fotos"; the tests start without that folder.
        QDir(carpeta(QStringLiteral("fotos"))).removeRecursively();
        c.execute(QStringLiteral("insert into opciones (identificador, tipo_programa, nombre, "
                                 "animacioncaja, idioma) "
                                 "values (?, ?, ?, 0, 'CASTELLANO')"),
                  {kId1, edicion, QStringLiteral("Bar Pruebas")});
        c.execute(QStringLiteral(
                      "insert into opciones_terminal (identificador, id_color, colorpredefinido) "
                      "values (?, 1, 0)"),
                  {kId1 + kId2});

        GlobalesPrincipal &g = Globales();
        g = {};
        g.TipoPrograma = edicion;
        g.Identificador1 = kId1;
        g.Identificador2 = kId2;
        g.IdentificadorTerminal = kId1 + kId2;
        g.Idioma = QStringLiteral("CASTELLANO");
        g.NombreEmpresa = QStringLiteral("Bar Pruebas");
        g.IdColor = 1;
        g.FechaActualizacion = QStringLiteral("03/04/2026");
        g.codis = [] { return kId1; };

        Platform &p = inst.platform();
        p.setProgramControl(std::make_shared<ControlRegistrado>(inst.programFolder(), registro));
        p.setProgramStarter(std::make_shared<ArranqueRegistrado>(registro));
        p.setProgramWaitMs(8000);
    }

    ~Instalacion()
    {
        for (const qint64 pid : std::as_const(dobles))
            ProgramDouble::kill(pid);
        for (const qint64 pid : std::as_const(dobles))
            ProgramDouble::waitUntilGone(pid, 5000);
        ConexionSlot().reset();
        CerrarVentanaError();
        Globales() = {};
    }

    Connection &c() { return Conexion(); }
    int cuenta(const QString &sql, const QVariantList &valores = {})
    {
        return c().scalar(sql, valores).toInt();
    }
    QString log() const { return errorLogText(inst); }
    QString carpeta(const QString &nombre) const
    {
        return QDir(inst.programFolder()).filePath(nombre);
    }

    // Puts a stand-in for the suite program `nombre` in the program folder.
    void instalar(const QString &nombre) { ProgramDouble::install(inst.programFolder(), nombre); }
    // Starts a stand-in (outside the menu) and waits until it runs; returns its process id.
    qint64 arrancar(const QString &nombre, const QString &notas)
    {
        const qint64 pid = ProgramDouble::start(inst.programFolder(), nombre, notas).pid;
        dobles << pid;
        return pid;
    }
};

// Runs `paso` on the first modal screen of type T once it is up, for as long as the returned
// watch is kept.
template<class T>
[[nodiscard]] std::unique_ptr<QTimer> alAbrirse(std::function<void(T &)> paso)
{
    auto sondeo = std::make_unique<QTimer>();
    sondeo->setInterval(20);
    QTimer *t = sondeo.get();
    QObject::connect(t, &QTimer::timeout, t, [t, paso] {
        if (auto *f = qobject_cast<T *>(QApplication::activeModalWidget())) {
            t->stop();
            paso(*f);
        }
    });
    t->start();
    return sondeo;
}

} // namespace MenuPruebas
