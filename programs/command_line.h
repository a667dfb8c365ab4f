// The programs' command line: without arguments the form; --help (-h) and --version (-V) answer
// and end. Anything else is refused with one line of usage.
#pragma once

#include <string>

namespace programs {

struct CommandLine {
  enum class Action { kForm, kHelp, kVersion, kRefused };
  Action action = Action::kForm;
  std::string error;  // with kRefused: what was wrong, for the usage line
};

// --help wins over everything else, then --version; any other argument is refused.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The one line of usage after a refused command line, without the program's name in front.
std::string UsageLine(const std::string& program);

}  // namespace programs
