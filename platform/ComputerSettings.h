#pragma once

#include <QString>

// The per-computer settings: named values whose fields are separated by "|" ("tienda" =
// "T01|Servidor Central"), kept as "name=value" lines of the [Equipo] section of
// `ConfiguracionEquipo.ini` in the suite's settings folder. Names compare without regard to
// case; a value is stored exactly as given.
class ComputerSettings
{
public:
    explicit ComputerSettings(QString folder);

    QString fileName() const;

    // Stores a setting (replacing the old value). False when the file cannot be written, or
    // cannot hold the name or value (a name with "=" or a line end; text that is not valid
    // Unicode).
    bool GuardarDato(const QString &name, const QString &value);
    // Field `field` (counted from 1) of the setting's value; "" when the setting or the
    // field does not exist.
    QString LeerDato(const QString &name, int field) const;
    // The whole value, "" when the setting does not exist.
    QString value(const QString &name) const;

private:
    QString m_folder;
};
