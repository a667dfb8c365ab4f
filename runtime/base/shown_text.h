// Text from files (names, keys, messages that quote them) made safe to write on a terminal: what
// the program writes on standard error or output never carries a raw control byte.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace base {

// `bytes` with every byte that a terminal could take for a command written as \xNN: bytes 0-31
// and 127, the C1 controls (U+0080 to U+009F, which some terminals obey in their UTF-8 form), and
// every byte that is not part of a valid UTF-8 character. Valid UTF-8 stays as it is, so a name in
// any language stays readable.
inline std::string ShownText(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  auto escape = [&shown](unsigned char b) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    shown += hex;
  };
  auto continuation = [&bytes](size_t at) {
    return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
  };
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        escape(b);
      } else {
        shown += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    // The length of the character a lead byte starts, and the least code point of that length
    // (a smaller one is an overlong form).
    size_t length = 0;
    char32_t code = 0, least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, code = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, code = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, code = b & 0x07, least = 0x10000;
    }
    bool valid = length > 0;
    for (size_t k = 1; valid && k < length; ++k) {
      valid = continuation(i + k);
      if (valid) code = code << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid || (code >= 0x80 && code <= 0x9F)) {
      // A bad byte is shown alone, and the bytes after it are read afresh; a C1 control whole.
      const size_t count = valid ? length : 1;
      for (size_t k = 0; k < count; ++k) escape(static_cast<unsigned char>(bytes[i + k]));
      i += count;
      continue;
    }
    shown.append(bytes.substr(i, length));
    i += length;
  }
  return shown;
}

}  // namespace base
