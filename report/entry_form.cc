// The entry form: the table name, the index name and the all-fields answer, with the lists of the
// directory's tables and indexes beside them.
#include "report/procedures.h"

namespace report {

void EntryForm(State& s) { (void)s; }

bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT) {
  return CHK4FILE(s, MFILE, MEXT, false);
}

bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT, bool CHKEMPTY) {
  (void)s;
  (void)MFILE;
  (void)MEXT;
  (void)CHKEMPTY;
  return true;
}

}  // namespace report
