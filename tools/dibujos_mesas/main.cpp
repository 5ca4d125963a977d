/*
 * Writes each table picture that DibujosMesas lists, as a GIF, into the folder given as the only
 * argument, creating the folder first; it exits 2 on wrong usage, 1 if the folder cannot be made
 * or any picture fails, else 0.
 */
#include "DibujosMesas.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

// dibujos_mesas FOLDER: writes every table picture into FOLDER, replacing what is there.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "uso: dibujos_mesas CARPETA\n";
        return 2;
    }
    const QDir carpeta(args.at(1));
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(carpeta.path()))
        return 1;
    // Failures are counted rather than ending the run, so every remaining picture is still
    // written.
    int fallidos = 0;
    for (const QString &archivo : DibujosMesas::archivos())
        if (!DibujosMesas::escribirGif(carpeta.filePath(archivo), DibujosMesas::dibujo(archivo))) {
            QTextStream(stderr) << carpeta.filePath(archivo) << ": no se puede escribir\n";
            ++fallidos;
        }
    return fallidos == 0 ? 0 : 1;
}
