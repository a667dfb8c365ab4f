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
  const bool known = ::fstat(fd_, &st) == 0;
  fifo_ = known && S_ISFIFO(st.st_mode);
  if (known && S_ISREG(st.st_mode)) writer_ = std::make_unique<FileWriter>(fd_);
  mode_ = Mode::kAppend;
  return true;
}

long FilePrinter::Write(const char* data, size_t size, int* error_number) {
  if (!writer_) return DescriptorPrinter::Write(data, size, error_number);
  int error = 0;
  const long taken = writer_->Write(data, size, &error);
  if (taken < 0) {
    error_ = error;
    if (error_number) *error_number = error;
    return -1;
  }
  error_ = 0;
  trouble_.clear();
  return taken;
}

// Ends the file's writer; returns how many bytes it did not write.
uint64_t FilePrinter::StopWriter() {
  if (!writer_) return 0;
  const uint64_t unwritten = writer_->Stop();
  writer_.reset();
  return unwritten;
}

uint64_t FilePrinter::Unread() {
  if (writer_) return writer_->Unwritten();
  int unread = 0;
  if (!fifo_ || fd_ < 0 || ::ioctl(fd_, FIONREAD, &unread) != 0 || unread < 0) return 0;
  return static_cast<uint64_t>(unread);
}

uint64_t FilePrinter::Reset() {
  if (fifo_) return 0;
  const uint64_t lost = StopWriter();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return lost;
}

Printer::Completion FilePrinter::Complete(int* error_number) {
  if (fd_ < 0) return Completion::kDone;
  if (writer_) {
    if (const int error = writer_->Drain(); error != 0) {
      error_ = error;
      if (error_number) *error_number = error;
      return Completion::kNotReady;
    }
    StopWriter();
  }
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
  StopWriter();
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
