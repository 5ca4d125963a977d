// Renders one screen of the suite to a PNG at a chosen screen size, headless:
//   screenshot --screen frmAvisoConexion --size 1024x768 --out aviso.png
//   screenshot --list
#include "Appearance.h"
#include "PantallasRegistradas.h"
#include "Platform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the tool runs without a display, while an explicit
    // QT_QPA_PLATFORM still wins; it must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Appearance::install();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a screen to PNG."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("screen"), QStringLiteral("Screen name."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("size"),
                      QStringLiteral("Screen size WxH."),
                      QStringLiteral("size"),
                      QStringLiteral("1024x768")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the screens.")});
    parser.process(app);

    QTextStream out(stdout);
    if (parser.isSet(QStringLiteral("list"))) {
        for (const QString &name : PantallasRegistradas::nombres())
            out << name << '\n';
        return 0;
    }
    const QString name = parser.value(QStringLiteral("screen"));
    // Exit code 2 marks a usage error and 1 a failed write.
    if (!PantallasRegistradas::nombres().contains(name)) {
        QTextStream(stderr) << "unknown screen: " << name << " (try --list)\n";
        return 2;
    }
    // For "1024x768" the parts give 1024 by 768; "800" or "10x20x30" are rejected by the part
    // count.
    const QStringList wh = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
    if (!size.isValid() || wh.size() != 2) {
        QTextStream(stderr) << "bad size\n";
        return 2;
    }

    // The temporary folder is removed when main returns, so it stays in place for the whole
    // render.
    QTemporaryDir folder;
    Platform platform;
    platform.setProgramFolder(folder.path());
    platform.setScreenSize(size);
    // Ending the program becomes a no-op here, so the render continues past any such request.
    platform.setEndProgram([](int) {});
    // The platform is a local of main, so it outlives the screen created below.
    Platform::setCurrent(&platform);

    QWidget *w = PantallasRegistradas::crear(name);
    // Lets pending show and layout events run before the window is grabbed.
    QApplication::processEvents();
    // The canvas is the whole screen size in dark grey, and the window is painted at its own
    // position, so any area it leaves uncovered shows as background.
    QPixmap shot(size);
    shot.fill(QColor(32, 32, 32));
    {
        QPainter p(&shot);
        p.drawPixmap(w->pos(), w->grab());
    }
    // Without --out the file is the screen name plus .png, in the working directory.
    const QString file = parser.value(QStringLiteral("out")).isEmpty()
                             ? name + QStringLiteral(".png")
                             : parser.value(QStringLiteral("out"));
    if (!shot.save(file)) {
        QTextStream(stderr) << "cannot write " << file << '\n';
        return 1;
    }
    out << file << '\n';
    return 0;
}
