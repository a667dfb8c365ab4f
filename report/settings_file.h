// Test seam of the settings file "ZEP.MEM" (RestoreSettings and SaveSettings are declared in
// procedures.h): the save's final rename can be replaced to make it fail on purpose.
#pragma once

namespace report::settings_testing {

// Replaces rename(2) in SaveSettings; nullptr puts rename(2) back.
using RenameFunction = int (*)(const char* from, const char* to);
void SetRename(RenameFunction function);

}  // namespace report::settings_testing
