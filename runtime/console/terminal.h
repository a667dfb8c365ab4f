// What the console needs of a terminal: show the cell store, deliver keys, restore itself.
// Two kinds: the real one on ncursesw (curses_terminal.h) and an in-memory one for tests
// (memory_terminal.h).
#pragma once

namespace console {

class CellGrid;

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the terminal up to date with the cell store and the cursor.
  virtual void Show(const CellGrid& screen) = 0;
  // The next key, as one of the program's key codes (keys.h). With `wait`, waits with no time
  // limit; without, answers 0 when no key has arrived.
  virtual int ReadKey(bool wait) = 0;
  // True when a key may have arrived. Cheap: makes no system call while nothing was typed, so
  // that the print run can look at the keyboard after every record.
  virtual bool InputMayBePending() = 0;
  // What ended a WaitForKeyOr.
  struct Wake {
    bool key = false;       // a key may have arrived
    bool writable = false;  // the descriptor may take bytes (or has failed: a write will tell)
    int waited_ms = 0;      // how long the wait took, less any time the program was stopped
  };
  // The print run's wait on a printer that takes nothing: waits at most `timeout_ms` for a key
  // (when `watch_keys`) or for `writable_fd` (when it is not -1) to take bytes again.
  virtual Wake WaitForKeyOr(int writable_fd, bool watch_keys, int timeout_ms) = 0;
  // Puts the terminal back as it was before the program started. Safe to call more than once.
  virtual void Restore() = 0;
};

}  // namespace console
