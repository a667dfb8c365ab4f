// Report width: the characters one report line takes with the fields chosen so far, written after
// the label "Report width....:" at (16, 18) (CALCWIDTH).
#include "report/calc_width.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "report/field_number.h"
#include "report/print_fields.h"
#include "report/value_text.h"
#include "runtime/base/text.h"
#include "screen/align.h"

namespace report {
namespace {

// Stable step number for the error stop of a damaged memo file.
constexpr int kMemoReadStep = 2;

// The width of the value text of field n's name in the current record; -1 for a number that names
// no field. The report line takes a field by its name, and of two fields with one name the first.
int CountedLength(State& s, int n) {
  if (n < 1 || n > s.table.FieldCount()) return -1;
  if (int first = s.table.FieldNumber(s.table.FieldName(n)); first >= 1) n = first;
  return ValueWidth(FieldValueOrStop(s, n, s.PROCNAME(), kMemoReadStep), WidthFor::kReportWidth);
}

}  // namespace

bool CALCWIDTH(State& s, const TextList& list) {
  long RPTWIDTH = 0;
  int last = std::min(s.MAXFN, static_cast<int>(list.size()));
  for (int CNT = 1; CNT <= last; ++CNT) {
    const std::optional<std::string>& entry = list[CNT - 1];
    if (!entry.has_value() || base::IsBlank(*entry)) continue;
    // An entry that names no field (never accepted by the editor) adds nothing.
    int length = CountedLength(s, EntryFieldNumber(*entry));
    if (length >= 0) RPTWIDTH += length + 1;
  }
  if (RPTWIDTH == 0) RPTWIDTH = 1;

  char text[32];
  std::snprintf(text, sizeof text, "%10ld", RPTWIDTH - 1);
  s.console.grid().Say(16, 18, LJUST(text));
  return s.NULL_;
}

}  // namespace report
