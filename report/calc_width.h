// Report width: the characters one report line takes with the fields chosen so far.
#pragma once

#include "report/state.h"

namespace report {

// Writes the width of the chosen fields at (16, 18).
bool CALCWIDTH(State& s);

}  // namespace report
