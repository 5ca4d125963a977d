#include "Conexion.h"
#include "DbError.h"
#include "Grabacion_BD.h"
#include "ScreenFixtures.h"
#include "TableColumns.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<CampoValor>)

class tst_Grabacion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        ConexionSlot().reset();
        Entorno() = {};
    }
    void readsFieldLists_data();
    void readsFieldLists();
    void refusesBrokenFieldLists_data();
    void refusesBrokenFieldLists();
    void bindsByColumnType_data();
    void bindsByColumnType();
    void terminalEmployeeUpdatesOneRowAndEmptiesTienda_data() { addEngineRows(); }
    void terminalEmployeeUpdatesOneRowAndEmptiesTienda();
    void nothingIsWrittenWhenTheCallIsRefused_data() { addEngineRows(); }
    void nothingIsWrittenWhenTheCallIsRefused();
    void valuesAreStoredAsTyped_data() { addEngineRows(); }
    void valuesAreStoredAsTyped();
    void insertsWithOrWithoutTheStoreColumn_data() { addEngineRows(); }
    void insertsWithOrWithoutTheStoreColumn();
    void deletesOnlyWhatTheConditionNames_data() { addEngineRows(); }
    void deletesOnlyWhatTheConditionNames();
    void auditRowOnlyForAChangeAndOnlyInPrincipal_data() { addEngineRows(); }
    void auditRowOnlyForAChangeAndOnlyInPrincipal();
};

void tst_Grabacion::readsFieldLists_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QList<CampoValor>>("campos");
    QTest::newRow("one") << "empleado=0|" << QList<CampoValor>{{"empleado", "0"}};
    QTest::newRow("last without its bar is lost") << "a=1|b=2" << QList<CampoValor>{{"a", "1"}};
    QTest::newRow("empty element skipped") << "a=1||b=2|" << QList<CampoValor>{{"a", "1"}, {"b", "2"}};
    QTest::newRow("two equals keep the middle") << "a=x=y|b=2|" << QList<CampoValor>{{"a", "x"}, {"b", "2"}};
    QTest::newRow("empty value") << "a=|" << QList<CampoValor>{{"a", ""}};
    QTest::newRow("piece without equals joins its value") << "nota=uno|dos|b=2|"
                                                           << QList<CampoValor>{{"nota", "uno dos"}, {"b", "2"}};
    QTest::newRow("quotes and blanks kept") << "apellidos=O'Brien  Ruiz|"
                                            << QList<CampoValor>{{"apellidos", "O'Brien  Ruiz"}};
}

void tst_Grabacion::readsFieldLists()
{
    QFETCH(QString, lista);
    QFETCH(QList<CampoValor>, campos);
    QCOMPARE(Grabacion_BD::LeerCampos(lista), campos);
}

void tst_Grabacion::refusesBrokenFieldLists_data()
{
    QTest::addColumn<QString>("lista");
    QTest::newRow("empty") << "";
    QTest::newRow("only bars") << "||";
    QTest::newRow("no closing bar at all") << "empleado=0";
    QTest::newRow("first without equals") << "empleado|a=1|";
}

void tst_Grabacion::refusesBrokenFieldLists()
{
    QFETCH(QString, lista);
    QVERIFY_THROWS_EXCEPTION(DbError, Grabacion_BD::LeerCampos(lista));
}

void tst_Grabacion::bindsByColumnType_data()
{
    QTest::addColumn<QString>("tipo"); // as an engine declares it
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QVariant>("ligado"); // invalid = refused

    QTest::newRow("double 12,5") << "REAL" << "12,5" << QVariant(12.5);
    QTest::newRow("pg double 12,5") << "float8" << "12,5" << QVariant(12.5);
    QTest::newRow("single like double") << "float4" << "12,5" << QVariant(12.5);
    QTest::newRow("numeric 12,5") << "numeric" << "12,5" << QVariant(12.5);
    QTest::newRow("currency keeps text") << "money" << "12,5" << QVariant(QStringLiteral("12,5"));
    QTest::newRow("text keeps text") << "VARCHAR(50)" << "12,5" << QVariant(QStringLiteral("12,5"));
    QTest::newRow("citext keeps quote") << "citext" << "O'Brien" << QVariant(QStringLiteral("O'Brien"));
    QTest::newRow("empty text stays empty") << "TEXT" << "" << QVariant(QStringLiteral(""));
    QTest::newRow("long") << "INTEGER" << "42" << QVariant(qlonglong(42));
    QTest::newRow("bit true") << "int2" << "True" << QVariant(-1);
    QTest::newRow("long given text") << "INTEGER" << "1; drop table x" << QVariant();
    QTest::newRow("long given decimal comma") << "int4" << "12,5" << QVariant();
    QTest::newRow("double given text") << "REAL" << "doce" << QVariant();
    QTest::newRow("date dd/mm/yyyy") << "DATETIME" << "03/04/2026"
                                     << QVariant(QDateTime(QDate(2026, 4, 3), QTime(0, 0)));
    QTest::newRow("timestamp with time") << "timestamp" << "03/04/2026 10:30:00"
                                         << QVariant(QDateTime(QDate(2026, 4, 3), QTime(10, 30)));
    QTest::newRow("date given text") << "DATETIME" << "mañana" << QVariant();
}

void tst_Grabacion::bindsByColumnType()
{
    QFETCH(QString, tipo);
    QFETCH(QString, valor);
    QFETCH(QVariant, ligado);
    const auto clase = Grabacion_BD::ClaseDe(TableColumns::typeOf(tipo));
    if (!ligado.isValid()) {
        QVERIFY_THROWS_EXCEPTION(DbError, Grabacion_BD::ValorCampo(clase, valor));
        return;
    }
    const QVariant v = Grabacion_BD::ValorCampo(clase, valor);
    QCOMPARE(v.typeId(), ligado.typeId());
    QCOMPARE(v, ligado);
}

namespace {

void terminals(Connection &c)
{
    createTable(c, QStringLiteral("opciones_terminal"),
                {{"Identificador", "text(20)"}, {"Id_Color", "long"}, {"Empleado", "long"}, {"Tienda", "text(50)"},
                 {"Terminal", "text(10)"}});
    for (const char *id : {"1234AB", "1234CD"})
        c.execute(QStringLiteral("insert into opciones_terminal (Identificador, Empleado, Tienda) values (?, ?, ?)"),
                  {QString::fromLatin1(id), 5, QStringLiteral("X")});
}

Condicion terminal(const char *id)
{
    return {QStringLiteral("identificador = ?"), {QString::fromLatin1(id)}};
}

} // namespace

void tst_Grabacion::terminalEmployeeUpdatesOneRowAndEmptiesTienda()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);

    Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
        .Update_BD_Local(c, QStringLiteral("opciones_terminal"), QStringLiteral("empleado=0|"), {}, terminal("1234AB"));

    Recordset rs = c.query(QStringLiteral("select identificador, empleado, tienda from opciones_terminal "
                                          "order by identificador"));
    QCOMPARE(rs.integer(QStringLiteral("empleado"), -1), 0);
    QVERIFY(!rs.isNull(QStringLiteral("tienda")));
    QCOMPARE(rs.text(QStringLiteral("tienda")), QString());
    rs.moveNext();
    QCOMPARE(rs.integer(QStringLiteral("empleado")), 5);
    QCOMPARE(rs.text(QStringLiteral("tienda")), QStringLiteral("X"));

    // Every row only when asked for.
    Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
        .Update_BD_Local(c, QStringLiteral("OPCIONES_TERMINAL"), QStringLiteral("Empleado=9|"), {},
                         Condicion::TodasLasFilas());
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal where empleado = 9")).toInt(), 2);
}

void tst_Grabacion::nothingIsWrittenWhenTheCallIsRefused()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);
    Grabacion_BD principal(OpcionesGrabacion::para(Programa::Principal));
    const QString tabla = QStringLiteral("opciones_terminal");

    // A name the table lacks, after a good one.
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Update_BD_Local(c, tabla, QStringLiteral("empleado=1|nada=2|"), {},
                                                                terminal("1234AB")));
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Insert_BD_Local(c, tabla,
                                                                QStringLiteral("identificador=ZZ|nada=2|")));
    // No condition is no licence to change every row.
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Update_BD_Local(c, tabla, QStringLiteral("empleado=1|"), {}, {}));
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Delete_BD_Local(c, tabla, {QStringLiteral("  "), {}}));
    // A value the column cannot take.
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Update_BD_Local(c, tabla, QStringLiteral("empleado=1 or 1=1|"), {},
                                                                terminal("1234AB")));
    // A table that does not exist, or a name that is no table name.
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Insert_BD_Local(c, QStringLiteral("nada"), QStringLiteral("a=1|")));
    QVERIFY_THROWS_EXCEPTION(DbError, principal.Delete_BD_Local(c, QStringLiteral("opciones_terminal; delete from x"),
                                                                terminal("1234AB")));

    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal")).toInt(), 2);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal where empleado = 5 and tienda = 'X'"))
                 .toInt(),
             2);
}

void tst_Grabacion::valuesAreStoredAsTyped()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    createTable(c, QStringLiteral("Clientes"),
                {{"Codigo", "long"}, {"Nombre", "text(50)"}, {"Apellidos", "text(50)"}, {"Descuento", "double"},
                 {"Puntos", "single"}, {"Alta", "date"}, {"Baja", "bit"}});
    Grabacion_BD clientes(OpcionesGrabacion::para(Programa::Clientes));
    clientes.Insert_BD_Local(c, QStringLiteral("clientes"),
                             QStringLiteral("codigo=7|nombre=12,5|apellidos=O'Brien -- '; x=y|descuento=12,5|"
                                            "puntos=3,25|alta=03/04/2026|baja=False|"));
    Recordset rs = c.query(QStringLiteral("select * from clientes"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.integer(QStringLiteral("codigo")), 7);
    QCOMPARE(rs.text(QStringLiteral("nombre")), QStringLiteral("12,5"));
    QCOMPARE(rs.text(QStringLiteral("apellidos")), QStringLiteral("O'Brien -- '; x"));
    QCOMPARE(rs.number(QStringLiteral("descuento")), 12.5);
    QCOMPARE(rs.number(QStringLiteral("puntos")), 3.25);
    QCOMPARE(rs.value(QStringLiteral("alta")).toDate(), QDate(2026, 4, 3));
    QCOMPARE(rs.integer(QStringLiteral("baja"), 99), 0);

    clientes.Update_BD_Local(c, QStringLiteral("clientes"), QStringLiteral("apellidos=D'Angelo|descuento=0,75|"), {},
                             {QStringLiteral("codigo = ?"), {7}});
    rs.requery();
    QCOMPARE(rs.text(QStringLiteral("apellidos")), QStringLiteral("D'Angelo"));
    QCOMPARE(rs.number(QStringLiteral("descuento")), 0.75);
}

void tst_Grabacion::insertsWithOrWithoutTheStoreColumn()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);
    createTable(c, QStringLiteral("Clientes"), {{"Codigo", "long"}, {"Nombre", "text(50)"}});

    Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
        .Insert_BD_Local(c, QStringLiteral("opciones_terminal"), QStringLiteral("Identificador=99ZZ|empleado=3|"),
                         QStringLiteral("Servidor"));
    QCOMPARE(c.scalar(QStringLiteral("select tienda from opciones_terminal where identificador = ?"),
                      {QStringLiteral("99ZZ")})
                 .toString(),
             QStringLiteral("Servidor"));

    // Principal's writer needs the store column; Clientes' never names it.
    QVERIFY_THROWS_EXCEPTION(DbError, Grabacion_BD(OpcionesGrabacion::para(Programa::Principal))
                                          .Insert_BD_Local(c, QStringLiteral("clientes"),
                                                           QStringLiteral("codigo=1|nombre=Ana|")));
    Grabacion_BD(OpcionesGrabacion::para(Programa::Clientes))
        .Insert_BD_Local(c, QStringLiteral("clientes"), QStringLiteral("codigo=1|nombre=Ana|"), QStringLiteral("x"));
    QCOMPARE(c.scalar(QStringLiteral("select nombre from clientes where codigo = 1")).toString(), QStringLiteral("Ana"));
}

void tst_Grabacion::deletesOnlyWhatTheConditionNames()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    Connection &c = openConexion(inst, engine);
    terminals(c);
    Grabacion_BD g(OpcionesGrabacion::para(Programa::Principal));
    g.Delete_BD_Local(c, QStringLiteral("opciones_terminal"), terminal("1234CD"));
    QCOMPARE(c.scalar(QStringLiteral("select identificador from opciones_terminal")).toString(),
             QStringLiteral("1234AB"));
    g.Delete_BD_Local(c, QStringLiteral("opciones_terminal"), Condicion::TodasLasFilas());
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from opciones_terminal")).toInt(), 0);
}

void tst_Grabacion::auditRowOnlyForAChangeAndOnlyInPrincipal()
{
    TEZ_FETCH_ENGINE(engine);
    TestInstallation inst;
    inst.clock().set(QDateTime(QDate(2026, 4, 3), QTime(10, 30, 15)));
    Connection &c = openConexion(inst, engine);
    createTable(c, QStringLiteral("Clientes"),
                {{"CodigoCliente", "long"}, {"Nombre", "text(50)"}, {"Apellidos", "text(50)"}, {"Tienda", "text(50)"}});
    QList<QPair<QString, QString>> incidencias = {{"Fecha", "date"}, {"Hora", "text(10)"}, {"Cod_Incidencia", "long"},
                                                  {"Tabla", "text(50)"}, {"CodTabla", "text(255)"}};
    for (const char *n : {"1", "2", "3"}) {
        incidencias.append({QStringLiteral("Dato%1").arg(n), QStringLiteral("text(50)")});
        incidencias.append({QStringLiteral("Dato%1_Anterior").arg(n), QStringLiteral("text(50)")});
        incidencias.append({QStringLiteral("Dato%1_Nuevo").arg(n), QStringLiteral("text(50)")});
    }
    incidencias.append({QStringLiteral("TextoLibreIncidencia"), QStringLiteral("text(255)")});
    createTable(c, QStringLiteral("Incidencias"), incidencias);
    c.execute(QStringLiteral("insert into clientes values (7, 'Ana', 'Ruiz', '')"));
    const Condicion cliente{QStringLiteral("codigocliente = ?"), {7}};
    const QString detalle = QStringLiteral("Nombre|Apellidos|CodigoCliente|");

    Grabacion_BD principal(OpcionesGrabacion::para(Programa::Principal));
    // Same values, other letter case and blanks: no change, no audit row.
    principal.Update_BD_Local(c, QStringLiteral("clientes"), QStringLiteral("nombre=ANA|apellidos= ruiz |codigocliente=7|"), {}, cliente,
                              -1, QStringLiteral("1"), detalle, QStringLiteral("libre"));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from incidencias")).toInt(), 0);

    principal.Update_BD_Local(c, QStringLiteral("clientes"), QStringLiteral("nombre=Eva|apellidos=Ruiz|codigocliente=7|"), {}, cliente,
                              -1, QStringLiteral("1"), detalle, QStringLiteral("libre"));
    Recordset rs = c.query(QStringLiteral("select * from incidencias"));
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.value(QStringLiteral("fecha")).toDate(), QDate(2026, 4, 3));
    QCOMPARE(rs.text(QStringLiteral("hora")), QStringLiteral("10:30:15"));
    QCOMPARE(rs.integer(QStringLiteral("cod_incidencia")), 1);
    QCOMPARE(rs.text(QStringLiteral("tabla")), QStringLiteral("clientes"));
    QCOMPARE(rs.text(QStringLiteral("codtabla")), QStringLiteral("codigocliente = 7"));
    QCOMPARE(rs.text(QStringLiteral("dato1")).toLower(), QStringLiteral("nombre"));
    QCOMPARE(rs.text(QStringLiteral("dato1_anterior")), QStringLiteral("ANA")); // stored before: the audit comes first
    QCOMPARE(rs.text(QStringLiteral("dato1_nuevo")), QStringLiteral("Eva"));
    QCOMPARE(rs.text(QStringLiteral("dato3_anterior")), QStringLiteral("7"));
    QCOMPARE(rs.text(QStringLiteral("textolibreincidencia")), QStringLiteral("libre"));

    // Clientes' writer never audits, whatever it is asked.
    Grabacion_BD(OpcionesGrabacion::para(Programa::Clientes))
        .Update_BD_Local(c, QStringLiteral("clientes"), QStringLiteral("nombre=Luz|"), {}, cliente, -1,
                         QStringLiteral("1"), detalle, {});
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from incidencias")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select nombre from clientes")).toString(), QStringLiteral("Luz"));
}

QTEST_MAIN(tst_Grabacion)
#include "tst_grabacion.moc"
