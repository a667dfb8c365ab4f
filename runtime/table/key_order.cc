// Comparing index keys of each stored form.
#include "runtime/table/key_order.h"

#include <cstdint>
#include <cstring>

namespace table {
namespace {

// A dBASE IV number: 0.d1 d2 d3 ... times ten to the power `exponent`, d1 not 0 (or zero).
struct Decimal {
  int sign = 0;  // -1, 0 or 1
  int exponent = 0;
  unsigned char digits[20] = {};
  int count = 0;  // significant digits, the last one not 0
};

// Byte 0: 0x34 plus the number of integer digits; byte 1: bit 7 the sign, bits 2-6 how many
// digits are stored; bytes 2-11: the digits, two a byte, high nibble first. Whether an integer
// keeps its trailing zeros as digits is unsure: with them or without, it reads as one value.
Decimal ReadBcd(const unsigned char* key) {
  Decimal d;
  int stored = (key[1] >> 2) & 0x1F;
  if (stored > 20) stored = 20;
  auto digit = [key](int at) {
    int value = (at % 2 == 0) ? key[2 + at / 2] >> 4 : key[2 + at / 2] & 0x0F;
    return value > 9 ? 9 : value;
  };
  int exponent = static_cast<int>(key[0]) - 0x34;
  int at = 0;
  for (; at < stored && digit(at) == 0; ++at) --exponent;  // leading zeros move the point
  for (; at < stored; ++at) d.digits[d.count++] = static_cast<unsigned char>(digit(at));
  while (d.count > 0 && d.digits[d.count - 1] == 0) --d.count;
  if (d.count == 0) return d;
  d.sign = (key[1] & 0x80) ? -1 : 1;
  d.exponent = exponent;
  return d;
}

int CompareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  for (int i = 0; i < a.count || i < b.count; ++i) {
    int x = i < a.count ? a.digits[i] : 0;
    int y = i < b.count ? b.digits[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareBcd(const unsigned char* a, const unsigned char* b) {
  Decimal x = ReadBcd(a), y = ReadBcd(b);
  if (x.sign != y.sign) return x.sign < y.sign ? -1 : 1;
  if (x.sign == 0) return 0;
  int magnitude = CompareMagnitude(x, y);
  return x.sign > 0 ? magnitude : -magnitude;
}

double ReadDouble(const unsigned char* key) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | key[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

int CompareKeys(KeyOrder order, const unsigned char* a, const unsigned char* b, size_t length) {
  switch (order) {
    case KeyOrder::kBcdNumber:
      return length < 12 ? 0 : CompareBcd(a, b);
    case KeyOrder::kDouble: {
      if (length < 8) return 0;
      // A NaN is equal to everything: it never makes a walk out of order.
      double x = ReadDouble(a), y = ReadDouble(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case KeyOrder::kBytes:
      break;
  }
  return length == 0 ? 0 : std::memcmp(a, b, length);
}

}  // namespace table
