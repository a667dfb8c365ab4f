// The value text of each field type: numbers (number_text.h), dates, logicals, memos and the
// binary types of later dialects (dialect_value_text.h).
#include "report/value_text.h"

#include <algorithm>

#include "report/dialect_value_text.h"
#include "report/number_text.h"

namespace report {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int FieldLength(const table::Value& value) {
  return value.field != nullptr ? value.field->length : static_cast<int>(value.text.size());
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

void AppendDateText(std::string_view stored, std::string& out) {
  bool valid = stored.size() >= 8 && std::all_of(stored.begin(), stored.begin() + 8, IsDigit);
  if (valid) {
    auto number = [&](size_t from, size_t count) {
      int v = 0;
      for (size_t k = from; k < from + count; ++k) v = v * 10 + (stored[k] - '0');
      return v;
    };
    int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    valid = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
  }
  if (!valid) {
    out.append("  /  /  ");
    return;
  }
  const char text[8] = {stored[4], stored[5], '/', stored[6], stored[7], '/', stored[2], stored[3]};
  out.append(text, 8);
}

void AppendLogicalText(std::string_view stored, std::string& out) {
  char c = stored.empty() ? ' ' : stored[0];
  out.append(c == 'T' || c == 't' || c == 'Y' || c == 'y' ? ".T." : ".F.", 3);
}

void AppendValueText(const table::Value& value, const charset::TextConverter& converter,
                     std::string& out) {
  switch (value.type) {
    case 'N':
      AppendNumberText(value.text, FieldLength(value),
                       value.field != nullptr ? value.field->decimals : 0, out);
      break;
    case 'D':
      AppendDateText(value.text, out);
      break;
    case 'L':
      AppendLogicalText(value.text, out);
      break;
    case 'M':
      converter.AppendMemo(value.text, out);
      break;
    case 'I':
      AppendIntegerText(value.text, out);
      break;
    case 'Y':
      AppendCurrencyText(value.text, out);
      break;
    case 'B':
      AppendDoubleText(value.text, value.field != nullptr ? value.field->decimals : 0, out);
      break;
    case 'T':
      AppendDateTimeText(value.text, out);
      break;
    case 'V':
      AppendVarcharText(value.text, converter, out);
      break;
    default:  // C: the bytes as stored
      converter.Append(value.text, out);
      break;
  }
}

void AppendValueText(const table::Value& value, std::string& out) {
  static const charset::TextConverter kRaw = charset::TextConverter::Raw();
  AppendValueText(value, kRaw, out);
}

int ValueWidth(const table::Value& value, WidthFor purpose) {
  switch (value.type) {
    case 'N':
    case 'C':
    case 'V':
      return FieldLength(value);
    case 'D':
      return 8;
    case 'L':
      return 3;
    case 'I':
      return kIntegerTextWidth;
    case 'Y':
      return kCurrencyTextWidth;
    case 'B':
      return kDoubleTextWidth;
    case 'T':
      return kDateTimeTextWidth;
    case 'M': {
      const int length = static_cast<int>(value.text.size());
      return purpose == WidthFor::kReportWidth ? std::min(length, kShownMemoWidth) : length;
    }
    default:  // a field whose type the engine reads as stored bytes
      return FieldLength(value);
  }
}

}  // namespace report
