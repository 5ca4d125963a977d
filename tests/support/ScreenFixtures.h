#pragma once

#include "Connection.h"
#include "Form.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <source_location>

class GridView;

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

// Driving screens by control name, as the user does. A control that is not there is a
// failure of the running test.

// Buttons are clicked; any other control (a label, a frame) takes a left click at its centre.
void clickControl(const Form &f, const QString &name);
// A left click at the widget's centre, as the pointer gives it.
void clickAtCentre(QWidget *w);
// A double click as the window system gives it: press, release, double click, release.
void doubleClickAtCentre(QWidget *w);
// The same on a line of a list, as the pointer gives them.
void clickItem(QListWidget *list, int row);
void doubleClickItem(QListWidget *list, int row);
// The first line of a grid whose `column` shows `value` as text; -1 when none does.
int gridRowOf(const GridView *grid, const QString &column, const QVariant &value);
// A left click on a line of a grid, in its first shown column, scrolled into view.
void clickGridRow(GridView *grid, int row);
// Types `text` key by key into the named box.
void typeInto(const Form &f, const QString &name, const QString &text);
// Gives the box the focus and presses Enter in it.
void pressEnter(QLineEdit *box);
// Waits until `w` is the active window; a failure of the running test when it never is.
bool waitUntilActive(QWidget *w,
                     int ms = 5000,
                     std::source_location where = std::source_location::current());
// The text of the red window of the last logged failure, "" when none was shown.
QString shownErrorText();

// Clicks `button` on each screen named `screen` that comes up while it lives.
class ScreenClicker : public QObject
{
public:
    ScreenClicker(QString screen, QString button);
    // The screens it has clicked on.
    int seen = 0;

private:
    QString m_screen;
    QString m_button;
    QTimer m_timer;
    QPointer<Form> m_last;
};
