// Report width: the characters one report line takes with the fields chosen so far.
#pragma once

#include "report/state.h"

namespace report {

// Writes at (16, 18) the width of the fields that the entries of `list` (field numbers) name.
bool CALCWIDTH(State& s, const TextList& list);

}  // namespace report
