// UTF-8, the encoding of the machine's file names: read one character at a time, where a byte
// that is not part of a valid character counts as a character of its own, and written back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The character that starts at `at` in `bytes` (at < bytes.size()), with its length in bytes in
// `*length`. Nothing, with a length of 1, for a byte that starts no valid character: a lone
// continuation byte, a lead byte without its continuation bytes, an overlong form, a surrogate or
// a value beyond U+10FFFF.
inline std::optional<char32_t> NextUtf8(std::string_view bytes, size_t at, size_t* length) {
  *length = 1;
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return lead;
  size_t count = 0;
  char32_t code = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - at < count) return std::nullopt;
  for (size_t k = 1; k < count; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  *length = count;
  return code;
}

// Appends `code` (at most U+10FFFF, not a surrogate) in UTF-8.
inline void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace base
