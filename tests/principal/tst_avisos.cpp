/*
 * Checks how notices are read. LeerMensajeAz picks a message from a Mensajes table, taking the row
 * for the given series over the ALL row. ObtenerSerieAzure finds a series among the C1 rows of
 * relaciones_fijas. The banner helpers pad a text and rotate it, and LeerMensajeAzEnSegundoPlano
 * hands its result to a callback without holding up the caller. Each test builds its own
 * TestInstallation, so sources and tables never carry over from one case to the next.
 */
#include "Avisos.h"
#include "Connection.h"
#include "MuteServer.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using AvisoRows = QList<QPair<QString, QVariant>>;

namespace {
// The stand-in for the remote notices database.
void notices(TestInstallation &inst, const QList<QPair<QString, QVariant>> &rows)
{
    // The source is registered first so that the connection below can open it by the same name. An
    // empty rows list still leaves an empty Mensajes table, which the "nothing at all" row relies
    // on.
    inst.addSqliteSource(OrigenDatosMensajes());
    Connection c;
    QVERIFY(c.open(OrigenDatosMensajes()));
    c.execute(QStringLiteral("create table Mensajes (serie varchar(20), mensaje varchar(250))"));
    for (const auto &[serie, mensaje] : rows)
        c.execute(QStringLiteral("insert into Mensajes values (?, ?)"), {serie, mensaje});
}
} // namespace

class tst_Avisos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noticeForTheSeries_data();
    void noticeForTheSeries();
    void seriesComesFromTheTerminalsC1Row();
    void noSourceOrNoTableGivesNoNotice();
    void bannerReturnsToItsStart();
    void unreachableServerNeverHoldsTheCaller();
};

void tst_Avisos::noticeForTheSeries_data()
{
    QTest::addColumn<QString>("serie");
    QTest::addColumn<AvisoRows>("rows");
    QTest::addColumn<QString>("expected");
    using Rows = QList<QPair<QString, QVariant>>;
    QTest::newRow("series preferred")
        << "S7" << Rows{{"ALL", "Para todos"}, {"S7", "Solo S7"}} << "Solo S7";
    QTest::newRow("series without notice")
        << "S8" << Rows{{"ALL", "Para todos"}, {"S7", "Solo S7"}} << "Para todos";
    QTest::newRow("no series") << "" << Rows{{"ALL", "Para todos"}} << "Para todos";
    // A NULL message in the series row gives an empty result instead of falling back to the ALL
    // row.
    QTest::newRow("null in series row")
        << "S7" << Rows{{"ALL", "Para todos"}, {"S7", QVariant()}} << "";
    QTest::newRow("null for all") << "" << Rows{{"ALL", QVariant()}} << "";
    QTest::newRow("nothing at all") << "S7" << Rows{} << "";
    // A single quote in the series must still match its own row and must not break the query.
    QTest::newRow("quote in the series")
        << "O'Brien" << Rows{{"O'Brien", "Con comilla"}} << "Con comilla";
}

void tst_Avisos::noticeForTheSeries()
{
    QFETCH(QString, serie);
    QFETCH(AvisoRows, rows);
    QFETCH(QString, expected);
    TestInstallation inst;
    notices(inst, rows);
    QCOMPARE(LeerMensajeAz(serie), expected);
}

void tst_Avisos::seriesComesFromTheTerminalsC1Row()
{
    TestInstallation inst;
    Connection c;
    QVERIFY(c.openSqliteFile(inst.path() + QStringLiteral("/h.db"), true));
    const Dialect &d = c.dialect();
    // Column types come from the connection's dialect instead of being written literally into the
    // statement.
    c.execute(
        QStringLiteral("create table relaciones_fijas (Indice %1, DatoN %2, DatoA %1, Otros %1)")
            .arg(d.columnType(QStringLiteral("text(50)")), d.columnType(QStringLiteral("double"))));
    c.execute(QStringLiteral("insert into relaciones_fijas values ('C1', 0, 'S7', '12345ABC')"));
    c.execute(QStringLiteral("insert into relaciones_fijas values ('C1', 0, null, '999XYZ')"));
    // The key is matched against Otros regardless of case ("12345abc" finds '12345ABC'). A row
    // whose DatoA is null gives an empty string, and so does a key with no row.
    QCOMPARE(ObtenerSerieAzure(c, QStringLiteral("12345abc")), QStringLiteral("S7"));
    QCOMPARE(ObtenerSerieAzure(c, QStringLiteral("999XYZ")), QString());
    QCOMPARE(ObtenerSerieAzure(c, QStringLiteral("otro")), QString());
}

void tst_Avisos::noSourceOrNoTableGivesNoNotice()
{
    TestInstallation inst;
    QCOMPARE(LeerMensajeAz(QStringLiteral("S7")), QString());
    // A source that exists but has no Mensajes table also gives an empty notice and does not raise
    // an error.
    inst.addSqliteSource(OrigenDatosMensajes()); // a database without the table
    QCOMPARE(LeerMensajeAz(QStringLiteral("S7")), QString());
}

void tst_Avisos::bannerReturnsToItsStart()
{
    const QString start = TextoInicialBanner(QStringLiteral("Nueva version"));
    // The start text is 60 spaces followed by the 13 characters of the text, 73 in all.
    QCOMPARE(start.size(), 60 + 13);
    QVERIFY(start.startsWith(QString(60, QLatin1Char(' '))));
    QString t = start;
    t = RotarTextoBanner(t);
    // The start text begins with a space, so dropping the first character and appending a space is
    // also a left rotation by one.
    QCOMPARE(t, start.mid(1) + QLatin1Char(' '));
    // After 72 more rotations, 73 in all (one per character), the text is back at its start and
    // has never equalled it on the way.
    for (int i = 1; i < start.size(); ++i) {
        QVERIFY(t != start);
        t = RotarTextoBanner(t);
    }
    QCOMPARE(t, start);
}

void tst_Avisos::unreachableServerNeverHoldsTheCaller()
{
    TestInstallation inst;
    MuteServer silent;
    QVERIFY(silent.isListening());
    // The notices source points at the listening server, so the read connects and then waits there
    // until hangUp.
    silent.registerSource(OrigenDatosMensajes());
    QObject receiver;
    QString got = QStringLiteral("not called");
    bool called = false;
    LeerMensajeAzEnSegundoPlano(QStringLiteral("S7"), &receiver, [&](const QString &m) {
        got = m;
        called = true;
    });
    // The callback has not run when the call returns, so the read carries on after the caller is
    // free again.
    QVERIFY(!called);
    // The caller has its turn back while the read still waits on the server.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasCaller(), 30000);
    QVERIFY(!called);
    // The server hangs up: no notice, and the caller hears so.
    silent.hangUp();
    // Closing the connection must still reach the callback, with an empty notice.
    QTRY_VERIFY_WITH_TIMEOUT(called, 30000);
    QCOMPARE(got, QString());
}

QTEST_MAIN(tst_Avisos)
#include "tst_avisos.moc"
