// The record line, laid out once: columns written in place from the record's bytes.
#include "report/record_line.h"

#include <algorithm>
#include <cstring>

#include "report/number_text.h"
#include "report/print_fields.h"
#include "report/value_text.h"
#include "runtime/base/short_copy.h"

namespace report {
namespace {

// Output statements of the record line, as named in the printer prompt.
constexpr int kFirstValueLine = 21;
constexpr int kValueLine = 22;
constexpr int kMemoLine = 23;

}  // namespace

RecordLine::RecordLine(State& s)
    : first_tag_{s.PROCNAME(), kFirstValueLine},
      value_tag_{s.PROCNAME(), kValueLine},
      memo_tag_{s.PROCNAME(), kMemoLine} {
  const int count = std::max(1, std::min<int>(s.FLDCNT, static_cast<int>(s.FLDS.size())));
  size_t memos = 0, longest_memo_field = 0;
  for (int cnt = 1; cnt <= count; ++cnt) {
    const std::optional<std::string>& entry = s.FLDS[cnt - 1];
    if (!entry) continue;
    // The first entry that is set opens the line, even one that names nothing; after it an
    // empty name prints nothing, not even its blank.
    const bool first = columns_.empty();
    if (!first && IsEmptyName(entry)) continue;
    if (first && cnt != 1 && IsEmptyName(entry)) {
      columns_.push_back({Layout::kValue, 0, nullptr, 0, 0, 0, 0});
      continue;
    }
    columns_.push_back(Resolve(s, *entry, cnt == 1 ? kFirstValueLine : kValueLine));
    if (first && columns_.back().layout == Layout::kMemo) columns_.back().layout = Layout::kValue;
    const Column& column = columns_.back();
    if (column.layout == Layout::kMemo) {
      ++memos;
      longest_memo_field = std::max(longest_memo_field, column.length);
    }
    // A value after its blank; a memo's line start.
    fixed_bytes_ += column.layout == Layout::kMemo ? 2 : 1 + column.width;
  }
  line_.resize(std::max<size_t>(fixed_bytes_, 4096));
  // The line's statements: the first value's, the other values', and a memo's and the values'
  // after it for each memo.
  parts_.resize(2 + 2 * memos);
  no_memo_.assign(longest_memo_field, s.table.NoMemoByte());
}

RecordLine::Column RecordLine::Resolve(State& s, const std::string& entry, int line) const {
  const int number = FieldNumberOrStop(s, entry, s.PROCNAME(), line);
  const table::Field& field = s.table.fields()[number - 1];
  const size_t offset = static_cast<size_t>(std::max(field.offset, 0));
  const size_t length = static_cast<size_t>(std::max(field.length, 0));
  const size_t decimals = static_cast<size_t>(std::max(field.decimals, 0));
  auto column = [&](Layout layout, size_t width) {
    return Column{layout, number, &field, offset, length, width, decimals};
  };
  switch (field.type) {
    case 'C':
      if (s.converter.raw()) return column(Layout::kStored, length);
      return column(Layout::kConverted, s.converter.WriteRoom(length));
    case 'N':
      return column(Layout::kNumber, length);
    case 'D':
      return column(Layout::kDate, kDateTextWidth);
    case 'L':
      return column(Layout::kLogical, kLogicalTextWidth);
    case 'M':
      return column(Layout::kMemo, 0);
    default:
      break;
  }
  return column(Layout::kValue, 0);
}

char* RecordLine::WriteValue(State& s, const Column& column, int line, char* out) {
  // A memo opening the line is read through its memo file; other fields as stored.
  const bool memo = column.field == nullptr || column.field->type == 'M';
  const table::Value value = memo ? FieldValueOrStop(s, column.number, s.PROCNAME(), line)
                                  : s.table.StoredValue(*column.field);
  value_.clear();
  AppendValueText(value, s.converter, value_);
  const size_t at = static_cast<size_t>(out - line_.data());
  if (line_.size() - at < value_.size() + fixed_bytes_)
    line_.resize(at + value_.size() + fixed_bytes_);
  std::memcpy(line_.data() + at, value_.data(), value_.size());
  return line_.data() + at + value_.size();
}

void RecordLine::Begin(const printing::OutputTag& tag, const char* at) {
  parts_[part_count_++] = {static_cast<size_t>(at - line_.data()), tag};
}

char* RecordLine::HandOn(State& s, const char* end) {
  s.stream.Append(std::string_view(line_.data(), static_cast<size_t>(end - line_.data())),
                  std::span<const printing::ReportStream::Part>(parts_.data(), part_count_));
  part_count_ = 0;
  return line_.data();
}

char* RecordLine::WriteMemo(State& s, const Column& column, char* p) {
  Begin(memo_tag_, p);
  *p++ = '\r';
  *p++ = '\n';
  // Most records have no memo: a field of nothing but the table's no-memo byte is seen at once.
  const bool none =
      std::memcmp(s.table.StoredRecord() + column.offset, no_memo_.data(), column.length) == 0;
  const std::string_view text =
      none ? std::string_view() : FieldValueOrStop(s, column.number, s.PROCNAME(), kMemoLine).text;
  if (text.size() <= kHeldMemoBytes) {
    // A short memo joins the line; room for it and for the columns that may follow.
    const size_t at = static_cast<size_t>(p - line_.data());
    const size_t room = s.converter.WriteRoom(text.size()) + fixed_bytes_;
    if (line_.size() - at < room) line_.resize(at + room);
    return s.converter.WriteMemo(text, line_.data() + at);
  }
  // A long one is handed on by itself, as stored or converted straight into the queue.
  p = HandOn(s, p);
  printing::ReportStream& out = s.stream;
  if (s.converter.raw()) {
    out.Append(text, memo_tag_);
  } else {
    out.AppendWritten([&](std::string& queue) { s.converter.AppendMemo(text, queue); }, memo_tag_);
  }
  return p;
}

char* RecordLine::Write(State& s, const Column& column, const char* record, int line, char* p) {
  const std::string_view stored(record + column.offset, column.length);
  switch (column.layout) {
    case Layout::kStored:
      base::ShortCopy(p, stored.data(), column.width);
      return p + column.width;
    case Layout::kConverted:
      return s.converter.Write(stored, p);
    case Layout::kNumber:
      return WriteNumberText(stored, column.width, column.decimals, p);
    case Layout::kDate:
      return WriteDateText(stored, p);
    case Layout::kLogical:
      return WriteLogicalText(stored, p);
    case Layout::kValue:
    case Layout::kMemo:
      break;
  }
  return WriteValue(s, column, line, p);
}

void RecordLine::Print(State& s) {
  if (columns_.empty()) {
    s.stream.NewLine(first_tag_);
    return;
  }
  const char* record = s.table.StoredRecord();
  // The line start and the first value come from one statement.
  char* p = line_.data();
  Begin(first_tag_, p);
  *p++ = '\r';
  *p++ = '\n';
  p = Write(s, columns_.front(), record, kFirstValueLine, p);
  Begin(value_tag_, p);
  for (size_t i = 1; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    if (column.layout == Layout::kMemo) {
      p = WriteMemo(s, column, p);
      Begin(value_tag_, p);
    } else {
      *p++ = ' ';
      p = Write(s, column, record, kValueLine, p);
    }
  }
  HandOn(s, p);
}

}  // namespace report
