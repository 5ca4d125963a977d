#pragma once

// What every program sets up before its first screen: the fonts the installation guarantees
// (Fonts) and Qt's own texts (its dialogs, tool tips and tool bars) in Spanish, the language of
// the interface. The screenshot tool and the layout check set up the same.
namespace Appearance {

// Call once, after the QApplication exists. Returns false when Qt's Spanish translation is
// not installed (Qt's own texts then stay English; a warning is logged).
bool install();

} // namespace Appearance
