// A file or device printer.
#include "runtime/printing/file_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace printing {

bool FilePrinter::Open(int* error_number) {
  if (fd_ >= 0) return true;
  // A file to replace is emptied when the report begins; after a refusal it is opened again to
  // append, so that what it holds already is kept and resent bytes follow it.
  const int how = mode_ == Mode::kReplace ? O_TRUNC : O_APPEND;
  fd_ = ::open(path_.c_str(), O_WRONLY | how | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    if (error_number) *error_number = errno;
    return false;
  }
  struct stat st;
  fifo_ = ::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode);
  mode_ = Mode::kAppend;
  return true;
}

void FilePrinter::Reset() {
  if (fifo_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool FilePrinter::Finish() {
  fifo_ = false;
  if (fd_ < 0) return true;
  bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}

}  // namespace printing
