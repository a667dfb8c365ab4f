// The procedures of the report program, one unit each. Every procedure that ends the program
// does so by throwing console::ProgramEnd, caught once in programs/.
#pragma once

#include <string>
#include <string_view>

#include "report/state.h"

namespace report {

// Main flow (main_flow.cc): start-up, entry form, open, panel, save, field list, print run.
[[noreturn]] void RunMain(State& s);
// Closes the table, restores the default colour and the cursor, clears the screen, ends (status 0).
[[noreturn]] void EXIT2DOS(State& s);

// Entry form (entry_form.cc).
void EntryForm(State& s);
// Validation of a name field: false keeps the operator in the field. With CHKEMPTY passed, an empty
// name is refused.
bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT);
bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT, bool CHKEMPTY);

// Settings file (settings_file.cc): "ZEP.MEM".
void RestoreSettings(State& s);
void SaveSettings(State& s);

// Field selection (field_selection.cc): fills FLDS and FLDCNT; may end the program.
void SelectFields(State& s);
bool GETLIST(State& s, TextList& ARRAYNAME, int TR, int LC, int BR, int RC);
int ACE2(State& s, int MODE, int SS_PTR, int WINROW);
bool RJUSTDISP(State& s, std::string& MVARREF);
// Report width (calc_width.cc): writes the width of the chosen fields at (16, 18).
bool CALCWIDTH(State& s);

// Print run (print_run.cc): heading, every record, the percentage; ends through EXIT2DOS.
[[noreturn]] void PrintRun(State& s);
bool CHECKABORT(State& s);
// Report heading (heading.cc).
void HEADING(State& s);

}  // namespace report
