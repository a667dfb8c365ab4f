// The in-memory printer: partial acceptance, refusals and recovery on demand.
#include "runtime/printing/memory_printer.h"

#include <algorithm>

namespace printing {

// Plays a printer's part from settings and scripts, gathering accepted bytes in one string and
// counting refusals, stalls and closings. Open must succeed before Write takes anything. Reset,
// GiveUp and a final Complete close it, so the next Open counts anew.
bool MemoryPrinter::Open(int* error_number) {
  if (open_) return true;
  if (fail_opens > 0) {
    --fail_opens;
    ++refusals;
    if (error_number) *error_number = error;
    return false;
  }
  open_ = true;
  ++opens;
  return true;
}

long MemoryPrinter::Write(const char* data, size_t size, int* error_number) {
  if (open_ && script) {
    long take = script(size);
    if (take < 0) {
      ++refusals;
      if (error_number) *error_number = error;
      return -1;
    }
    if (take == 0) {
      ++busy;
      return 0;
    }
    take = std::min<long>(take, static_cast<long>(size));
    bytes.append(data, static_cast<size_t>(take));
    return take;
  }
  // Pending refusals go first: a stall is used up only once fail_writes is 0.
  if (open_ && stalls > 0 && fail_writes == 0) {
    --stalls;
    ++busy;
    return 0;
  }
  size_t room = size;
  if (capacity != 0) room = capacity > bytes.size() ? capacity - bytes.size() : 0;
  if (!open_ || fail_writes > 0 || room == 0 || size == 0) {
    if (fail_writes > 0) {
      --fail_writes;
    } else if (room == 0 && refusals_at_capacity > 0 && --refusals_at_capacity == 0) {
      // With refusals_at_capacity at 2, the second refusal lifts the limit but is still refused;
      // the next write is accepted. A negative count never gets here.
      capacity = 0;  // the printer is back
    }
    ++refusals;
    if (error_number) *error_number = error;
    return -1;
  }
  size_t take = std::min(size, room);
  if (chunk != 0) take = std::min(take, chunk);
  bytes.append(data, take);
  return static_cast<long>(take);
}

uint64_t MemoryPrinter::Reset() {
  open_ = false;
  ++resets;
  if (!reset_loses_unread) return 0;
  // The cap keeps the subtraction below from wrapping when more is reported unread than was
  // recorded.
  const uint64_t lost = std::min<uint64_t>(Unread(), bytes.size());
  bytes.resize(bytes.size() - static_cast<size_t>(lost));
  unread = 0;
  return lost;
}

Printer::Completion MemoryPrinter::Complete(int*) {
  const Completion answer = complete_script ? complete_script()
                            : finish_result ? Completion::kDone
                                            : Completion::kFailed;
  // kBusy and kNotReady leave it open, so the caller can ask again or Reset.
  if (answer == Completion::kDone || answer == Completion::kFailed) {
    open_ = false;
    ++finishes;
  }
  return answer;
}

void MemoryPrinter::GiveUp() {
  open_ = false;
  ++give_ups;
}

}  // namespace printing
