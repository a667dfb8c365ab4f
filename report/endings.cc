// The endings of the report program.
#include "report/endings.h"

#include <string>
#include <vector>

#include "report/state.h"
#include "runtime/console/errors.h"
#include "runtime/console/program_end.h"

namespace report {

// Does the cleanup each ending needs, then hands control to a throw or an error stop. Callers get
// control back only from StopForDamage when no damage was recorded and from PrinterNotReady once
// the operator retries.
void EXIT2DOS(State& s) {
  console::CellGrid& screen = s.console.grid();
  s.table.Close();
  screen.SetColor("");
  screen.SetCursorVisible(true);
  screen.Clear();
  s.console.Refresh();
  throw console::ProgramEnd{0, ""};
}

void FileStop(State& s, std::string_view procedure, int line, const table::Status& status) {
  // Must precede the flush, or the partly queued record would be sent with the whole ones.
  s.stream.AbandonRecord();
  s.stream.Flush();
  const std::string details = status.file() + ": " + status.what();
  if (status.IsUnsupported()) {
    console::UnsupportedFileStop(s.console, procedure, line, status.file(), details);
  }
  console::CorruptFileStop(s.console, procedure, line, status.file(), details);
}

void StopForDamage(State& s, std::string_view procedure, int line) {
  const std::vector<table::Damage>& damage = s.table.damage();
  // This return also protects damage.front() below, which is undefined on an empty vector.
  if (damage.empty()) return;
  std::string details;
  for (const table::Damage& d : damage) {
    // The newline goes before every entry but the first, so the text has no trailing line break.
    if (!details.empty()) details += '\n';
    details += table::DescribeDamage(d);
  }
  console::CorruptFileStop(s.console, procedure, line, damage.front().file, details);
}

void PrinterNotReady(console::Console& console, const printing::OutputTag& refused_first) {
  console::RetryPrompt(console, refused_first.procedure, refused_first.line, "printer not ready");
}

}  // namespace report
