// A file or device printer, opened for appending so that an earlier report is never overwritten,
// or a file that the report replaces (asked for by name on the command line).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/printing/descriptor_printer.h"
#include "runtime/printing/file_writer.h"

namespace printing {

class FilePrinter : public DescriptorPrinter {
 public:
  enum class Mode { kAppend, kReplace };
  FilePrinter(std::string path, Mode mode) : path_(std::move(path)), mode_(mode) {}
  ~FilePrinter() override { GiveUp(); }

  // Opened without blocking, so that a FIFO nobody reads is a printer that is not ready (ENXIO)
  // rather than a wait that cannot be answered; a FIFO or device that stops taking bytes then
  // answers EAGAIN, and the program waits for it and the keyboard together.
  // A regular file is written by a FileWriter, on a thread of its own.
  bool Open(int* error_number) override;
  long Write(const char* data, size_t size, int* error_number) override;
  // What a FIFO holds that its reader has not read, or the writer has not written to a file.
  uint64_t Unread() override;
  // A FIFO stays open: the bytes it accepted and its reader did not take before going away are
  // still in it, and reach the next reader; closing it would lose them. Nothing is lost. A file's
  // writer gives back what it did not write.
  uint64_t Reset() override;
  // A FIFO is done once its reader has read everything (not ready while it has none), a file once
  // its writer has written everything (not ready when a write failed); then the printer is
  // closed, and a failed close is a failure.
  Completion Complete(int* error_number) override;
  void GiveUp() override;
  void TookNothingFor(int seconds) override;
  std::vector<std::string> Account() const override;

 private:
  uint64_t StopWriter();

  std::string path_;
  Mode mode_;
  bool fifo_ = false;
  std::unique_ptr<FileWriter> writer_;  // for a regular file
};

}  // namespace printing
