// Batch printing: the command line's answers in the program state, then the print run.
#include "programs/batch.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/batch_terminal.h"
#include "programs/messages.h"
#include "programs/printer_ending.h"
#include "programs/progress_line.h"
#include "report/endings.h"
#include "report/main_flow.h"
#include "report/print_run.h"
#include "report/state.h"
#include "runtime/base/text.h"
#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/program_end.h"
#include "runtime/files/posix_file_system.h"

namespace programs {
namespace {

// The directory of a path ("." for none) and the name in it.
struct PathParts {
  std::string directory;
  std::string name;
};

PathParts SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

// The settings as the environment gives them, with the command line's options over them. For
// -o the printer is a file the user names (so the character set is raw unless asked), replaced
// rather than appended to, or standard output.
bool BatchSettings(const BatchOptions& options, const Environment& environment, Settings* settings,
                   std::string* error) {
  Environment overridden = [&](const char* name) -> std::optional<std::string> {
    const std::string_view n = name;
    if (n == "ZEP_PRINTER" && options.output) return *options.output;
    if (n == "ZEP_PRINTER" && options.printer) return *options.printer;
    if (n == "ZEP_CODEPAGE" && options.codepage) return *options.codepage;
    if (n == "ZEP_PRINTER_CHARSET" && options.charset) return *options.charset;
    return environment(name);
  };
  if (!ReadSettings(overridden, settings, error)) return false;
  if (options.output) {
    if (options.output->empty()) {
      *error = "-o needs a file name, or - for standard output";
      return false;
    }
    settings->printer =
        *options.output == "-"
            ? printing::PrinterChoice{printing::PrinterKind::kStandardOutput, ""}
            : printing::PrinterChoice{printing::PrinterKind::kNewFile, *options.output};
  }
  return true;
}

// FLDS and FLDCNT for --fields: names or numbers of the field directory, comma-separated, blanks
// around each ignored; an empty entry prints nothing, as an empty name does in the form.
bool ChooseFields(const std::optional<std::string>& list, report::State& s, std::string* error) {
  s.FLDS.assign(s.MAXFN, std::nullopt);
  if (!list) {
    s.FLDCNT = s.table.FieldNames(s.FLDS);
    return true;
  }
  std::vector<std::string> entries;
  for (size_t start = 0;;) {
    const size_t comma = list->find(',', start);
    entries.emplace_back(base::Trim(std::string_view(*list).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (static_cast<int>(entries.size()) > s.MAXFN) {
    *error = "--fields: at most " + std::to_string(s.MAXFN) + " fields, as in the form";
    return false;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    int number = 0;
    if (!entry.empty() && entry.find_first_not_of("0123456789") == std::string::npos) {
      number = entry.size() <= 6 ? std::stoi(entry) : 0;
      if (number < 1 || number > s.table.FieldCount()) {
        *error = "--fields: the table has no field number " + entry + " (it has " +
                 std::to_string(s.table.FieldCount()) + ")";
        return false;
      }
    } else if (!entry.empty()) {
      number = s.table.FieldNumber(entry);
      if (number == 0) {
        *error = "--fields: the table has no field " + entry;
        return false;
      }
    }
    s.FLDS[i] = number == 0 ? std::string() : s.table.FieldName(number);
  }
  s.FLDCNT = static_cast<int>(entries.size());
  return true;
}

// The index beside the table: a bare name, or a path into the table's own directory.
bool IndexName(const BatchOptions& options, const PathParts& table, std::string* index,
               std::string* error) {
  if (options.index.find('/') == std::string::npos) {
    *index = options.index;
    return true;
  }
  const PathParts parts = SplitPath(options.index);
  char* index_dir = ::realpath(parts.directory.c_str(), nullptr);
  char* table_dir = ::realpath(table.directory.c_str(), nullptr);
  const bool beside =
      index_dir != nullptr && table_dir != nullptr && std::strcmp(index_dir, table_dir) == 0;
  std::free(index_dir);
  std::free(table_dir);
  if (!beside) {
    *error = "--index: the index must lie in the table's directory";
    return false;
  }
  *index = parts.name;
  return true;
}

// For an index whose tag was not found: the tag asked for, or that one must be, and the tags the
// file holds.
std::string TagMessage(table::Table& table, const std::string& index, const table::Status& s) {
  std::vector<table::IndexTag> tags;
  std::string names;
  if (table.IndexTags(index, &tags).ok()) {
    for (const table::IndexTag& tag : tags) names += (names.empty() ? "" : ", ") + tag.name;
  }
  const std::string held = names.empty() ? "no tags" : "the tags " + names;
  if (s.tag().empty()) return "--tag: " + s.file() + " holds " + held + "; --tag says which";
  return "--tag: " + s.file() + " holds no tag " + s.tag() + " (it holds " + held + ")";
}

}  // namespace

int RunBatch(table::IndexKind kind, const BatchOptions& options, const Environment& environment) {
  const std::string program(report::ProcedureNameOf(kind) == "ZEPI" ? "zepi" : "zep");
  Settings settings;
  std::string error;
  if (!BatchSettings(options, environment, &settings, &error)) {
    WriteError(program, error);
    return 2;
  }
  const PathParts table_path = SplitPath(options.table);
  std::string index;
  if (table_path.name.empty()) {
    WriteError(program, "--print: " + options.table + " names no table");
    return 2;
  }
  if (!IndexName(options, table_path, &index, &error)) {
    WriteError(program, error);
    return 2;
  }

  BatchTerminal terminal;
  ProgressLine progress(program, !options.quiet && isatty(STDERR_FILENO));
  std::unique_ptr<printing::Printer> printer = printing::MakePrinter(settings.printer);
  console::Console console(terminal);
  files::PosixFileSystem files(table_path.directory);
  table::Table table(kind, files);
  report::State s(console, *printer, table, files);
  // A path on the command line names its files exactly (or in another case): not as a screen
  // would show them.
  files.ShowNamesAs(nullptr);
  s.stream.SetTimeout(settings.printer_timeout_ms);
  terminal.on_show = [&s, &progress] {
    progress.Update(s.stream.RecordsTaken(), static_cast<uint64_t>(s.TOTREC));
  };
  // No one is there to answer the printer prompt: a printer that cannot be opened or refuses
  // bytes is tried again, and one that stays not ready for the timeout (or silent that long)
  // ends the report.
  using Clock = std::chrono::steady_clock;
  uint64_t streak_bytes = UINT64_MAX;
  Clock::time_point streak_start;
  const auto timeout = std::chrono::milliseconds(settings.printer_timeout_ms);
  s.printer_not_ready = [&](const printing::OutputTag& refused_first) {
    const Clock::time_point now = Clock::now();
    if (s.stream.BytesTaken() != streak_bytes) {
      streak_bytes = s.stream.BytesTaken();
      streak_start = now;
    }
    if (terminal.Signal() == 0 && s.stream.SilentMs() < settings.printer_timeout_ms &&
        now - streak_start < timeout) {
      terminal.Pause(100);
      return;
    }
    console::ErrorStop(s.console, refused_first.procedure, refused_first.line,
                       "printer not ready; " + std::to_string(s.stream.RecordsTaken()) + " of " +
                           std::to_string(s.TOTREC) + " records printed");
  };

  int status = 0;
  try {
    table.SetDeletedHidden(true);
    table::Status opened = table.Open(table_path.name, index, options.tag);
    if (opened.IsTagNotFound()) {
      WriteError(program, TagMessage(table, index, opened));
      return opened.tag().empty() ? 2 : 1;
    }
    if (opened.IsOpenError()) {
      console::ErrorStop(console, s.PROCNAME(), report::kOpenStep,
                         console::OpenErrorMessage(opened.file(), opened.error_number()),
                         opened.file() + ": " + std::strerror(opened.error_number()));
    }
    if (!opened.ok()) report::FileStop(s, s.PROCNAME(), report::kOpenStep, opened);
    s.job_name = table_path.name;
    s.TOTREC = static_cast<long>(table.RecordCount());
    s.converter = charset::MakeConverter(settings.characters, table.LanguageDriver());
    if (!ChooseFields(options.fields, s, &error)) {
      WriteError(program, error);
      return 2;
    }
    report::PrintRun(s);
  } catch (const console::ProgramEnd& end) {
    progress.Erase();
    if (end.status != 0 && !end.message.empty()) WriteError(program, end.message);
    if (end.status != 0 && !end.details.empty()) WriteError(program, end.details);
    status = end.status;
  }
  WritePrinterAccount(program, LetPrinterGo(*printer));
  if (terminal.Signal() != 0) status = 128 + terminal.Signal();
  return status;
}

}  // namespace programs
