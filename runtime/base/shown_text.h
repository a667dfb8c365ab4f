// Text from files (names, keys, messages that quote them) made safe to write on a terminal: what
// the program writes on standard error or output never carries a raw control byte.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/utf8.h"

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
  for (size_t i = 0, length = 1; i < bytes.size(); i += length) {
    const std::optional<char32_t> code = NextUtf8(bytes, i, &length);
    if (code && *code >= 0x20 && *code != 0x7F && !(*code >= 0x80 && *code <= 0x9F)) {
      shown.append(bytes.substr(i, length));
    } else {
      // A control whole, a bad byte alone (the bytes after it are read afresh).
      for (size_t k = 0; k < length; ++k) escape(static_cast<unsigned char>(bytes[i + k]));
    }
  }
  return shown;
}

}  // namespace base
