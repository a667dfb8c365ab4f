// The printed text of a number, shared by the numeric fields and the binary number types.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace report {

// The stored text of a number laid out in `length` characters with `decimals` decimals: rounded
// half away from zero on the stored decimal digits, "-" for a negative value, "0" for a zero
// integer part, right-aligned; `length` asterisks when it does not fit, and when the stored text
// is, blanks aside, all asterisks (a value that did not fit when it was stored). A blank text is 0
// (NULs count as blanks), and a text that is not a number counts for as much of one as it starts
// with (0 when none).
void AppendNumberText(std::string_view stored, int length, int decimals, std::string& out);
// The same text written at `out`, which has room for `width` characters: exactly `width` are
// written. Returns the end of the text.
char* WriteNumberText(std::string_view stored, size_t width, size_t decimals, char* out);

}  // namespace report
