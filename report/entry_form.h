// The entry form: the table name, the index name and the all-fields answer, beside the lists of
// the directory's tables and indexes; CHK4FILE, the validation of the two name fields.
#pragma once

#include <string>
#include <string_view>

#include "report/state.h"

namespace report {

void EntryForm(State& s);
// Validation of a name field: false keeps the operator in the field. With CHKEMPTY, an empty name
// is refused; without it, an empty name means no file.
bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT);
bool CHK4FILE(State& s, std::string& MFILE, std::string_view MEXT, bool CHKEMPTY);

}  // namespace report
