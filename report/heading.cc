// The report heading: one line of column labels (more with memo fields) and one of underlines.
#include "report/procedures.h"

namespace report {

void HEADING(State& s) { (void)s; }

}  // namespace report
