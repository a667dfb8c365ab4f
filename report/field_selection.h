// Field selection: the operator picks and orders the fields to print by number in a boxed list
// editor (SelectFields, GETLIST, its key handler ACE2, RJUSTDISP), and the numeric reading of a
// field-number entry that the report width shares.
#pragma once

#include <string>
#include <string_view>

#include "report/state.h"

namespace report {

// The list editor's own state while GETLIST runs, seen by ACE2 and CALCWIDTH through
// State::list_editor.
struct ListEditor {
  TextList* ARRAYNAME = nullptr;
  int TR = 0, LC = 0, BR = 0, RC = 0;
  int INITSEL = 1;
  bool REPAINT = false;
  std::string WINDOW3;
};

// Fills FLDS and FLDCNT: all fields, or the ones the operator chooses.
void SelectFields(State& s);
bool GETLIST(State& s, TextList& ARRAYNAME, int TR, int LC, int BR, int RC);
int ACE2(State& s, int MODE, int SS_PTR, int WINROW);
bool RJUSTDISP(State& s, std::string& MVARREF);

// The numeric value of an entry: a decimal number read from its start (leading blanks skipped,
// an optional sign, digits, a decimal point and more digits), stopping at the first character that
// cannot continue it; 0 when there is no number.
double EntryValue(std::string_view text);

// The whole part of EntryValue as a field number; 0 when the value is not within 0..999999.
int EntryFieldNumber(std::string_view text);

}  // namespace report
