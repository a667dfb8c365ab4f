// How the keys of an index compare, for the check that a walk meets them in order: the program
// never orders by keys, but a key lower than the one before it (a swapped or stale subtree) is
// damage.
#pragma once

#include <cstddef>

namespace table {

enum class KeyOrder {
  kBytes,      // unsigned bytes: text, and FoxPro's numbers and dates (stored to sort so)
  kBcdNumber,  // dBASE IV numbers: 12 bytes of packed decimal digits
  kDouble,     // dBASE IV dates: the day number as a little-endian double
};

// Negative, zero or positive as key `a` is below, equal to or above key `b`, both `length` bytes.
int CompareKeys(KeyOrder order, const unsigned char* a, const unsigned char* b, size_t length);

}  // namespace table
