// The in-memory print run harness of the heading and print-run tests.
#include <gtest/gtest.h>

#include "report/heading.h"
#include "report/print_run.h"
#include "tests/report/print_harness.h"

namespace print_test {

void PrintHarness::Open(const std::string& dbf,
                        const std::vector<std::optional<std::string>>& fields) {
  table.SetDeletedHidden(true);
  table::Status status = table.Open(dbf, "");
  // A failed open returns from this method only: the calling test goes on, with TOTREC, FLDS,
  // FLDCNT and the panel not set here.
  ASSERT_TRUE(status.ok()) << status.what();
  state.TOTREC = static_cast<long>(table.RecordCount());
  // The loop below writes by index into these 50 entries, so `fields` may hold at most 50; entries
  // past its end stay unset.
  state.FLDS.assign(50, std::nullopt);
  for (size_t i = 0; i < fields.size(); ++i) state.FLDS[i] = fields[i];
  state.FLDCNT = static_cast<int>(fields.size());
  console->grid().Say(14, 0, "Percent complete: 0");
}

void PrintHarness::Print() {
  RunStep([](report::State& s) { report::PrintRun(s); });
}

void PrintHarness::Heading() {
  state.stream.SetConsole(false);
  state.stream.SetPrinter(true);
  RunStep([](report::State& s) {
    report::HEADING(s);
    s.stream.Flush();
  });
}

std::vector<int> PrintHarness::Percentages() const {
  std::vector<int> shown;
  for (const console::Snapshot& frame : terminal.snapshots()) {
    std::string row = frame.RowText(14);
    if (row.rfind("Percent complete: ", 0) != 0) continue;
    int value = 0;
    // Column 18 is just past the 18-character label; "42" builds 4, then 4 * 10 + 2 = 42.
    for (size_t i = 18; i < row.size() && row[i] >= '0' && row[i] <= '9'; ++i) {
      value = value * 10 + (row[i] - '0');
    }
    // Only neighbouring repeats are dropped: 0, 0, 5, 5, 0 gives 0, 5, 0, so a percentage that
    // falls back still shows.
    if (shown.empty() || shown.back() != value) shown.push_back(value);
  }
  return shown;
}

}  // namespace print_test
