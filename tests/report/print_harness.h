// The print run in memory: a table opened from a fixture file, FLDS as a test sets it, the
// in-memory printer, and a terminal that can also deliver keys at the print run's keyboard checks.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/state.h"
#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/memory_printer.h"
#include "runtime/console/memory_terminal.h"
#include "runtime/table/table.h"

namespace print_test {

// The in-memory terminal, plus keys typed "between records": each look at the keyboard that does
// not wait takes the next entry of `raw` (0: nothing typed at that look). Waits take the scripted
// bursts as usual, and `on_key` sees every key a wait delivers.
class PollTerminal : public console::MemoryTerminal {
 public:
  bool InputMayBePending() override;
  int ReadKey(bool wait) override;

  std::deque<int> raw;
  std::function<void(int key)> on_key;
};

struct PrintHarness {
  explicit PrintHarness(table::IndexKind kind = table::IndexKind::kNtx);

  // Opens `dbf` without index, sets TOTREC, FLDS (unset entries as nothing) and FLDCNT, and
  // draws the panel's "Percent complete: 0" as the main flow leaves it.
  void Open(const std::string& dbf, const std::vector<std::optional<std::string>>& fields);
  // Runs the print run to its end (it always throws the program's end).
  void Print();
  // Runs HEADING alone with the printer on, then sends what it gathered.
  void Heading();

  // The percentages shown at (14, 18), each time the shown value changed.
  std::vector<int> Percentages() const;

  PollTerminal terminal;
  console::MemoryPrinter* printer;  // owned by `console`
  std::unique_ptr<console::Console> console;
  table::Table table;
  report::State state;
  bool ended = false;
  console::ProgramEnd end;
};

}  // namespace print_test
