// The printer: where the report's bytes go. ZEP_PRINTER names it: unset or empty means "|lp", a
// value starting with '|' is a shell command that reads the report on its standard input, and
// anything else is a file or device opened for appending. Every kind is written without blocking
// (a regular file always takes what it is given), so that a printer that stops taking bytes
// never stops the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace printing {

class Printer {
 public:
  virtual ~Printer() = default;
  // Opens the printer (or starts its command) unless it is open. False, with errno in
  // `error_number`, when that fails.
  virtual bool Open(int* error_number) = 0;
  virtual bool IsOpen() const = 0;
  // Offers `size` bytes without waiting; returns how many the printer accepted, 0 when it takes
  // nothing just now (it is busy: wait on WaitDescriptor()), or -1 with errno in `error_number`
  // when it refused (EINTR is retried inside).
  virtual long Write(const char* data, size_t size, int* error_number) = 0;
  // The descriptor to wait on until the printer takes bytes again; -1 when there is none.
  virtual int WaitDescriptor() const = 0;
  // Closes the printer after a refusal, so that the next Open starts it again.
  virtual void Reset() = 0;
  // Ends the report: closes the printer and, for a command, waits for it. False when the command
  // ended with a failure status.
  virtual bool Finish() = 0;
};

enum class PrinterKind {
  kSpooler,         // the default print queue, through the spooler command
  kCommand,         // a shell command that reads the report on its standard input
  kFile,            // a file or device, appended to
  kNewFile,         // a file replaced by the report (batch printing's -o FILE)
  kStandardOutput,  // the program's standard output (batch printing's -o -)
};

// Where the report goes, as a ZEP_PRINTER value says.
struct PrinterChoice {
  PrinterKind kind = PrinterKind::kSpooler;
  std::string target;  // the command, or the path of the file or device; "" for standard output
};

// A ZEP_PRINTER value: empty for the default spooler ("lp"), "|command" for a command, anything
// else a file or device.
PrinterChoice ParsePrinterSetting(std::string_view value);

// The printer of `choice`, not yet opened.
std::unique_ptr<Printer> MakePrinter(const PrinterChoice& choice);

}  // namespace printing
