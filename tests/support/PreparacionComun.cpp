// Linked whole into every test above the platform: their installations report what a screen's
// handler lets out as the programs do, logged and shown.
#include "ErrorLog.h"
#include "TestSupport.h"

namespace {

const bool preparada = [] {
    TestInstallation::preparacion() = &InstalarAvisoFallos;
    return true;
}();

} // namespace
