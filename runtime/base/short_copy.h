// Copies of a few bytes, as the fields of a record line are: two overlapping moves of a fixed
// size instead of a call to memcpy, whose call and dispatch cost more than such a copy.
#pragma once

#include <cstddef>
#include <cstring>

namespace base {

inline void ShortCopy(char* to, const char* from, size_t count) {
  if (count >= 16 && count <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8 && count < 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4 && count < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count > 0 && count < 4) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  } else if (count > 32) {
    std::memcpy(to, from, count);
  }
}

}  // namespace base
