#include "Appearance.h"

#include "Fonts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Appearance {

bool install()
{
    Fonts::install();
    // Debian's qt6-translations-l10n; the interface is Spanish whatever the computer's locale.
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Spanish, QLocale::Spain),
                  QStringLiteral("qtbase"),
                  QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Spanish translation (qtbase_es.qm) is not installed");
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace Appearance
