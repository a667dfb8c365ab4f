// Reading the command line.
#include "programs/command_line.h"

#include <string_view>

namespace programs {
namespace {

// The options that take a value, and where it goes.
std::string* StringOption(std::string_view name, BatchOptions& batch) {
  if (name == "--print") return &batch.table;
  if (name == "--index") return &batch.index;
  if (name == "--tag") return &batch.tag;
  return nullptr;
}

// These targets are optional so that an option left out stays apart from one given empty:
// `--fields=` stores an empty string, no --fields leaves nullopt. A name is found by at most one
// of the two lookups, so at most one of their pointers is non-null.
std::optional<std::string>* OptionalOption(std::string_view name, BatchOptions& batch) {
  if (name == "--fields") return &batch.fields;
  if (name == "--printer") return &batch.printer;
  if (name == "-o" || name == "--output") return &batch.output;
  if (name == "--codepage") return &batch.codepage;
  if (name == "--charset") return &batch.charset;
  return nullptr;
}

}  // namespace

// Reading goes on after a refusal, so that a later --help can still answer. The checks that
// involve several options wait until after the loop, which lets them come in any order. --version
// is only noted on the way: an error wins over it, and it wins over --print.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool version = false, batch = false, batch_option = false;
  // Keeps the first refusal: `--foo --bar` is reported as --foo.
  auto refuse = [&line](std::string error) {
    if (line.error.empty()) line.error = std::move(error);
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Starting afresh drops the options and any error gathered before --help.
      line = CommandLine{};
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (arg == "--version" || arg == "-V") {
      version = true;
      continue;
    }
    if (arg == "--quiet" || arg == "-q") {
      line.batch.quiet = true;
      batch_option = true;
      continue;
    }
    // --name=value, or --name value.
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Only a long option is split, at its first '=': `--output=a=b` gives the value "a=b", while
    // `-o=x` stays whole and is refused as unknown.
    if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    std::string* text = StringOption(name, line.batch);
    std::optional<std::string>* optional = OptionalOption(name, line.batch);
    if (text == nullptr && optional == nullptr) {
      refuse(arg.size() > 1 && arg[0] == '-' ? "unknown option " + std::string(arg)
                                             : "unexpected argument " + std::string(arg));
      continue;
    }
    if (!value) {
      if (i + 1 >= argc) {
        refuse("option " + std::string(name) + " needs a value");
        continue;
      }
      // The next argument is taken whatever it looks like, which lets `-o -` work; `--print
      // --help` likewise names a table "--help".
      value = argv[++i];
    }
    if (name == "--print") {
      batch = true;
    } else {
      batch_option = true;
    }
    // An option given twice keeps its last value.
    if (text != nullptr) *text = std::string(*value);
    if (optional != nullptr) *optional = std::string(*value);
  }
  if (line.error.empty() && batch && line.batch.table.empty()) refuse("--print needs a table");
  if (line.error.empty() && batch_option && !batch) refuse("batch options need --print TABLE");
  if (line.error.empty() && line.batch.printer && line.batch.output) {
    refuse("--printer and -o cannot both be given");
  }
  if (!line.error.empty()) {
    line.action = CommandLine::Action::kRefused;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (batch) {
    line.action = CommandLine::Action::kBatch;
  }
  return line;
}

std::string UsageLine(const std::string& program) {
  return "usage: " + program + " [--help | --version] | " + program +
         " --print TABLE [--index NAME] [--tag TAG] [--fields LIST] [--printer DEST | -o FILE]"
         " [--codepage N] [--charset SET] [--quiet]";
}

}  // namespace programs
