#pragma once

#include <QString>

// A disk with no room left, as a venue's computer meets it: a small memory file system mounted
// in a mount namespace of the test process's own, which goes with the process; never a
// failure made up in the data layer.

// Gives the process a user and mount namespace of its own, where it may mount file systems
// that nobody else sees. Called at the start of main, before any thread starts.
void entrarEnEspacioPropio();
// Why the process could not have mounts of its own ("" when it has them).
QString sinEspacioPropio();

// A memory file system of `megas` MB mounted on `carpeta` (which must exist) while it lives.
class DiscoPequeno
{
public:
    DiscoPequeno(QString carpeta, int megas);
    ~DiscoPequeno();
    DiscoPequeno(const DiscoPequeno &) = delete;
    DiscoPequeno &operator=(const DiscoPequeno &) = delete;

    // Takes every byte the disk has left but `quedan`.
    void llenar(qint64 quedan = 0);
    // Gives back what llenar() took.
    void vaciar();

private:
    QString relleno() const;

    QString m_carpeta;
};
