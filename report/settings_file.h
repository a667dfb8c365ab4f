// The settings file "ZEP.MEM": the remembered table name, index name and all-fields answer.
#pragma once

#include "report/state.h"

namespace report {

// Sets MS_DBF, MS_INDEX and MS_ALL from the file, or their defaults where it has none.
void RestoreSettings(State& s);
// Replaces the file with MS_ALL, MS_DBF and MS_INDEX; when it cannot, says why in
// settings_not_saved ("ZEP.MEM not saved: Read-only file system") and leaves the old file whole.
void SaveSettings(State& s);

}  // namespace report
