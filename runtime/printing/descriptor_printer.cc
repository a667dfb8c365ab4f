// Writes to a printer's descriptor: EINTR retried, EAGAIN as "takes nothing just now".
#include "runtime/printing/descriptor_printer.h"

#include <unistd.h>

#include <cerrno>

namespace printing {

long DescriptorPrinter::Write(const char* data, size_t size, int* error_number) {
  if (fd_ < 0) {
    if (error_number) *error_number = EBADF;
    return -1;
  }
  for (;;) {
    ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      error_ = 0;
      trouble_.clear();
      return static_cast<long>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    error_ = n < 0 ? errno : EIO;
    if (error_number) *error_number = error_;
    return -1;
  }
}

}  // namespace printing
