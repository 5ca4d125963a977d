#include "frmConexionODBC.h"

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

const QString kPrefijoCarpeta = QStringLiteral("- (Recuerde la Base de datos  se encuentra en el "
                                               "equipo que hace de servidor y esta en la carpeta ");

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
    return dibujoArchivo(size,
                         QStringLiteral("Equipo cliente: /etc/odbc.ini"),
                         {QStringLiteral("[Hosteleria]"),
                          QStringLiteral("Driver      = PostgreSQL"),
                          QStringLiteral("Servername  = servidor"),
                          QStringLiteral("Port        = 5432"),
                          QStringLiteral("Database    = hosteleria"),
                          QStringLiteral("Username    = tezmarin"),
                          QStringLiteral("Password    = (la clave de la base de datos)")});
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
              {.name = "Paso1", .kind = ControlKind::Frame, .left = 240, .top = 1080, .width = 14880, .height = 8520,
               .flags = ControlFlag::NoBorder},
              {.name = "Image1", .kind = ControlKind::Image, .container = "Paso1", .left = 240, .top = 240,
               .width = 6840, .height = 2400},
              izquierda(1, "1º Instalamos el programa en el equipo que hará de cliente.", 2760, 480),
              izquierda(2,
                        "2.- Abra con un editor de textos el archivo de orígenes de datos ODBC: /etc/odbc.ini "
                        "(para todo el equipo) o ~/.odbc.ini (solo para su usuario)",
                        3300, 720),
              izquierda(3, "3.- Busque el origen de datos [Hosteleria] (si no está, escríbalo al final del archivo)",
                        4080, 480),
              izquierda(4, "4.- Escriba en Driver: PostgreSQL", 4620, 480),
              izquierda(5,
                        "5.- Escriba en Servername el nombre del equipo que hace de servidor, en Port su puerto "
                        "(5432 si no se cambió) y en Database el nombre de la base de datos.",
                        5160, 720),
              izquierda(6,
                        "6.- Escriba en Username y en Password el usuario y la clave de la base de datos del "
                        "servidor.",
                        5940, 720),
              {.name = "fr_SeparacionV", .kind = ControlKind::Frame, .container = "Paso1", .left = 7350, .top = 240,
               .width = 60, .height = 6960, .flags = ControlFlag::NoBorder},
              {.name = "Image2", .kind = ControlKind::Image, .container = "Paso1", .left = 7680, .top = 240,
               .width = 6960, .height = 2400},
              derecha(7,
                      "- (Recuerde que en modo red todos los equipos usan la misma base de datos, la del servidor "
                      "PostgreSQL del equipo que hace de servidor)",
                      2760, 720),
              derecha(8, "- (Recuerde que ese servidor tiene que aceptar conexiones de los demás equipos de la red)",
                      3540, 480),
              {.name = "Label12", .kind = ControlKind::Label, .container = "Paso1",
               .caption = kPrefijoCarpeta + carpetaBaseDatos(QStringLiteral("Copas")) + QStringLiteral(") "),
               .left = 7680, .top = 4080, .width = 6960, .height = 960, .font = paso, .flags = texto},
              derecha(9, "- (Recuerde que la base de datos tiene el nombre de hosteleria.db)", 5100, 480),
              derecha(10,
                      "7.- Cuando haya escrito los datos del servidor guarde el archivo; el programa lee el origen "
                      "de datos cada vez que se inicia.",
                      5640, 720),
              derecha(11,
                      "8.- Inicie el programa y compruebe que los datos que se muestran en un equipo y otro son los "
                      "mismos.",
                      6420, 720),
              {.name = "lblNota", .kind = ControlKind::Label, .container = "Paso1",
               .caption = "(Nota: Si tiene alguna duda de como realizar conexiones de base de datos con ODBC, puede "
                          "consultar información en Internet y complementar la información que le damos)",
               .left = 240, .top = 7440, .width = 14400, .height = 720, .font = {verdana, 9.75, false, true},
               .flags = texto | ControlFlag::Centred},
              {.name = "cmdSalir", .kind = ControlKind::CommandButton, .left = 240, .top = 9840, .width = 14880,
               .height = 1320, .backColor = 0xFFFFFF, .flags = ControlFlag::Graphical},
          });
    // clang-format on

    auto *salir = ctl<QPushButton>(QStringLiteral("cmdSalir"));
    Pictures::setPicture(salir, Pictures::exitPicture(QStringLiteral("Salir")));
    salir->setAutoDefault(false);
    onClick(QStringLiteral("cmdSalir"), &frmConexionODBC::cmdSalir_Click);
    Pictures::setPicture(control(QStringLiteral("Image1")), dibujoCliente);
    Pictures::setPicture(control(QStringLiteral("Image2")), dibujoEsteEquipo);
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
    });
    carga.terminar();
}

void frmConexionODBC::cmdSalir_Click()
{
    unload();
}
