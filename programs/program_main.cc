// The body of both programs: the command line, the terminal, the run and its ending.
#include "programs/program_main.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "report/main_flow.h"
#include "report/state.h"
#include "report/version.h"
#include "runtime/console/console.h"
#include "runtime/console/curses_terminal.h"
#include "runtime/console/errors.h"
#include "runtime/console/printer.h"
#include "runtime/files/posix_file_system.h"

namespace programs {
namespace {

void PrintUsage(table::IndexKind kind) {
  const std::string program = kind == table::IndexKind::kNdx ? "zepi" : "zep";
  const std::string index = std::string(table::IndexExtension(kind));
  std::printf(
      "Usage: %s [--help | --version]\n"
      "Prints a dBASE III table of the current directory (.DBF with its .DBT memo file) on the\n"
      "printer, one record per line, optionally in the order of an .%s index. Interactive; needs\n"
      "a terminal of at least 80 x 25.\n"
      "\n"
      "Keys:  Enter, Up, Down  move between the fields of the form\n"
      "       F8 or PgDn       finish the form; F8 also accepts the list of fields\n"
      "       Esc or F3        end the program (nothing printed); Esc while printing asks to "
      "cancel\n"
      "       Ins, Del         insert or delete an entry in the list of fields\n"
      "\n"
      "Files: ZEP.MEM in the current directory remembers the last table, index and answer.\n"
      "Environment: ZEP_PRINTER names the printer: unset or empty prints through \"lp\"; "
      "\"|command\"\n"
      "       sends the report to a shell command; anything else is a file or device, appended "
      "to.\n"
      "Exit status: 0 on normal endings, 1 on error stops.\n",
      program.c_str(), index.c_str());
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

  std::unique_ptr<console::CursesTerminal> terminal;
  try {
    terminal = std::make_unique<console::CursesTerminal>();
    console::Console console(*terminal, console::PrinterFromEnvironment());
    files::PosixFileSystem files;
    table::Table table(kind, files);
    report::State state(console, table, files);
    report::RunMain(state);
  } catch (const console::ProgramEnd& end) {
    Restore(terminal.get());
    if (end.status != 0 && !end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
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
