// The real terminal on ncursesw: shows the cell store at the top-left corner, reads the bytes of
// the keys itself and decodes them (key_decoder.h), and puts the terminal back on every ending,
// terminating signals included, and before every stop (terminal_signals.h).
//
// Keyboard check without a system call: standard input is switched to O_ASYNC with this process
// as its owner, so the kernel sends SIGIO when a byte arrives; the handler only sets a flag.
// InputMayBePending() reads that flag and reads the terminal only when it is set (or after a key
// was read, as more may be buffered). Where O_ASYNC cannot be set, it answers true and every
// check reads.
//
// A terminal smaller than 80 x 25 shows a notice instead of the cells. Under it Esc and F3 end
// the program (ProgramEnd with status 0, as they do on the form); other keys are kept until the
// screen is big enough again.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <string>

#include "runtime/console/cell_grid.h"
#include "runtime/console/curses_colours.h"
#include "runtime/console/key_decoder.h"
#include "runtime/console/terminal.h"

namespace console {

class CursesTerminal : public Terminal {
 public:
  // Why the terminal that TERM names cannot show the form, in one line that names TERM and its
  // value and says what is needed; empty when it can address the cursor. Asks the terminal
  // database only: nothing is written to the terminal.
  static std::string UnusableTerm();

  // Takes over the terminal. Throws ProgramEnd (status 1) when there is no usable terminal.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Show(const CellGrid& screen) override;
  int ReadKey(bool wait) override;
  bool InputMayBePending() override;
  Wake WaitForKeyOr(int writable_fd, bool watch_keys, int timeout_ms) override;
  void Restore() override;

 private:
  bool TooSmall() const;
  // Takes in what the signal handlers noticed: a new size, or the return from a stop. True when
  // the screen must be drawn again.
  bool TakeSignals();
  void Draw();  // the kept cells, or the notice on a small terminal
  void DrawCell(int row, int col, const Cell& cell);
  // Waits up to `timeout_ms` (-1: no limit) for bytes, and hands what arrived, and the time that
  // passed, to the decoder.
  void Look(int timeout_ms);
  // The next key for the program, 0 when none; applies the notice's rules.
  int NextKey();

  std::array<Cell, kRows * kCols> cells_;  // what the terminal is to show
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = false;
  bool active_ = false;
  bool utf8_ = true;
  bool async_input_ = false;
  bool input_closed_ = false;  // standard input reached its end or failed
  ColourDepth depth_ = ColourDepth::kNone;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point last_look_;  // when the decoder last heard of the time
  std::deque<int> held_;  // keys typed under the notice, kept for when the screen is big enough
};

}  // namespace console
