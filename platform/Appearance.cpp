#include "Appearance.h"

#include "Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmapCache>
#include <QTranslator>

#include <clocale>

namespace Appearance {

namespace {

const QLocale &spanish()
{
    static const QLocale es(QLocale::Spanish, QLocale::Spain);
    return es;
}

// The print system words what a printer's driver offers (its options, paper sizes and trays)
// in the language of the process's messages: Spanish, like everything else the programs show.
// Only that category changes; the computer's numbers and dates (LC_NUMERIC, LC_TIME) stay.
void messagesInSpanish()
{
    qputenv("LC_MESSAGES", "es_ES.UTF-8");
    // Where no Spanish locale is generated the print system reads the variable, but only while
    // the category says "C".
    if (!std::setlocale(LC_MESSAGES, "es_ES.UTF-8"))
        std::setlocale(LC_MESSAGES, "C");
}

bool installTranslator(const QString &file, const QString &folder)
{
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(file, folder)) {
        qWarning("Spanish translation %s is not installed in %s",
                 qPrintable(file),
                 qPrintable(QDir::toNativeSeparators(folder)));
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    return true;
}

// The file model writes its dates in the computer's settings (and in English on a computer
// left at "C"); the dialog shows them in Spanish.
class SpanishDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        constexpr int DateColumn = 3;
        if (role == Qt::DisplayRole && index.column() == DateColumn)
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel()))
                return spanish().toString(files->lastModified(mapToSource(index)),
                                          QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

void prepare(QFileDialog &dialog)
{
    if (!dynamic_cast<SpanishDates *>(dialog.proxyModel()))
        dialog.setProxyModel(new SpanishDates(&dialog));
}

// Qt's own code opens file dialogs too (the print dialog's "..."): each gets its Spanish dates
// as it is shown, whoever made it.
class FileDialogs : public QObject
{
public:
    explicit FileDialogs(QObject *parent)
        : QObject(parent)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("Appearance::FileDialogs"); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                prepare(*dialog);
        return false;
    }
};

} // namespace

bool install(const QString &programFolder)
{
    Fonts::install();
    messagesInSpanish();
    // Qt's widgets and the file types' names speak the interface's language; the programs'
    // own number and date texts go through Formats in the computer's locale.
    QLocale::setDefault(spanish());
    // A desktop's own dialogs would speak the desktop's language, and their dates could not be
    // reached.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app->findChild<QObject *>(FileDialogs::name(), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new FileDialogs(app));
    // The style keeps what it draws in Qt's pixmap cache under a text naming the control's
    // palette, and a button coloured by a style sheet gets a palette of its own at every paint
    // (a screen made anew, at every opening): each paint adds a text that is never asked again.
    // Once the cache is full, Qt 6.4's keeps every such text of a pixmap it let go, some 170
    // bytes a paint for as long as the program runs. Without it the style draws each time.
    QPixmapCache::setCacheLimit(0);
    // Debian's qt6-translations-l10n, then ours for what it lacks: the later one is asked first.
    const bool qt = installTranslator(QStringLiteral("qtbase_es"),
                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    const bool extra = installTranslator(
        QLatin1String(QtExtraTranslation),
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    return qt && extra;
}

} // namespace Appearance
