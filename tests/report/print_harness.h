// The print run in memory: a table opened from a fixture file in the in-memory directory, FLDS as a
// test sets it, the in-memory printer, and a terminal that can also deliver keys at the print run's
// keyboard checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/report/flow_run.h"

namespace print_test {

struct PrintHarness : flow_test::FlowRun {
  // A run on the tables of `memory`.
  explicit PrintHarness(files::MemoryFileSystem& memory,
                        table::IndexKind kind = table::IndexKind::kNtx)
      : FlowRun(kind, &memory) {}

  // Opens `dbf` without index, sets TOTREC, FLDS (unset entries as nothing) and FLDCNT, and
  // draws the panel's "Percent complete: 0" as the main flow leaves it.
  void Open(const std::string& dbf, const std::vector<std::optional<std::string>>& fields);
  // Runs the print run to its end (it always throws the program's end).
  void Print();
  // Runs HEADING alone with the printer on, then sends what it gathered.
  void Heading();

  // The percentages shown at (14, 18), each time the shown value changed.
  std::vector<int> Percentages() const;
};

}  // namespace print_test
