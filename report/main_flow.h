// The main procedure of the report program. Every ending throws console::ProgramEnd (endings.h),
// caught once in programs/.
#pragma once

#include "report/state.h"

namespace report {

// The step number of opening the table, in the run-time prompts and error stops of that step.
inline constexpr int kOpenStep = 9;

// Start-up, entry form, open, panel, save, field list, print run; never returns.
[[noreturn]] void RunMain(State& s);

}  // namespace report
