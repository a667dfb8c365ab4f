// A file or device printer.
#include "runtime/printing/file_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/base/shown_text.h"
#include "runtime/printing/printer_account.h"

namespace printing {

bool FilePrinter::Open(int* error_number) {
  if (fd_ >= 0) return true;
  // A file to replace is emptied when the report begins; after a refusal it is opened again to
  // append, so that what it holds already is kept and resent bytes follow it.
  const int how = mode_ == Mode::kReplace ? O_TRUNC : O_APPEND;
  fd_ = ::open(path_.c_str(), O_WRONLY | how | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    error_ = errno;
    if (error_number) *error_number = error_;
    return false;
  }
  error_ = 0;
  trouble_.clear();
  struct stat st;
  fifo_ = ::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode);
  mode_ = Mode::kAppend;
  return true;
}

uint64_t FilePrinter::Unread() {
  int unread = 0;
  if (!fifo_ || fd_ < 0 || ::ioctl(fd_, FIONREAD, &unread) != 0 || unread < 0) return 0;
  return static_cast<uint64_t>(unread);
}

uint64_t FilePrinter::Reset() {
  if (fifo_) return 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return 0;
}

Printer::Completion FilePrinter::Complete(int* error_number) {
  if (fd_ < 0) return Completion::kDone;
  if (Unread() > 0) {
    // With no reader left, the FIFO's write end polls as an error.
    pollfd fd{fd_, POLLOUT, 0};
    if (::poll(&fd, 1, 0) == 1 && (fd.revents & POLLERR) != 0) {
      trouble_ = "lost its reader before the end of the report";
      return Completion::kNotReady;
    }
    return Completion::kBusy;
  }
  fifo_ = false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (closed) return Completion::kDone;
  error_ = errno;
  if (error_number) *error_number = error_;
  return Completion::kFailed;
}

void FilePrinter::GiveUp() {
  fifo_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void FilePrinter::TookNothingFor(int seconds) {
  trouble_ =
      "took nothing for " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::vector<std::string> FilePrinter::Account() const {
  const std::string head = "printer \"" + base::ShownText(path_) + "\"";
  if (error_ != 0) return {head + ": " + strerror(error_)};
  if (!trouble_.empty()) return {head + " " + trouble_};
  return {};
}

}  // namespace printing
