// A whole run of the report program in memory, and the small tables the flow tests open.
#include <utility>
#include <vector>

#include "report/main_flow.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace flow_test {

// A raw entry of 0 also counts as pending. It stands for one look that finds nothing, and it
// leaves the queue only when ReadKey(false) takes it.
bool HookedTerminal::InputMayBePending() {
  return !raw.empty() || MemoryTerminal::InputMayBePending();
}

int HookedTerminal::ReadKey(bool wait) {
  // Scripted keys come first: raw is used only by a look that does not wait and finds no burst key
  // pending. With raw = {0, Esc}, the first such look returns 0 and the second returns Esc. Raw
  // keys return here, so on_key does not see them.
  if (!wait && PendingKeys() == 0 && !raw.empty()) {
    int key = raw.front();
    raw.pop_front();
    return key;
  }
  int key = MemoryTerminal::ReadKey(wait);
  // The hook runs before the key is handed back, so a file it writes or removes has already
  // changed when the program acts on that key.
  if (key != 0 && on_key) on_key(key);
  return key;
}

// Members are built in the order the header declares them, so the terminal, printer, console,
// files and table all exist before the state that refers to them. Moving `state` up in the struct
// would break that.
FlowRun::FlowRun(table::IndexKind kind, files::MemoryFileSystem* memory)
    : console(std::make_unique<console::Console>(terminal)),
      files(memory != nullptr ? static_cast<files::FileSystem&>(*memory)
                              : fixtures::CurrentDirectory()),
      table(kind, files),
      state(*console, memory_printer, table, files) {
  // Each record line goes to the printer before the next check, so that a test sees the paper
  // and the screen after every record; the tests of the queue itself say otherwise.
  state.stream.SetQueueBytes(1);
}

void FlowRun::Run() {
  RunStep([](report::State& s) { report::RunMain(s); });
}

// Only ProgramEnd counts as an ending; other exceptions pass through to the test. A step that
// returns leaves `ended` and `end` untouched, so they may still describe an earlier step.
bool FlowRun::RunStep(const std::function<void(report::State&)>& step) {
  try {
    step(state);
  } catch (const console::ProgramEnd& e) {
    ended = true;
    end = e;
    return true;
  }
  return false;
}

// The result points into the terminal's own frames, so it must not be used after the run is gone.
const console::Snapshot* FlowRun::SnapshotWith(int row, std::string_view text) const {
  for (const console::Snapshot& frame : terminal.snapshots()) {
    if (frame.RowText(row).find(text) != std::string::npos) return &frame;
  }
  return nullptr;
}

const console::Snapshot* FlowRun::SnapshotWithText(std::string_view text) const {
  for (const console::Snapshot& frame : terminal.snapshots()) {
    for (int row = 0; row < console::kRows; ++row) {
      if (frame.RowText(row).find(text) != std::string::npos) return &frame;
    }
  }
  return nullptr;
}

void WriteSmallTable(const std::string& name, files::MemoryFileSystem* into) {
  fixtures::WriteTable(
      name + ".DBF", {{"NAME", 'C', 10}, {"QTY", 'N', 5}, {"NOTE", 'M', 10}},
      {{false, {"Pear", "3", "ripe"}}, {true, {"Apple", "7", ""}}, {false, {"Cherry", "12", ""}}},
      into);
}

void WriteSmallIndex(const std::string& path, table::IndexKind kind,
                     files::MemoryFileSystem* into) {
  // Keys are padded to the field's ten columns and listed in ascending order, each with its record
  // number. Apple is record 2, the one marked deleted, so the index still leads to a record that a
  // report must skip.
  std::vector<std::pair<std::string, uint32_t>> keys = {
      {"Apple     ", 2}, {"Cherry    ", 3}, {"Pear      ", 1}};
  if (kind == table::IndexKind::kNtx) {
    fixtures::WriteNtx(path, "NAME", 10, keys, 0, into);
  } else {
    fixtures::WriteNdx(path, "NAME", 10, keys, 0, 0, into);
  }
}

std::string Trimmed(const console::Snapshot& frame, int row) {
  std::string text = frame.RowText(row);
  // On a blank row nothing is found, and npos + 1 wraps to 0, so the whole row is erased and the
  // result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace flow_test
