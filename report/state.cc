// Set-up of the shared program state.
#include "report/state.h"

#include "report/print_run.h"

namespace report {
namespace {

constexpr std::string_view kCopyright = "(c) 2026 ZEP developers";
static_assert(kCopyright.size() == 23);

}  // namespace

State::State(console::Console& console_in, table::Table& table_in, files::FileSystem& files_in)
    : console(console_in),
      table(table_in),
      files(files_in),
      stream(console_in.grid(), console_in.printer(), console_in.terminal(),
             [this](const console::OutputTag& refused_first) {
               PrinterNotReady(*this, refused_first);
             }),
      COPYRIGHT(kCopyright),
      INDEXTYPE(table::IndexExtension(table_in.index_kind())),
      PROCNAME(ProcedureNameOf(table_in.index_kind())) {}

std::string_view ProcedureNameOf(table::IndexKind kind) {
  return kind == table::IndexKind::kNdx ? "ZEPI" : "ZEP";
}

}  // namespace report
