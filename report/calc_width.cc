// Report width: the width of one report line for the chosen fields (CALCWIDTH).
#include "report/procedures.h"

namespace report {

bool CALCWIDTH(State& s) { return s.NULL_; }

}  // namespace report
