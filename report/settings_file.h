// The settings file "ZEP.MEM": the remembered table name, index name, all-fields answer and, for a
// compound index, its tag.
#pragma once

#include "report/state.h"

namespace report {

// Sets MS_DBF, MS_INDEX, MS_ALL and MS_TAG from the file, or their defaults where it has none
// (a file written before tags were remembered has no MS_TAG: blank).
void RestoreSettings(State& s);
// Replaces the file with MS_ALL, MS_DBF, MS_INDEX and, when there is one, MS_TAG; when it cannot,
// says why in
// settings_not_saved ("ZEP.MEM not saved: Read-only file system") and leaves the old file whole.
void SaveSettings(State& s);

}  // namespace report
