// The list editor's own state while GETLIST runs, seen by its key handler ACE2 and by CALCWIDTH,
// and the numeric reading of a field-number entry that both use.
#pragma once

#include <string>
#include <string_view>

#include "report/state.h"

namespace report {

// Handler modes and answers of the list picker protocol.
inline constexpr int ACE_IDLE = 0;
inline constexpr int ACE_PASTBO = 1;
inline constexpr int ACE_PASTEO = 2;
inline constexpr int ACE_EXCPTN = 3;
inline constexpr int ACE_AVAIL = 4;
inline constexpr int ACE_QUIT = 0;
inline constexpr int ACE_SELECT = 1;
inline constexpr int ACE_CONT = 2;
inline constexpr int ACE_NXMATC = 3;

struct ListEditor {
  TextList* ARRAYNAME = nullptr;
  int TR = 0, LC = 0, BR = 0, RC = 0;
  int INITSEL = 1;
  bool REPAINT = false;
  std::string WINDOW3;
};

// The editor of the GETLIST call in progress, or nullptr outside GETLIST.
ListEditor* ActiveListEditor();

// Makes `editor` the active one for the lifetime of the object, then puts back the previous one
// (also when the program ends from inside the editor).
class ActiveListEditorScope {
 public:
  explicit ActiveListEditorScope(ListEditor& editor);
  ~ActiveListEditorScope();
  ActiveListEditorScope(const ActiveListEditorScope&) = delete;
  ActiveListEditorScope& operator=(const ActiveListEditorScope&) = delete;

 private:
  ListEditor* previous_;
};

// The numeric value of an entry: a decimal number read from its start (leading blanks skipped,
// an optional sign, digits, a decimal point and more digits), stopping at the first character that
// cannot continue it; 0 when there is no number.
double EntryValue(std::string_view text);

// The whole part of EntryValue as a field number; 0 when the value is not within 0..999999.
int EntryFieldNumber(std::string_view text);

// True when the entry holds only blanks (or nothing).
bool IsBlankEntry(std::string_view text);

}  // namespace report
