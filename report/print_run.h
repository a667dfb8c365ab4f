// The print run: the heading, every record, the percentage, and the cancel question; its printer
// prompt.
#pragma once

#include "report/state.h"
#include "runtime/console/report_stream.h"

namespace report {

// Ends the program through EXIT2DOS, or with an error stop.
[[noreturn]] void PrintRun(State& s);
bool CHECKABORT(State& s);
// The printer prompt for the statement whose byte the printer refused first: returns when the
// operator answers Y; N ends the program.
void PrinterNotReady(State& s, const console::OutputTag& refused_first);

}  // namespace report
