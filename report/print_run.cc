// The print run: the heading, one line per record, the percentage, the Esc confirmation.
#include "report/procedures.h"

namespace report {

void PrintRun(State& s) {
  HEADING(s);
  EXIT2DOS(s);
}

bool CHECKABORT(State& s) {
  (void)s;
  return false;
}

}  // namespace report
