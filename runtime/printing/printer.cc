// The printer a ZEP_PRINTER value names.
#include "runtime/printing/printer.h"

#include <csignal>

#include "runtime/printing/command_printer.h"
#include "runtime/printing/file_printer.h"
#include "runtime/printing/standard_output_printer.h"

namespace printing {

PrinterChoice ParsePrinterSetting(std::string_view value) {
  if (value.empty()) return {PrinterKind::kSpooler, "lp"};
  if (value.front() == '|') return {PrinterKind::kCommand, std::string(value.substr(1))};
  return {PrinterKind::kFile, std::string(value)};
}

std::unique_ptr<Printer> MakePrinter(const PrinterChoice& choice) {
  // A command that went away must show as EPIPE, a refusal, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  switch (choice.kind) {
    case PrinterKind::kFile:
      return std::make_unique<FilePrinter>(choice.target, FilePrinter::Mode::kAppend);
    case PrinterKind::kNewFile:
      return std::make_unique<FilePrinter>(choice.target, FilePrinter::Mode::kReplace);
    case PrinterKind::kStandardOutput:
      return std::make_unique<StandardOutputPrinter>();
    case PrinterKind::kCommand:
      return CommandPrinter::Shell(choice.target);
    case PrinterKind::kSpooler:
      break;
  }
  return CommandPrinter::Spooler();
}

}  // namespace printing
