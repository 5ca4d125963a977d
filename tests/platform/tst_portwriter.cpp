/*
 * Tests how PortWriter turns a port name into a device and writes to it. COMn and LPTn names, with
 * or without the colon and in any case, become /dev/ttyS(n-1) and /dev/lp(n-1). A NAME=value entry
 * in the computer's settings replaces one port's device, but only with an absolute path that stays
 * inside /dev. Every other name gives an empty path. Writes are checked byte for byte through a
 * pseudo-terminal, and failures are checked to reach the caller as a PortError.
 */
#include "ComputerSettings.h"
#include "PortWriter.h"
#include "Pty.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

class tst_PortWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void devicePaths_data();
    void devicePaths();
    void bytesReachTheDeviceExactly();
    void failuresReachTheCaller_data();
    void failuresReachTheCaller();
};

void tst_PortWriter::devicePaths_data()
{
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("ajuste"); // "NAME=value" in the computer's settings, or ""
    QTest::addColumn<QString>("dispositivo");

    // Devices count from zero: COM1 is ttyS0, so COMn maps to ttyS(n-1).
    QTest::newRow("COM1:") << "COM1:"
                           << ""
                           << "/dev/ttyS0";
    QTest::newRow("com2 without colon") << "com2"
                                        << ""
                                        << "/dev/ttyS1";
    // Both digits are read, so COM10 gives ttyS9 and not COM1's device.
    QTest::newRow("COM10:") << "COM10:"
                            << ""
                            << "/dev/ttyS9";
    QTest::newRow("LPT1:") << "LPT1:"
                           << ""
                           << "/dev/lp0";
    QTest::newRow("LPT2:") << "LPT2:"
                           << ""
                           << "/dev/lp1";
    QTest::newRow("mapped") << "COM2:"
                            << "COM2=/dev/ttyUSB0"
                            << "/dev/ttyUSB0";
    // A mapping applies only to the port it names; COM1 keeps its default.
    QTest::newRow("mapping of another port") << "COM1:"
                                             << "COM2=/dev/ttyUSB0"
                                             << "/dev/ttyS0";
    QTest::newRow("mapping out of /dev") << "COM2:"
                                         << "COM2=/tmp/cajon"
                                         << "";
    // The path begins with /dev/ but climbs out through "..", and it is still refused, so a prefix
    // alone does not pass a mapping.
    QTest::newRow("mapping climbing out") << "COM2:"
                                          << "COM2=/dev/../etc/passwd"
                                          << "";
    QTest::newRow("relative mapping") << "COM2:"
                                      << "COM2=ttyUSB0"
                                      << "";
    QTest::newRow("USB") << "USB"
                         << ""
                         << "";
    // Numbering starts at 1, so COM0 has no device.
    QTest::newRow("COM0:") << "COM0:"
                           << ""
                           << "";
    // A device path given as the port name is not passed through.
    QTest::newRow("path") << "/dev/ttyS0"
                          << ""
                          << "";
    // Anything after the colon makes the whole name invalid.
    QTest::newRow("port with a path") << "COM1:/../../etc/passwd"
                                      << ""
                                      << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void tst_PortWriter::devicePaths()
{
    QFETCH(QString, puerto);
    QFETCH(QString, ajuste);
    QFETCH(QString, dispositivo);
    TestInstallation inst;
    // The setting is split at the first '=': section 0 is the name and section 1 onward is the
    // value.
    if (!ajuste.isEmpty())
        QVERIFY(inst.platform().computerSettings().GuardarDato(
            ajuste.section(QLatin1Char('='), 0, 0), ajuste.section(QLatin1Char('='), 1)));
    // The writer is built only after the mapping is saved.
    QCOMPARE(PortWriter().devicePath(puerto), dispositivo);
}

void tst_PortWriter::bytesReachTheDeviceExactly()
{
    TestInstallation inst;
    Pty pty;
    QVERIFY(pty.isOpen());
    // COM2 is mapped onto the pseudo-terminal's device, which lies under /dev and so is accepted
    // as a mapping.
    inst.platform().computerSettings().GuardarDato(QStringLiteral("COM2"), pty.devicePath());
    // Every byte value, the line end and NUL among them, unchanged.
    QByteArray todos;
    for (int i = 0; i < 256; ++i)
        todos.append(char(i));
    // Both the port's CR/LF line end and the NUL byte must pass unchanged, so the write cannot
    // treat the data as text.
    PortWriter().write(QStringLiteral("COM2:"), todos);
    QCOMPARE(pty.read(), todos);
}

void tst_PortWriter::failuresReachTheCaller_data()
{
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("destino"); // mapped device; "file" a plain file under /dev/shm
    QTest::addColumn<QString>("motivo");

    QTest::newRow("no port") << "USB"
                             << ""
                             << "no es un puerto valido";
    // The mapping passes the /dev rule, but opening the missing device fails.
    QTest::newRow("missing device") << "COM3:"
                                    << "/dev/tez-no-existe"
                                    << "No se puede abrir";
    // The mapping is a regular file under /dev, so it passes the path rule and must be refused for
    // not being a device.
    QTest::newRow("plain file") << "COM3:"
                                << "file"
                                << "no es un dispositivo";
}

void tst_PortWriter::failuresReachTheCaller()
{
    QFETCH(QString, puerto);
    QFETCH(QString, destino);
    QFETCH(QString, motivo);
    TestInstallation inst;
    QString archivo;
    // The file is put under /dev/shm because a mapping outside /dev is refused before any device
    // check. Without /dev/shm there is no such place, so the case is skipped.
    if (destino == QLatin1String("file")) {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
            QSKIP("no /dev/shm");
        // The process id keeps the file names of concurrent runs apart.
        archivo = QStringLiteral("/dev/shm/tez-cajon-%1").arg(::getpid());
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is seeded with known content so any truncation or appended byte shows up in the
        // comparison below.
        f.write("antes");
        destino = archivo;
    }
    if (!destino.isEmpty())
        inst.platform().computerSettings().GuardarDato(QStringLiteral("COM3"), destino);
    try {
        // The write must throw; if it returns, the test fails here.
        PortWriter().write(puerto, QByteArray("\x1b\x70\x00", 3));
        QFAIL("no failure");
    } catch (const PortError &e) {
        // The full message is printed when it lacks the expected reason.
        QVERIFY2(e.text().contains(motivo), qPrintable(e.text()));
    }
    if (!archivo.isEmpty()) {
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The plain file must still hold only its seed, neither truncated nor written to.
        QCOMPARE(f.readAll(), QByteArray("antes"));
        f.close();
        QFile::remove(archivo);
    }
    // Nothing is ever created for a port.
    QVERIFY(!QFile::exists(QStringLiteral("/dev/tez-no-existe")));
}

QTEST_MAIN(tst_PortWriter)
#include "tst_portwriter.moc"
