// The value text of each field type. Numbers are laid out from their stored digits, never through
// a binary floating-point value, so that the rounding is the decimal one the operator expects.
#include "report/value_text.h"

#include <algorithm>

#include "report/dialect_value_text.h"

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

// True when `stored` already reads as the number's printed text: `width` characters, blanks,
// an optional "-" before a value that is not zero, an integer part without leading zeros (a
// lone "0" allowed), and exactly `decimals` decimals (no point when there are none). Tables keep
// their numbers this way, so most values are printed as they are stored.
bool IsLaidOut(std::string_view stored, size_t width, size_t decimals) {
  const size_t n = stored.size();
  if (n != width || n == 0) return false;
  size_t i = 0;
  while (i < n && stored[i] == ' ') ++i;
  const bool minus = i < n && stored[i] == '-';
  if (minus) ++i;
  const size_t int_begin = i;
  bool nonzero = false;
  while (i < n && IsDigit(stored[i])) nonzero |= stored[i++] != '0';
  const size_t int_len = i - int_begin;
  if (int_len == 0 || (stored[int_begin] == '0' && int_len > 1)) return false;
  if (decimals > 0) {
    if (i >= n || stored[i] != '.' || n - i - 1 != decimals) return false;
    for (++i; i < n; ++i) {
      if (!IsDigit(stored[i])) return false;
      nonzero |= stored[i] != '0';
    }
  }
  return i == n && (!minus || nonzero);
}

}  // namespace

void AppendNumberText(std::string_view stored, int length, int decimals, std::string& out) {
  const size_t width = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t d = decimals > 0 ? static_cast<size_t>(decimals) : 0;
  if (IsLaidOut(stored, width, d)) {
    out.append(stored);
    return;
  }
  // All asterisks: what was stored did not fit the field, and its value is not known.
  if (!stored.empty() && stored.find_first_not_of('*') == std::string_view::npos) {
    out.append(width, '*');
    return;
  }

  // As much of a decimal number as the text starts with: blanks (NULs count as blanks), a sign,
  // digits, a point, digits.
  size_t i = 0;
  const size_t n = stored.size();
  while (i < n && (stored[i] == ' ' || stored[i] == '\0')) ++i;
  bool minus = false;
  if (i < n && (stored[i] == '-' || stored[i] == '+')) minus = stored[i++] == '-';
  size_t int_begin = i;
  while (i < n && IsDigit(stored[i])) ++i;
  size_t int_end = i;
  size_t frac_begin = i, frac_end = i;
  if (i < n && stored[i] == '.') {
    frac_begin = frac_end = ++i;
    while (frac_end < n && IsDigit(stored[frac_end])) ++frac_end;
  }
  while (int_begin < int_end && stored[int_begin] == '0') ++int_begin;
  const size_t int_len = int_end - int_begin;
  const size_t frac_len = frac_end - frac_begin;
  auto frac_digit = [&](size_t k) { return k < frac_len ? stored[frac_begin + k] : '0'; };

  // Half away from zero: the magnitude goes up when the first dropped digit is 5 or more.
  const bool round_up = d < frac_len && stored[frac_begin + d] >= '5';
  bool all_nines = true, all_zeros = true;
  for (size_t k = int_begin; k < int_end; ++k) {
    all_nines &= stored[k] == '9';
    all_zeros &= stored[k] == '0';
  }
  for (size_t k = 0; k < d && (all_nines || all_zeros); ++k) {
    all_nines &= frac_digit(k) == '9';
    all_zeros &= frac_digit(k) == '0';
  }
  const bool carry_out = round_up && all_nines;
  const bool negative = minus && !(all_zeros && !round_up);
  const size_t int_out_len = std::max<size_t>(int_len + (carry_out ? 1 : 0), 1);
  const size_t total = (negative ? 1 : 0) + int_out_len + (d > 0 ? d + 1 : 0);
  if (total > width) {
    out.append(width, '*');
    return;
  }

  // Written from the right, so that the carry of the rounding runs the natural way.
  const size_t base = out.size();
  out.append(width, ' ');
  char* p = out.data() + base + width;
  bool carry = round_up;
  auto put = [&](char digit) {
    if (carry) {
      if (digit == '9') {
        digit = '0';
      } else {
        ++digit;
        carry = false;
      }
    }
    *--p = digit;
  };
  for (size_t k = d; k > 0; --k) put(frac_digit(k - 1));
  if (d > 0) *--p = '.';
  for (size_t k = int_end; k > int_begin; --k) put(stored[k - 1]);
  if (carry) {
    *--p = '1';
  } else if (int_len == 0) {
    *--p = '0';
  }
  if (negative) *--p = '-';
}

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
    case 'V': {
      // Its characters up to the first NUL, converted, then blanks to the field's length.
      const std::string_view text = value.text.substr(0, value.text.find('\0'));
      converter.Append(text, out);
      out.append(value.text.size() - text.size(), ' ');
      break;
    }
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
