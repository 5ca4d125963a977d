#pragma once

#include <QString>

// What every program sets up before its first screen: the fonts the installation guarantees
// (Fonts) and Qt's own texts (its dialogs, tool tips and tool bars) in Spanish, the language of
// the interface. The screenshot tool and the layout check set up the same.
//
// Only the language changes: the number and date texts of the programs keep following the
// computer's regional settings (Platform::locale, QLocale::system()).
namespace Appearance {

// The programs' own Spanish texts for Qt's words that Debian's catalogue lacks, installed in
// the program folder.
inline constexpr char QtExtraTranslation[] = "qt_extra_es.qm";

// Every file dialog, Qt's own included, is Qt's dialog (translated, whatever the desktop offers
// instead) with its files' dates in Spanish.
//
// Call once, after the QApplication exists and before anything prints. `programFolder` holds
// QtExtraTranslation (empty: the folder of the running program). Returns false when a Spanish
// catalogue is missing (Qt's texts it would give then stay English; a warning is logged).
bool install(const QString &programFolder = {});

} // namespace Appearance
