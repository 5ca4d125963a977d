// Hostile text on every way a write reaches the database, on both engines: a text no column
// keeps exactly (a NUL, half of a surrogate pair, U+FFFE, U+FFFF) is refused with the same
// Spanish words before anything is written, whatever the engine; every other text is stored
// exactly as typed. And every search of the suite finds the same rows on both engines, and
// refuses such a text alike.
#include "../principal/MenuPruebas.h"

#include "DbError.h"
#include "EsquemaPruebas.h"
#include "GlobalesClientes.h"
#include "GlobalesStock.h"
#include "Grabacion_BD.h"
#include "GridView.h"
#include "ModeloClientes.h"
#include "PanelBusquedaProducto.h"
#include "StorableText.h"
#include "ValoresHostiles.h"
#include "frmBuscar.h"
#include "frmDevProveedor.h"
#include "frmopciones1024.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>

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

// The texts the searched columns hold, one row each: backslashes where a pattern's escape
// would stand, wildcards, a quote, and Spanish letters in both cases.
const QStringList &guardados()
{
    static const QStringList textos{
        QStringLiteral("\\Barra"),    QStringLiteral("a\\"),       QStringLiteral("a\\b"),
        QStringLiteral("ab"),         QStringLiteral("O\\Brien"),  QStringLiteral("C:\\x"),
        QStringLiteral("100% puro"),  QStringLiteral("1000 puro"), QStringLiteral("Vino_tinto"),
        QStringLiteral("Vinoxtinto"), QStringLiteral("D'Or"),      QStringLiteral("D Or"),
        QStringLiteral("Muñoz"),      QStringLiteral("MUÑOZ"),     QStringLiteral("Munoz"),
        QStringLiteral("Álvaro"),     QStringLiteral("álvaro"),    QStringLiteral("Alvaro"),
        QStringLiteral("Ñandú"),      QStringLiteral("ñandú"),
    };
    return textos;
}

// A text typed into a search box and the stored texts it finds: where "%" and "_" are
// wildcards (the customer search), and where they are plain characters (the product search).
struct CasoBusqueda
{
    const char *tecleado;
    QStringList comodines;
    QStringList literal;
};

QList<CasoBusqueda> casosBusqueda()
{
    const auto igual = [](const char *t, const QStringList &l) { return CasoBusqueda{t, l, l}; };
    return {
        igual("\\", {"\\Barra"}),
        igual("a\\", {"a\\", "a\\b"}),
        igual("O\\B", {"O\\Brien"}),
        igual("C:\\x", {"C:\\x"}),
        {"\\%", {"\\Barra"}, {}},
        {"100%", {"100% puro", "1000 puro"}, {"100% puro"}},
        {"Vino_", {"Vino_tinto", "Vinoxtinto"}, {"Vino_tinto"}},
        igual("d'", {"D'Or"}),
        igual("'", {}),
        igual("MUÑ", {"Muñoz", "MUÑOZ"}),
        igual("muñoz", {"Muñoz", "MUÑOZ"}),
        igual("mun", {"Munoz"}),
        igual("ÁLV", {"Álvaro", "álvaro"}),
        igual("alv", {"Alvaro"}),
        igual("ñ", {"Ñandú", "ñandú"}),
        igual("ÑANDÚ", {"Ñandú", "ñandú"}),
    };
}

// One search box of a screen: opens the screen, and runs its search with `texto` in that box,
// giving the stored texts of the rows listed. `comodines`: its "%" and "_" are wildcards.
struct Buscador
{
    bool comodines;
    std::function<void(Instalacion &i)> preparar;
    std::function<std::unique_ptr<Form>()> abrir;
    std::function<QStringList(Form &f, const QString &texto)> buscar;
};

// One customer per stored text, in every column the customer search looks at.
void clientesBuscados(Instalacion &i)
{
    for (qsizetype n = 0; n < guardados().size(); ++n) {
        const QString &t = guardados().at(n);
        i.c().execute(QStringLiteral("insert into clientes (codigo, nombre, apellidos, telefono, "
                                     "fax, e_mail, codigo_postal, direccion) values (?, ?, ?, ?, "
                                     "?, ?, ?, ?)"),
                      {n + 1, t, t, t, t, t, t, t});
    }
    GlobalesClientes &g = VariablesClientes();
    g = {};
    RegistrarEntorno(g);
    g.Identificador1 = kId1;
    g.IdColor = 1;
    g.Idioma = QStringLiteral("CASTELLANO");
}

Buscador buscadorClientes(const char *caja)
{
    const QString nombre = QLatin1String(caja);
    const auto abrir = []() -> std::unique_ptr<Form> {
        static QString resultado;
        return std::make_unique<frmBuscar>(resultado);
    };
    return {true, clientesBuscados, abrir, [nombre](Form &f, const QString &texto) {
                f.ctl<QLineEdit>(nombre)->setText(texto);
                clickControl(f, QStringLiteral("cmdbuscar"));
                QStringList out;
                const GridView *g = f.ctl<GridView>(QStringLiteral("gridResultado"));
                for (int r = 0; r < g->rowCount(); ++r)
                    out << guardados().value(g->value(r, QStringLiteral("codigo")).toInt() - 1);
                return out;
            }};
}

// One product per stored text, named so, from a supplier and of a family so named.
void productosBuscados(Instalacion &i)
{
    for (qsizetype n = 0; n < guardados().size(); ++n) {
        const QString &t = guardados().at(n);
        const QString proveedor = QStringLiteral("PR%1").arg(n);
        const QString familia = QString::number(n + 100);
        i.c().execute(QStringLiteral("insert into proveedores (codigo, nombre, borrar) values "
                                     "(?, ?, 0)"),
                      {proveedor, t});
        i.c().execute(QStringLiteral("insert into seccion (codigo, nombre) values (?, ?)"),
                      {familia, t});
        i.c().execute(QStringLiteral("insert into Productos (Codigo, Nombre, proveedor, Seccion, "
                                     "Borrar) values (?, ?, ?, ?, 0)"),
                      {QString::number(n + 1), t, proveedor, familia});
    }
    GlobalesStock &g = GlobalesDeStock();
    g = {};
    RegistrarEntornoStock();
    g.IdColor = 1;
    g.Idioma = QStringLiteral("CASTELLANO");
}

Buscador buscadorProductos(int caja)
{
    const auto abrir
        = []() -> std::unique_ptr<Form> { return std::make_unique<frmDevProveedor>(); };
    return {false, productosBuscados, abrir, [caja](Form &f, const QString &texto) {
                f.ctl<QLineEdit>(QStringLiteral("TxtBusProd"), caja)->setText(texto);
                f.ctl<QAbstractButton>(QStringLiteral("BtnBusClie"), 1)->click();
                const QAbstractItemModel *m
                    = f.ctl<QListView>(QStringLiteral("lst_resultado"))->model();
                QStringList out;
                for (int r = 0; r < m->rowCount(); ++r)
                    out << guardados().value(m->index(r, 0).data(Qt::UserRole).toInt() - 1);
                return out;
            }};
}

} // namespace

Q_DECLARE_METATYPE(Camino)
Q_DECLARE_METATYPE(Buscador)

class tst_TextosMotores : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void cadaCamino_data();
    void cadaCamino();
    void cadaLectura_data();
    void cadaLectura();
    void cadaBusqueda_data();
    void cadaBusqueda();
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

void tst_TextosMotores::cadaLectura_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<int>("camino");
    for (const auto &[engine, motor] : {std::pair{TestEngine::SQLite, "SQLite"},
                                        std::pair{TestEngine::PostgreSQL, "PostgreSQL"}}) {
        QTest::addRow("query, %s", motor) << engine << 0;
        QTest::addRow("scalar, %s", motor) << engine << 1;
        QTest::addRow("rows streamed, %s", motor) << engine << 2;
    }
}

// Every way a read reaches the database, given a text no column can hold, refuses it with the
// same Spanish words before it is sent, whatever the engine (a server would refuse a NUL with
// its own text, SQLite read the text up to it): the transaction it runs in goes on. Any other
// text is looked for as it is.
void tst_TextosMotores::cadaLectura()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(int, camino);
    Instalacion i(engine);
    Connection &c = i.c();
    createTable(c, QStringLiteral("fichas"), {{"codigo", "long"}, {"nota", "memo"}});
    const QString sql = QStringLiteral("select codigo from fichas where nota = ?");
    const auto leer = [&](const QString &texto) -> QVariant {
        switch (camino) {
        case 0: {
            const Recordset rs = c.query(sql, {texto});
            return rs.isEmpty() ? QVariant() : rs.value(0);
        }
        case 1:
            return c.scalar(sql, {texto});
        default: {
            QVariant primero;
            c.forEachRow(sql, {texto}, [&](const QueryRow &f) {
                primero = f.value(0);
                return false;
            });
            return primero;
        }
        }
    };
    QStringList fallos;
    for (const ValorHostil &v : valoresHostiles()) {
        Transaction t(c);
        if (isStorableText(v.texto))
            c.execute(QStringLiteral("insert into fichas (codigo, nota) values (?, ?)"),
                      {7, v.texto});
        QVariant hallado;
        const QString dicho = enviado([&] { hallado = leer(v.texto); });
        const QString donde = QLatin1String(v.nombre) + QStringLiteral(": ");
        if (!isStorableText(v.texto) && dicho != unsearchableTextMessage())
            fallos << donde + QStringLiteral("told \"%1\"").arg(dicho);
        if (isStorableText(v.texto) && (!dicho.isEmpty() || hallado.toInt() != 7))
            fallos << donde
                          + QStringLiteral("found %1, told \"%2\"").arg(hallado.toString(), dicho);
        // The transaction is fit to go on.
        if (const QString despues
            = enviado([&] { c.scalar(QStringLiteral("select count(*) from fichas")); });
            !despues.isEmpty())
            fallos << donde + QStringLiteral("then: ") + despues;
    }
    QVERIFY2(fallos.isEmpty(), qPrintable(QLatin1Char('\n') + fallos.join(QLatin1Char('\n'))));
}

void tst_TextosMotores::cadaBusqueda_data()
{
    QTest::addColumn<TestEngine>("engine");
    QTest::addColumn<Buscador>("buscador");
    const std::pair<const char *, Buscador> buscadores[] = {
        {"customer phone", buscadorClientes("txtTelefono")},
        {"customer name", buscadorClientes("txtNombre")},
        {"customer surnames", buscadorClientes("txtApellidos")},
        {"customer e-mail", buscadorClientes("txtEmail")},
        {"customer postcode", buscadorClientes("txtCodigo")},
        {"customer address", buscadorClientes("txtDir")},
        {"product name", buscadorProductos(2)},
        {"product supplier", buscadorProductos(0)},
        {"product family", buscadorProductos(1)},
    };
    for (const auto &[engine, motor] :
         {std::pair{TestEngine::SQLite, "SQLite"}, std::pair{TestEngine::PostgreSQL, "PostgreSQL"}})
        for (const auto &[nombre, buscador] : buscadores)
            QTest::addRow("%s, %s", nombre, motor) << engine << buscador;
}

// Every search box of the suite, through its screen's search, on the real schema: a
// backslash, a quote and (where they are no wildcards) "%" and "_" are plain characters,
// letters match in either case, accented ones and "ñ" too, and a text no column can hold is
// refused with the same Spanish words before anything is read; the same rows on each engine.
void tst_TextosMotores::cadaBusqueda()
{
    TEZ_FETCH_ENGINE(engine);
    QFETCH(Buscador, buscador);
    Instalacion i(engine);
    buscador.preparar(i);
    const std::unique_ptr<Form> f = buscador.abrir();
    f->showModeless();
    waitUntilActive(f.get());
    QStringList fallos;
    const auto ordenada = [](QStringList l) {
        l.sort();
        return l;
    };
    const QString noHay = QStringLiteral("No existe ningún cliente con esas condiciones");
    for (const CasoBusqueda &k : casosBusqueda()) {
        const QString tecleado = QString::fromUtf8(k.tecleado);
        const QStringList hallados = ordenada(buscador.buscar(*f, tecleado));
        const QStringList esperados = ordenada(buscador.comodines ? k.comodines : k.literal);
        if (hallados != esperados)
            fallos << QStringLiteral("\"%1\" found \"%2\"")
                          .arg(tecleado, hallados.join(QStringLiteral("\", \"")));
        // Finding nothing is told as each screen tells it; nothing else is.
        for (const QString &dicho : i.inst.dialogs().texts())
            if (dicho != noHay)
                fallos << QStringLiteral("\"%1\" told \"%2\"").arg(tecleado, dicho);
        i.inst.dialogs().shown.clear();
    }
    // Refused before anything is read: the screen tells, and lists what it listed.
    for (const ValorHostil &v : valoresHostiles()) {
        if (isStorableText(v.texto))
            continue;
        buscador.buscar(*f, v.texto);
        if (const QString dicho = mensajes(i.inst); dicho != unsearchableTextMessage())
            fallos << QStringLiteral("%1: told \"%2\"").arg(QLatin1String(v.nombre), dicho);
    }
    f->unload();
    QVERIFY2(fallos.isEmpty(), qPrintable(QLatin1Char('\n') + fallos.join(QLatin1Char('\n'))));
    QCOMPARE(i.log(), QString());
}

QTEST_MAIN(tst_TextosMotores)
#include "tst_textos_motores.moc"
