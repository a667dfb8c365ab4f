// The printed text of Visual FoxPro's binary field types, from their stored bytes, and the width
// each one takes.
#include "report/dialect_value_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace report {
namespace {

// `count` bytes of `value`, low byte first.
std::string Le(uint64_t value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

std::string Double(double value) { return Le(std::bit_cast<uint64_t>(value), 8); }

std::string DateTime(uint32_t julian_day, uint32_t milliseconds) {
  return Le(julian_day, 4) + Le(milliseconds, 4);
}

// Every appender adds to what the buffer already holds.
template <typename Append>
std::string Printed(Append append) {
  std::string out = "|";
  append(out);
  return out.substr(1);
}

struct Case {
  std::string stored;
  std::string printed;
};

TEST(DialectValueTextTest, Integer) {
  const Case cases[] = {
      {Le(0, 4), "          0"},
      {Le(1, 4), "          1"},
      {Le(static_cast<uint32_t>(-1), 4), "         -1"},
      {Le(123456, 4), "     123456"},
      {Le(static_cast<uint32_t>(-98765), 4), "     -98765"},
      {Le(2147483647, 4), " 2147483647"},
      {Le(0x80000000u, 4), "-2147483648"},  // the sign takes the last free column
      {Le(7, 3), "***********"},            // not an integer's size: not a known value
      {"", "***********"},
  };
  for (const Case& c : cases) {
    const std::string printed =
        Printed([&](std::string& out) { AppendIntegerText(c.stored, out); });
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(printed.size(), static_cast<size_t>(kIntegerTextWidth));
  }
}

TEST(DialectValueTextTest, Currency) {
  const Case cases[] = {
      {Le(0, 8), "               0.0000"},
      {Le(1, 8), "               0.0001"},
      {Le(static_cast<uint64_t>(-1), 8), "              -0.0001"},
      {Le(12345, 8), "               1.2345"},
      {Le(static_cast<uint64_t>(-12345), 8), "              -1.2345"},
      {Le(static_cast<uint64_t>(-10000), 8), "              -1.0000"},
      {Le(1234567890000, 8), "       123456789.0000"},
      {Le(0x7FFFFFFFFFFFFFFFull, 8), " 922337203685477.5807"},
      {Le(0x8000000000000000ull, 8), "-922337203685477.5808"},  // exactly 21 characters
      {Le(0x8000000000000001ull, 8), "-922337203685477.5807"},
      {Le(5, 4), "*********************"},
  };
  for (const Case& c : cases) {
    const std::string printed =
        Printed([&](std::string& out) { AppendCurrencyText(c.stored, out); });
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(printed.size(), static_cast<size_t>(kCurrencyTextWidth));
  }
}

struct DoubleCase {
  double value;
  int decimals;
  const char* printed;  // without the leading blanks
};

TEST(DialectValueTextTest, DoubleRoundsOnTheShortestText) {
  const double inf = std::numeric_limits<double>::infinity();
  const DoubleCase cases[] = {
      {0.0, 0, "0"},
      {0.0, 2, "0.00"},
      {-0.0, 0, "0"},  // no sign on a zero
      {-0.0, 2, "0.00"},
      {0.1, 2, "0.10"},
      {0.1, 0, "0"},
      {2.675, 2, "2.68"},  // the double is 2.67499999..., its shortest text 2.675
      {-2.675, 2, "-2.68"},
      {1.005, 2, "1.01"},
      {9.995, 2, "10.00"},  // the carry makes a new digit
      {0.1 + 0.2, 2, "0.30"},
      {0.1 + 0.2, 17, "0.30000000000000004"},
      {0.5, 0, "1"},  // halves away from zero, not to even
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {-0.004, 2, "0.00"},
      {1234567.891, 3, "1234567.891"},
      {-42.0, 1, "-42.0"},
      {1e19, 0, "10000000000000000000"},  // 20 digits still fit
      // Past 2^53 the shortest digits, then zeros: not the binary value's 281650957430269248.
      {2.8165095743026925e17, 0, "281650957430269250"},
      {9.281458919265364e19, 0, "92814589192653640000"},
      {-9223372036854775808.0, 0, "-9223372036854776000"},
      {123456.0, 2, "123456.00"},
      {1.5e-7, 7, "0.0000002"},
      {5e-324, 2, "0.00"},
      {5e-324, 18, "0.000000000000000000"},
      {1e20, 0, "********************"},
      {-1e19, 0, "********************"},  // the sign does not fit
      {1e300, 0, "********************"},
      {-1e300, 2, "********************"},
      {std::numeric_limits<double>::max(), 0, "********************"},
      {123.456, 18, "********************"},  // decimals wider than the column
      {std::nan(""), 2, "********************"},
      {inf, 0, "********************"},
      {-inf, 0, "********************"},
  };
  for (const DoubleCase& c : cases) {
    const std::string printed =
        Printed([&](std::string& out) { AppendDoubleText(Double(c.value), c.decimals, out); });
    const std::string expected =
        std::string(kDoubleTextWidth - std::strlen(c.printed), ' ') + c.printed;
    EXPECT_EQ(printed, expected) << c.value << " with " << c.decimals << " decimals";
  }
  EXPECT_EQ(Printed([](std::string& out) { AppendDoubleText(Le(1, 4), 0, out); }),
            std::string(20, '*'));
}

TEST(DialectValueTextTest, DateTime) {
  const std::string kEmpty = "  /  /     :  :  ";
  const Case cases[] = {
      {DateTime(2440588, 0), "01/01/70 00:00:00"},
      {DateTime(2451545, 0), "01/01/00 00:00:00"},         // midnight, year 2000
      {DateTime(2451544, 86399999), "12/31/99 23:59:59"},  // milliseconds cut, not rounded
      {DateTime(2451604, 45296789), "02/29/00 12:34:56"},  // leap day 2000
      {DateTime(2460370, 1000), "02/29/24 00:00:01"},
      {DateTime(2415079, 0), "02/28/00 00:00:00"},  // 1900 has no 29 February
      {DateTime(2415080, 0), "03/01/00 00:00:00"},
      {DateTime(1721426, 0), "01/01/01 00:00:00"},  // the first day of the year 1
      {DateTime(5373484, 0), "12/31/99 00:00:00"},  // 31 December 9999
      {DateTime(0, 0), kEmpty},
      {DateTime(0, 5), kEmpty},  // day 0 is empty whatever the time says
      {std::string(8, ' '), kEmpty},
      {std::string(8, '\0'), kEmpty},
      {std::string(4, ' ') + std::string(4, '\0'), kEmpty},
      {DateTime(2451545, 86400000), kEmpty},  // a day or more of milliseconds: not a moment
      {DateTime(1721425, 0), kEmpty},         // before the year 1
      {DateTime(5373485, 0), kEmpty},         // after 9999
      {DateTime(0xFFFFFFFF, 0), kEmpty},
      {Le(2451545, 4), kEmpty},  // not 8 bytes
  };
  for (const Case& c : cases) {
    const std::string printed =
        Printed([&](std::string& out) { AppendDateTimeText(c.stored, out); });
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(printed.size(), static_cast<size_t>(kDateTimeTextWidth));
  }
}

TEST(DialectValueTextTest, Varchar) {
  const Case cases[] = {
      {std::string("abc\0\0\0", 6), "abc   "},
      {"abcdef", "abcdef"},
      {std::string(3, '\0'), "   "},
      {std::string("ab\0cd\0", 6), "ab    "},  // the first NUL ends it
      {std::string("a b \0\x03", 6), "a b   "},
      {"\xE9t\xE9", "\xE9t\xE9"},  // bytes pass as stored
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string printed = Printed(
        [&](std::string& out) { AppendVarcharText(c.stored, charset::TextConverter::Raw(), out); });
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(printed.size(), c.stored.size());
  }
}

}  // namespace
}  // namespace report
