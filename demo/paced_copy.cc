// The paced copy: each piece is written, then the copy waits until the time the bytes so far
// take at the pace, counted from the start, so that waits do not add up their slack.
#include "demo/paced_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace demo {
namespace {

constexpr size_t kLargestPiece = 64 * 1024;

// The time the last of `bytes` is due at `bytes_per_second`, rounded up to the nanosecond so the
// copy is never early, and without overflow for any count of bytes a copy meets.
std::chrono::nanoseconds TimeOf(uint64_t bytes, uint64_t bytes_per_second) {
  constexpr uint64_t kNanosPerSecond = 1000000000;
  const uint64_t whole = bytes / bytes_per_second;
  const uint64_t rest = bytes % bytes_per_second;
  return std::chrono::nanoseconds(
      whole * kNanosPerSecond + (rest * kNanosPerSecond + bytes_per_second - 1) / bytes_per_second);
}

std::string Failure(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// Writes all of `size` bytes, retrying after interruptions and partial writes.
bool WriteAll(int out, const char* data, size_t size, std::string* error) {
  while (size > 0) {
    const ssize_t written = ::write(out, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      *error = Failure("write");
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::chrono::nanoseconds RealPaceClock::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void RealPaceClock::SleepUntil(std::chrono::nanoseconds when) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(when)));
}

size_t PacePiece(uint64_t bytes_per_second) {
  return static_cast<size_t>(std::clamp<uint64_t>(bytes_per_second / 20, 1, kLargestPiece));
}

bool PacedCopy(int in, int out, uint64_t bytes_per_second, PaceClock& clock, std::string* error) {
  std::vector<char> piece(PacePiece(bytes_per_second));
  const std::chrono::nanoseconds start = clock.Now();
  uint64_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(in, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = Failure("read");
      return false;
    }
    if (got == 0) return true;
    if (!WriteAll(out, piece.data(), static_cast<size_t>(got), error)) return false;
    copied += static_cast<uint64_t>(got);
    clock.SleepUntil(start + TimeOf(copied, bytes_per_second));
  }
}

}  // namespace demo
