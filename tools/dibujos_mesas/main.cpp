#include "DibujosMesas.h"

#include <QGuiApplication>
#include <QTextStream>

// dibujos_mesas FOLDER: writes the table pictures that FOLDER lacks.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "uso: dibujos_mesas CARPETA\n";
        return 2;
    }
    return DibujosMesas::instalar(args.at(1)) == 0 ? 0 : 1;
}
