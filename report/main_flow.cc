// The main flow of the report program: start-up, entry form, opening the table, the information
// panel, the field list and the print run.
#include "report/procedures.h"

#include "runtime/console/errors.h"

namespace report {

void RunMain(State& s) { EXIT2DOS(s); }

void EXIT2DOS(State& s) {
  s.table.Close();
  throw console::ProgramEnd{0, ""};
}

}  // namespace report
