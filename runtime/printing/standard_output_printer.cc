// Standard output as the printer.
#include "runtime/printing/standard_output_printer.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace printing {

bool StandardOutputPrinter::Open(int* error_number) {
  // F_GETFL changes nothing and fails when descriptor 1 is closed, so a missing standard output is
  // reported here, before fd_ is set.
  if (::fcntl(STDOUT_FILENO, F_GETFL) < 0) {
    if (error_number) *error_number = errno;
    return false;
  }
  fd_ = STDOUT_FILENO;
  return true;
}

long StandardOutputPrinter::Write(const char* data, size_t size, int* error_number) {
  pollfd ready{STDOUT_FILENO, POLLOUT, 0};
  for (;;) {
    int n = ::poll(&ready, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return 0;  // takes nothing just now
    // A poll error other than EINTR, or a result such as POLLERR or POLLHUP, also ends the loop,
    // so the write below is still tried and can meet the error itself.
    break;
  }
  return DescriptorPrinter::Write(data, std::min<size_t>(size, PIPE_BUF), error_number);
}

Printer::Completion StandardOutputPrinter::Complete(int*) {
  // Only the number is forgotten; descriptor 1 stays open.
  fd_ = -1;
  return Completion::kDone;
}

std::vector<std::string> StandardOutputPrinter::Account() const {
  if (error_ == 0) return {};
  return {"printer standard output: " + std::string(std::strerror(error_))};
}

}  // namespace printing
