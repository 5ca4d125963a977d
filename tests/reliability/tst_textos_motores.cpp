// Hostile text on every way a write reaches the database, on both engines: a text no column
// keeps exactly (a NUL, half of a surrogate pair, U+FFFE, U+FFFF) is refused with the same
// Spanish words before anything is written, whatever the engine; every other text is stored
// exactly as typed.
#include "../principal/MenuPruebas.h"

#include "DbError.h"
#include "EsquemaPruebas.h"
#include "Grabacion_BD.h"
#include "ModeloClientes.h"
#include "StorableText.h"
#include "ValoresHostiles.h"
#include "frmopciones1024.h"

#include <QLineEdit>

#include <functional>

using namespace MenuPruebas;

namespace {

// One way a text is written: what the user (or the caller) is told, empty when it went
// through; what the database holds afterwards where the text should be; and the texts a rule
// of its own refuses first (a customer's boxes take no "|" or "=").
struct Camino
{
    // `texto` comes back as the box holds it (a box may be shorter than the text).
    std::function<QString(Instalacion &i, QString &texto)> escribir;
    std::function<QVariant(Connection &c)> leer;
    std::function<bool(const QString &texto)> propio = [](const QString &) { return false; };
};

// The statement the data layer sends, and what its failure says.
QString enviado(const std::function<void()> &envio)
{
    try {
        envio();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

QVariant nota(Connection &c)
{
    return c.scalar(QStringLiteral("select nota from fichas where codigo = 2"));
}

QString mensajes(TestInstallation &inst)
{
    const QString out = inst.dialogs().texts().join(QStringLiteral(" / "));
    inst.dialogs().shown.clear();
    return out;
}

// The company data as the configuration screen saves it, and the fiscal-id caption as it is
// stored on leaving its box.
QString empresa(Instalacion &i, QString &texto, bool rotulo)
{
    Index21024 menu;
    frmopciones1024 f(menu);
    f.showModeless();
    waitUntilActive(&f);
    if (rotulo) {
        QLineEdit *caja = f.ctl<QLineEdit>(QStringLiteral("txtIdFiscal"));
        caja->setFocus();
        if (!QTest::qWaitFor([&] { return caja->hasFocus(); }))
            return QStringLiteral("(the caption never had the focus)");
        caja->setText(texto);
        texto = caja->text();
        f.ctl<QLineEdit>(QStringLiteral("txt_nombre"))->setFocus();
        if (!QTest::qWaitFor([&] { return !caja->hasFocus(); }))
            return QStringLiteral("(the caption kept the focus)");
    } else {
        QLineEdit *caja = f.ctl<QLineEdit>(QStringLiteral("txt_nombre"));
        caja->setText(texto);
        texto = caja->text();
        clickControl(f, QStringLiteral("cmd_aceptar"));
    }
    f.unload();
    return mensajes(i.inst);
}

} // namespace

Q_DECLARE_METATYPE(Camino)

class tst_TextosMotores : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void cadaCamino_data();
    void cadaCamino();
};

void tst_TextosMotores::cleanup()
{
    CerrarVentanaError();
}

void tst_TextosMotores::cadaCamino_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<Camino>("camino");

    const auto insertar = QStringLiteral("insert into fichas (codigo, nota) values (?, ?)");
    const Camino sentencia{[=](Instalacion &i, QString &t) {
                               return enviado([&] { i.c().execute(insertar, {2, t}); });
                           },
                           nota};
    // The text in the second statement: the first is not kept either.
    const Camino transaccion{[=](Instalacion &i, QString &t) {
                                 return enviado([&] {
                                     Connection &c = i.c();
                                     Transaction tr(c);
                                     c.execute(insertar, {1, QStringLiteral("antes")});
                                     c.execute(insertar, {2, t});
                                     tr.commit();
                                 });
                             },
                             nota};
    const Camino enBloque{
        [=](Instalacion &i, QString &t) {
            return enviado([&] {
                i.c().executeMany(insertar, {{1, QStringLiteral("antes")}, {2, t}});
            });
        },
        nota};
    const Camino secreto{[=](Instalacion &i, QString &t) {
                             return enviado([&] { i.c().executeSecret(insertar, {2, t}); });
                         },
                         nota};
    const Camino escritor{
        [](Instalacion &i, QString &t) {
            return enviado([&] {
                Grabacion_BD(OpcionesGrabacion::para(Programa::Clientes))
                    .Insert_BD_Local(i.c(),
                                     QStringLiteral("fichas"),
                                     {{QStringLiteral("codigo"), 2}, {QStringLiteral("nota"), t}});
            });
        },
        nota};
    const Camino cliente{[](Instalacion &i, QString &t) {
                             ModeloClientes m(i.c(), 0, [] { return QDate(2026, 6, 9); });
                             m.Abrir();
                             FichaCliente f;
                             f.Codigo = QStringLiteral("2");
                             f.Nombre = QStringLiteral("Cliente");
                             f.Telefono = t;
                             m.AltaEnCurso = true;
                             const auto r = m.GuardarCliente(f);
                             return r.resultado == ModeloClientes::Resultado::TextoNoGuardable
                                        ? unstorableTextMessage()
                                    : r.resultado == ModeloClientes::Resultado::Hecho
                                        ? QString()
                                        : QStringLiteral("resultado %1").arg(int(r.resultado));
                         },
                         [](Connection &c) {
                             return c.scalar(
                                 QStringLiteral("select telefono from clientes where codigo = 2"));
                         },
                         [](const QString &t) { return !ModeloClientes::TextoPermitido(t); }};
    const Camino datosEmpresa{
        [](Instalacion &i, QString &t) { return empresa(i, t, false); },
        [](Connection &c) { return c.scalar(QStringLiteral("select nombre from opciones")); }};
    const Camino rotuloFiscal{[](Instalacion &i, QString &t) { return empresa(i, t, true); },
                              [](Connection &c) {
                                  return c.scalar(
                                      QStringLiteral("select datoa from relaciones_fijas "
                                                     "where indice = 'IdentificadorFiscal'"));
                              }};

    for (const auto &[engine, motor] : {std::pair{TestEngine::SQLite, "SQLite"},
                                        std::pair{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        QTest::addRow("statement, %s", motor) << engine << sentencia;
        QTest::addRow("statement in a transaction, %s", motor) << engine << transaccion;
        QTest::addRow("bulk, %s", motor) << engine << enBloque;
        QTest::addRow("statement kept out of the server's log, %s", motor) << engine << secreto;
        QTest::addRow("record writer, %s", motor) << engine << escritor;
        QTest::addRow("customer record, %s", motor) << engine << cliente;
        QTest::addRow("company data, %s", motor) << engine << datosEmpresa;
        QTest::addRow("fiscal-id caption, %s", motor) << engine << rotuloFiscal;
    }
}

void tst_TextosMotores::cadaCamino()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(Camino, camino);
    Instalacion i(engine);
    Connection &c = i.c();
    createTable(c, QStringLiteral("fichas"), {{"codigo", "long"}, {"nota", "memo"}});
    QStringList fallos;
    for (const ValorHostil &v : valoresHostiles()) {
        const QStringList antes = volcado(c);
        if (camino.propio(v.texto))
            continue;
        QString texto = v.texto;
        const QString dicho = camino.escribir(i, texto);
        const QString donde = QLatin1String(v.nombre) + QStringLiteral(": ");
        if (!isStorableText(texto)) {
            if (dicho != unstorableTextMessage())
                fallos << donde + QStringLiteral("told \"%1\"").arg(dicho);
            if (volcado(c) != antes)
                fallos << donde + QStringLiteral("written although refused");
        } else if (!dicho.isEmpty()) {
            fallos << donde + QStringLiteral("refused: %1").arg(dicho);
        } else if (camino.leer(c).toString() != texto) {
            fallos << donde + QStringLiteral("stored as \"%1\"").arg(camino.leer(c).toString());
        }
        // Each value starts from the same rows.
        c.execute(QStringLiteral("delete from fichas"));
        c.execute(QStringLiteral("delete from clientes"));
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(QLatin1Char('\n') + fallos.join(QLatin1Char('\n'))));
    QCOMPARE(i.log(), QString());
}

QTEST_MAIN(tst_TextosMotores)
#include "tst_textos_motores.moc"
