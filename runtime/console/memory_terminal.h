// A terminal in memory for tests: keys come from a script in bursts, and a snapshot of every
// picture shown is kept, so that a test can look at the screen as the operator saw it at each wait.
#pragma once

#include <array>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/cell_grid.h"
#include "runtime/console/terminal.h"

namespace console {

// One picture of the terminal: the cells and the cursor as shown.
struct Snapshot {
  std::array<Cell, kRows * kCols> cells;
  int row = 0;
  int col = 0;
  bool cursor_visible = true;

  const Cell& At(int r, int c) const { return cells[r * kCols + c]; }
  std::string RowText(int r) const;  // the characters of one row as bytes
};

// The exit status thrown (as ProgramEnd) when the program waits for a key past the script's end.
inline constexpr int kScriptRanOut = 99;

class MemoryTerminal : public Terminal {
 public:
  // Adds one burst: keys typed so fast that all of them are waiting together. A burst becomes
  // available only when the program waits for a key while nothing is pending.
  void AddBurst(std::initializer_list<int> keys);
  void AddBurst(const std::vector<int>& keys);
  // A burst of the bytes of `text`, each byte's code (0..255).
  void Type(std::string_view text);
  // Each key its own burst: typed one at a time, each after the program waited.
  void AddKeys(std::initializer_list<int> keys);

  void Show(const CellGrid& screen) override;
  // Without `wait`, answers only keys of the burst already begun. With `wait` and nothing
  // pending, begins the next burst; when there is none, throws ProgramEnd{kScriptRanOut}.
  int ReadKey(bool wait) override;
  bool InputMayBePending() override;
  // Takes no time of its own: answers a key at once when one may be pending, otherwise that the
  // printer may take bytes again after `wait_step_ms` of the printer's time.
  Wake WaitForKeyOr(int writable_fd, bool watch_keys, int timeout_ms) override;
  void Restore() override { ++restores_; }

  // The time each wait for the printer stands for.
  int wait_step_ms = 100;
  // Off: only the last picture is kept (for long runs, whose pictures would fill the memory).
  bool keep_snapshots = true;

  const std::vector<Snapshot>& snapshots() const { return snapshots_; }
  // The last snapshot taken (a blank one before any was).
  const Snapshot& LastSnapshot() const;
  // Keys of the current burst not yet read, and bursts not yet begun.
  size_t PendingKeys() const { return pending_.size(); }
  size_t BurstsLeft() const { return bursts_.size(); }
  // How often the program asked for a key without waiting while none had been typed: each such
  // call would be a system call on a real terminal.
  int EmptyPolls() const { return empty_polls_; }
  int restores() const { return restores_; }
  // How often the program waited for the printer.
  int printer_waits() const { return printer_waits_; }

 private:
  std::deque<std::vector<int>> bursts_;
  std::deque<int> pending_;
  std::vector<Snapshot> snapshots_;
  Snapshot blank_;
  int empty_polls_ = 0;
  int restores_ = 0;
  int printer_waits_ = 0;
};

}  // namespace console
