// How the report program ends, in one place below the stages that call it: EXIT2DOS (the clean
// way out), the stop for a damaged or unsupported file, the stop for damage passed over during the
// report, and the printer prompt. Each ending throws console::ProgramEnd, caught once in programs/.
#pragma once

#include <string_view>

#include "runtime/console/console.h"
#include "runtime/printing/report_stream.h"
#include "runtime/table/status.h"

namespace report {

struct State;

// Closes the table, restores the default colour and the cursor, clears the screen, ends (status 0).
[[noreturn]] void EXIT2DOS(State& s);

// The error stop for a file whose structure turned out damaged (or unsupported), with what is
// wrong on standard error: the record lines queued whole go to the printer first (the one being
// queued does not), so the paper holds a true beginning of the report.
[[noreturn]] void FileStop(State& s, std::string_view procedure, int line,
                           const table::Status& status);

// After the report: when records or memos were passed over for damage, the error stop naming the
// first damaged file met, with what was passed over and why on standard error.
void StopForDamage(State& s, std::string_view procedure, int line);

// The printer prompt for the statement whose byte the printer refused first: returns when the
// operator answers Y; N ends the program.
void PrinterNotReady(console::Console& console, const printing::OutputTag& refused_first);

}  // namespace report
