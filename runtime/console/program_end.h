// How the program ends: thrown by every ending (the clean one and the error stops) and caught
// once, in programs/ (and by the test harnesses), after the terminal is restored.
#pragma once

#include <string>

namespace console {

struct ProgramEnd {
  int status = 0;       // the exit status
  std::string message;  // the row-0 line of an error stop, echoed to standard error
};

}  // namespace console
