// The batch progress line.
#include "programs/progress_line.h"

#include <cstdio>

namespace programs {

ProgressLine::ProgressLine(std::string program, bool shown)
    : program_(std::move(program)), shown_(shown) {}

// For 300 of 9000 records after 4000 ms: 3%, 75 records/s, and 8700 / 75 = 116 seconds, shown as
// "1:56 left". Without records or elapsed time there is no rate to divide by, so the percentage
// stands alone.
std::string ProgressLine::Text(const std::string& program, uint64_t taken, uint64_t total,
                               std::chrono::milliseconds elapsed) {
  const uint64_t percent = total == 0 ? 100 : taken * 100 / total;
  std::string text = program + ": " + std::to_string(percent) + "% printed";
  const double seconds = static_cast<double>(elapsed.count()) / 1000;
  if (taken == 0 || seconds <= 0) return text;
  const double rate = static_cast<double>(taken) / seconds;
  text += ", " + std::to_string(static_cast<uint64_t>(rate)) + " records/s";
  if (taken < total) {
    // Rounded to the nearest second. Minutes do not carry into hours: 3700 seconds show as 61:40.
    const auto left = static_cast<uint64_t>(static_cast<double>(total - taken) / rate + 0.5);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%llu:%02llu", static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
    text += std::string(", ") + clock + " left";
  }
  return text;
}

void ProgressLine::Update(uint64_t taken, uint64_t total) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  // drawn_ must be tested first: before the first drawing last_ is time_point::min(), and
  // subtracting that would overflow.
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const std::string text = Text(
      program_, taken, total, std::chrono::duration_cast<std::chrono::milliseconds>(now - start_));
  // The line is written over the one before it: back to column 0, then clear what is left.
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressLine::Erase() {
  // Writes nothing unless a line is standing, so a second call, such as the destructor's, does no
  // harm.
  if (!drawn_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace programs
