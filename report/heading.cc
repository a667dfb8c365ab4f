// The report heading: one line of column labels (more when memo fields are chosen) and one line
// of underlines. Each label is the field's name cut or padded to the width its values take in the
// record lines, measured on the record the table stands on.
#include "report/heading.h"

#include <algorithm>
#include <string>

#include "report/endings.h"
#include "report/print_fields.h"
#include "report/value_text.h"
#include "runtime/printing/report_stream.h"
#include "screen/align.h"

namespace report {
namespace {

constexpr std::string_view kProcedure = "HEADING";
// Output statements, as named in the printer prompt.
constexpr int kFirstLabelLine = 3;
constexpr int kLabelLine = 4;
constexpr int kMemoLabelLine = 5;
constexpr int kUnderlineLine = 6;

// A label as the printer gets it: cut or padded on the stored bytes, one character each, then
// converted like the values below it.
std::string Label(State& s, std::string_view text) {
  std::string label;
  s.converter.Append(text, label);
  return label;
}

int ColumnWidth(State& s, std::string_view name, int line) {
  int number = FieldNumberOrStop(s, name, kProcedure, line);
  return ValueWidth(FieldValueOrStop(s, number, kProcedure, line), WidthFor::kHeading);
}

}  // namespace

void HEADING(State& s) {
  printing::ReportStream& out = s.stream;
  if (s.FLDS.empty() || IsEmptyName(s.FLDS[0])) EXIT2DOS(s);

  std::string FNAME = *s.FLDS[0];
  int MLEN = ColumnWidth(s, FNAME, kFirstLabelLine);
  out.NewLine({kProcedure, kFirstLabelLine});
  out.Append(Label(s, LJUST(FNAME, MLEN)), {kProcedure, kFirstLabelLine});
  std::string UNDERSCORE(MLEN, '-');

  const int count = std::min<int>(s.FLDCNT, static_cast<int>(s.FLDS.size()));
  for (int CNT = 2; CNT <= count; ++CNT) {
    const std::optional<std::string>& entry = s.FLDS[CNT - 1];
    if (!entry) continue;
    FNAME = *entry;
    if (s.table.FieldType(FNAME) == 'M') {
      out.NewLine({kProcedure, kMemoLabelLine});
      out.Append(Label(s, FNAME), {kProcedure, kMemoLabelLine});
    } else if (!IsEmptyName(entry)) {
      MLEN = ColumnWidth(s, FNAME, kLabelLine);
      out.Append(" ", {kProcedure, kLabelLine});
      out.Append(Label(s, LJUST(FNAME, MLEN)), {kProcedure, kLabelLine});
      UNDERSCORE += ' ';
      UNDERSCORE.append(MLEN, '-');
    }
  }
  out.NewLine({kProcedure, kUnderlineLine});
  out.Append(UNDERSCORE, {kProcedure, kUnderlineLine});
}

}  // namespace report
