// Numbers laid out from their stored digits, never through a binary floating-point value, so that
// the rounding is the decimal one the operator expects.
#include "report/number_text.h"

#include <algorithm>
#include <cstring>

namespace report {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At least one asterisk and nothing else but blanks (NULs count as blanks).
bool IsOverflowMark(std::string_view stored) {
  const size_t mark = stored.find_first_not_of(std::string_view(" \0", 2));
  if (mark == std::string_view::npos || stored[mark] != '*') return false;
  return stored.find_first_not_of(std::string_view("* \0", 3)) == std::string_view::npos;
}

}  // namespace

void LayOutNumber(std::string_view stored, size_t width, size_t d, char* out) {
  char* const end = out + width;
  // Asterisks, blanks aside: what was stored did not fit the field, and its value is not known.
  if (IsOverflowMark(stored)) {
    std::memset(out, '*', width);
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
    std::memset(out, '*', width);
    return;
  }

  // Written from the right, so that the carry of the rounding runs the natural way.
  std::memset(out, ' ', width);
  char* p = end;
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

void AppendNumberText(std::string_view stored, int length, int decimals, std::string& out) {
  const size_t width = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t at = out.size();
  out.resize(at + width);
  WriteNumberText(stored, width, decimals > 0 ? static_cast<size_t>(decimals) : 0, out.data() + at);
}

}  // namespace report
