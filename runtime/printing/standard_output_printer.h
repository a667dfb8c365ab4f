// The program's standard output as the printer: the report for a pipe or a file a script names.
#pragma once

#include <string>
#include <vector>

#include "runtime/printing/descriptor_printer.h"

namespace printing {

// Writes descriptor 1 without changing its flags (it may be shared with other programs): a write
// is offered only when poll says the descriptor takes bytes, and never more than a pipe takes in
// one piece, so that it does not block. The descriptor is never closed.
class StandardOutputPrinter : public DescriptorPrinter {
 public:
  bool Open(int* error_number) override;
  long Write(const char* data, size_t size, int* error_number) override;
  // What was written stays written: a pipe on standard output is read on after the program ends.
  uint64_t Reset() override { return 0; }
  Completion Complete(int* error_number) override;
  void GiveUp() override { fd_ = -1; }
  std::vector<std::string> Account() const override;
};

}  // namespace printing
