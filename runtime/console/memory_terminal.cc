// The in-memory terminal: scripted key bursts in, recorded snapshots out.
#include "runtime/console/memory_terminal.h"

#include "runtime/console/errors.h"

namespace console {

// Scripted bursts queue up until a blocking read finds no key pending, then one burst moves into
// the pending queue and is handed out key by key. Polls and printer waits look only at pending
// keys, so they never begin a burst. Show copies the grid, so later drawing leaves earlier
// snapshots unchanged.
std::string Snapshot::RowText(int r) const {
  std::string text;
  if (r < 0 || r >= kRows) return text;
  for (int c = 0; c < kCols; ++c) text.push_back(static_cast<char>(At(r, c).ch));
  return text;
}

void MemoryTerminal::AddBurst(std::initializer_list<int> keys) { bursts_.emplace_back(keys); }

void MemoryTerminal::AddBurst(const std::vector<int>& keys) { bursts_.push_back(keys); }

void MemoryTerminal::Type(std::string_view text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(static_cast<unsigned char>(c));
  bursts_.push_back(std::move(keys));
}

// After the first of two keys is read, a poll answers 0 until the next blocking read.
void MemoryTerminal::AddKeys(std::initializer_list<int> keys) {
  for (int key : keys) bursts_.push_back({key});
}

void MemoryTerminal::Show(const CellGrid& screen) {
  Snapshot snapshot;
  snapshot.cells = screen.cells();
  snapshot.row = screen.Row();
  snapshot.col = screen.Col();
  snapshot.cursor_visible = screen.CursorVisible();
  // Clearing or growing the vector invalidates references obtained from LastSnapshot().
  if (!keep_snapshots) snapshots_.clear();
  snapshots_.push_back(snapshot);
}

int MemoryTerminal::ReadKey(bool wait) {
  if (pending_.empty()) {
    if (!wait) {
      ++empty_polls_;
      return 0;
    }
    // Skip empty bursts; a wait needs a key.
    while (!bursts_.empty() && bursts_.front().empty()) bursts_.pop_front();
    if (bursts_.empty()) throw ProgramEnd{kScriptRanOut, "script ran out"};
    pending_.assign(bursts_.front().begin(), bursts_.front().end());
    bursts_.pop_front();
  }
  int key = pending_.front();
  pending_.pop_front();
  return key;
}

bool MemoryTerminal::InputMayBePending() { return !pending_.empty(); }

Terminal::Wake MemoryTerminal::WaitForKeyOr(int, bool watch_keys, int timeout_ms) {
  ++printer_waits_;
  Wake wake;
  // A key wake leaves writable false and waited_ms 0.
  if (watch_keys && InputMayBePending()) {
    wake.key = true;
    return wake;
  }
  wake.writable = true;
  // With a step of 100, a timeout of 30 reports 30 and one of 250 reports 100.
  wake.waited_ms = timeout_ms < wait_step_ms ? timeout_ms : wait_step_ms;
  return wake;
}

const Snapshot& MemoryTerminal::LastSnapshot() const {
  return snapshots_.empty() ? blank_ : snapshots_.back();
}

}  // namespace console
