// Set-up of the shared program state.
#include "report/state.h"

namespace report {

State::State(console::Console& console_in, table::Table& table_in, files::FileSystem& files_in)
    : console(console_in), table(table_in), files(files_in) {
  INDEXTYPE = std::string(IndexTypeOf(table.index_kind()));
  PROCNAME = std::string(ProcedureNameOf(table.index_kind()));
}

std::string_view IndexTypeOf(table::IndexKind kind) {
  return kind == table::IndexKind::kNdx ? "NDX" : "NTX";
}

std::string_view ProcedureNameOf(table::IndexKind kind) {
  return kind == table::IndexKind::kNdx ? "ZEPI" : "ZEP";
}

}  // namespace report
