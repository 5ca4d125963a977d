#pragma once

#include <QString>

// The installation folder: the four programs, Errores.log, fotos/, the reports database, and
// one folder per edition with that edition's database below it. TEZMARIN_HOME moves it; by
// default it is "tezmarin" in the user's XDG data folder ($XDG_DATA_HOME, or
// ~/.local/share). Read afresh at every call.
QString CarpetaInstalacion();

// The folder of an edition's database below the installation folder: the edition's own name,
// except that "RESTAURANTE" keeps its database in "Hosteleria".
QString CarpetaEdicion(const QString &edicion);

// The database file of an edition: <installation folder>/<edition folder>/hosteleria.db.
QString ArchivoBaseEdicion(const QString &edicion);

// The edition this installation carries (the launcher's product, "FASTFOOD").
QString EdicionInstalacion();
