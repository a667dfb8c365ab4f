// A printer in memory for tests: records the bytes it accepts and can be told to accept only
// part of an offer, to refuse, to come back, to hold bytes its reader has not read (as a pipe
// does), and to take its time over the end of the report.
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>

#include "runtime/printing/printer.h"

namespace printing {

class MemoryPrinter : public Printer {
 public:
  bool Open(int* error_number) override;
  bool IsOpen() const override { return open_; }
  long Write(const char* data, size_t size, int* error_number) override;
  int WaitDescriptor() const override { return -1; }
  uint64_t Unread() override { return unread_script ? unread_script() : unread; }
  // Refused bytes that were unread are lost when `reset_loses_unread`, as with a command's pipe:
  // they are taken off `bytes` and returned.
  uint64_t Reset() override;
  Completion Complete(int* error_number) override;
  void GiveUp() override;

  // --- behaviour, set by the test
  // At most this many bytes accepted by one write (0: all offered).
  size_t chunk = 0;
  // After this many bytes in all, writes are refused (0: no limit)...
  size_t capacity = 0;
  // ...this many times, after which the limit is lifted (-1: never; the printer stays full).
  int refusals_at_capacity = -1;
  // The next `fail_writes` writes are refused, then the printer accepts again.
  int fail_writes = 0;
  // The next `fail_opens` opens fail.
  int fail_opens = 0;
  // The next `stalls` writes take nothing (the printer is busy), then it takes bytes again.
  int stalls = 0;
  // When set, decides every write instead of the settings above: returns how many of the
  // `size` bytes offered to take (up to `size`), 0 to take nothing just now, or -1 to refuse
  // (with `error`). The printer records what it takes as usual.
  std::function<long(size_t size)> script;
  int error = EIO;            // errno given with a refusal
  bool finish_result = true;  // whether the report ends done or failed
  // Of the bytes accepted, how many the reader has not read; or, when set, what the script says
  // each time the program asks.
  uint64_t unread = 0;
  std::function<uint64_t()> unread_script;
  bool reset_loses_unread = false;
  // When set, answers Complete instead of `finish_result` (kDone and kFailed close the printer).
  std::function<Completion()> complete_script;

  // --- what happened
  std::string bytes;  // everything accepted, in order
  int opens = 0;      // successful opens
  int refusals = 0;   // refused writes and failed opens
  int busy = 0;       // writes that took nothing
  int resets = 0;
  int finishes = 0;  // reports ended, done or failed
  int give_ups = 0;

 private:
  bool open_ = false;
};

}  // namespace printing
