// The demo's printer: passes its standard input on to its standard output unchanged, at a
// printer's pace. The demo runs it as ZEP_PRINTER='|slow_printer 4000 >>report.txt'.
// Usage: slow_printer BYTES_PER_SECOND
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "demo/paced_copy.h"

namespace {

constexpr uint64_t kFastest = 1000000000;

// The pace a command-line argument names: whole bytes per second from 1 to kFastest; 0 when the
// argument is anything else.
uint64_t PaceNamed(std::string_view text) {
  uint64_t pace = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), pace);
  if (status != std::errc() || end != text.data() + text.size() || pace > kFastest) return 0;
  return pace;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t pace = argc == 2 ? PaceNamed(argv[1]) : 0;
  if (pace == 0) {
    std::fprintf(stderr,
                 "usage: slow_printer BYTES_PER_SECOND (1 to %llu)\n"
                 "Copies standard input to standard output at that pace.\n",
                 static_cast<unsigned long long>(kFastest));
    return 2;
  }
  demo::RealPaceClock clock;
  std::string error;
  if (!demo::PacedCopy(STDIN_FILENO, STDOUT_FILENO, pace, clock, &error)) {
    std::fprintf(stderr, "slow_printer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
