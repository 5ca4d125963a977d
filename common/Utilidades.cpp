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
