// The programs' command line: without arguments the form; --help (-h) and --version (-V) answer
// and end; --print TABLE and its options print a report without the form (batch printing).
// Anything else is refused with one line of usage.
#pragma once

#include <optional>
#include <string>

namespace programs {

// The options of batch printing, as given.
struct BatchOptions {
  std::string table;                    // --print TABLE: a path, the .DBF extension optional
  std::string index;                    // --index NAME: beside the table; "" for none
  std::string tag;                      // --tag TAG of a compound index; "" for none
  std::optional<std::string> fields;    // --fields LIST: names or numbers, comma-separated
  std::optional<std::string> printer;   // --printer DEST, as ZEP_PRINTER
  std::optional<std::string> output;    // -o FILE, replaced; "-" is standard output
  std::optional<std::string> codepage;  // --codepage N, as ZEP_CODEPAGE
  std::optional<std::string> charset;   // --charset SET, as ZEP_PRINTER_CHARSET
  bool quiet = false;                   // --quiet: no progress line
};

struct CommandLine {
  enum class Action { kForm, kHelp, kVersion, kBatch, kRefused };
  Action action = Action::kForm;
  BatchOptions batch;  // with kBatch
  std::string error;   // with kRefused: what was wrong, for the usage line
};

// --help wins over everything else, then --version; the batch options need --print; any other
// argument is refused. An option's value is the next argument, or follows "=" in the same one
// (--fields=NAME,CITY).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The one line of usage after a refused command line, without the program's name in front.
std::string UsageLine(const std::string& program);

}  // namespace programs
