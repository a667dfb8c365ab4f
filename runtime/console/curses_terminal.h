// The real terminal on ncursesw: shows the cell store at the top-left corner, decodes keys, and
// puts the terminal back on every ending, terminating signals included.
//
// Keyboard check without a system call: standard input is switched to O_ASYNC with this process
// as its owner, so the kernel sends SIGIO when a byte arrives; the handler only sets a flag.
// InputMayBePending() reads that flag and asks curses only when it is set (or after a key was
// read, as more may be buffered). Where O_ASYNC cannot be set, it answers true and every check
// asks curses.
#pragma once

#include <array>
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
  void Draw();  // the kept cells, or the notice on a small terminal
  void DrawCell(int row, int col, const Cell& cell);
  int ReadOne(bool wait, int* failures);  // one decoded key, 0 for none or one to ignore
  int ReadEscape();                       // after an Esc: a sequence curses left, or Esc itself

  std::array<Cell, kRows * kCols> cells_;  // what the terminal is to show
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = false;
  bool active_ = false;
  bool utf8_ = true;
  bool async_input_ = false;
  ColourDepth depth_ = ColourDepth::kNone;
  ExtendedKeyCodes extended_;
};

}  // namespace console
