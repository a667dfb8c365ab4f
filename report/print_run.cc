// The print run: the heading, then one line per record in the table's order, the percentage done
// on screen, and the Esc confirmation between records. It always ends the program.
#include "report/print_run.h"

#include <string>

#include "report/endings.h"
#include "report/heading.h"
#include "report/record_line.h"
#include "runtime/base/text.h"
#include "runtime/console/errors.h"
#include "runtime/console/keys.h"
#include "runtime/console/program_end.h"
#include "runtime/table/file_names.h"
#include "screen/popmsg.h"

namespace report {
namespace {

// Output statements of the print run's loop and end, as named in the printer prompt.
constexpr int kSkipLine = 24;
constexpr int kFinalLine = 30;

// The percentage of the records whose whole line the printer has taken, drawn when it rises.
void ShowPercentage(State& s) {
  if (s.TOTREC <= 0) return;
  s.CURPCT = static_cast<int>(s.stream.RecordsTaken() * 100 / static_cast<uint64_t>(s.TOTREC));
  if (s.CURPCT <= s.LASTPCT) return;
  s.console.grid().Say(14, 18, std::to_string(s.CURPCT));
  s.console.Refresh();
  s.LASTPCT = s.CURPCT;
}

// Sends what the queue holds beyond its bound (with `all`, everything, until the printer has done
// with the report), while answering the keys that arrive as the printer takes nothing; then,
// between records, the keyboard check. True when the operator confirmed the cancel.
bool SendAndCheck(State& s, bool all) {
  bool checked = false;
  for (;;) {
    printing::ReportStream::Sent sent = all ? s.stream.Complete(true) : s.stream.SendSome();
    if (sent == printing::ReportStream::Sent::kEnough) break;
    checked = true;
    if (CHECKABORT(s)) return true;
  }
  // One look at the keyboard between two records, whether it was made while waiting or now.
  return !all && !checked && CHECKABORT(s);
}

// The printer's job is named after the table's file.
void NameTheJob(State& s) {
  if (!s.job_name.empty()) s.stream.SetJobName(table::FormFileName(s.job_name, ".DBF"));
}

}  // namespace

void PrintRun(State& s) {
  printing::ReportStream& out = s.stream;
  s.console.grid().Say(19, 0, "PRINTING... (Press ESC to Abort)");
  s.console.Refresh();
  out.SetConsole(false);
  out.SetPrinter(true);
  // The percentage is drawn whenever the printer takes another record line, in every phase.
  s.LASTPCT = 0;
  out.SetProgress([&s] { ShowPercentage(s); });
  NameTheJob(s);

  HEADING(s);

  RecordLine line(s);
  while (!s.table.Eof() && !s.ABORT) {
    out.BeginRecord();
    line.Print(s);
    out.EndRecord();
    table::Status status = s.table.Skip();
    if (!status.ok()) FileStop(s, s.PROCNAME(), kSkipLine, status);
    s.ABORT = SendAndCheck(s, /*all=*/false);
  }

  // A cancelled report keeps the heading, the lines the printer has begun, and its last line end.
  if (s.ABORT) out.DropUnbegunRecords();
  out.NewLine({s.PROCNAME(), kFinalLine});
  // The last lines drain at the printer's pace until the printer has done with them, and the
  // operator may still cancel meanwhile.
  if (!s.ABORT && SendAndCheck(s, /*all=*/true)) {
    s.ABORT = true;
    out.DropUnbegunRecords();
  }
  // After a cancel the printer gets the rest of the begun line and the final line end, and the
  // run waits for it to finish them as at the end of a whole report, under the same timeout: a
  // printer command let go at once would lose the lines it holds and cut the paper mid-line.
  // Only a second cancel confirmed meanwhile stops the wait; the command is then let go.
  if (s.ABORT) SendAndCheck(s, /*all=*/true);
  if (!s.ABORT && out.Failed()) {
    console::ErrorStop(s.console, s.PROCNAME(), kFinalLine, "printer error");
  }
  // The report is whole but for what could not be read: it must not pass for a clean one.
  StopForDamage(s, s.PROCNAME(), kFinalLine);
  out.SetPrinter(false);
  out.SetConsole(true);
  EXIT2DOS(s);
}

bool CHECKABORT(State& s) {
  int key = 0;
  try {
    key = s.console.keyboard().TakeRaw();
  } catch (const console::LeaveRequest&) {
    return true;  // Esc where the question could not be shown: the cancel, confirmed
  }
  if (key != console::key::kEsc) return false;
  const std::string MTEXT = "Are you sure you want to CANCEL this report? (Y/N)";
  const int POPKEY = POPMSG(s.console, MTEXT, std::string("YN"), 21).value_or(0);
  return base::AsciiUpper(static_cast<char>(POPKEY & 0xFF)) == 'Y';
}

}  // namespace report
