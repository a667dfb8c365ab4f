// A whole run of the report program in memory: scripted keys on the in-memory terminal, the
// in-memory printer, a table engine of either kind, and the ending the run threw.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "report/state.h"
#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/memory_terminal.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/printing/memory_printer.h"
#include "runtime/table/table.h"

namespace flow_test {

// The in-memory terminal with a hook called with every key a wait delivers, so that a test can
// change the files of its directory at a chosen moment of the dialogue; and keys typed "between
// records": each look at the keyboard that does not wait takes the next entry of `raw` (0: nothing
// typed at that look), while waits take the scripted bursts as usual.
class HookedTerminal : public console::MemoryTerminal {
 public:
  bool InputMayBePending() override;
  int ReadKey(bool wait) override;

  std::function<void(int key)> on_key;
  std::deque<int> raw;
};

struct FlowRun {
  // A run in the current directory on disk, or in `memory` when it is given (it outlives the run).
  explicit FlowRun(table::IndexKind kind, files::MemoryFileSystem* memory = nullptr);

  // Runs the main procedure to its end; the ending is kept in `end`.
  void Run();
  // Runs `step` (a procedure of the program) and keeps the ending when it throws one; false when
  // it returned.
  bool RunStep(const std::function<void(report::State&)>& step);

  // The first frame shown whose row `row` contains `text`, or null.
  const console::Snapshot* SnapshotWith(int row, std::string_view text) const;
  // The first frame shown that contains `text` on any row, or null.
  const console::Snapshot* SnapshotWithText(std::string_view text) const;

  HookedTerminal terminal;
  printing::MemoryPrinter memory_printer;
  printing::MemoryPrinter* printer = &memory_printer;
  std::unique_ptr<console::Console> console;
  files::FileSystem& files;
  table::Table table;
  report::State state;
  bool ended = false;
  console::ProgramEnd end;
};

// Writes a small table NAME.DBF (fields NAME C 10, QTY N 5, NOTE M) with three records, the second
// marked deleted; on disk, or into `into` when it is given.
void WriteSmallTable(const std::string& name, files::MemoryFileSystem* into = nullptr);
// Writes an index of `kind` on the NAME field of WriteSmallTable's table.
void WriteSmallIndex(const std::string& path, table::IndexKind kind,
                     files::MemoryFileSystem* into = nullptr);

// A row of a frame without its trailing blanks.
std::string Trimmed(const console::Snapshot& frame, int row);

}  // namespace flow_test
