// Principal: the main back-office program.
#include "Arranque.h"
#include "ErrorLog.h"
#include "Platform.h"
#include "WindowRegistry.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Principal"));
    InstalarAvisoFallos();
    Platform &platform = Platform::current();
    // The other programs ask after our windows ("Principal" among them) through the registry.
    platform.windowRegistry().announce(QStringLiteral("Principal"));
    if (Main() != FinArranque::Menu)
        return 0;
    return app.exec();
}
