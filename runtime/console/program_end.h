// How the program ends: thrown by every ending (the clean one and the error stops) and caught
// once, in programs/ (and by the test harnesses), after the terminal is restored.
#pragma once

#include <string>
#include <utility>

namespace console {

struct ProgramEnd {
  ProgramEnd() = default;
  ProgramEnd(int status_in, std::string message_in, std::string details_in = {})
      : status(status_in), message(std::move(message_in)), details(std::move(details_in)) {}

  int status = 0;       // the exit status
  std::string message;  // the row-0 line of an error stop, echoed to standard error
  std::string details;  // more lines for standard error: what is wrong and where
  std::string notice;   // a line for standard error whatever the status ("" for none)
};

// The operator left where no question could be shown (Esc or F3 under the notice of a terminal
// too small): the clean ending of Esc on the form, which the print run takes as a cancel it
// confirmed, so that the paper still ends with whole lines and the final line end.
struct LeaveRequest : ProgramEnd {
  LeaveRequest() : ProgramEnd(0, "") {}
};

}  // namespace console
