// Hostile text through every text box of every registered screen: each value is stored
// exactly or refused with a message, nothing fails behind the user's back, and no row
// changes but the one the screen means to write.
#include "Conexion.h"
#include "Connection.h"
#include "ErrorLog.h"
#include "Form.h"
#include "PantallasRegistradas.h"
#include "Platform.h"
#include "Recordset.h"
#include "ScreenFixtures.h"
#include "StorableText.h"
#include "ValoresHostiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// How a screen saves what its boxes hold, where it saves anything: the buttons pressed in
// turn, and the tables it may write. A screen without one must write nothing while its
// boxes are typed into. `validos` fill the other boxes a save needs, `gemelas` are boxes
// that must repeat what was typed (a password and its confirmation), and `comoSeGuarda`
// gives the stored spelling where a box keeps one of its own.
struct Guardado
{
    QStringList botones;
    QStringList tablas;
    QStringList gemelas = {};
    QMap<QString, QString> validos = {};
    std::function<QString(const QString &caja, const QString &texto)> comoSeGuarda = {};
    // Pages whose buttons save only some of their boxes (the rest are saved by a later
    // step): there a value may also stay unsaved, but one that is saved must be exact.
    bool guardaParte = false;
    // Tables the screen writes whatever was typed (the count of wrong passwords).
    QStringList cuentas = {};
    // A text no column keeps exactly is refused with the words every write uses, unless a
    // rule of the screen's own refuses it first (a password of digits, a password checked).
    bool reglaPropia = false;
};

// Names and addresses of customers keep a backquote for each apostrophe.
QString comoGuardaClientes(const QString &caja, const QString &texto)
{
    static const QStringList conComillaInvertida{QStringLiteral("txtNombre"),
                                                 QStringLiteral("txtApellidos"),
                                                 QStringLiteral("txtDireccion"),
                                                 QStringLiteral("txtPoblacion"),
                                                 QStringLiteral("txtProvincia")};
    return conComillaInvertida.contains(caja)
               ? QString(texto).replace(QLatin1Char('\''), QLatin1Char('`'))
               : texto;
}

const std::map<QString, Guardado> &guardados()
{
    const QStringList opciones{QStringLiteral("opciones"), QStringLiteral("relaciones_fijas")};
    // The configuration shows the company data beside its pages: each box is saved by the
    // button of its own frame (the fiscal number on leaving it).
    const Guardado configuracion{
        {QStringLiteral("cmd_aceptar"), QStringLiteral("cmd_aceptarSalones")},
        opciones + QStringList{QStringLiteral("salones"), QStringLiteral("mesas")},
        {},
        {},
        {},
        true};
    // clang-format off
    static const std::map<QString, Guardado> todos = {
        {QStringLiteral("frmClientes_edicion"), {{QStringLiteral("cmdAceptar")}, {QStringLiteral("clientes")}, {},
                                                 {{QStringLiteral("txtNombre"), QStringLiteral("Prueba")}}, comoGuardaClientes}},
        {QStringLiteral("frmopciones1024"), configuracion},
        {QStringLiteral("frmopciones1024_RESTAURANTE"), configuracion},
        {QStringLiteral("frmopciones1024_Salon"), configuracion},
        {QStringLiteral("frmopciones1024_Salones"), configuracion},
        {QStringLiteral("frmopciones1024_TipoMesa"), configuracion},
        {QStringLiteral("frmopciones1024_NombreImpresora"), {{QStringLiteral("cmd_AceptarNombre")}, {QStringLiteral("impresoras")}, {}, {}, {}, true}},
        {QStringLiteral("frmClave1024"), {{QStringLiteral("cmd_aceptar")}, {}, {}, {}, {}, false,
                                          {QStringLiteral("relaciones_fijas")}, true}},
        {QStringLiteral("frmOtrasOpciones_Horario"), {{QStringLiteral("cmdHorario#0")}, {QStringLiteral("entradas")},
                                                      {}, {}, {}, false, {}, true}},
        {QStringLiteral("frmControlUsuarios_clave"), {{QStringLiteral("cmdGrabarClaveGerencia")}, opciones,
                                                      {QStringLiteral("txtClave1"), QStringLiteral("txtClave2")},
                                                      {}, {}, false, {}, true}},
    };
    // clang-format on
    return todos;
}

// Every row of every table, as texts that tell types and Null apart.
using Foto = std::map<QString, QMultiHash<QString, int>>;

QString celda(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
}

Foto foto(Connection &c)
{
    Foto out;
    for (const QString &tabla : c.database().tables()) {
        auto &filas = out[tabla.toLower()];
        const Recordset rs = c.query(QStringLiteral("select * from \"%1\"").arg(tabla));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            QStringList celdas;
            for (const QVariant &v : rs.row(i))
                celdas << celda(v);
            filas.insert(celdas.join(QChar(0x1f)), i);
        }
    }
    return out;
}

struct Cambio
{
    QString tabla;
    QStringList nuevas; // rows that are new or changed
    int quitadas = 0;   // rows that went or changed
};

QList<Cambio> cambios(const Foto &antes, const Foto &despues)
{
    QList<Cambio> out;
    for (const auto &[tabla, filas] : despues) {
        const auto it = antes.find(tabla);
        const QMultiHash<QString, int> vacia;
        const QMultiHash<QString, int> &previas = it == antes.end() ? vacia : it->second;
        Cambio c{tabla, {}, 0};
        for (const QString &k : filas.uniqueKeys())
            if (filas.count(k) > previas.count(k))
                c.nuevas << k;
        for (const QString &k : previas.uniqueKeys())
            if (previas.count(k) > filas.count(k))
                ++c.quitadas;
        if (!c.nuevas.isEmpty() || c.quitadas)
            out << c;
    }
    return out;
}

QStringList lineasLog()
{
    QFile f(QDir(Platform::current().programFolder()).filePath(QStringLiteral("Errores.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The boxes a user can type into, by name and element, in the layout table's order.
QList<QPair<QString, int>> cajas(const Form &f)
{
    QList<QPair<QString, int>> out;
    for (QWidget *w : f.controls()) {
        if (!w->isVisibleTo(&f) || !w->isEnabled())
            continue;
        const ControlKind k = f.kindOf(w);
        bool escribible = false;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            escribible = k == ControlKind::TextBox && !e->isReadOnly();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            escribible = k == ControlKind::TextBox && !p->isReadOnly();
        else if (auto *cb = qobject_cast<QComboBox *>(w))
            escribible = cb->isEditable();
        if (escribible)
            out.append({w->objectName(), Form::indexOf(w)});
    }
    return out;
}

// Pastes over what the box holds, as the user does: the box's length limit and checks
// apply. The text the box ends up with.
QString pegar(QWidget *w, const QString &texto)
{
    w->setFocus(Qt::OtherFocusReason);
    QLineEdit *e = qobject_cast<QLineEdit *>(w);
    if (auto *cb = qobject_cast<QComboBox *>(w))
        e = cb->lineEdit();
    if (e) {
        e->selectAll();
        e->insert(texto);
        return e->text();
    }
    auto *p = qobject_cast<QPlainTextEdit *>(w);
    p->selectAll();
    p->insertPlainText(texto);
    return p->toPlainText();
}

QString textoDe(QWidget *w)
{
    if (auto *cb = qobject_cast<QComboBox *>(w))
        return cb->currentText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return qobject_cast<QPlainTextEdit *>(w)->toPlainText();
}

QString corto(const QString &s)
{
    QString t = s.left(40);
    t.replace(QChar(0), QStringLiteral("\\0"));
    return s.size() > 40 ? t + QStringLiteral("...(%1)").arg(s.size()) : t;
}

void cerrarVentanas()
{
    CerrarVentanaError();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_Hostil : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void pantallas_data();
    void pantallas();

private:
    std::unique_ptr<TestInstallation> m_inst;
};

void tst_Hostil::initTestCase()
{
    m_inst = std::make_unique<TestInstallation>();
    m_inst->platform().setScreenSize(QSize(1024, 768));
}

void tst_Hostil::cleanup()
{
    cerrarVentanas();
}

void tst_Hostil::pantallas_data()
{
    QTest::addColumn<QString>("pantalla");
    for (const QString &nombre : PantallasRegistradas::nombres())
        QTest::newRow(qPrintable(nombre)) << nombre;
}

void tst_Hostil::pantallas()
{
    QFETCH(QString, pantalla);
    const auto g = guardados().find(pantalla);
    const Guardado *guardado = g == guardados().end() ? nullptr : &g->second;

    QList<QPair<QString, int>> nombres;
    {
        auto *f = qobject_cast<Form *>(PantallasRegistradas::crear(pantalla));
        if (f)
            nombres = cajas(*f);
        cerrarVentanas();
    }
    QStringList fallos;
    int probados = 0, guardadosExactos = 0, rechazados = 0, sinGuardar = 0;
    // The screen is made anew only when the box is no longer there to type into (a save
    // that closed its panel, a screen that closed itself).
    QPointer<Form> f;
    const auto abrir = [&](const QString &nombre, int indice) -> Form * {
        if (f) {
            QWidget *caja = f->findControl(nombre, indice);
            if (caja && caja->isVisible() && caja->isEnabled())
                return f;
        }
        cerrarVentanas();
        f = qobject_cast<Form *>(PantallasRegistradas::crear(pantalla));
        // Focus moves, and a box saved on leaving it saves, only in the active window.
        if (f) {
            f->activateWindow();
            if (!QTest::qWaitForWindowActive(f, 2000))
                qWarning("%s never became active", qPrintable(pantalla));
        }
        return f;
    };
    for (const auto &[nombre, indice] : nombres) {
        for (const ValorHostil &v : valoresHostiles()) {
            QVERIFY(abrir(nombre, indice));
            QWidget *caja = f->findControl(nombre, indice);
            QVERIFY2(caja, qPrintable(nombre));
            if (!caja->isVisible() || !caja->isEnabled())
                continue;
            Connection &c = Conexion();
            // Every write of the screen goes through this connection: when its count of
            // changed rows stays, no table changed.
            const qint64 escritas = c.scalar(QStringLiteral("select total_changes()")).toLongLong();
            const Foto antes = guardado ? foto(c) : Foto();
            const int log = lineasLog().size();
            const int mensajes = m_inst->dialogs().shown.size();
            const QString donde = QStringLiteral("%1 %2: ").arg(nombre, QLatin1String(v.nombre));

            const QString previo = textoDe(caja);
            if (guardado)
                for (auto it = guardado->validos.cbegin(); it != guardado->validos.cend(); ++it)
                    if (it.key() != nombre)
                        pegar(f->control(it.key()), it.value());
            QString tecleado = pegar(caja, v.texto);
            if (guardado && guardado->gemelas.contains(nombre))
                for (const QString &otra : guardado->gemelas)
                    if (otra != nombre)
                        pegar(f->control(otra), tecleado);
            // Leaving the box is what saves some of them.
            caja->clearFocus();
            if (guardado)
                for (const QString &b : guardado->botones) {
                    // "name#index" for an element of a control array.
                    auto *boton = qobject_cast<QAbstractButton *>(f->findControl(
                        b.section(QLatin1Char('#'), 0, 0),
                        b.contains(QLatin1Char('#')) ? b.section(QLatin1Char('#'), 1).toInt()
                                                     : -1));
                    if (boton && boton->isVisible() && boton->isEnabled())
                        boton->click();
                }
            QApplication::processEvents();
            ++probados;
            if (guardado && guardado->comoSeGuarda)
                tecleado = guardado->comoSeGuarda(nombre, tecleado);

            const QStringList nuevasLineas = lineasLog().mid(log);
            if (!nuevasLineas.isEmpty())
                fallos << donde + QStringLiteral("failure logged: ") + nuevasLineas.join(" / ");
            const bool escrito
                = c.scalar(QStringLiteral("select total_changes()")).toLongLong() != escritas;
            if (escrito && !guardado)
                fallos << donde + QStringLiteral("rows written");
            QList<Cambio> hechos = escrito && guardado ? cambios(antes, foto(c)) : QList<Cambio>();
            if (guardado)
                hechos.removeIf(
                    [&](const Cambio &cambio) { return guardado->cuentas.contains(cambio.tabla); });
            const bool avisado = m_inst->dialogs().shown.size() > mensajes;
            bool guardadoExacto = false;
            for (const Cambio &cambio : hechos) {
                if (!guardado || !guardado->tablas.contains(cambio.tabla)) {
                    fallos << donde
                                  + QStringLiteral("table %1 changed (%2 rows)")
                                        .arg(cambio.tabla)
                                        .arg(cambio.nuevas.size() + cambio.quitadas);
                    continue;
                }
                for (const QString &fila : cambio.nuevas)
                    for (const QString &valor : fila.split(QChar(0x1f)))
                        if (valor.mid(valor.indexOf(QLatin1Char(':')) + 1) == tecleado
                            && !tecleado.isEmpty())
                            guardadoExacto = true;
            }
            if (guardado && avisado && !guardado->reglaPropia && !isStorableText(tecleado)
                && !m_inst->dialogs().texts().mid(mensajes).contains(unstorableTextMessage()))
                fallos << donde
                              + QStringLiteral("refused with \"%1\"")
                                    .arg(m_inst->dialogs().texts().mid(mensajes).join(" / "));
            if (guardado) {
                if (guardadoExacto)
                    ++guardadosExactos;
                else if (avisado && hechos.isEmpty())
                    ++rechazados;
                else if (avisado)
                    fallos << donde + QStringLiteral("refused but rows changed");
                else if (guardado->guardaParte && hechos.isEmpty())
                    ++sinGuardar;
                else
                    fallos << donde
                                  + QStringLiteral(
                                        "typed \"%1\": neither stored exactly nor refused")
                                        .arg(corto(tecleado));
            } else if (f && f->findControl(nombre, indice) == caja) {
                pegar(caja, previo);
            }
        }
    }
    cerrarVentanas();
    qInfo("%s: %d text boxes, %d hostile values tried, %d stored exactly, %d refused, %d left "
          "for a later step",
          qPrintable(pantalla),
          int(nombres.size()),
          probados,
          guardadosExactos,
          rechazados,
          sinGuardar);
    if (!fallos.isEmpty())
        QFAIL(qPrintable(QLatin1Char('\n') + fallos.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_Hostil)
#include "tst_hostil.moc"
