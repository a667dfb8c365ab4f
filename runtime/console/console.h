// The console services together: the screen and the keyboard on one terminal, and the printer.
#pragma once

#include <memory>

#include "runtime/console/keyboard.h"
#include "runtime/console/printer.h"
#include "runtime/console/screen.h"
#include "runtime/console/terminal.h"

namespace console {

class Console {
 public:
  Console(Terminal& terminal, std::unique_ptr<Printer> printer)
      : terminal_(terminal), printer_(std::move(printer)), keyboard_(terminal, screen_) {}

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Terminal& terminal() { return terminal_; }
  Printer& printer() { return *printer_; }
  // Brings the terminal up to date with the screen.
  void Refresh() { terminal_.Show(screen_); }

 private:
  Terminal& terminal_;
  std::unique_ptr<Printer> printer_;
  Screen screen_;
  Keyboard keyboard_;
};

}  // namespace console
