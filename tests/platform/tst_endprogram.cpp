// Ending the program as the programs do it, without a test's hook: every event loop returns,
// none starts again, and the end code reaches main. Runs on its own, since afterwards no event
// loop of this process runs any more.
#include "Form.h"
#include "Platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

class tst_EndProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leavesTheModalFormAndStartsNoLoopAgain();
};

void tst_EndProgram::leavesTheModalFormAndStartsNoLoopAgain()
{
    Platform platform;
    Platform::setCurrent(&platform);
    QVERIFY(!platform.ending());

    Form aviso;
    FormSpec diseno;
    diseno.name = QStringLiteral("frmAviso");
    aviso.build(diseno, {});
    // Its button ends the program from inside a nested loop, as the connection notice does.
    QTimer::singleShot(0, [&] {
        QEventLoop anidado;
        QTimer::singleShot(0, [&] { platform.endProgram(3); });
        anidado.exec();
    });
    // Should the end not leave the form's loop, this closes it, and says so.
    bool rescatado = false;
    QTimer::singleShot(60000, &aviso, [&] {
        rescatado = true;
        static_cast<QDialog &>(aviso).reject();
    });
    aviso.showModal();
    QVERIFY(!rescatado);
    QVERIFY(platform.ending());
    QCOMPARE(platform.endCode(), 3);

    // A message box or a wait opened on the way out returns at once.
    QEventLoop despues;
    QTimer::singleShot(2000, &despues, [&] { despues.exit(99); });
    QCOMPARE(despues.exec(), -1);
    Platform::setCurrent(nullptr);
}

QTEST_MAIN(tst_EndProgram)
#include "tst_endprogram.moc"
