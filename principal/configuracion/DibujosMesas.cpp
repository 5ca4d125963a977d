/*
 * Draws the table pictures from a fixed table of looks and writes them as uncompressed GIF files.
 * archivos, dibujo and instalar all walk kModelos, where a look's file name is its only key.
 * instalar makes the folder and, for each file the folder lacks, draws the look at Tamano and
 * passes it to escribirGif. escribirGif maps the image onto a fixed 256-colour palette, writes the
 * header, colour table and image descriptor, and takes the image data from codigosLzw.
 */
#include "DibujosMesas.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSaveFile>

namespace DibujosMesas {

namespace {

// One look: the file it is written as, the top's shape, the ARGB colours of top and chairs, and
// how many chairs stand round it. Zero chairs marks the fallback, which gets a cross instead.
struct Modelo
{
    const char *archivo;
    enum Forma { Redonda, Cuadrada, Rectangular, Ovalada } forma;
    QRgb tablero;
    QRgb silla;
    int sillas;
};

// Eleven looks a manager can tell apart at a glance: shape, wood and the chairs around.
constexpr Modelo kModelos[] = {
    {"mesa1.gif", Modelo::Redonda, 0xFFB5793E, 0xFF6B3F1D, 4},
    {"mesa2.gif", Modelo::Cuadrada, 0xFFC8A064, 0xFF7A5230, 4},
    {"mesa3.gif", Modelo::Rectangular, 0xFF8C5A2B, 0xFF4A2F17, 6},
    {"mesa5.gif", Modelo::Redonda, 0xFFF2F2F2, 0xFF8A1C1C, 3},
    {"mesa6.gif", Modelo::Cuadrada, 0xFF2E6FA8, 0xFF1C3F63, 4},
    {"mesa7.gif", Modelo::Ovalada, 0xFF6A9B3C, 0xFF35521C, 6},
    {"mesa8.gif", Modelo::Rectangular, 0xFFE0C9A6, 0xFF2B2B2B, 8},
    {"mesa9.gif", Modelo::Redonda, 0xFF444444, 0xFFD4A017, 2},
    {"mesa10.gif", Modelo::Cuadrada, 0xFFB03A2E, 0xFF5E1F18, 2},
    {"mesa11.gif", Modelo::Ovalada, 0xFFD9B382, 0xFF1F6F5C, 4},
    {"mesa12.gif", Modelo::Redonda, 0xFF9C6ADE, 0xFF4B2A7B, 6},
    {"botonmesaC8.gif", Modelo::Cuadrada, 0xFFA0704A, 0xFF503420, 8},
    {"defecto.gif", Modelo::Cuadrada, 0xFFBDBDBD, 0xFF7A7A7A, 0},
};

const Modelo *modelo(const QString &archivo)
{
    // Case is ignored, so "MESA1.GIF" finds "mesa1.gif". A name not in the table gives null.
    for (const Modelo &m : kModelos)
        if (archivo.compare(QLatin1String(m.archivo), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

QImage dibujar(const Modelo &m, const QSize &tamano)
{
    QImage img(tamano, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF marco(0, 0, tamano.width(), tamano.height());
    // Every size follows the shorter side. At 64 x 75 that side is 64, so a chair is about 10.2
    // across and radio is about 24.3.
    const double lado = qMin(marco.width(), marco.height());
    const QPointF centro = marco.center();
    const double silla = lado * 0.16;
    const double radio = lado * 0.5 - silla * 0.75;

    QRectF tablero;
    switch (m.forma) {
    case Modelo::Redonda:
    case Modelo::Cuadrada:
        // Round and square tops share a square box 1.44 radio across, about 35 pixels at 64 x 75.
        tablero = QRectF(-radio * 0.72, -radio * 0.72, radio * 1.44, radio * 1.44);
        break;
    case Modelo::Rectangular:
    case Modelo::Ovalada:
        // Long tops stand upright: 1.0 radio wide and 1.7 radio tall, about 24 by 41 pixels at the
        // default size.
        tablero = QRectF(-radio * 0.5, -radio * 0.85, radio * 1.0, radio * 1.7);
        break;
    }
    tablero.translate(centro);

    // Chairs first, around the table top, so the top covers their inner edge.
    p.setPen(QPen(QColor(m.silla).darker(140), 1));
    p.setBrush(QColor(m.silla));
    for (int i = 0; i < m.sillas; ++i) {
        // The first chair sits at the top (a quarter turn back from the x axis) and the rest
        // follow at even spacing. With 4 chairs they land top, right, bottom, left.
        const double angulo = 2 * M_PI * i / m.sillas - M_PI / 2;
        // Chair centres lie on an ellipse 0.55 of a chair beyond the top's half width and half
        // height, so long tops get their chairs spread along an oval.
        const double rx = tablero.width() / 2 + silla * 0.55;
        const double ry = tablero.height() / 2 + silla * 0.55;
        const QPointF c(centro.x() + rx * std::cos(angulo), centro.y() + ry * std::sin(angulo));
        p.drawRoundedRect(QRectF(c.x() - silla / 2, c.y() - silla / 2, silla, silla), 2, 2);
    }
    p.setPen(QPen(QColor(m.tablero).darker(160), 1.5));
    p.setBrush(QColor(m.tablero));
    switch (m.forma) {
    case Modelo::Redonda:
    case Modelo::Ovalada:
        p.drawEllipse(tablero);
        break;
    case Modelo::Cuadrada:
    case Modelo::Rectangular:
        p.drawRoundedRect(tablero, 3, 3);
        break;
    }
    // A light on the top gives it some depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    // The light covers the upper left part of the top. It is inset 20% of the width from the left
    // and 15% of the height from the top, and ends 45% short of the right and 55% short of the
    // bottom.
    p.drawEllipse(tablero.adjusted(tablero.width() * 0.2,
                                   tablero.height() * 0.15,
                                   -tablero.width() * 0.45,
                                   -tablero.height() * 0.55));
    if (m.sillas == 0) {
        // The fallback: a question mark would need a font; a cross reads as "no picture".
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
        // Each arm of the cross is inset 6 pixels from the corners of the top's box.
        p.drawLine(tablero.topLeft() + QPointF(6, 6), tablero.bottomRight() - QPointF(6, 6));
        p.drawLine(tablero.topRight() + QPointF(-6, 6), tablero.bottomLeft() + QPointF(6, -6));
    }
    return img;
}

// 6 x 6 x 6 colour cube and 40 greys.
QList<QRgb> paleta()
{
    // Six levels per channel at steps of 51 give 216 colours, and 40 greys from 0 to 255 fill the
    // rest. That makes 256 entries, the size of the colour table escribirGif writes.
    QList<QRgb> t;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                t << qRgb(r * 51, g * 51, b * 51);
    for (int i = 0; i < 40; ++i)
        t << qRgb(i * 255 / 39, i * 255 / 39, i * 255 / 39);
    return t;
}

void le16(QByteArray &out, int v)
{
    // Low byte first: 75 is written as 75, 0.
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// The image data as 9-bit literal codes with a clear code before the decoder's table would
// need wider codes: no compression, but nothing a decoder can read differently.
QByteArray codigosLzw(const QImage &indices)
{
    // With 8-bit pixels the clear code is 256 and the end code is 257, and 9 bits carry any code
    // below 512. Each code after a clear adds a table entry from 258 on, so runs of 250 codes keep
    // the decoder's table below 512, where it would switch to 10 bits.
    constexpr int Clear = 256, Fin = 257, Bits = 9, PorTramo = 250;
    QByteArray bytes;
    quint32 acumulado = 0;
    int enAcumulado = 0;
    const auto emitir = [&](int codigo) {
        // Codes are packed from the lowest bit up. The opening clear code (256, nine bits) gives a
        // zero byte and leaves one bit waiting.
        acumulado |= quint32(codigo) << enAcumulado;
        enAcumulado += Bits;
        while (enAcumulado >= 8) {
            bytes.append(char(acumulado & 0xFF));
            acumulado >>= 8;
            enAcumulado -= 8;
        }
    };
    // Starting at the limit makes the very first pixel open with a clear code.
    int enTramo = PorTramo;
    for (int y = 0; y < indices.height(); ++y) {
        const uchar *fila = indices.constScanLine(y);
        for (int x = 0; x < indices.width(); ++x) {
            if (enTramo == PorTramo) {
                emitir(Clear);
                enTramo = 0;
            }
            emitir(fila[x]);
            ++enTramo;
        }
    }
    emitir(Fin);
    // The last bits, fewer than eight, go out in one byte padded with zeros.
    if (enAcumulado > 0)
        bytes.append(char(acumulado & 0xFF));

    QByteArray bloques;
    bloques.append(char(8)); // minimum code size
    // The data goes out in sub-blocks of at most 255 bytes, each preceded by its length. For
    // example, 600 bytes become blocks of 255, 255 and 90, and a zero-length block ends the image.
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const QByteArray trozo = bytes.mid(i, 255);
        bloques.append(char(trozo.size()));
        bloques.append(trozo);
    }
    bloques.append(char(0));
    return bloques;
}

} // namespace

QStringList archivos()
{
    QStringList out;
    for (const Modelo &m : kModelos)
        out << QLatin1String(m.archivo);
    return out;
}

QImage dibujo(const QString &archivo, const QSize &tamano)
{
    const Modelo *m = modelo(archivo);
    return m ? dibujar(*m, tamano) : QImage();
}

QImage dibujoPaleta(const QSize &tamano)
{
    // The palette's ten colours, as the chooser cycles them.
    static const QRgb colores[] = {0xFFFF00FF,
                                   0xFF8080FF,
                                   0xFF00FFFF,
                                   0xFF00FF00,
                                   0xFFFFFF00,
                                   0xFFFF8000,
                                   0xFFFF0000,
                                   0xFFC0C0C0,
                                   0xFFFFC0FF,
                                   0xFFC0FFC0};
    QImage img(tamano, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Ten cells in five columns and two rows: colour i goes to column i % 5 and row i / 5.
    const double w = tamano.width() / 5.0, h = tamano.height() / 2.0;
    for (int i = 0; i < 10; ++i) {
        p.fillRect(QRectF((i % 5) * w, (i / 5) * h, w, h), QColor(colores[i]));
        p.setPen(QColor(0x40, 0x40, 0x40));
        // The outline is one pixel short in each direction, so its stroke stays inside the cell.
        p.drawRect(QRectF((i % 5) * w, (i / 5) * h, w - 1, h - 1));
    }
    return img;
}

bool escribirGif(const QString &ruta, const QImage &imagen)
{
    const QList<QRgb> tabla = paleta();
    // The colour table written below is this same palette, so each index gives back the colour it
    // was mapped to.
    const QImage indices = imagen.convertToFormat(QImage::Format_Indexed8,
                                                  QVector<QRgb>(tabla.begin(), tabla.end()),
                                                  Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray out("GIF89a");
    le16(out, indices.width());
    le16(out, indices.height());
    // The flags say a table follows, with 8 bits per channel and a size of 2^(7+1) = 256.
    out.append(char(0xF7)); // global colour table of 256 entries
    // Background colour index 0 and no pixel aspect ratio.
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < tabla.size() ? tabla.at(i) : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Image descriptor: placed at 0,0 at full size, with flags 0 for no local table and no
    // interlace.
    out.append(char(0x2C));
    le16(out, 0);
    le16(out, 0);
    le16(out, indices.width());
    le16(out, indices.height());
    out.append(char(0));
    out.append(codigosLzw(indices));
    out.append(char(0x3B));

    // QSaveFile writes to a temporary file and replaces ruta only on commit, so a failed write
    // leaves no half-written file at ruta.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out);
    return f.commit();
}

int instalar(const QString &carpeta)
{
    // When the folder cannot be made, every picture counts as failed.
    if (!QDir().mkpath(carpeta))
        return int(archivos().size());
    int fallidos = 0;
    for (const QString &archivo : archivos()) {
        const QString ruta = QDir(carpeta).filePath(archivo);
        // A file already present is left as it is, even when it differs from the drawing. dibujo
        // draws at Tamano here.
        if (!QFile::exists(ruta) && !escribirGif(ruta, dibujo(archivo)))
            ++fallidos;
    }
    return fallidos;
}

} // namespace DibujosMesas
