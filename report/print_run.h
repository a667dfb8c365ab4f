// The print run: the heading, every record, the percentage, and the cancel question.
#pragma once

#include "report/state.h"

namespace report {

// Ends the program through EXIT2DOS, or with an error stop.
[[noreturn]] void PrintRun(State& s);
bool CHECKABORT(State& s);

}  // namespace report
