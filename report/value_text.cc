// The value text of each field type: numbers (number_text.h), dates, logicals, memos and the
// binary types of later dialects (dialect_value_text.h).
#include "report/value_text.h"

#include <algorithm>
#include <cstring>

#include "report/dialect_value_text.h"
#include "report/number_text.h"

namespace report {
namespace {

// A value without a field description is measured by its own bytes, so callers need no null check.
int FieldLength(const table::Value& value) {
  return value.field != nullptr ? value.field->length : static_cast<int>(value.text.size());
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table directly, so it must already be known to lie in 1 to 12.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

char* WriteDateText(std::string_view stored, char* out) {
  // The eight digits read at once; a byte that is not a digit makes the date invalid.
  int digit[8];
  // A text shorter than eight bytes is invalid before any byte is read; bytes after the eighth are
  // ignored.
  bool valid = stored.size() >= 8;
  for (size_t k = 0; valid && k < 8; ++k) {
    digit[k] = static_cast<unsigned char>(stored[k]) - '0';
    // Through unsigned char, a byte from 0x80 up gives more than 9 and a blank gives -16, so both
    // fail this one range test.
    valid = digit[k] >= 0 && digit[k] <= 9;
  }
  if (valid) {
    const int year = ((digit[0] * 10 + digit[1]) * 10 + digit[2]) * 10 + digit[3];
    const int month = digit[4] * 10 + digit[5], day = digit[6] * 10 + digit[7];
    // The month test must come before DaysInMonth, which would otherwise read outside its table.
    // 19000229 fails here: 1900 divides by 100 but not by 400, so its February has 28 days.
    valid = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
  }
  if (!valid) {
    std::memcpy(out, "  /  /  ", 8);
    return out + 8;
  }
  // The century is dropped: 20240229 becomes 02/29/24, and 19240229 prints the same.
  const char text[8] = {stored[4], stored[5], '/', stored[6], stored[7], '/', stored[2], stored[3]};
  std::memcpy(out, text, 8);
  return out + 8;
}

// The buffer holds exactly the text with no terminating NUL, so the length comes from the returned
// end.
void AppendDateText(std::string_view stored, std::string& out) {
  char text[kDateTextWidth];
  out.append(text, static_cast<size_t>(WriteDateText(stored, text) - text));
}

char* WriteLogicalText(std::string_view stored, char* out) {
  // An empty value is read as a blank and so prints as ".F.".
  char c = stored.empty() ? ' ' : stored[0];
  std::memcpy(out, c == 'T' || c == 't' || c == 'Y' || c == 'y' ? ".T." : ".F.", 3);
  return out + 3;
}

void AppendLogicalText(std::string_view stored, std::string& out) {
  char text[kLogicalTextWidth];
  out.append(text, static_cast<size_t>(WriteLogicalText(stored, text) - text));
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

// The raw converter is built once, at the first call, and shared by later ones.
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
      return kDateTextWidth;
    case 'L':
      return kLogicalTextWidth;
    case 'I':
      return kIntegerTextWidth;
    case 'Y':
      return kCurrencyTextWidth;
    case 'B':
      return kDoubleTextWidth;
    case 'T':
      return kDateTimeTextWidth;
    case 'M': {
      // Counts the memo's bytes before any conversion. A memo of 5000 bytes gives 5000 for the
      // heading and 2000 for the report width.
      const int length = static_cast<int>(value.text.size());
      return purpose == WidthFor::kReportWidth ? std::min(length, kShownMemoWidth) : length;
    }
    default:  // a field whose type the engine reads as stored bytes
      return FieldLength(value);
  }
}

}  // namespace report
