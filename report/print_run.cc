// The print run: the heading, then one line per record in the table's order, the percentage done
// on screen, and the Esc confirmation between records. It always ends the program.
#include "report/print_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/endings.h"
#include "report/heading.h"
#include "report/print_fields.h"
#include "report/value_text.h"
#include "runtime/base/text.h"
#include "runtime/console/errors.h"
#include "runtime/console/keys.h"
#include "runtime/console/program_end.h"
#include "runtime/table/file_names.h"
#include "screen/popmsg.h"

namespace report {
namespace {

// Output statements of the record line and the report's end, as named in the printer prompt.
constexpr int kFirstValueLine = 21;
constexpr int kValueLine = 22;
constexpr int kMemoLine = 23;
constexpr int kSkipLine = 24;
constexpr int kFinalLine = 30;

// One entry of FLDS to print, resolved to its field once before the first record.
struct Column {
  int number;                           // field number; 0 for an entry that prints nothing
  const table::Field* field = nullptr;  // the field, for one that is not a memo
};

std::vector<Column> ResolveColumns(State& s) {
  std::vector<Column> columns;
  // Entry 1 is printed whatever FLDCNT says, as the heading labels it whatever FLDCNT says.
  const int count = std::max(1, std::min<int>(s.FLDCNT, static_cast<int>(s.FLDS.size())));
  for (int cnt = 1; cnt <= count; ++cnt) {
    const std::optional<std::string>& entry = s.FLDS[cnt - 1];
    if (!entry) continue;
    Column column{0, nullptr};
    if (cnt == 1 || !IsEmptyName(entry)) {
      int line = cnt == 1 ? kFirstValueLine : kValueLine;
      column.number = FieldNumberOrStop(s, *entry, s.PROCNAME(), line);
      const table::Field& field = s.table.fields()[column.number - 1];
      if (field.type != 'M') column.field = &field;
    }
    columns.push_back(column);
  }
  return columns;
}

// The record line of the current record. Fields follow one another after one blank; a memo
// field after the first entry starts a new line, and the fields after it continue there. The
// text between line starts is gathered in `segment` and handed on in one piece.
void PrintRecord(State& s, const std::vector<Column>& columns, std::string& segment) {
  printing::ReportStream& out = s.stream;
  const printing::OutputTag first{s.PROCNAME(), kFirstValueLine};
  const printing::OutputTag value_tag{s.PROCNAME(), kValueLine};
  const printing::OutputTag memo_tag{s.PROCNAME(), kMemoLine};

  // A field that is not a memo is read as stored; a memo through its memo file.
  auto value = [&s](const Column& column, int line) {
    return column.field != nullptr ? s.table.StoredValue(*column.field)
                                   : FieldValueOrStop(s, column.number, s.PROCNAME(), line);
  };
  // The line start and the first value come from one statement: handed on together.
  segment.assign("\r\n");
  AppendValueText(value(columns.front(), kFirstValueLine), s.converter, segment);
  out.Append(segment, first);
  segment.clear();
  for (size_t i = 1; i < columns.size(); ++i) {
    const Column& column = columns[i];
    if (column.number == 0) continue;  // an empty name prints nothing
    if (column.field == nullptr) {     // a memo
      out.Append(segment, value_tag);
      segment.clear();
      out.NewLine(memo_tag);
      std::string_view text = FieldValueOrStop(s, column.number, s.PROCNAME(), kMemoLine).text;
      if (s.converter.raw()) {
        out.Append(text, memo_tag);  // as stored, without a copy of its own
      } else {
        out.AppendWritten([&](std::string& queue) { s.converter.AppendMemo(text, queue); },
                          memo_tag);
      }
    } else {
      segment += ' ';
      AppendValueText(value(column, kValueLine), s.converter, segment);
    }
  }
  out.Append(segment, value_tag);
}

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

  const std::vector<Column> columns = ResolveColumns(s);
  std::string segment;
  segment.reserve(1024);
  while (!s.table.Eof() && !s.ABORT) {
    out.BeginRecord();
    PrintRecord(s, columns, segment);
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
