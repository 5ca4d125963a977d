/*
 * Places the tiles of a control array one after another inside a container, wrapping to a new row
 * when the next tile does not fit, and counts how often each employee opens a screen. Each tile
 * placement is split into small steps run through `paso`, which either lets a failure reach the
 * caller or stores it in an ErrorTrap and goes on. Which of the two happens comes from
 * OpcionesMosaico, chosen per program. The opening count reads and writes `entradas1` and turns
 * off a screen's help timers once the count passes 5.
 */
#include "ColocarElemento.h"

#include "Conexion.h"
#include "Controles.h"
#include "ErrorTrap.h"
#include "Form.h"
#include "Platform.h"
#include "TableColumns.h"
#include "VbColor.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTimer>

// Stock puts the label right under the tile and lets failures through; every other program leaves
// 20 twips and skips failing steps.
OpcionesMosaico OpcionesMosaico::para(Programa programa)
{
    if (programa == Programa::Stock)
        return {0, false};
    return {20, true};
}

namespace {

// A negative result from VbColor::parse means the text is not a colour, and it is raised as a type
// mismatch.
qint64 colorDeTexto(const QString &texto)
{
    const qint64 c = VbColor::parse(texto);
    if (c < 0)
        throw ErrorPantalla(QStringLiteral("No coinciden los tipos"));
    return c;
}

// Only the background changes: the control's current text colour and colour flags are passed back
// unchanged.
void ponerFondo(const Form &formu, QWidget *w, qint64 color)
{
    Form::applyColours(w, formu.kindOf(w), Form::foreColour(w), color, Form::colourFlags(w));
}

// An empty path loads nothing and sets an empty pixmap, which clears the picture. False when the
// file cannot be read or the widget is neither a label nor a button, so the caller can try the
// next fallback.
bool ponerImagen(QWidget *w, const QString &ruta)
{
    QPixmap pm;
    if (!ruta.isEmpty() && !pm.load(ruta))
        return false;
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setPixmap(pm);
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setIcon(QIcon(pm));
        return true;
    }
    return false;
}

// A null result from loadElement becomes an error that names the index and the array.
QWidget *cargar(Form &formu, const QString &nombre, int indice)
{
    if (QWidget *w = formu.loadElement(nombre, indice))
        return w;
    throw ErrorPantalla(
        QStringLiteral("No se puede cargar el elemento %1 de %2").arg(indice).arg(nombre));
}

} // namespace

bool ColocarElemento(Form &formu,
                     const QString &elementos,
                     QWidget *contenedor,
                     bool conEtiqueta,
                     bool conTexto,
                     int posY,
                     int posX,
                     bool conColor,
                     const QString &color,
                     const QString &etiquetas,
                     const QString &textoEtiqueta,
                     const QString &rutaImagen,
                     const QString &colorEtiqueta,
                     const QString &texto,
                     const OpcionesMosaico &opciones)
{
    // `ignorar` is captured by reference, so switching it off before the picture makes every later
    // step throw instead of being trapped.
    ErrorTrap trap;
    bool ignorar = opciones.ignorarFallos;
    auto paso = [&](auto &&step) {
        if (ignorar)
            trap.run(step);
        else
            step();
    };

    // Everything starts at 0, so a trapped failure leaves zeros. For example, with no container
    // `anchoFila` and `limite` stay 0, neither fit test below passes, and nothing is loaded.
    int altoEtiqueta = 0, n = 0, limite = 0, anchoFila = 0, alto = 0, ancho = 0, izquierda0 = 0;
    paso([&] {
        if (conEtiqueta)
            altoEtiqueta = Form::twipsGeometry(ControlPorNombre(formu, etiquetas, 0)).height();
    });
    // The new tile takes the labels' count as its index (one label array may serve two tile
    // arrays); without labels, the next index of its own array.
    n = conEtiqueta ? int(formu.elementIndices(etiquetas).size()) : formu.ubound(elementos) + 1;
    paso([&] {
        if (!contenedor)
            throw ErrorPantalla(QStringLiteral("Falta el contenedor de %1").arg(elementos));
        const QRect c = Form::twipsGeometry(contenedor);
        limite = c.top() + c.height();
        anchoFila = c.width();
    });
    paso([&] {
        const QRect t = Form::twipsGeometry(ControlPorNombre(formu, elementos, 0));
        alto = t.height();
        ancho = t.width();
        izquierda0 = t.left();
    });

    // Worked example: with posY 500, alto 1000 and altoEtiqueta 300, a new row starts at 1900.
    // With posX 200 and ancho 1000, the next tile's left is 1400, and it stays on this row only if
    // 2400 < anchoFila.
    const int arribaFilaNueva = posY + alto + altoEtiqueta + 100;
    const int izquierdaSiguiente = posX + ancho + 200;
    int arriba = 0, izquierda = 0;
    bool colocado = true;
    // The row is tried first; a new row starts at the template's left. Both tests are strict, so a
    // tile that would end exactly on the edge moves on or is refused.
    if (izquierdaSiguiente + ancho < anchoFila) {
        arriba = posY;
        izquierda = izquierdaSiguiente;
    } else if (arribaFilaNueva + alto < limite) {
        arriba = arribaFilaNueva;
        izquierda = izquierda0;
    } else {
        colocado = false;
    }

    if (colocado) {
        // Stays null when the load failed under a trapped step; every later step checks it before
        // use.
        QWidget *tile = nullptr;
        paso([&] {
            tile = cargar(formu, elementos, n);
            const QRect t = Form::twipsGeometry(tile);
            Form::setTwipsGeometry(tile, QRect(izquierda, arriba, t.width(), t.height()));
        });
        paso([&] {
            // An empty colour text paints the tile white.
            if (conColor && tile)
                ponerFondo(formu, tile, color.isEmpty() ? 0xFFFFFF : colorDeTexto(color));
        });
        if (!rutaImagen.isEmpty()) {
            // Failures before the picture are dropped; from here on they reach the caller.
            trap.clear();
            ignorar = false;
            if (!tile)
                throw ErrorPantalla(QStringLiteral("No se puede cargar el elemento %1 de %2")
                                        .arg(n)
                                        .arg(elementos));
            // Three tries in order: the given file, then defecto.gif in the pictures folder, then
            // an empty picture.
            if (!ponerImagen(tile, rutaImagen)
                && !ponerImagen(tile,
                                QDir(Entorno().RutaFotos).filePath(QStringLiteral("defecto.gif"))))
                ponerImagen(tile, QString());
        }
        paso([&] {
            if (!tile)
                return;
            tile->setVisible(true);
            if (conTexto)
                PonerCaptionControl(formu, tile, texto);
        });
        if (conEtiqueta) {
            QWidget *etiqueta = nullptr;
            paso([&] {
                etiqueta = cargar(formu, etiquetas, n);
                // The label goes under the tile's real geometry as it stands now; with no tile it
                // is measured from an empty rectangle at the origin.
                const QRect t = tile ? Form::twipsGeometry(tile) : QRect();
                const QRect e = Form::twipsGeometry(etiqueta);
                Form::setTwipsGeometry(etiqueta,
                                       QRect(t.left(),
                                             t.top() + t.height() + opciones.separacionEtiqueta,
                                             e.width(),
                                             e.height()));
            });
            paso([&] {
                if (etiqueta && !textoEtiqueta.isEmpty())
                    PonerCaptionControl(formu, etiqueta, textoEtiqueta);
            });
            paso([&] {
                if (etiqueta)
                    etiqueta->setVisible(true);
            });
            paso([&] {
                if (etiqueta && !colorEtiqueta.isEmpty())
                    ponerFondo(formu, etiqueta, colorDeTexto(colorEtiqueta));
            });
        }
    }
    // Logs only when a trapped failure is still pending, under the fixed tag the header describes.
    trap.logIfPending(QStringLiteral("**Error Nro:  5"));
    return colocado;
}

void ContarEntradaFormulario(Form &formu, int empleado)
{
    // Any failure inside, the database ones included, is trapped and logged rather than thrown to
    // the screen.
    ErrorTrap trap;
    trap.run([&] {
        Connection &c = Conexion();
        const QString tabla = QStringLiteral("entradas1");
        // The key compares as text in some databases and as a number in others: bind the
        // employee the way the column holds it.
        const QList<TableColumn> columnas = TableColumns::read(c, tabla);
        const TableColumn *colEmpleado = TableColumns::find(columnas, QStringLiteral("empleado"));
        // A Text or Other column gets the number as a string. A numeric column, or one not found,
        // gets it as an integer.
        const bool empleadoTexto = colEmpleado
                                   && (colEmpleado->type == TableColumn::Type::Text
                                       || colEmpleado->type == TableColumn::Type::Other);
        const QVariant clave
            = empleadoTexto ? QVariant(QString::number(empleado)) : QVariant(qlonglong(empleado));
        const TableColumn *colFecha = TableColumns::find(columnas, QStringLiteral("ultimafecha"));
        const QDate hoy = Platform::current().clock().today();

        Recordset rs = c.query(
            QStringLiteral("Select entradas from entradas1 where formulario = ? and empleado = ?"),
            {formu.formName(), clave});
        // One opening counts once. A load that runs again after a loss met its count reads the
        // row again: holding what the run before read, the count was not made and is made now;
        // holding anything else, it was (or another computer counted meanwhile, whose count
        // stands for this one).
        const int leida = rs.eof() ? -1 : rs.integer(QStringLiteral("entradas"));
        QVariant &antes = formu.keptThisLoad(QStringLiteral("entradas1"));
        // Worked example: the first run reads 3 and keeps 3, and its update is lost. The rerun
        // reads 3 again, which matches, so it updates to 4. Had the rerun read 4, the count would
        // already have been made and it returns.
        if (antes.isValid() && antes.toInt() != leida)
            return;
        antes = leida;
        if (rs.eof()) {
            // A date column takes a QDate; any other column type takes the day as dd/MM/yyyy text.
            const QVariant fecha = colFecha && colFecha->type == TableColumn::Type::Date
                                       ? QVariant(hoy)
                                       : QVariant(hoy.toString(QStringLiteral("dd/MM/yyyy")));
            c.execute(QStringLiteral(
                          "Insert into entradas1 (formulario, empleado, entradas, ultimafecha) "
                          "values (?, ?, ?, ?)"),
                      {formu.formName(), clave, 1, fecha});
        } else if (rs.number(QStringLiteral("entradas")) > 5) {
            for (const QString &nombre :
                 {QStringLiteral("tmrMovAyuda"), QStringLiteral("tmrMovAyuda2")}) {
                if (QTimer *t = formu.findTimer(nombre)) {
                    t->stop();
                    // Besides stopping each timer, the `tezEnabled` property is set false on it,
                    // so whatever reads that property sees the timer as off.
                    t->setProperty("tezEnabled", false);
                }
            }
        } else {
            c.execute(
                QStringLiteral(
                    "Update entradas1 set entradas = ? where formulario = ? and empleado = ?"),
                {rs.integer(QStringLiteral("entradas")) + 1, formu.formName(), clave});
        }
    });
    trap.logIfPending(QStringLiteral("**Error Nro:  2"));
}
