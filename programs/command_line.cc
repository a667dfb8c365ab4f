// Reading the command line.
#include "programs/command_line.h"

#include <string_view>

namespace programs {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::kHelp;
      line.error.clear();
      return line;
    }
    if (arg == "--version" || arg == "-V") {
      version = true;
    } else if (line.error.empty()) {
      line.error = arg.size() > 1 && arg[0] == '-' ? "unknown option " + std::string(arg)
                                                   : "unexpected argument " + std::string(arg);
    }
  }
  if (!line.error.empty()) {
    line.action = CommandLine::Action::kRefused;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  }
  return line;
}

std::string UsageLine(const std::string& program) {
  return "usage: " + program + " [--help | --version]";
}

}  // namespace programs
