// Field selection: the operator picks the fields to print by number (SelectFields, GETLIST, ACE2,
// RJUSTDISP).
#include "report/procedures.h"

namespace report {

void SelectFields(State& s) { (void)s; }

bool GETLIST(State& s, TextList& ARRAYNAME, int TR, int LC, int BR, int RC) {
  (void)s; (void)ARRAYNAME; (void)TR; (void)LC; (void)BR; (void)RC;
  return s.NULL_;
}

int ACE2(State& s, int MODE, int SS_PTR, int WINROW) {
  (void)s; (void)MODE; (void)SS_PTR; (void)WINROW;
  return 0;
}

bool RJUSTDISP(State& s, std::string& MVARREF) {
  (void)MVARREF;
  return s.NULL_;
}

}  // namespace report
