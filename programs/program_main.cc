// The body of both programs: the command line, the terminal, the run and its ending.
#include "programs/program_main.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "programs/settings.h"
#include "report/main_flow.h"
#include "report/state.h"
#include "report/version.h"
#include "runtime/base/text.h"
#include "runtime/charset/code_page.h"
#include "runtime/console/console.h"
#include "runtime/console/curses_terminal.h"
#include "runtime/console/errors.h"
#include "runtime/files/posix_file_system.h"
#include "runtime/printing/printer.h"

namespace programs {
namespace {

// "zep" or "zepi": the procedure name in lower case.
std::string ProgramName(table::IndexKind kind) {
  std::string name(report::ProcedureNameOf(kind));
  for (char& c : name) c = base::AsciiLower(c);
  return name;
}

// The code pages ZEP_CODEPAGE takes, wrapped under the setting's description: the list starts
// after "else 437; one of " and goes on in the description's column.
std::string WrappedCodePages() {
  constexpr size_t kIndent = 23, kWidth = 95, kStart = kIndent + 17;
  const std::string list = charset::CodePageList();
  std::string wrapped;
  size_t column = kStart;
  bool first = true;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string::npos) end = list.size();
    const std::string_view word(list.data() + start, end - start);
    if (!first && column + 1 + word.size() > kWidth) {
      wrapped += "\n" + std::string(kIndent, ' ');
      column = kIndent;
    } else if (!first) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += word.size();
    first = false;
    start = end + 1;
  }
  return wrapped;
}

void PrintUsage(table::IndexKind kind) {
  const std::string program = ProgramName(kind);
  const std::string index(table::IndexExtension(kind));
  std::printf(R"(Usage: %s [--help | --version]
Prints a dBASE table of the current directory (.DBF with its .DBT or .FPT memo file) on the
printer, one record per line, optionally in the order of an .%s index. Interactive; needs a
terminal of at least 80 x 25.

Keys:  Enter, Up, Down  move between the fields of the form
       F8 or PgDn       finish the form; F8 also accepts the list of fields
       Esc or F3        end the program (nothing printed); Esc while printing asks to cancel
       Ins, Del         insert or delete an entry in the list of fields

Files: ZEP.MEM in the current directory remembers the last table, index and answer.

Settings (environment; an empty value counts as unset):
  ZEP_PRINTER          the printer: unset prints through "lp" (the default queue); "|command"
                       sends the report to a shell command; anything else is a file or device,
                       appended to
  ZEP_PRINTER_TIMEOUT  seconds (1 to 3600, default 10) the printer may take nothing while the
                       report waits for it, before the "printer not ready" prompt
  ZEP_CODEPAGE         the code page of the table's text; unset: the one the table records,
                       else 437; one of %s
  ZEP_PRINTER_CHARSET  the printer's character set: "raw" (the bytes as stored) or a name iconv
                       knows (UTF-8, ISO-8859-1, CP850...); unset: UTF-8 for the default queue,
                       raw for a printer ZEP_PRINTER names
Example: a DOS table in code page 850 on a modern printer:  ZEP_CODEPAGE=850 %s
Exit status: 0 on normal endings, 1 on error stops, 2 when a setting cannot be used.
)",
              program.c_str(), index.c_str(), WrappedCodePages().c_str(), program.c_str());
}

void Restore(console::Terminal* terminal) {
  if (terminal != nullptr) terminal->Restore();
}

}  // namespace

int ProgramMain(table::IndexKind kind, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      PrintUsage(kind);
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", std::string(report::ProcedureNameOf(kind)).c_str(),
                  std::string(report::kVersionNumber).c_str());
      return 0;
    }
  }

  const std::string program = ProgramName(kind);
  Settings settings;
  std::string error;
  if (!ReadSettings(ProcessEnvironment, &settings, &error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }

  std::unique_ptr<console::CursesTerminal> terminal;
  try {
    terminal = std::make_unique<console::CursesTerminal>();
    console::Console console(*terminal);
    std::unique_ptr<printing::Printer> printer = printing::MakePrinter(settings.printer);
    files::PosixFileSystem files;
    table::Table table(kind, files);
    report::State state(console, *printer, table, files);
    state.stream.SetTimeout(settings.printer_timeout_ms);
    state.characters = settings.characters;
    report::RunMain(state);
  } catch (const console::ProgramEnd& end) {
    Restore(terminal.get());
    if (end.status != 0 && !end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    if (end.status != 0 && !end.details.empty()) std::fprintf(stderr, "%s\n", end.details.c_str());
    return end.status;
  } catch (const std::exception& e) {
    Restore(terminal.get());
    std::fprintf(stderr, "%s: %s\n", std::string(report::ProcedureNameOf(kind)).c_str(), e.what());
    return 1;
  } catch (...) {
    Restore(terminal.get());
    std::fprintf(stderr, "%s: unexpected error\n",
                 std::string(report::ProcedureNameOf(kind)).c_str());
    return 1;
  }
}

}  // namespace programs
