// Report width: the characters one report line takes with the fields chosen so far, written after
// the label "Report width....:" at (16, 18) (CALCWIDTH).
#include <algorithm>
#include <cstdio>
#include <string>

#include "report/list_editor.h"
#include "report/procedures.h"
#include "runtime/console/errors.h"
#include "screen/align.h"

namespace report {

namespace {

// The formatter's output is bounded by the cells of the 80 x 25 screen.
constexpr int kMemoCountLimit = 2000;
// Stable step number for the error stop of a damaged memo file.
constexpr int kMemoReadStep = 2;

// The length of the value text of field n's name in the current record; -1 for a number that names
// no field. The report line takes a field by its name, and of two fields with one name the first.
int CountedLength(State& s, int n) {
  if (n < 1 || n > s.table.FieldCount()) return -1;
  if (int first = s.table.FieldNumber(s.table.FieldName(n)); first >= 1) n = first;
  const table::Field& field = s.table.fields()[n - 1];
  switch (field.type) {
    case 'D':
      return 8;
    case 'L':
      return 3;
    case 'M': {
      table::Value value;
      table::Status status = s.table.GetValue(n, &value);
      if (!status.ok()) {
        console::CorruptFileStop(s.console, s.PROCNAME, kMemoReadStep, status.file());
      }
      return std::min(static_cast<int>(value.text.size()), kMemoCountLimit);
    }
    default:  // C and N: the field's length
      return field.length;
  }
}

}  // namespace

bool CALCWIDTH(State& s) {
  ListEditor* editor = ActiveListEditor();
  const TextList& list =
      (editor != nullptr && editor->ARRAYNAME != nullptr) ? *editor->ARRAYNAME : s.FLDNBR;
  long RPTWIDTH = 0;
  int last = std::min(s.MAXFN, static_cast<int>(list.size()));
  for (int CNT = 1; CNT <= last; ++CNT) {
    const std::optional<std::string>& entry = list[CNT - 1];
    if (!entry.has_value() || IsBlankEntry(*entry)) continue;
    // An entry that names no field (never accepted by the editor) adds nothing.
    int length = CountedLength(s, EntryFieldNumber(*entry));
    if (length >= 0) RPTWIDTH += length + 1;
  }
  if (RPTWIDTH == 0) RPTWIDTH = 1;

  char text[32];
  std::snprintf(text, sizeof text, "%10ld", RPTWIDTH - 1);
  s.console.screen().Say(16, 18, LJUST(text));
  return s.NULL_;
}

}  // namespace report
