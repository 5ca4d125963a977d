/*
 * Helpers for tests that build screens and drive them as a user would. The schema helpers create
 * tables through a Connection, using either column types the dialect maps or the shared
 * catalogue's definitions, and openConexion() registers and opens the shared connection. The
 * driving helpers find controls by name and send real QTest mouse and key events, so the screen's
 * own event handling runs. A missing control is reported through QVERIFY2, which marks the running
 * test failed and returns from the helper without acting. ScreenClicker polls the top-level
 * windows every 10 ms and clicks a button on each matching screen that it has not clicked yet.
 */
#include "ScreenFixtures.h"

#include "Catalogue.h"
#include "Conexion.h"
#include "ErrorLog.h"
#include "GridModel.h"
#include "GridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <utility>

FormSpec testFormSpec(const QString &name, int width, int height)
{
    FormSpec diseno;
    diseno.name = name;
    // The caption is the name too, so the window title shows the screen's name.
    diseno.caption = name;
    diseno.width = width;
    diseno.height = height;
    return diseno;
}

// Each pair is a column name and an Access type, and becomes "name <dialect's type>" in one create
// statement.
void createTable(Connection &c, const QString &name, const QList<QPair<QString, QString>> &columns)
{
    QStringList defs;
    for (const auto &[col, type] : columns)
        defs << col + QLatin1Char(' ') + c.dialect().columnType(type);
    c.execute(QStringLiteral("create table %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
}

// A name that is not in the catalogue stops the whole test program through qFatal, not just the
// running test.
void createCatalogueTable(Connection &c, const QString &name)
{
    const Catalogue::Table *t = Catalogue::table(Catalogue::Database::Hosteleria, name);
    if (!t)
        qFatal("no table %s in the catalogue", qPrintable(name));
    c.execute(Catalogue::createStatement(*t, c.dialect()));
    // Catalogue columns that the create statement left out are added one by one, matched by name
    // ignoring case, so the table ends up with every column.
    const QList<Catalogue::Column> created = t->createdColumns();
    for (const Catalogue::Column &col : t->columns) {
        const bool there
            = std::any_of(created.cbegin(), created.cend(), [&](const Catalogue::Column &k) {
                  return k.name.compare(col.name, Qt::CaseInsensitive) == 0;
              });
        if (!there)
            c.execute(Catalogue::addColumnStatement(*t, col, c.dialect()));
    }
}

Connection &openConexion(TestInstallation &inst, TestEngine engine)
{
    inst.addSource(QStringLiteral("hosteleria"), engine);
    AbrirConexion();
    Connection &c = Conexion();
    // Without the connection nothing can run, so a failure here stops the program instead of
    // failing a single test.
    if (!c.isOpen())
        qFatal("cannot open hosteleria: %s", qPrintable(c.lastError()));
    return c;
}

void pressEnter(QLineEdit *box)
{
    // The box is focused first so that it is the focus widget when Return arrives, as when the
    // user is typing in it.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
}

ScreenClicker::ScreenClicker(QString screen, QString button)
    : m_screen(std::move(screen))
    , m_button(std::move(button))
{
    // m_last holds the form clicked last, so the same visible form is not clicked again on each
    // tick. A new form with the same name is a different pointer and gets its click, and QPointer
    // clears m_last once that form is destroyed.
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *f = qobject_cast<Form *>(w);
            if (!f || !f->isVisible() || f == m_last || f->formName() != m_screen)
                continue;
            m_last = f;
            ++seen;
            clickControl(*f, m_button);
        }
    });
    m_timer.start();
}

void clickControl(const Form &f, const QString &name)
{
    QWidget *w = f.control(name);
    // On a missing control this records the failure and returns without clicking.
    QVERIFY2(w, qPrintable(name));
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->click();
    else
        clickAtCentre(w);
}

void clickAtCentre(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void doubleClickAtCentre(QWidget *w)
{
    const QPoint centre = w->rect().center();
    // The first press and release make the single click that a real double click begins with,
    // before the double click event and its release.
    QTest::mousePress(w, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(w, Qt::LeftButton, {}, centre, 1);
    QTest::mouseDClick(w, Qt::LeftButton, {}, centre, 1);
    QTest::mouseRelease(w, Qt::LeftButton, {}, centre, 1);
}

void clickItem(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    QVERIFY2(item, "no such line");
    // Scrolling first keeps the item's rectangle inside the viewport, which receives the item
    // view's mouse events.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

int gridRowOf(const GridView *grid, const QString &column, const QVariant &value)
{
    // Values are compared as text, so 5 and "5" match.
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->value(i, column).toString() == value.toString())
            return i;
    return -1;
}

void clickGridRow(GridView *grid, int row)
{
    // -1 from gridRowOf() fails here instead of clicking nowhere.
    QVERIFY2(row >= 0, "no such line");
    int column = 0;
    // Hidden columns have no visual rectangle to click on, so the first visible column is used.
    while (grid->isColumnHidden(column))
        ++column;
    const QModelIndex i = grid->gridModel()->index(row, column);
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

void doubleClickItem(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    QVERIFY2(item, "no such line");
    list->scrollToItem(item);
    const QPoint centre = list->visualItemRect(item).center();
    QWidget *w = list->viewport();
    QTest::mousePress(w, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(w, Qt::LeftButton, {}, centre, 1);
    QTest::mouseDClick(w, Qt::LeftButton, {}, centre, 1);
    QTest::mouseRelease(w, Qt::LeftButton, {}, centre, 1);
}

void typeInto(const Form &f, const QString &name, const QString &text)
{
    auto *box = f.ctl<QLineEdit>(name);
    QVERIFY2(box, qPrintable(name));
    QTest::keyClicks(box, text);
}

bool waitUntilActive(QWidget *w, int ms, std::source_location where)
{
    // The caller's source_location is passed to qVerify, so a failure is reported at the test's
    // own file and line.
    return QTest::qVerify(QTest::qWaitForWindowActive(w, ms),
                          "QTest::qWaitForWindowActive(w, ms)",
                          "the window never became active",
                          where.file_name(),
                          int(where.line()));
}

QString shownErrorText()
{
    frmError *window = VentanaError();
    // With no error window the result is an empty string.
    return window ? window->ctl<QLabel>(QStringLiteral("lblError"))->text() : QString();
}
