#include "ScreenFixtures.h"

#include "Conexion.h"

FormSpec testFormSpec(const QString &name, int width, int height)
{
    FormSpec spec;
    spec.name = name;
    spec.caption = name;
    spec.width = width;
    spec.height = height;
    return spec;
}

void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &columns)
{
    QStringList defs;
    for (const auto &[col, type] : columns)
        defs << col + QLatin1Char(' ') + c.dialect().columnType(type);
    c.execute(QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
}

Connection &openConexion(TestInstallation &inst, TestEngine engine)
{
    inst.addSource(QStringLiteral("hosteleria"), engine);
    AbrirConexion();
    Connection &c = Conexion();
    if (!c.isOpen())
        qFatal("cannot open hosteleria: %s", qPrintable(c.lastError()));
    return c;
}
