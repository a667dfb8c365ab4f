// The printer: where the report's bytes go. ZEP_PRINTER names it: unset or empty means the spooler
// command "lp", a value starting with '|' is a shell command that reads the report on its
// standard input, and anything else is a file or device opened for appending. Every kind is
// written without blocking (a regular file always takes what it is given), so that a printer that
// stops taking bytes never stops the program.
//
// A byte is printed once the printer's reader has read it: bytes that wait in a command's pipe or
// in a FIFO are accepted but not yet on paper (Unread), and a command that goes away leaves them
// unprinted (Reset says how many). After the report's last byte the printer is asked until it has
// done with the report (Complete); a printer the program gives up on is let go within a bounded
// time (GiveUp), and says why it failed (Account).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // Of the bytes accepted, how many its reader has not read yet (they wait in a pipe or a FIFO).
  virtual uint64_t Unread() { return 0; }
  // Closes the printer after a refusal, so that the next Open starts it again. Returns how many
  // of the bytes it accepted went unread with it: they must be sent again.
  virtual uint64_t Reset() = 0;

  enum class Completion {
    kDone,      // the report is printed; the printer is closed
    kBusy,      // its reader is still reading, or its command still running: ask again later
    kNotReady,  // it went away with bytes unread: Reset, then send them again
    kFailed,    // it ended with a failure (a command's failure status); the printer is closed
  };
  // After the report's last byte was accepted: whether the printer has done with the report,
  // without waiting. A command's input is closed once it has read everything, and it has done
  // when it has exited.
  virtual Completion Complete(int* error_number) = 0;
  // Lets the printer go without finishing the report (an ending before its end, or after a
  // cancel): a command has its input closed and 2 seconds to exit, then its process group gets
  // SIGTERM, and SIGKILL 2 seconds later. Returns within about 4 seconds, whatever the command
  // does.
  virtual void GiveUp() = 0;

  // The printer took nothing for `seconds` while bytes waited for it: kept for its account.
  virtual void TookNothingFor(int seconds) { (void)seconds; }
  // The job's name in a print queue (the table's file name); printers without a queue ignore it.
  virtual void SetJobName(std::string_view name) { (void)name; }
  // Why the printer failed, in lines for standard error (without the program's name): what went
  // wrong, a command's exit status or signal and the end of what it wrote. Empty when the printer
  // did not fail, or recovered.
  virtual std::vector<std::string> Account() const { return {}; }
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
