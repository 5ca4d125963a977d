#include "frmConexionODBC.h"

#include "Arranque.h"
#include "CargaPrincipal.h"
#include "Conexion.h"
#include "DataSource.h"
#include "Fonts.h"
#include "Globales.h"
#include "Pictures.h"
#include "Platform.h"
#include "Utilidades.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QString kPrefijoCarpeta = QStringLiteral(
    "- (Recuerde que sin servidor cada equipo usa su propia base de datos, hosteleria.db, en la "
    "carpeta ");

// make_database with `opciones`, by its path in this installation.
QStringList orden(const QStringList &opciones)
{
    return QStringList{RutaMakeDatabase()} + opciones;
}

// The one-off creation of the server's database: the words before its command. A line of a
// command that ends in a backslash goes on in the next: typed with Enter after it, as a
// person who does not know that types it from the screen, the shell joins them.
const char *const kPasoCrearBase
    = "- Recuerde que la base de datos del servidor se crea una sola vez, desde uno de los "
      "equipos, ejecutando en él (escriba cada línea y pulse Intro):";

// This computer's settings row in the server's database, before its first start: without it
// the program does not start.
const char *const kPasoFilaEquipo
    = "8.- Antes de iniciar el programa en este equipo, dele su fila de configuración en la base "
      "de datos del servidor; para ello ejecute en este equipo (escriba cada línea y pulse "
      "Intro):";

// The folder of the edition's database below the program folder.
QString carpetaBaseDatos(const QString &edicion)
{
    return QDir::toNativeSeparators(QDir(Platform::current().programFolder()).filePath(edicion));
}

// A folder's path for a label of `ancho` pixels in `letra`, which ends a line at a space or
// a slash: a name wider than a line may end one anywhere.
QString carpetaPartible(const QString &carpeta, const QFont &letra, int ancho)
{
    const QFontMetrics fm(letra);
    QString out;
    qsizetype desde = 0;
    for (qsizetype i = 0; i <= carpeta.size(); ++i) {
        if (i < carpeta.size() && carpeta.at(i) != QLatin1Char(' ')
            && carpeta.at(i) != QLatin1Char('/'))
            continue;
        const QString nombre = carpeta.mid(desde, i - desde);
        if (fm.horizontalAdvance(nombre) < ancho) {
            out += nombre;
        } else {
            // A zero-width space: a place to end a line that shows nothing.
            for (qsizetype j = 0; j < nombre.size(); ++j) {
                if (j > 0 && !nombre.at(j).isLowSurrogate())
                    out += QChar(0x200B);
                out += nombre.at(j);
            }
        }
        if (i < carpeta.size())
            out += carpeta.at(i);
        desde = i + 1;
    }
    return out;
}

// Pixels a line of a drawn file needs to be read: letters of 8 pixels and room between lines.
constexpr qreal kRenglonLegible = 11;

qreal altoBarra(qreal alto)
{
    return qMax<qreal>(18, alto * 0.13);
}

// The least height at which a drawn file's `lineas` lines can be read.
int altoLegible(qsizetype lineas)
{
    const qreal texto = 12 + qMax<qsizetype>(1, lineas) * kRenglonLegible;
    return qCeil(qMax(18 + texto, texto / 0.87)) + 1;
}

// A column of steps under a drawn file.
class ColumnaAyuda
{
public:
    // `minimo`: the least height its picture may be given.
    ColumnaAyuda(QWidget *imagen, int minimo)
        : dibujo(imagen)
        , m_alto(imagen->height())
        , m_minimo(qMin(m_alto, minimo))
    {}

    // Places `paso` in the column, as its step `donde`.
    void tomar(QLabel *paso, qsizetype donde)
    {
        paso->setGeometry(pasos.first()->x(), paso->y(), pasos.first()->width(), paso->height());
        pasos.insert(donde, paso);
    }

    // Stacks the steps, the picture giving up what it must and can of its height, and says
    // whether they end above `fin`: first each step no less high than its place (`conSuSitio`),
    // else closed up, and last (`apretar`) with a pixel between steps.
    bool encajar(int fin, bool conSuSitio, bool apretar)
    {
        dibujo->resize(dibujo->width(), m_alto);
        if (conSuSitio && apilar(true, false) <= fin)
            return true;
        for (const bool apretados : {false, true}) {
            if (apretados && !apretar)
                break;
            dibujo->resize(dibujo->width(), m_alto);
            const int falta = apilar(false, apretados) - fin;
            if (falta <= 0)
                return true;
            dibujo->resize(dibujo->width(), qMax(m_minimo, m_alto - falta));
            if (apilar(false, apretados) <= fin)
                return true;
        }
        return false;
    }

    QWidget *dibujo;
    QList<QLabel *> pasos;

private:
    // Stacks the steps under the picture, each as high as its lines (with `conSuSitio`, no less
    // than its place, but for a command and the words before it, which go together), the design's
    // room between them or (`apretados`) a pixel; where the last one ends.
    int apilar(bool conSuSitio, bool apretados)
    {
        const auto esOrden
            = [](const QLabel *l) { return l && l->objectName() == QLatin1String("lblOrden"); };
        // The design's room under the picture and between steps.
        if (m_hueco < 0) {
            m_bajoDibujo = pasos.at(0)->y() - dibujo->geometry().bottom() - 1;
            m_hueco = pasos.at(1)->y() - pasos.at(0)->geometry().bottom() - 1;
        }
        const int hueco = apretados ? qMin(1, m_hueco) : m_hueco;
        int top = dibujo->geometry().bottom() + 1 + (apretados ? hueco : m_bajoDibujo);
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            QLabel *l = pasos.at(i);
            const bool conOrden = esOrden(l) || esOrden(pasos.value(i + 1));
            const int alto = l->heightForWidth(l->width());
            if (!conSuSitio || conOrden || alto > l->height())
                l->resize(l->width(), alto);
            if (esOrden(l))
                top -= hueco;
            l->move(l->x(), top);
            top += l->height() + hueco;
        }
        return top - hueco;
    }

    int m_alto; // the picture's height as laid out
    int m_minimo;
    int m_bajoDibujo = -1;
    int m_hueco = -1;
};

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
    const qreal barra = altoBarra(size.height());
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
    // Seven lines' room, so that both files look alike; where that is too little to read them,
    // as much as each line needs while they all fit.
    const qreal texto = r.height() - barra - 12;
    const qsizetype renglones = qMax<qsizetype>(1, lineas.size());
    const qreal alto
        = qMax(texto / qMax<qsizetype>(7, renglones), qMin(kRenglonLegible, texto / renglones));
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
    // A step's command, under its words, in lines laid out at load.
    const auto ordenDelPaso = [&](int indice, int top) {
        return ControlSpec{.name = "lblOrden", .kind = ControlKind::Label, .container = "Paso1", .left = 7680,
                           .top = top, .width = 6960, .height = 480, .font = {QStringLiteral("Courier New"), 9.75, true},
                           .flags = ControlFlag::Transparent, .index = indice};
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
              derecha(10, kPasoCrearBase, 5040, 480),
              ordenDelPaso(10, 5520),
              derecha(11, kPasoFilaEquipo, 6060, 480),
              ordenDelPaso(11, 6540),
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
        auto *enCarpeta = ctl<QLabel>(QStringLiteral("Label12"));
        enCarpeta->setText(kPrefijoCarpeta
                           + carpetaPartible(carpetaBaseDatos(carpeta),
                                             enCarpeta->font(),
                                             enCarpeta->contentsRect().width())
                           + QStringLiteral(") "));
        ponerOrden(10,
                   orden({QStringLiteral("--edition"),
                          edicion,
                          QStringLiteral("--dsn"),
                          QStringLiteral("Hosteleria")}));
        ponerOrden(11,
                   orden({QStringLiteral("--edition"),
                          edicion,
                          QStringLiteral("--computer"),
                          QStringLiteral("--dsn"),
                          QStringLiteral("Hosteleria")}));
        colocarPasos();
    });
    carga.terminar();
}

void frmConexionODBC::ponerOrden(int indice, const QStringList &palabras)
{
    auto *l = ctl<QLabel>(QStringLiteral("lblOrden"), indice);
    const QFontMetrics fm(l->font());
    const int ancho = l->contentsRect().width();
    l->setText(LineasOrdenShell(palabras, [&](const QString &linea) {
                   return fm.horizontalAdvance(linea) < ancho;
               }).join(QLatin1Char('\n')));
}

void frmConexionODBC::colocarPasos()
{
    // A deep or long program folder gives the commands, and the folder's step, more lines than
    // their places hold: the right column's steps go one below the other (a command right under
    // its words), each as high as its lines need and no less than its place, else only as high
    // as its lines; when even so they run past the column's end, this computer's picture above
    // them gives up what it can of its height and still be read. Past that, the note under both
    // columns goes under the left one, whose steps close up, the right column runs down to the
    // frame's end, the steps of both with a pixel between them if need be, and the right
    // column's first remarks, as long as it runs past its end, go after the left column's steps
    // where they find room.
    QWidget *cliente = control(QStringLiteral("Image1"));
    ColumnaAyuda izquierda{cliente, cliente->height()};
    for (int i = 1; i <= 7; ++i)
        izquierda.pasos << ctl<QLabel>(QStringLiteral("lblPaso"), i);
    izquierda.pasos << ctl<QLabel>(QStringLiteral("lblPaso"), 13);
    ColumnaAyuda derecha{control(QStringLiteral("Image2")), altoLegible(DatosEsteEquipo().size())};
    derecha.pasos = {ctl<QLabel>(QStringLiteral("lblPaso"), 8),
                     ctl<QLabel>(QStringLiteral("lblPaso"), 9),
                     ctl<QLabel>(QStringLiteral("Label12")),
                     ctl<QLabel>(QStringLiteral("lblPaso"), 10),
                     ctl<QLabel>(QStringLiteral("lblOrden"), 10),
                     ctl<QLabel>(QStringLiteral("lblPaso"), 11),
                     ctl<QLabel>(QStringLiteral("lblOrden"), 11),
                     ctl<QLabel>(QStringLiteral("lblPaso"), 12)};
    const qsizetype observaciones = 2; // lblPaso 8 and 9
    QWidget *separacion = control(QStringLiteral("fr_SeparacionV"));
    if (!derecha.encajar(separacion->geometry().bottom() + 1, true, false)) {
        auto *nota = ctl<QLabel>(QStringLiteral("lblNota"));
        const int fin = nota->geometry().bottom() + 1;
        separacion->resize(separacion->width(), fin - separacion->y());
        izquierda.tomar(nota, izquierda.pasos.size());
        izquierda.encajar(fin, false, true);
        for (qsizetype pasadas = 0; pasadas < observaciones && !derecha.encajar(fin, false, true);
             ++pasadas) {
            QLabel *observacion = derecha.pasos.takeFirst();
            izquierda.tomar(observacion, izquierda.pasos.size() - 1);
            if (!izquierda.encajar(fin, false, true)) {
                izquierda.pasos.removeOne(observacion);
                derecha.tomar(observacion, 0);
                izquierda.encajar(fin, false, true);
                derecha.encajar(fin, false, true);
                break;
            }
        }
    }
    Pictures::redraw(derecha.dibujo);
}

void frmConexionODBC::cmdSalir_Click()
{
    unload();
}
