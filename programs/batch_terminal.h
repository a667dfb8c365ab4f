// The terminal of batch printing: no screen and no keyboard. What the print run draws stays in its
// cell grid; each time it shows the grid, the batch's progress line may be redrawn instead. The
// only keys it ever gives stand for a terminating signal (SIGINT, SIGTERM, SIGHUP): Esc at the
// print run's next look at the keyboard, then Y to its question, which cancels the report as an
// operator would, the begun line completed.
#pragma once

#include <functional>

#include "runtime/console/terminal.h"

namespace programs {

class BatchTerminal : public console::Terminal {
 public:
  // Catches SIGINT, SIGTERM and SIGHUP until it is destroyed.
  BatchTerminal();
  ~BatchTerminal() override;
  BatchTerminal(const BatchTerminal&) = delete;
  BatchTerminal& operator=(const BatchTerminal&) = delete;

  // Called whenever the print run shows its screen.
  std::function<void()> on_show;

  void Show(const console::CellGrid& screen) override;
  int ReadKey(bool wait) override;
  bool InputMayBePending() override;
  Wake WaitForKeyOr(int writable_fd, bool watch_keys, int timeout_ms) override;
  void Restore() override {}

  // The terminating signal caught, or 0.
  int Signal() const;
  // Waits `milliseconds`, or less when a terminating signal comes.
  void Pause(int milliseconds);

 private:
  int escs_given_ = 0;  // one Esc for each signal caught
};

}  // namespace programs
