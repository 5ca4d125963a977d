#pragma once

#include "Connection.h"
#include "Form.h"
#include "TestSupport.h"

#include <QList>
#include <QPair>

// A screen built from a layout table given by the test.
class TestForm : public Form
{
public:
    TestForm(const FormSpec &diseno,
             const QVector<ControlSpec> &controls,
             QWidget *parent = nullptr)
        : Form(parent)
    {
        build(diseno, controls);
    }
};

// A form design with a name and the reference size.
FormSpec testFormSpec(const QString &name, int width = 15360, int height = 11280);

// Creates a table with Access column types mapped by the connection's dialect.
void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &columns);

// Creates a table of the shared database as the catalogue has it after the upgrade (every
// column, the later ones too).
void createCatalogueTable(Connection &c, const QString &name);

// Registers "hosteleria" on a fresh database of the engine and opens Conexion on it.
Connection &openConexion(TestInstallation &inst, TestEngine engine);
