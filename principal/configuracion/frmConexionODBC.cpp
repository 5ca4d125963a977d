#include "frmConexionODBC.h"

#include "Arranque.h"
#include "CargaPrincipal.h"
#include "Conexion.h"
#include "DataSource.h"
#include "Fonts.h"
#include "Globales.h"
#include "Pictures.h"
#include "Platform.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QString kPrefijoCarpeta = QStringLiteral(
    "- (Recuerde que sin servidor cada equipo usa su propia base de datos, hosteleria.db, en la "
    "carpeta ");

// A make_database command as a step shows it, to be typed from the screen. A line end inside
// the program's path stands for nothing (the path goes on after one of its slashes or dashes):
// its spaces never end a line. Nor do the options' dashes, since "--" at the end of one line
// and "edition" at the start of the next is typed wrong.
QString orden(QString opciones)
{
    return ProgramaMakeDatabase().replace(QLatin1Char(' '), QChar(QChar::Nbsp)) + QLatin1Char(' ')
           + opciones.replace(QLatin1Char('-'), QChar(0x2011));
}

// The one-off creation of the server's database, for the edition at hand.
QString pasoCrearBase(const QString &edicion)
{
    return QStringLiteral(
               "- Recuerde que la base de datos del servidor se crea una sola vez, desde uno de "
               "los equipos, ejecutando en él: %1")
        .arg(orden(QStringLiteral("--edition %1 --dsn Hosteleria").arg(edicion)));
}

// This computer's settings row in the server's database, before its first start: without it
// the program does not start.
QString pasoFilaEquipo(const QString &edicion)
{
    return QStringLiteral(
               "8.- Antes de iniciar el programa en este equipo, dele su fila de "
               "configuración en la base de datos del servidor; para ello ejecute en este equipo: "
               "%1")
        .arg(orden(QStringLiteral("--edition %1 --computer --dsn Hosteleria").arg(edicion)));
}

// The folder of the edition's database below the program folder.
QString carpetaBaseDatos(const QString &edicion)
{
    return QDir::toNativeSeparators(QDir(Platform::current().programFolder()).filePath(edicion));
}

// A text file as an editor window shows it: a title bar and the lines in a fixed-width type.
QPixmap dibujoArchivo(const QSize &size, const QString &titulo, const QStringList &lineas)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    if (size.isEmpty())
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    const qreal barra = qMax<qreal>(18, size.height() * 0.13);
    p.setBrush(QColor(0x2B, 0x4C, 0x7E));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), barra), 4, 4);
    p.drawRect(QRectF(r.left(), r.top() + barra / 2, r.width(), barra / 2));
    QFont f = Fonts::font(QStringLiteral("Verdana"));
    f.setBold(true);
    f.setPixelSize(int(barra * 0.55));
    p.setFont(f);
    p.setPen(Qt::white);
    const QRectF tituloRect(r.left() + 8, r.top(), r.width() - 16, barra);
    p.drawText(tituloRect,
               Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(titulo, Qt::ElideMiddle, int(tituloRect.width())));
    QFont mono = Fonts::font(QStringLiteral("Courier New"));
    const qreal alto = (r.height() - barra - 12) / qMax<qsizetype>(7, lineas.size());
    mono.setPixelSize(qMax(8, int(alto * 0.75)));
    p.setFont(mono);
    p.setPen(QColor(0x20, 0x20, 0x20));
    const QFontMetrics fm(mono);
    qreal y = r.top() + barra + 6;
    for (const QString &linea : lineas) {
        const QRectF l(r.left() + 10, y, r.width() - 20, alto);
        p.drawText(l,
                   Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(linea, Qt::ElideMiddle, int(l.width())));
        y += alto;
    }
    return pm;
}

QPixmap dibujoEsteEquipo(const QSize &size)
{
    const auto origen = DataSource::find(NombreOrigenDatos());
    const QString archivo = !origen          ? QString()
                            : origen->system ? DataSource::systemIniPath()
                                             : DataSource::userIniPath();
    return dibujoArchivo(
        size, QStringLiteral("Este equipo: %1").arg(archivo), frmConexionODBC::DatosEsteEquipo());
}

QPixmap dibujoCliente(const QSize &size)
{
    return dibujoArchivo(
        size, QStringLiteral("Equipo cliente: ~/.odbc.ini"), frmConexionODBC::EjemploCliente());
}

} // namespace

frmConexionODBC::frmConexionODBC(QWidget *parent)
    : Form(parent)
{
    FormSpec diseno;
    diseno.name = QStringLiteral("frmConexionODBC");
    diseno.width = 15360;
    diseno.height = 11460;
    diseno.borderless = true;
    diseno.showInTaskbar = false;

    const QString verdana = QStringLiteral("Verdana");
    const unsigned texto = ControlFlag::Transparent | ControlFlag::WordWrap;
    // clang-format off
    const FontSpec paso{verdana, 9.75, true};
    const auto izquierda = [&](int indice, const char *caption, int top, int height) {
        return ControlSpec{.name = "lblPaso", .kind = ControlKind::Label, .container = "Paso1",
                           .caption = QString::fromUtf8(caption), .left = 240, .top = top, .width = 6840,
                           .height = height, .font = paso, .flags = texto, .index = indice};
    };
    const auto derecha = [&](int indice, const char *caption, int top, int height) {
        return ControlSpec{.name = "lblPaso", .kind = ControlKind::Label, .container = "Paso1",
                           .caption = QString::fromUtf8(caption), .left = 7680, .top = top, .width = 6960,
                           .height = height, .font = paso, .flags = texto, .index = indice};
    };
    build(diseno,
          {
              {.name = "Label1", .kind = ControlKind::Label,
               .caption = "Pasos a seguir para conectar su programa en modo red (Multipuesto) - solo para los pc´s "
                          "que se conectan al servidor",
               .left = 240, .top = 120, .width = 14880, .height = 840, .font = {verdana, 14.25, true},
               .flags = texto | ControlFlag::Centred},
              {.name = "Paso1", .kind = ControlKind::Frame, .left = 240, .top = 1080, .width = 14880, .height = 8880,
               .flags = ControlFlag::NoBorder},
              {.name = "Image1", .kind = ControlKind::Image, .container = "Paso1", .left = 240, .top = 240,
               .width = 6840, .height = 2100},
              izquierda(1, "1º Instalamos el programa en el equipo que hará de cliente.", 2460, 480),
              izquierda(2,
                        "2.- Abra con un editor de textos el archivo de orígenes de datos ODBC de su usuario: "
                        "~/.odbc.ini (o el que indique la variable ODBCINI)",
                        3000, 720),
              izquierda(3, "3.- Busque el origen de datos [Hosteleria] (si no está, escríbalo al final del archivo)",
                        3780, 480),
              izquierda(4, "4.- Escriba en Driver: PostgreSQL Unicode", 4320, 480),
              izquierda(5,
                        "5.- Escriba en Servername la dirección IP del equipo que hace de servidor (por ejemplo "
                        "192.168.1.10; su dirección, no su nombre), en Port su puerto (5432 si no se cambió) y en "
                        "Database el nombre de la base de datos: hosteleria.",
                        4860, 960),
              izquierda(6,
                        "6.- Escriba en Username y en Password el usuario de la base de datos del servidor (tez) "
                        "y su clave.",
                        5880, 720),
              izquierda(7,
                        "7.- Guarde el archivo, dejando como está el origen de datos [Informes]; el programa lee "
                        "los orígenes de datos cada vez que se inicia.",
                        6660, 720),
              // The demo-data wipe is offered only while the database has one computer.
              izquierda(13,
                        "- (Recuerde que con un segundo equipo en la base de datos, Configuración deja de ofrecer "
                        "\"Eliminar Datos de Prueba\": si quiere eliminar los datos de prueba, hágalo antes del "
                        "paso 8)",
                        7440, 780),
              {.name = "fr_SeparacionV", .kind = ControlKind::Frame, .container = "Paso1", .left = 7350, .top = 240,
               .width = 60, .height = 7980, .flags = ControlFlag::NoBorder},
              {.name = "Image2", .kind = ControlKind::Image, .container = "Paso1", .left = 7680, .top = 240,
               .width = 6960, .height = 2100},
              derecha(8,
                      "- (Recuerde que en modo red todos los equipos usan la misma base de datos, la del servidor "
                      "PostgreSQL del equipo que hace de servidor)",
                      2460, 720),
              derecha(9,
                      "- (Recuerde que ese servidor, PostgreSQL 13 o posterior, tiene que aceptar conexiones de los "
                      "demás equipos de la red, y que la base de datos hosteleria necesita la extensión citext)",
                      3240, 960),
              {.name = "Label12", .kind = ControlKind::Label, .container = "Paso1",
               .caption = kPrefijoCarpeta + carpetaBaseDatos(QStringLiteral("Copas")) + QStringLiteral(") "),
               .left = 7680, .top = 4260, .width = 6960, .height = 720, .font = paso, .flags = texto},
              {.name = "lblPaso", .kind = ControlKind::Label, .container = "Paso1",
               .caption = pasoCrearBase(QStringLiteral("COPAS")), .left = 7680, .top = 5040, .width = 6960,
               .height = 960, .font = paso, .flags = texto, .index = 10},
              {.name = "lblPaso", .kind = ControlKind::Label, .container = "Paso1",
               .caption = pasoFilaEquipo(QStringLiteral("COPAS")), .left = 7680, .top = 6060, .width = 6960,
               .height = 960, .font = paso, .flags = texto, .index = 11},
              derecha(12,
                      "9.- Inicie el programa y compruebe que los datos que se muestran en un equipo y otro son los "
                      "mismos.",
                      7080, 720),
              {.name = "lblNota", .kind = ControlKind::Label, .container = "Paso1",
               .caption = "(Nota: Si tiene alguna duda de como realizar conexiones de base de datos con ODBC, puede "
                          "consultar información en Internet y complementar la información que le damos)",
               .left = 240, .top = 8280, .width = 14400, .height = 600, .font = {verdana, 9.75, false, true},
               .flags = texto | ControlFlag::Centred},
              {.name = "cmdSalir", .kind = ControlKind::CommandButton, .left = 240, .top = 10200, .width = 14880,
               .height = 1080, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
          });
    // clang-format on

    auto *salir = ctl<QPushButton>(QStringLiteral("cmdSalir"));
    Pictures::setPicture(salir, Pictures::exitPicture(QStringLiteral("Salir")));
    salir->setAutoDefault(false);
    onClick(QStringLiteral("cmdSalir"), &frmConexionODBC::cmdSalir_Click);
    Pictures::setPicture(control(QStringLiteral("Image1")), dibujoCliente);
    Pictures::setPicture(control(QStringLiteral("Image2")), dibujoEsteEquipo);
}

QStringList frmConexionODBC::EjemploCliente()
{
    return {QStringLiteral("[Hosteleria]"),
            QStringLiteral("Driver      = PostgreSQL Unicode"),
            QStringLiteral("Servername  = 192.168.1.10"),
            QStringLiteral("Port        = 5432"),
            QStringLiteral("Database    = hosteleria"),
            QStringLiteral("Username    = tez"),
            QStringLiteral("Password    = (la clave de la base de datos)")};
}

QStringList frmConexionODBC::DatosEsteEquipo()
{
    const auto origen = DataSource::find(NombreOrigenDatos());
    if (!origen)
        return {QStringLiteral("No hay ningún origen de datos Hosteleria"),
                QStringLiteral("en este equipo.")};
    QStringList lineas{QLatin1Char('[') + origen->name + QLatin1Char(']')};
    for (auto it = origen->entries.cbegin(); it != origen->entries.cend(); ++it) {
        if (it.key().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            continue;
        lineas << it.key().leftJustified(11) + QStringLiteral(" = ") + it.value();
    }
    return lineas;
}

void frmConexionODBC::Form_Load()
{
    CargaPantalla carga(*this, DatosCargaPrincipal());
    carga.colores().escalado();
    carga.paso([&] {
        // The folder named at the end of the line is the edition's database folder.
        const QString edicion = Globales().TipoPrograma;
        const QString carpeta
            = edicion == QLatin1String("RESTAURANTE") ? QStringLiteral("Hosteleria") : edicion;
        ctl<QLabel>(QStringLiteral("Label12"))
            ->setText(kPrefijoCarpeta + carpetaBaseDatos(carpeta) + QStringLiteral(") "));
        ctl<QLabel>(QStringLiteral("lblPaso"), 10)->setText(pasoCrearBase(edicion));
        ctl<QLabel>(QStringLiteral("lblPaso"), 11)->setText(pasoFilaEquipo(edicion));
        apilarColumnaDerecha();
    });
    carga.terminar();
}

void frmConexionODBC::apilarColumnaDerecha()
{
    // A deep or long program folder gives the commands, and the folder's step, more lines than
    // their places hold: the right column's steps go one below the other, each as high as its
    // lines need and no less than its place, else only as high as its lines; and when even so
    // they reach past the column's end, this computer's picture above them gives up as much of
    // its height as they need, half of it at most.
    const QList<QLabel *> pasos{ctl<QLabel>(QStringLiteral("lblPaso"), 8),
                                ctl<QLabel>(QStringLiteral("lblPaso"), 9),
                                ctl<QLabel>(QStringLiteral("Label12")),
                                ctl<QLabel>(QStringLiteral("lblPaso"), 10),
                                ctl<QLabel>(QStringLiteral("lblPaso"), 11),
                                ctl<QLabel>(QStringLiteral("lblPaso"), 12)};
    QWidget *dibujo = control(QStringLiteral("Image2"));
    const int fin = control(QStringLiteral("fr_SeparacionV"))->geometry().bottom() + 1;
    const int hueco = pasos.at(1)->y() - pasos.at(0)->geometry().bottom() - 1;
    const int bajoDibujo = pasos.first()->y() - dibujo->geometry().bottom() - 1;
    // The bottom of the last step.
    const auto apilar = [&](bool conSuSitio) {
        int top = dibujo->geometry().bottom() + 1 + bajoDibujo;
        for (QLabel *l : pasos) {
            const int alto = l->heightForWidth(l->width());
            if (!conSuSitio || alto > l->height())
                l->resize(l->width(), alto);
            l->move(l->x(), top);
            top += l->height() + hueco;
        }
        return top - hueco;
    };
    if (apilar(true) <= fin)
        return;
    const int falta = apilar(false) - fin;
    if (falta <= 0)
        return;
    dibujo->resize(dibujo->width(), qMax(dibujo->height() / 2, dibujo->height() - falta));
    Pictures::redraw(dibujo);
    apilar(false);
}

void frmConexionODBC::cmdSalir_Click()
{
    unload();
}
