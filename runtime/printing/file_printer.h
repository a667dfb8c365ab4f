// A file or device printer, opened for appending so that an earlier report is never overwritten,
// or a file that the report replaces (asked for by name on the command line).
#pragma once

#include <string>

#include "runtime/printing/descriptor_printer.h"

namespace printing {

class FilePrinter : public DescriptorPrinter {
 public:
  enum class Mode { kAppend, kReplace };
  FilePrinter(std::string path, Mode mode) : path_(std::move(path)), mode_(mode) {}
  ~FilePrinter() override { Finish(); }

  // Opened without blocking, so that a FIFO nobody reads is a printer that is not ready (ENXIO)
  // rather than a wait that cannot be answered; a FIFO or device that stops taking bytes then
  // answers EAGAIN, and the program waits for it and the keyboard together.
  bool Open(int* error_number) override;
  // A FIFO stays open: the bytes it accepted and its reader did not take before going away are
  // still in it, and reach the next reader; closing it would lose them.
  void Reset() override;
  bool Finish() override;

 private:
  std::string path_;
  Mode mode_;
  bool fifo_ = false;
};

}  // namespace printing
