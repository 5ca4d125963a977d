#include "Utilidades.h"

#include "Conexion.h"
#include "Platform.h"
#include "StorableText.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

#include <algorithm>

int ObtenerTipoCaja(const QString &identificador1)
{
    Recordset rs = Conexion().query(
        QStringLiteral(
            "select datoa, daton, indice from relaciones_fijas where indice = ? and datoa = ?"),
        {QStringLiteral("TipoCaja"), identificador1});
    return rs.isEmpty() ? 0 : rs.integer(QStringLiteral("daton"), 0);
}

QString ObtenerFormatoFactura()
{
    Recordset rs
        = Conexion().query(QStringLiteral("select datoa from relaciones_fijas where indice = ?"),
                           {QStringLiteral("FormatoFactura")});
    if (rs.isEmpty() || rs.isNull(QStringLiteral("datoa")))
        return QStringLiteral("False");
    return rs.text(QStringLiteral("datoa"));
}

int ExisteArchivo(const QString &ruta)
{
    if (ruta.isEmpty())
        return 0;
    const QFileInfo info(ruta);
    const QString patron = info.fileName();
    if (patron.isEmpty())
        return 0;
    QDir dir = info.dir();
    dir.setNameFilters({patron});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList found = dir.entryList();
    return found.isEmpty() ? 0 : int(found.first().size());
}

void MostrarBandera(QLabel *imagen)
{
    Recordset rs
        = Conexion().query(QStringLiteral("select bandera, nombre from configuracionregional"));
    if (rs.isEmpty())
        return;
    const QString bandera = rs.text(QStringLiteral("bandera"));
    if (bandera.isEmpty()) {
        imagen->clear();
    } else {
        QPixmap picture;
        if (picture.load(bandera))
            imagen->setPixmap(picture);
    }
    imagen->setToolTip(rs.text(QStringLiteral("nombre")));
}

void AbrirAyuda(const QString &pagina)
{
    Platform &platform = Platform::current();
    const QString direccion = pagina.contains(QLatin1String("www."), Qt::CaseInsensitive)
                                      || pagina.contains(QLatin1String("http"), Qt::CaseInsensitive)
                                  ? pagina
                                  : platform.helpBaseUrl() + pagina;
    if (!platform.openDocument(direccion))
        platform.dialogs().message(
            QStringLiteral("No se pudo abrir la página de ayuda %1: este equipo no tiene un "
                           "navegador de internet con el que abrirla.")
                .arg(direccion),
            QStringLiteral("Ayuda"),
            Dialogs::Icon::Information,
            QApplication::activeWindow());
}

namespace {

bool textosValidos(const QStringList &textos,
                   QWidget *pantalla,
                   const QString &titulo,
                   const QString &mensaje)
{
    for (const QString &t : textos)
        if (!isStorableText(t)) {
            Platform::current().dialogs().error(mensaje, titulo, pantalla);
            return false;
        }
    return true;
}

} // namespace

bool TextosGuardables(const QStringList &textos, QWidget *pantalla, const QString &titulo)
{
    return textosValidos(textos, pantalla, titulo, unstorableTextMessage());
}

bool TextosBuscables(const QStringList &textos, QWidget *pantalla, const QString &titulo)
{
    return textosValidos(textos, pantalla, titulo, unsearchableTextMessage());
}

namespace {

// Characters no POSIX shell treats specially anywhere in a word.
bool caracterLlano(char32_t c)
{
    if (c >= 0x80)
        return QChar::isPrint(c) && !QChar::isSpace(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || QByteArrayView("_@%+=:,./-").contains(char(c));
}

// One character of a command as it is written on a line.
struct PiezaOrden
{
    QString texto;
    bool palabraNueva = false; // a space between words goes before it
    // How good a place for a line end it is, just before this piece: -1 none (the first), 0
    // only when nothing else fits (the next line would start with a backslash, which the
    // previous line's one would escape if both were typed on one line), 1 inside a word, 2
    // after a space of it, 3 after a slash, 4 between words.
    int corte = -1;
};

QList<PiezaOrden> piezasOrden(const QStringList &palabras)
{
    QList<PiezaOrden> piezas;
    for (const QString &palabra : palabras) {
        const bool nueva = !piezas.isEmpty();
        if (palabra.isEmpty()) {
            piezas.append({QStringLiteral("''"), nueva, nueva ? 4 : -1});
            continue;
        }
        char32_t anterior = 0;
        for (const char32_t c : palabra.toUcs4()) {
            PiezaOrden p;
            const QString letra = QString::fromUcs4(&c, 1);
            // A backslash before a line end joins the lines, so a line end in a name is quoted.
            p.texto = caracterLlano(c) ? letra
                      : c == '\n'      ? QStringLiteral("'\n'")
                                       : QLatin1Char('\\') + letra;
            if (anterior == 0) {
                p.palabraNueva = nueva;
                p.corte = nueva ? 4 : -1;
            } else {
                p.corte = !caracterLlano(c) ? 0 : anterior == '/' ? 3 : anterior == ' ' ? 2 : 1;
            }
            piezas.append(p);
            anterior = c;
        }
    }
    return piezas;
}

} // namespace

QStringList LineasOrdenShell(const QStringList &palabras,
                             const std::function<bool(const QString &linea)> &cabe)
{
    const QList<PiezaOrden> piezas = piezasOrden(palabras);
    const qsizetype n = piezas.size();
    // Pieces [desde, hasta) as one line, with what ends it when more follow.
    const auto linea = [&](qsizetype desde, qsizetype hasta) {
        QString l;
        for (qsizetype i = desde; i < hasta; ++i) {
            if (i > desde && piezas.at(i).palabraNueva)
                l += QLatin1Char(' ');
            l += piezas.at(i).texto;
        }
        if (hasta < n)
            l += piezas.at(hasta).palabraNueva ? QStringLiteral(" \\") : QStringLiteral("\\");
        return l;
    };
    // A quoted line end of a name ends the line it is shown on.
    const auto entra = [&](const QString &l) {
        const QStringList partes = l.split(QLatin1Char('\n'));
        return std::all_of(partes.cbegin(), partes.cend(), cabe);
    };
    QStringList lineas;
    for (qsizetype desde = 0; desde < n;) {
        // The ends that leave the line inside `cabe`, up to the first that does not.
        QList<qsizetype> finales;
        for (qsizetype hasta = desde + 1; hasta <= n; ++hasta) {
            if (!entra(linea(desde, hasta)))
                break;
            finales.append(hasta);
        }
        qsizetype fin = desde + 1;
        if (!finales.isEmpty() && finales.constLast() == n) {
            fin = n;
        } else if (!finales.isEmpty()) {
            // The best place in the line's last quarter (a line ended much sooner gives the
            // command lines more than a screen may have room for), else anywhere but before a
            // backslash.
            const qsizetype cuarto = desde + (finales.constLast() - desde) * 3 / 4;
            int mejor = -1;
            for (const qsizetype hasta : std::as_const(finales))
                if (hasta >= cuarto && piezas.at(hasta).corte >= mejor) {
                    mejor = piezas.at(hasta).corte;
                    fin = hasta;
                }
            if (mejor <= 0)
                for (const qsizetype hasta : std::as_const(finales))
                    if (piezas.at(hasta).corte > 0)
                        fin = hasta;
        }
        lineas += linea(desde, fin).split(QLatin1Char('\n'));
        desde = fin;
    }
    return lineas;
}

QString PalabraShell(const QString &palabra)
{
    static const QRegularExpression segura(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_@%+=:,./-]+")));
    if (segura.match(palabra).hasMatch())
        return palabra;
    QString citada = palabra;
    citada.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + citada + QLatin1Char('\'');
}
