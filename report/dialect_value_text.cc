// The printed text of the binary field types of later dialects. Each value is first written as
// decimal text, then laid out by the same routine as N fields, so that rounding and overflow are
// the ones the operator knows from numeric fields.
#include "report/dialect_value_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "report/number_text.h"
#include "runtime/table/binary_fields.h"

namespace report {
namespace {

constexpr uint32_t kMillisecondsPerDay = 86400000;

void PutTwoDigits(int value, char* at) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// Writes the fewest significant digits that read back as `value` (at most 17, as the shortest
// scientific form gives them) in fixed form, and returns the end. Above 2^53 the digits after
// them are zeros, as in the number that was typed, not the binary value's own digits.
char* WriteShortestFixed(double value, char* p) {
  char sci[32];
  const char* sci_end =
      std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const std::string_view shortest(sci, sci_end - sci);  // "-d.ddde-XX"
  const size_t e = shortest.find('e');
  char digits[20];
  size_t count = 0;
  for (char c : shortest.substr(0, e)) {
    if (c >= '0' && c <= '9') digits[count++] = c;
  }
  int exponent = 0;
  std::from_chars(sci + e + (shortest[e + 1] == '+' ? 2 : 1), sci_end, exponent);
  if (shortest[0] == '-') *p++ = '-';
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -point, '0');
    return std::copy_n(digits, count, p);
  }
  if (static_cast<size_t>(point) >= count) {
    p = std::copy_n(digits, count, p);
    return std::fill_n(p, point - static_cast<int>(count), '0');
  }
  p = std::copy_n(digits, point, p);
  *p++ = '.';
  return std::copy_n(digits + point, count - point, p);
}

}  // namespace

void AppendIntegerText(std::string_view stored, std::string& out) {
  if (stored.size() != 4) {
    out.append(kIntegerTextWidth, '*');
    return;
  }
  const auto value = static_cast<int32_t>(static_cast<uint32_t>(table::LittleEndianValue(stored)));
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  AppendNumberText(std::string_view(text, end - text), kIntegerTextWidth, 0, out);
}

void AppendCurrencyText(std::string_view stored, std::string& out) {
  if (stored.size() != 8) {
    out.append(kCurrencyTextWidth, '*');
    return;
  }
  const uint64_t bits = table::LittleEndianValue(stored);
  const bool negative = static_cast<int64_t>(bits) < 0;
  const uint64_t magnitude = negative ? ~bits + 1 : bits;  // also right for INT64_MIN
  char text[32];
  char* p = text;
  if (negative) *p++ = '-';
  p = std::to_chars(p, text + sizeof text, magnitude / 10000).ptr;
  *p++ = '.';
  const auto fraction = static_cast<int>(magnitude % 10000);
  PutTwoDigits(fraction / 100, p);
  PutTwoDigits(fraction % 100, p + 2);
  p += 4;
  AppendNumberText(std::string_view(text, p - text), kCurrencyTextWidth, 4, out);
}

void AppendDoubleText(std::string_view stored, int decimals, std::string& out) {
  const double value =
      stored.size() == 8 ? std::bit_cast<double>(table::LittleEndianValue(stored)) : NAN;
  if (!std::isfinite(value)) {
    out.append(kDoubleTextWidth, '*');
    return;
  }
  // At most 309 integer digits (DBL_MAX) or "0." and 324 decimals (the smallest subnormal).
  char text[400];
  const char* end = WriteShortestFixed(value, text);
  AppendNumberText(std::string_view(text, end - text), kDoubleTextWidth, decimals, out);
}

void AppendDateTimeText(std::string_view stored, std::string& out) {
  const bool blank =
      std::all_of(stored.begin(), stored.end(), [](char c) { return c == ' ' || c == '\0'; });
  const uint32_t day =
      stored.size() == 8 ? static_cast<uint32_t>(table::LittleEndianValue(stored.substr(0, 4))) : 0;
  const uint32_t ms =
      stored.size() == 8 ? static_cast<uint32_t>(table::LittleEndianValue(stored.substr(4))) : 0;
  if (blank || day < table::kFirstJulianDay || day > table::kLastJulianDay ||
      ms >= kMillisecondsPerDay) {
    out.append("  /  /     :  :  ");
    return;
  }
  const table::CivilDate date = table::CivilDateOfJulianDay(day);
  const uint32_t seconds = ms / 1000;
  char text[kDateTimeTextWidth] = {0, 0, '/', 0, 0, '/', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
  PutTwoDigits(date.month, text);
  PutTwoDigits(date.day, text + 3);
  PutTwoDigits(date.year % 100, text + 6);
  PutTwoDigits(static_cast<int>(seconds / 3600), text + 9);
  PutTwoDigits(static_cast<int>(seconds / 60 % 60), text + 12);
  PutTwoDigits(static_cast<int>(seconds % 60), text + 15);
  out.append(text, sizeof text);
}

void AppendVarcharText(std::string_view stored, const charset::TextConverter& converter,
                       std::string& out) {
  const std::string_view text = stored.substr(0, stored.find('\0'));
  converter.Append(text, out);
  out.append(stored.size() - text.size(), ' ');
}

}  // namespace report
