// Field selection: the operator picks and orders the fields to print by number in a boxed list
// editor (SelectFields, GETLIST, its key handler ACE2, RJUSTDISP).
#pragma once

#include <string>
#include <string_view>

#include "report/state.h"

namespace report {

// The list editor's own state while GETLIST runs, which it hands to its key handler ACE2.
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
int ACE2(State& s, ListEditor& editor, int MODE, int SS_PTR, int WINROW);
bool RJUSTDISP(State& s, std::string& MVARREF);

}  // namespace report
