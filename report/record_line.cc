// The record line, laid out once: columns written in place from the record's bytes.
#include "report/record_line.h"

#include <algorithm>
#include <cstring>

#include "report/number_text.h"
#include "report/print_fields.h"
#include "report/value_text.h"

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
  for (int cnt = 1; cnt <= count; ++cnt) {
    const std::optional<std::string>& entry = s.FLDS[cnt - 1];
    if (!entry) continue;
    // The first entry that is set opens the line, even one that names nothing; after it an
    // empty name prints nothing, not even its blank.
    const bool first = columns_.empty();
    if (!first && IsEmptyName(entry)) continue;
    if (first && cnt != 1 && IsEmptyName(entry)) {
      columns_.push_back({Layout::kValue, 0, nullptr, 0, 0});
      continue;
    }
    columns_.push_back(Resolve(s, *entry, cnt == 1 ? kFirstValueLine : kValueLine));
    if (first && columns_.back().layout == Layout::kMemo) columns_.back().layout = Layout::kValue;
    // A value after its blank; a memo's line start.
    fixed_bytes_ += columns_.back().layout == Layout::kMemo ? 2 : 1 + columns_.back().width;
  }
  line_.resize(std::max<size_t>(fixed_bytes_, 4096));
}

RecordLine::Column RecordLine::Resolve(State& s, const std::string& entry, int line) const {
  const int number = FieldNumberOrStop(s, entry, s.PROCNAME(), line);
  const table::Field& field = s.table.fields()[number - 1];
  const size_t length = static_cast<size_t>(std::max(field.length, 0));
  const size_t decimals = static_cast<size_t>(std::max(field.decimals, 0));
  switch (field.type) {
    case 'C':
      if (s.converter.raw()) return {Layout::kStored, number, &field, length, 0};
      break;
    case 'N':
      return {Layout::kNumber, number, &field, length, decimals};
    case 'D':
      return {Layout::kDate, number, &field, kDateTextWidth, 0};
    case 'L':
      return {Layout::kLogical, number, &field, kLogicalTextWidth, 0};
    case 'M':
      return {Layout::kMemo, number, &field, 0, 0};
    default:
      break;
  }
  return {Layout::kValue, number, &field, 0, 0};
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
  const size_t begin = static_cast<size_t>(at - line_.data());
  parts_.push_back({begin, tag});
}

char* RecordLine::HandOn(State& s, const char* end) {
  s.stream.Append(std::string_view(line_.data(), static_cast<size_t>(end - line_.data())), parts_);
  parts_.clear();
  return line_.data();
}

char* RecordLine::WriteMemo(State& s, const Column& column, char* p) {
  Begin(memo_tag_, p);
  *p++ = '\r';
  *p++ = '\n';
  const std::string_view text = FieldValueOrStop(s, column.number, s.PROCNAME(), kMemoLine).text;
  if (s.converter.raw() && text.size() <= kHeldMemoBytes) {
    // A short memo joins the line; room for it and for the columns that may follow.
    const size_t at = static_cast<size_t>(p - line_.data());
    if (line_.size() - at < text.size() + fixed_bytes_) {
      line_.resize(at + text.size() + fixed_bytes_);
    }
    if (!text.empty()) std::memcpy(line_.data() + at, text.data(), text.size());
    return line_.data() + at + text.size();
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

void RecordLine::Print(State& s) {
  if (columns_.empty()) {
    s.stream.NewLine(first_tag_);
    return;
  }
  // The line start and the first value come from one statement.
  char* p = line_.data();
  Begin(first_tag_, p);
  *p++ = '\r';
  *p++ = '\n';
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    if (column.layout == Layout::kMemo) {
      p = WriteMemo(s, column, p);
      Begin(value_tag_, p);
      continue;
    }
    if (i == 1) Begin(value_tag_, p);
    if (i > 0) *p++ = ' ';
    const std::string_view stored =
        column.field != nullptr ? s.table.StoredValue(*column.field).text : std::string_view();
    switch (column.layout) {
      case Layout::kStored:
        std::memcpy(p, stored.data(), column.width);
        p += column.width;
        break;
      case Layout::kNumber:
        p = WriteNumberText(stored, column.width, column.decimals, p);
        break;
      case Layout::kDate:
        p = WriteDateText(stored, p);
        break;
      case Layout::kLogical:
        p = WriteLogicalText(stored, p);
        break;
      case Layout::kValue:
      case Layout::kMemo:
        p = WriteValue(s, column, i == 0 ? kFirstValueLine : kValueLine, p);
        break;
    }
  }
  HandOn(s, p);
}

}  // namespace report
