// What the printers of the system share: one file descriptor, written without blocking.
#pragma once

#include <string>

#include "runtime/printing/printer.h"

namespace printing {

// A printer written through one file descriptor, -1 while it is not open.
class DescriptorPrinter : public Printer {
 public:
  bool IsOpen() const override { return fd_ >= 0; }
  int WaitDescriptor() const override { return fd_; }
  long Write(const char* data, size_t size, int* error_number) override;

 protected:
  int fd_ = -1;
  int error_ = 0;        // errno of the last failure, 0 once the printer takes bytes again
  std::string trouble_;  // what else went wrong, while it lasts
};

}  // namespace printing
