// Set-up of the shared program state.
#include "report/state.h"

#include "report/endings.h"
#include "runtime/console/cell_text.h"

namespace report {

State::State(console::Console& console_in, printing::Printer& printer, table::Table& table_in,
             files::FileSystem& files_in)
    : console(console_in),
      table(table_in),
      files(files_in),
      stream(
          console_in.grid(), printer, console_in.terminal(),
          [this](const printing::OutputTag& refused_first) { printer_not_ready(refused_first); }),
      printer_not_ready([this](const printing::OutputTag& refused_first) {
        PrinterNotReady(console, refused_first);
      }) {
  // The form shows file names as code page 437 cells; a name typed as shown is found by that.
  files.ShowNamesAs(console::CellsOfName);
}

std::string_view State::PROCNAME() const { return ProcedureNameOf(table.index_kind()); }

std::string_view ProcedureNameOf(table::IndexKind kind) {
  return kind == table::IndexKind::kNdx ? "ZEPI" : "ZEP";
}

}  // namespace report
