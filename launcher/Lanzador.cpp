#include "Lanzador.h"

#include "Catalogue.h"
#include "Conexion.h"
#include "CopiaBaseDatos.h"
#include "DataSource.h"
#include "DbError.h"
#include "DesenlaceToque.h"
#include "Entorno.h"
#include "ErrorLog.h"
#include "ErrorTrap.h"
#include "ExplicarFallo.h"
#include "Identidad.h"
#include "Instalacion.h"
#include "Platform.h"
#include "Programas.h"
#include "Semillas.h"
#include "SingleInstanceLock.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

namespace {

// The connection could not be opened (AbrirConexion has already shown why).
class FalloConexion : public std::runtime_error
{
public:
    FalloConexion()
        : std::runtime_error("No hay conexión con la base de datos.")
    {}
};

QString textoConexion()
{
    return QStringLiteral(
        "El programa detecta que ha habido algun cambio en la conexion de la base de datos si "
        "este problema persiste llame a nuestro numero de asistencia tecnica.");
}

QString tituloConexion()
{
    return QStringLiteral("Error conexion");
}

const Catalogue::Table &tabla(Catalogue::Database db, const char *nombre)
{
    const Catalogue::Table *t = Catalogue::table(db, QString::fromLatin1(nombre));
    if (!t)
        throw DbError(QStringLiteral("Tabla desconocida: %1").arg(QString::fromLatin1(nombre)));
    return *t;
}

// The reports database, on a connection of its own.
std::unique_ptr<Connection> abrirInformes()
{
    auto c = Platform::current().newConnection();
    if (!c->open(NombreOrigenInformes()))
        throw DbError(c->lastError());
    return c;
}

bool faltaObjeto(const Connection &c, const DbError &e)
{
    return c.dialect().isMissingObject(e.message());
}

} // namespace

Lanzador::Lanzador(const QString &producto)
    : TipoPrograma(producto.trimmed().toUpper())
{}

Lanzador::~Lanzador() = default;

int Lanzador::Ejecutar()
{
    const int resultado = Main();
    // The connection notice's button ended the program: nothing more to show or wait for.
    Platform &platform = Platform::current();
    if (platform.ending())
        return platform.endCode();
    // The launcher ends with its splash window, which closes itself.
    if (m_splash && m_splash->isVisible()) {
        QEventLoop espera;
        QObject::connect(m_splash.get(), &QDialog::finished, &espera, &QEventLoop::quit);
        espera.exec();
    }
    return resultado;
}

int Lanzador::Main()
{
    Platform &platform = Platform::current();

    // One launcher per user; a second one ends before anything shows.
    m_lock = std::make_unique<SingleInstanceLock>(platform.runtimeFolder(), NombrePrograma());
    if (!m_lock->tryLock())
        return 0;

    // What a loss meets during the start is run again, not told (PasoArranque).
    const DesenlaceToque::Arrancando arrancando;
    EntornoPantallas &entorno = Entorno();
    entorno.programa = Programa::Lanzador;
    entorno.TipoPrograma = TipoPrograma;
    entorno.codis = [] { return Codis(); };

    m_splash = std::make_unique<frmSplash>(TipoPrograma);
    m_splash->showModeless();
    // Let the window map and paint before the first slow step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const IdentidadPrograma identidad = IdentidadLanzador();
    Identificador1 = identidad.Identificador1;
    Identificador2 = identidad.Identificador2;
    entorno.Identificador2 = Identificador2;

    if (!paso(QStringLiteral("AbrirConexion"), [this] { abrirConexion(); }))
        return 1;

    bool propia = true;
    if (!paso(QStringLiteral("EsBaseDeLaEdicion"),
              [&] { propia = EsBaseDeLaEdicion(TipoPrograma); }))
        return 1;
    if (!propia && Conexion().dataSource().engine() != DataSourceInfo::Engine::SQLite) {
        // A server's database is the venue's: this computer alone on a file of its own would
        // split the sales and the stock from the others'. The source stays as it is.
        QString texto;
        if (!paso(QStringLiteral("EsBaseDeLaEdicion"),
                  [&] { texto = TextoServidorDeOtraEdicion(); }))
            return 1;
        GrabarError(QStringLiteral("EsBaseDeLaEdicion"), texto);
        detener(texto, QStringLiteral("Base de datos de otra edición"));
        return 1;
    }
    if (!propia) {
        // The database belongs to other editions: point the data source at ours, holding no
        // connection on the old file meanwhile.
        cerrarConexion();
        QString motivo;
        if (!ConfigurarOdbc(TipoPrograma, &motivo)) {
            GrabarError(QStringLiteral("ConfigurarOdbc"), motivo);
            detener(motivo, tituloConexion());
            return 1;
        }
        m_reapuntado = true;
        if (!paso(QStringLiteral("AbrirConexion"), [this] { abrirConexion(); }))
            return 1;
    }

    CrearListadosTemporal();
    // Principal, Stock and Clientes read who this computer is from the cache: without it they
    // would run under the wrong identity.
    if (!paso(
            QStringLiteral("GuardarIdentidadTerminal"),
            [this] { GuardarIdentidadTerminal(); },
            SiFalla::Detiene))
        return 1;
    if (!sinPerdida(QStringLiteral("CrearColores"), [this] { CrearColores(); }))
        return 1;
    QCoreApplication::processEvents();
    cerrarConexion();

    if (!paso(QStringLiteral("CopiaDiariaBase"), [this] { CopiaDiariaBase(); }))
        return 1;
    if (!paso(QStringLiteral("AbrirConexion"), [this] { abrirConexion(); }))
        return 1;
    // Each part on its own: the one a loss met runs again before the next.
    if (!sinPerdida(QStringLiteral("RegistrarOcx"), [this] { RegistrarMarcaOcx(); })
        || !sinPerdida(QStringLiteral("RegistrarOcx"), [this] { RegistrarVersionOcx(); }))
        return 1;
    QCoreApplication::processEvents();
    cerrarConexion();

    EjecutarPrograma(QStringLiteral("Principal.exe"));
    return 0;
}

bool Lanzador::sinPerdida(const QString &codigo, const std::function<void()> &accion)
{
    if (PasoArranque(codigo, accion))
        return true;
    // The connection could not be opened again: its notice has ended the program.
    detener(QString(), QString());
    return false;
}

bool Lanzador::paso(const QString &codigo, const std::function<void()> &accion, SiFalla siFalla)
{
    QString descripcion;
    try {
        return sinPerdida(codigo, accion);
    } catch (const FalloConexion &) {
        detener(textoConexion(), tituloConexion());
        return false;
    } catch (const DbError &e) {
        descripcion = e.message();
    } catch (const std::exception &e) {
        descripcion = QString::fromLocal8Bit(e.what());
    }
    // A full disk or another computer's lock, in words a venue understands.
    descripcion = ExplicarFallo(descripcion);
    GrabarError(codigo, descripcion);
    if (m_reapuntado && siFalla == SiFalla::SegunReapuntado)
        return true;
    detener(
        QStringLiteral(
            "No se ha podido preparar el programa:\n%1\n\nEl programa Principal no se ha abierto.")
            .arg(descripcion),
        QString());
    return false;
}

void Lanzador::abrirConexion()
{
    AbrirConexion(false);
    // Where the connection-loss notice has not already ended the program.
    if (!ConexionSlot() || !ConexionSlot()->isOpen())
        throw FalloConexion();
}

void Lanzador::cerrarConexion()
{
    ConexionSlot().reset();
}

void Lanzador::detener(const QString &texto, const QString &titulo)
{
    cerrarConexion();
    // After the connection notice has ended the program there is nobody left to tell.
    if (!texto.isEmpty() && !Platform::current().ending())
        Platform::current().dialogs().message(texto, titulo, Dialogs::Icon::Critical);
    if (m_splash && m_splash->isVisible())
        m_splash->unload();
}

bool Lanzador::EsBaseDeLaEdicion(const QString &edicion)
{
    Connection &c = Conexion();
    const int deLaEdicion
        = c.scalar(QStringLiteral("select count(*) from opciones where tipo_programa = ?"),
                   {edicion})
              .toInt();
    if (deLaEdicion > 0)
        return true;
    // A database without any computer yet is taken as this edition's.
    return c.scalar(QStringLiteral("select count(*) from opciones")).toInt() == 0;
}

QString Lanzador::TextoServidorDeOtraEdicion()
{
    Connection &c = Conexion();
    QStringList ediciones;
    const Recordset rs = c.query(QStringLiteral(
        "select distinct tipo_programa from opciones where tipo_programa is not null"));
    for (int i = 0; i < rs.RecordCount(); ++i)
        if (const QString e = rs.row(i).at(0).toString().trimmed(); !e.isEmpty())
            ediciones << e;
    ediciones.sort();
    const DataSourceInfo &origen = c.dataSource();
    const QString base
        = QStringLiteral("La base de datos \"%1\" del servidor %2, a la que lleva "
                         "el origen de datos \"%3\",")
              .arg(c.databaseName(), origen.entry(QStringLiteral("Servername")), origen.name);
    const QString cual
        = ediciones.isEmpty() ? QStringLiteral("no es de ninguna edición")
          : ediciones.size() == 1
              ? QStringLiteral("es de la edición %1").arg(ediciones.first())
              : QStringLiteral("es de las ediciones %1").arg(ediciones.join(QStringLiteral(", ")));
    return QStringLiteral("%1 %2, y este programa es de la edición %3.\n\nEl origen de datos no "
                          "se ha cambiado, porque todos los equipos del local trabajan con esa "
                          "base de datos. El programa Principal no se ha abierto.")
        .arg(base, cual, TipoPrograma);
}

bool Lanzador::ConfigurarOdbc(const QString &edicion, QString *error)
{
    const auto falla = [error](const QString &motivo) {
        if (error)
            *error = motivo;
        return false;
    };
    const QString archivo = ArchivoBaseEdicion(edicion);
    if (!QFileInfo(archivo).isFile())
        return falla(QStringLiteral("No se encuentra la base de datos de la edición %1:\n%2\n"
                                    "El origen de datos \"Hosteleria\" no se ha cambiado.")
                         .arg(edicion, QDir::toNativeSeparators(archivo)));
    const auto origen = DataSource::find(NombreOrigenDatos());
    if (!origen)
        return falla(DataSource::notFoundText());

    QMap<QString, QString> entradas{
        {QStringLiteral("Description"), QStringLiteral("Conexión Programa Tezmarin")},
        {QStringLiteral("Database"), archivo},
    };
    // The edition's database is a file of this installation, whatever engine the source
    // named before.
    if (origen->engine() != DataSourceInfo::Engine::SQLite)
        entradas.insert(QStringLiteral("Driver"), QStringLiteral("SQLite3"));
    QString motivo;
    if (!DataSource::write(origen->name,
                           entradas,
                           origen->system ? DataSource::Scope::System : DataSource::Scope::User,
                           &motivo))
        return falla(QStringLiteral("No se puede cambiar el origen de datos \"Hosteleria\": %1")
                         .arg(motivo));

    const auto ahora = DataSource::find(NombreOrigenDatos());
    if (!ahora || ahora->engine() != DataSourceInfo::Engine::SQLite
        || QFileInfo(ahora->database()).absoluteFilePath() != QFileInfo(archivo).absoluteFilePath())
        return falla(
            QStringLiteral("El origen de datos \"Hosteleria\" no ha quedado apuntando a %1.")
                .arg(QDir::toNativeSeparators(archivo)));
    return true;
}

void Lanzador::CrearListadosTemporal()
{
    ErrorTrap trap;
    trap.run([] {
        auto informes = abrirInformes();
        try {
            informes->query(QStringLiteral("select List1, List2 from ListadosTemporal"));
        } catch (const DbError &e) {
            if (!faltaObjeto(*informes, e))
                throw;
            informes->execute(Catalogue::createStatement(
                tabla(Catalogue::Database::Informes, "ListadosTemporal"), informes->dialect()));
        }
    });
}

void Lanzador::GuardarIdentidadTerminal()
{
    auto informes = abrirInformes();
    const QVariantList nuestra{Identificador2, Identificador1};
    {
        Transaction tx(*informes);
        const int iguales = informes
                                ->scalar(QStringLiteral("select count(*) from listadostemporal "
                                                        "where list1 = ? and list2 = ?"),
                                         nuestra)
                                .toInt();
        // Our row goes in first; only then do the others go.
        if (iguales == 0)
            informes->execute(
                QStringLiteral("insert into listadostemporal (list1, list2) values (?, ?)"),
                nuestra);
        informes->execute(
            QStringLiteral("delete from listadostemporal "
                           "where list1 is null or list2 is null or list1 <> ? or list2 <> ?"),
            nuestra);
        if (iguales > 1) {
            // Copies of our row from before: one is enough.
            informes->execute(
                QStringLiteral("delete from listadostemporal where list1 = ? and list2 = ?"),
                nuestra);
            informes->execute(
                QStringLiteral("insert into listadostemporal (list1, list2) values (?, ?)"),
                nuestra);
        }
        tx.commit();
    }
    informes.reset();
    QCoreApplication::processEvents();
}

void Lanzador::CrearColores()
{
    ErrorTrap trap;
    trap.run([] {
        Connection &c = Conexion();
        try {
            c.query(QStringLiteral("select * from colores"));
            return; // an existing table stays as it is, even empty
        } catch (const DbError &e) {
            if (!faltaObjeto(c, e))
                throw;
        }
        Transaction tx(c);
        c.execute(Catalogue::createStatement(tabla(Catalogue::Database::Hosteleria, "colores"),
                                             c.dialect()));
        InsertarEsquemasColor(c);
        tx.commit();
    });
}

bool Lanzador::EsNombreArchivo(const QString &nombre)
{
    if (nombre.trimmed().isEmpty() || nombre.contains(QLatin1String("..")))
        return false;
    for (const QChar ch : nombre)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':')
            || ch == QLatin1Char('*') || ch == QLatin1Char('?') || ch.unicode() < 32)
            return false;
    return true;
}

void Lanzador::CopiaDiariaBase()
{
    Platform &platform = Platform::current();
    abrirConexion();
    Connection &c = Conexion();

    QString base = QStringLiteral("Hosteleria");
    const Recordset empresas
        = c.query(QStringLiteral("select BaseDatos from empresas where estado = ?"),
                  {QStringLiteral("Activo")});
    // The name comes from the database: used only when it names a file and nothing more.
    if (!empresas.isEmpty() && EsNombreArchivo(empresas.text(QStringLiteral("BaseDatos"))))
        base = empresas.text(QStringLiteral("BaseDatos")).trimmed();

    const int dia = platform.clock().today().day();
    const QString extension = ExtensionCopia(c);
    const QDir programa(platform.programFolder());
    const QString nombre = base + QString::number(dia) + extension;

    // Each copy is written under a temporary name and renamed, so a failed copy never
    // replaces a good one.
    QString motivo;
    const QString copia = programa.filePath(nombre);
    const bool hoy = CopiarBaseDatos(c, copia, &motivo);
    cerrarConexion();
    if (!hoy) {
        GrabarError(QStringLiteral("CopiaDiariaBase"), motivo);
        return; // yesterday's copy stays: it is the newest there is
    }
    // "fotos" gets the same bytes as a file: a server's whole database is dumped once per start.
    if (!CopiarArchivoCopia(copia, programa.filePath(QStringLiteral("fotos/") + nombre), &motivo))
        GrabarError(QStringLiteral("CopiaDiariaBase"), motivo);

    const QString ayer = programa.filePath(base + QString::number(dia - 1) + extension);
    if (QFileInfo(ayer).isFile() && !QFile::remove(ayer))
        throw std::runtime_error(QStringLiteral("No se puede borrar la copia %1")
                                     .arg(QDir::toNativeSeparators(ayer))
                                     .toLocal8Bit()
                                     .constData());
}

void Lanzador::RegistrarOcx()
{
    RegistrarMarcaOcx();
    RegistrarVersionOcx();
}

void Lanzador::RegistrarMarcaOcx()
{
    registrarColumnaOcx(
        QStringLiteral("RegOcx"),
        // A true or Null mark, or no row yet, leaves things as they are.
        [](const Recordset &rs) {
            return !rs.isEmpty() && !rs.isNull(QStringLiteral("RegOcx"))
                   && rs.integer(QStringLiteral("RegOcx")) == 0;
        },
        Dialect::True);
}

void Lanzador::RegistrarVersionOcx()
{
    registrarColumnaOcx(
        QStringLiteral("version_OCX"),
        [](const Recordset &rs) {
            if (rs.isEmpty())
                return false;
            const QString version = rs.isNull(QStringLiteral("version_OCX"))
                                        ? QStringLiteral("0")
                                        : rs.text(QStringLiteral("version_OCX"));
            return version.trimmed() != VersionOcx();
        },
        VersionOcx().toInt());
}

void Lanzador::registrarColumnaOcx(const QString &columna,
                                   const std::function<bool(const Recordset &)> &hayQueRegistrar,
                                   const QVariant &registrada)
{
    const Catalogue::Table *terminales
        = Catalogue::table(Catalogue::Database::Hosteleria, QStringLiteral("opciones_terminal"));
    if (!terminales)
        return;
    const QVariantList terminal{IdentificadorTerminal()};
    ErrorTrap trap;
    trap.run([&] {
        Connection &c = Conexion();
        const auto anotar = [&] {
            c.execute(QStringLiteral("update opciones_terminal set %1 = ? where identificador = ?")
                          .arg(columna),
                      {registrada, IdentificadorTerminal()});
        };
        Recordset rs;
        try {
            rs = c.query(QStringLiteral("select %1 from opciones_terminal where identificador = ?")
                             .arg(columna),
                         terminal);
        } catch (const DbError &e) {
            if (!faltaObjeto(c, e))
                throw;
            // The column and what it records together: a loss between them would leave the
            // column, read as nothing to record at the next try.
            const bool registrado = EjecutarLoteOcx();
            Transaction t(c);
            c.execute(Catalogue::addColumnStatement(
                *terminales, *terminales->column(columna), c.dialect()));
            if (registrado)
                anotar();
            t.commit();
            return;
        }
        if (hayQueRegistrar(rs) && EjecutarLoteOcx())
            anotar();
    });
}

bool Lanzador::EjecutarLoteOcx()
{
    const QDir programa(QDir(Platform::current().programFolder()).absolutePath());
    const QFileInfo lote(programa.filePath(ArchivoLoteOcx()));
    // Only an installation that brings a registration step has one to run.
    if (!lote.isFile())
        return false;

    QProcess proceso;
    // The shell by its full path and the file by its full path: nothing looked up through PATH.
    proceso.setProgram(QStringLiteral("/bin/sh"));
    proceso.setArguments({lote.absoluteFilePath()});
    proceso.setWorkingDirectory(programa.path());
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.start();
    if (!proceso.waitForStarted(10000))
        return false;
    const QDeadlineTimer limite(m_esperaLoteMs);
    while (proceso.state() != QProcess::NotRunning) {
        if (proceso.waitForFinished(50))
            break;
        if (limite.hasExpired()) {
            proceso.kill();
            proceso.waitForFinished(5000);
            return false;
        }
        QCoreApplication::processEvents();
    }
    return proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
}
