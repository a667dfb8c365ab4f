// The main procedure of the report program and EXIT2DOS, its one clean way out. Every procedure
// that ends the program does so by throwing console::ProgramEnd, caught once in programs/.
#pragma once

#include "report/state.h"

namespace report {

// Start-up, entry form, open, panel, save, field list, print run; never returns.
[[noreturn]] void RunMain(State& s);
// Closes the table, restores the default colour and the cursor, clears the screen, ends (status 0).
[[noreturn]] void EXIT2DOS(State& s);

}  // namespace report
