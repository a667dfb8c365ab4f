// The report heading: the column labels and the line of underlines.
#pragma once

#include "report/state.h"

namespace report {

void HEADING(State& s);

}  // namespace report
