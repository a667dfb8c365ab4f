// The numeric reading of a field-number entry.
#include "report/field_number.h"

namespace report {

// Scans typed text from left to right into a double, which EntryFieldNumber then cuts to an int.
double EntryValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  auto digit = [&text](size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  for (; digit(i); ++i) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    // For "2.5" value is 2 here, and 5 * 0.1 makes it 2.5.
    for (++i; digit(i); ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
    }
  }
  return sign * value;
}

int EntryFieldNumber(std::string_view text) {
  double value = EntryValue(text);
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined; "2.9" gives 2, "-1" gives 0.
  return value >= 0 && value <= 999999 ? static_cast<int>(value) : 0;
}

}  // namespace report
