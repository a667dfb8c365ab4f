// The console services together: the cell grid and the keyboard on one terminal.
#pragma once

#include "runtime/console/cell_grid.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/terminal.h"

namespace console {

class Console {
 public:
  explicit Console(Terminal& terminal) : terminal_(terminal), keyboard_(terminal, grid_) {}

  CellGrid& grid() { return grid_; }
  Keyboard& keyboard() { return keyboard_; }
  Terminal& terminal() { return terminal_; }
  // Brings the terminal up to date with the cell grid.
  void Refresh() { terminal_.Show(grid_); }

 private:
  Terminal& terminal_;
  CellGrid grid_;
  Keyboard keyboard_;
};

}  // namespace console
