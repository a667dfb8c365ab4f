// The console services together: the cell grid and the keyboard on one terminal, and the printer.
#pragma once

#include <memory>

#include "runtime/console/cell_grid.h"
#include "runtime/console/keyboard.h"
#include "runtime/console/printer.h"
#include "runtime/console/terminal.h"

namespace console {

class Console {
 public:
  Console(Terminal& terminal, std::unique_ptr<Printer> printer)
      : terminal_(terminal), printer_(std::move(printer)), keyboard_(terminal, grid_) {}

  CellGrid& grid() { return grid_; }
  Keyboard& keyboard() { return keyboard_; }
  Terminal& terminal() { return terminal_; }
  Printer& printer() { return *printer_; }
  // Brings the terminal up to date with the cell grid.
  void Refresh() { terminal_.Show(grid_); }

 private:
  Terminal& terminal_;
  std::unique_ptr<Printer> printer_;
  CellGrid grid_;
  Keyboard keyboard_;
};

}  // namespace console
