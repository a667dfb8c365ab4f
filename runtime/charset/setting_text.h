// Setting values as the program reads them and as its messages show them.
#pragma once

#include <string>
#include <string_view>

namespace charset {

// `value` without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view value);

// `value` in double quotes, on one line and of bounded length: bytes outside printable ASCII, the
// quote and the backslash written as \xHH, a value longer than 40 bytes cut there with "..." after
// the closing quote.
std::string Quoted(std::string_view value);

}  // namespace charset
