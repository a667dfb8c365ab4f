// Trimming and quoting of setting values.
#include "runtime/charset/setting_text.h"

#include <cstdio>

namespace charset {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The result is a view into the caller's characters, so it must not outlive them; an all-blank
// value comes back empty.
std::string_view TrimBlanks(std::string_view value) {
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  return value;
}

std::string Quoted(std::string_view value) {
  constexpr size_t kShown = 40;
  std::string out = "\"";
  // Unsigned, so that byte 0x80 compares above 0x7E and prints as \x80 rather than sign-extended.
  for (unsigned char c : value.substr(0, kShown)) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  // The limit counts bytes before escaping: 40 control bytes still give 160 characters between the
  // quotes.
  if (value.size() > kShown) out += "...";
  return out;
}

}  // namespace charset
