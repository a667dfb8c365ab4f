// The progress line of batch printing on standard error, when it is a terminal: the percentage of
// the records the printer has taken, records a second and the time left, redrawn in place at most
// ten times a second, erased at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace programs {

class ProgressLine {
 public:
  // Drawn only when `shown` (standard error is a terminal and no --quiet).
  ProgressLine(std::string program, bool shown);
  ~ProgressLine() { Erase(); }

  // The printer has taken the lines of `taken` of `total` records.
  void Update(uint64_t taken, uint64_t total);
  // Takes the line away, leaving the cursor at the start of its row.
  void Erase();

  // The text of the line, for `taken` of `total` records after `elapsed`.
  static std::string Text(const std::string& program, uint64_t taken, uint64_t total,
                          std::chrono::milliseconds elapsed);

 private:
  using Clock = std::chrono::steady_clock;
  std::string program_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = Clock::time_point::min();
};

}  // namespace programs
