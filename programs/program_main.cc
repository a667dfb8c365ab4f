// The body of both programs: the command line, the terminal, the run and its ending.
#include "programs/program_main.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "programs/batch.h"
#include "programs/command_line.h"
#include "programs/messages.h"
#include "programs/printer_ending.h"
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

constexpr char kLicenceLine[] =
    "Copyright (c) 2026 ZEP developers. MIT licence: free to use, change and share; no warranty.";

// "zep" or "zepi": the procedure name in lower case.
std::string ProgramName(table::IndexKind kind) {
  // Messages and usage carry this name rather than argv[0], so they read the same however the
  // program was started.
  std::string name(report::ProcedureNameOf(kind));
  for (char& c : name) c = base::AsciiLower(c);
  return name;
}

// The code pages ZEP_CODEPAGE takes, wrapped under the setting's description: the list starts
// after "else 437; one of " and goes on in the description's column.
std::string WrappedCodePages() {
  // kStart is 40: the 23 columns of indent plus the 17 characters of "else 437; one of ", which
  // stand on the line before the list begins. A change to that wording or indent in the usage text
  // has to be made here too.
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
    // The 1 is the space before the word. With column at 90, a word of four characters ends at 95
    // and stays; one of five would reach 96 and goes to a new line. The first word is never moved,
    // as the usage text has already begun its line.
    if (!first && column + 1 + word.size() > kWidth) {
      wrapped += "\n" + std::string(kIndent, ' ');
      // The line break replaces the space, so column counts the indent alone.
      column = kIndent;
    } else if (!first) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += word.size();
    first = false;
    // Steps over the space. After the last word, end is list.size(), so start passes it and the
    // loop ends.
    start = end + 1;
  }
  return wrapped;
}

void PrintUsage(table::IndexKind kind) {
  const std::string program = ProgramName(kind);
  const std::string index(table::IndexExtension(kind));
  // The text is a raw string and a printf format at once: a backslash stands as written, a literal
  // percent sign must be doubled, and a closing parenthesis directly before a double quote would
  // end the string. The seven %s take, in order, the program twice, the index extension twice, the
  // code page list and the program twice, so one added in the text needs its argument at the same
  // place.
  std::printf(R"(Usage: %s [--help | --version]
       %s --print TABLE [--index NAME [--tag TAG]] [--fields LIST] [--printer DEST | -o FILE]
           [--codepage N] [--charset SET] [--quiet]
Prints a dBASE table of the current directory (.DBF with its .DBT or .FPT memo file) on the
printer, a line per record (a memo's text starts a new line; the fields after it follow it),
lines ended by CR LF, optionally in the order of an .%s index (or a FoxPro or dBASE IV .IDX,
.CDX or .MDX index, by tag). Interactive; needs a terminal of at least 80 x 25.

Keys:  Enter, Up, Down  move between the fields of the form; a field that is full moves on
       Left, Right, Home, End, Backspace, Del
                        edit the text of a field; Ins switches insert and overwrite
       F8 or PgDn       finish the form; F8 also accepts the list of fields
       Esc or F3        end the program (nothing printed); Esc while printing asks to cancel
       Ins, Del         in the list of fields: insert or delete an entry
       Ctrl-Z           suspend (fg goes on); Ctrl-\ quits

Names: the name fields show 8 columns and hold up to 64 characters; the lists beside them cut
       a longer name at their column. A character the screen lacks shows as "?", and a name
       typed as it is shown finds its file.

Files: ZEP.MEM in the current directory remembers the last table, index and answer; where it
       cannot be written (a read-only directory) the report prints all the same and standard
       error says why.

Batch printing (no screen, no keyboard, no ZEP.MEM; the paper is the form's for the same answers):
  --print TABLE    the table: a path, the .DBF extension optional; memo file and index beside it
  --index NAME     the index, beside the table (its kind by the extension; .%s without one)
  --tag TAG        the tag of a compound index (.CDX, .MDX) that holds more than one
  --fields LIST    field names or numbers as the form's list numbers them, comma-separated;
                   without it, all fields
  --printer DEST   as ZEP_PRINTER, over it;  -o FILE  a file the report replaces (- for
                   standard output)
  --codepage N, --charset SET   as ZEP_CODEPAGE and ZEP_PRINTER_CHARSET, over them
  --quiet          no progress line (it is shown only when standard error is a terminal)
  SIGINT, SIGTERM and SIGHUP cancel the report (the begun line completed); exit 128 + signal.

Settings (environment; an empty value counts as unset):
  ZEP_PRINTER          the printer: unset prints through "lp" (the default queue, the job
                       named after the table); "|command" sends the report to a shell command;
                       anything else is a file or device, appended to
  ZEP_PRINTER_TIMEOUT  seconds (1 to 3600, default 10) the printer may take nothing while the
                       report waits for it, before the "printer not ready" prompt
  ZEP_CODEPAGE         the code page of the table's text; unset: the one the table records,
                       else 437; one of %s
  ZEP_PRINTER_CHARSET  the printer's character set: "raw" (the bytes as stored) or a name iconv
                       knows (UTF-8, ISO-8859-1, CP850...); unset: UTF-8 for the default queue,
                       raw for a printer ZEP_PRINTER names
Examples: a DOS table in code page 850 on a modern printer:  ZEP_CODEPAGE=850 %s
          a report to a file, without the form:  %s --print CUSTOMER -o customer.prn
Exit status: 0 on normal endings, 1 on error stops (also a printer not ready for the timeout in
batch printing), 2 for a command line, a setting or a terminal that cannot be used.
)",
              program.c_str(), program.c_str(), index.c_str(), index.c_str(),
              WrappedCodePages().c_str(), program.c_str(), program.c_str());
}

// The pointer is null when the CursesTerminal constructor threw, since it is assigned only once
// construction has succeeded.
void Restore(console::Terminal* terminal) {
  if (terminal != nullptr) terminal->Restore();
}

}  // namespace

// Goes from the command line to the settings, the terminal checks and then the run. A refusal
// before the run returns 2 with the screen untouched. Endings from inside the run arrive as
// exceptions, and each handler lets the printer go, restores the terminal and only then writes its
// messages.
int ProgramMain(table::IndexKind kind, int argc, char** argv) {
  const std::string program = ProgramName(kind);
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      PrintUsage(kind);
      return 0;
    case CommandLine::Action::kVersion:
      std::printf("%s %s\n%s\n", std::string(report::ProcedureNameOf(kind)).c_str(),
                  std::string(report::kVersionNumber).c_str(), kLicenceLine);
      return 0;
    case CommandLine::Action::kRefused:
      WriteError(program, line.error + "; " + UsageLine(program));
      return 2;
    case CommandLine::Action::kBatch:
      // Leaves before the terminal checks below, so a batch run needs no terminal. It is handed
      // the environment as a function to look settings up with.
      return RunBatch(kind, line.batch, ProcessEnvironment);
    case CommandLine::Action::kForm:
      break;
  }

  // Read after the switch, so a bad ZEP_ value does not get in the way of --help or --version.
  Settings settings;
  std::string error;
  if (!ReadSettings(ProcessEnvironment, &settings, &error)) {
    WriteError(program, error);
    return 2;
  }
  // The form needs a terminal on both sides, and one that can address the cursor: checked before
  // a single escape code is written.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    // When neither side is a terminal, the message names the input.
    WriteError(program, std::string("standard ") + (isatty(STDIN_FILENO) ? "output" : "input") +
                            " is not a terminal; the form needs one (see " + program + " --help)");
    return 2;
  }
  if (std::string why = console::CursesTerminal::UnusableTerm(); !why.empty()) {
    WriteError(program, why);
    return 2;
  }

  // The printer outlives the run, so that every ending can let it go and tell its account.
  std::unique_ptr<printing::Printer> printer = printing::MakePrinter(settings.printer);
  // Declared outside the try so that the handlers can restore it.
  std::unique_ptr<console::CursesTerminal> terminal;
  try {
    terminal = std::make_unique<console::CursesTerminal>();
    // This and the objects after it belong to the try block: unwinding destroys them, last one
    // first, before a handler runs, so the handlers can use only the printer and the terminal.
    // Each is declared after the objects it is given, and that order must be kept.
    console::Console console(*terminal);
    files::PosixFileSystem files;
    table::Table table(kind, files);
    report::State state(console, *printer, table, files);
    state.stream.SetTimeout(settings.printer_timeout_ms);
    state.characters = settings.characters;
    report::RunMain(state);
  } catch (const console::ProgramEnd& end) {
    // The account is collected first but held back until the terminal is restored: standard error
    // is usually that same terminal, and lines written earlier would land in the form's screen.
    const std::vector<std::string> account = LetPrinterGo(*printer);
    Restore(terminal.get());
    // With status 0 neither message nor details is written, but a notice is, and so is the
    // printer's account.
    if (end.status != 0 && !end.message.empty()) WriteError(program, end.message);
    if (end.status != 0 && !end.details.empty()) WriteError(program, end.details);
    if (!end.notice.empty()) WriteError(program, end.notice);
    WritePrinterAccount(program, account);
    return end.status;
  } catch (const std::exception& e) {
    const std::vector<std::string> account = LetPrinterGo(*printer);
    Restore(terminal.get());
    WriteError(program, e.what());
    WritePrinterAccount(program, account);
    return 1;
  } catch (...) {
    // Takes whatever does not derive from std::exception. Uncaught, it could end the process with
    // the terminal still in the form's state.
    const std::vector<std::string> account = LetPrinterGo(*printer);
    Restore(terminal.get());
    WriteError(program, "unexpected error");
    WritePrinterAccount(program, account);
    return 1;
  }
}

}  // namespace programs
