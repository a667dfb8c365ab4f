// The printed text of a number, shared by the numeric fields and the binary number types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/base/short_copy.h"

namespace report {

// The stored text of a number laid out in `length` characters with `decimals` decimals: rounded
// half away from zero on the stored decimal digits, "-" for a negative value, "0" for a zero
// integer part, right-aligned; `length` asterisks when it does not fit, and when the stored text
// is, blanks aside, all asterisks (a value that did not fit when it was stored). A blank text is 0
// (NULs count as blanks), and a text that is not a number counts for as much of one as it starts
// with (0 when none).
void AppendNumberText(std::string_view stored, int length, int decimals, std::string& out);

// True when `stored` already reads as the number's printed text: `width` characters, blanks,
// an optional "-" before a value that is not zero, an integer part without leading zeros (a
// lone "0" allowed), and exactly `decimals` decimals (no point when there are none). Tables keep
// their numbers this way, so most values are printed as they are stored. It runs for every number
// of every record: inline, and the integer part is looked for where the decimals put it.
inline bool IsLaidOutNumber(std::string_view stored, size_t width, size_t decimals) {
  const size_t n = stored.size();
  if (n != width || n == 0 || (decimals > 0 && decimals + 1 >= n)) return false;
  const char* text = stored.data();
  size_t i = 0;
  while (text[i] == ' ') {
    if (++i == n) return false;
  }
  const bool minus = text[i] == '-';
  const size_t int_begin = i + (minus ? 1 : 0);
  const size_t int_end = decimals > 0 ? n - decimals - 1 : n;
  if (int_end <= int_begin || (text[int_begin] == '0' && int_end - int_begin > 1)) return false;
  unsigned nonzero = 0;
  auto digits = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      const unsigned digit = static_cast<unsigned char>(text[k]) - unsigned{'0'};
      if (digit > 9) return false;
      nonzero |= digit;
    }
    return true;
  };
  if (!digits(int_begin, int_end)) return false;
  if (decimals > 0 && (text[int_end] != '.' || !digits(int_end + 1, n))) return false;
  return !minus || nonzero != 0;
}

// The text of a stored number that is not laid out already, in exactly `width` characters at
// `out`.
void LayOutNumber(std::string_view stored, size_t width, size_t decimals, char* out);

// The number's text written at `out`, which has room for `width` characters: exactly `width` are
// written. Returns the end of the text.
inline char* WriteNumberText(std::string_view stored, size_t width, size_t decimals, char* out) {
  if (IsLaidOutNumber(stored, width, decimals)) {
    base::ShortCopy(out, stored.data(), width);
  } else {
    LayOutNumber(stored, width, decimals, out);
  }
  return out + width;
}

}  // namespace report
