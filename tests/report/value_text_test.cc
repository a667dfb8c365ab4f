// The printed text of each field type, and the column width that goes with it.
#include "report/value_text.h"

#include <string>

#include <gtest/gtest.h>

#include "report/number_text.h"

namespace report {
namespace {

std::string Number(std::string_view stored, int length, int decimals) {
  std::string out = "|";
  AppendNumberText(stored, length, decimals, out);
  return out.substr(1);
}

using namespace std::string_literals;

struct NumberCase {
  std::string stored;
  int length;
  int decimals;
  const char* printed;
};

TEST(NumberTextTest, LaysOutRoundsAndOverflows) {
  const NumberCase cases[] = {
      {"   12.5", 8, 2, "   12.50"},
      {"   -0.5", 8, 2, "   -0.50"},
      {"1234", 3, 0, "***"},
      {"2.675", 8, 2, "    2.68"},  // a binary double would give 2.67
      {"1.005", 6, 2, "  1.01"},
      {"-2.675", 8, 2, "   -2.68"},  // halves go away from zero
      {"2.674", 8, 2, "    2.67"},
      {"0.5", 3, 0, "  1"},
      {"-0.5", 3, 0, " -1"},
      {"0.4", 3, 0, "  0"},
      {"-0.004", 6, 2, "  0.00"},  // rounds to zero: no sign
      {"-0", 3, 0, "  0"},
      {"9.995", 6, 2, " 10.00"},  // the carry runs into a new digit
      {"9.995", 4, 2, "****"},    // ... which no longer fits
      {"99.96", 5, 1, "100.0"},
      {"-99", 3, 0, "-99"},
      {"-100", 3, 0, "***"},     // the sign needs a place too
      {"     ", 5, 0, "    0"},  // blank is 0
      {"     ", 6, 2, "  0.00"},
      {"", 4, 1, " 0.0"},
      {"abc", 4, 0, "   0"},    // not a number: 0
      {"12abc", 4, 0, "  12"},  // as much of a number as it starts with
      {"  3.1x9", 6, 2, "  3.10"},
      {"-", 3, 0, "  0"},
      {".25", 5, 1, "  0.3"},
      {"+7", 3, 0, "  7"},
      {"007.50", 6, 1, "   7.5"},
      {"1.5", 3, 2, "***"},  // decimals wider than the field
      {"5", 1, 0, "5"},
      {"5", 0, 0, ""},
      {"123456789012345678.25", 21, 1, " 123456789012345678.3"},
      // What was too wide to store: its value is not known.
      {"*****", 5, 0, "*****"},
      {"******", 6, 2, "******"},
      {"**", 5, 1, "*****"},
      {"  ******", 8, 2, "********"},  // blanks aside, all asterisks
      {"*****   ", 8, 0, "********"},
      {"\0\0***"s, 5, 0, "*****"},
      {"12*45", 5, 0, "   12"},  // not all asterisks: as much of a number as it starts with
      {" 1 ***", 6, 0, "     1"},
      // NULs read as blanks.
      {"\0\0\0\0\0"s, 5, 0, "    0"},
      {"\0\0\0\0\0\0"s, 6, 2, "  0.00"},
      {"\0\0 12"s, 5, 0, "   12"},
      {"\0\0-1.5"s, 6, 1, "  -1.5"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(Number(c.stored, c.length, c.decimals), c.printed)
        << "stored '" << c.stored << "' N(" << c.length << "," << c.decimals << ")";
  }
}

TEST(DateTextTest, ValidEmptyAndInvalid) {
  const std::pair<std::string, const char*> cases[] = {
      {"20240131", "01/31/24"},          {"19991231", "12/31/99"}, {"20000229", "02/29/00"},
      {"        ", "  /  /  "},          {"", "  /  /  "},         {"20230229", "  /  /  "},
      {"19000229", "  /  /  "},          {"20241301", "  /  /  "}, {"20240100", "  /  /  "},
      {"2024 1 1", "  /  /  "},          {"2024013", "  /  /  "},  {"20240431", "  /  /  "},
      {"\0\0\0\0\0\0\0\0"s, "  /  /  "},
  };
  for (const auto& [stored, printed] : cases) {
    std::string out;
    AppendDateText(stored, out);
    EXPECT_EQ(out, printed) << "stored '" << stored << "'";
  }
}

TEST(LogicalTextTest, TrueLettersOnly) {
  const std::pair<std::string, const char*> cases[] = {
      {"T", ".T."}, {"t", ".T."}, {"Y", ".T."}, {"y", ".T."}, {"F", ".F."},
      {"N", ".F."}, {" ", ".F."}, {"?", ".F."}, {"", ".F."},  {"\0"s, ".F."},
  };
  for (const auto& [stored, printed] : cases) {
    std::string out;
    AppendLogicalText(stored, out);
    EXPECT_EQ(out, printed) << "stored '" << stored << "'";
  }
}

TEST(ValueTextTest, EveryTypeAndItsWidth) {
  table::Field c{"NAME", 'C', 6, 0, 1};
  table::Field n{"AMOUNT", 'N', 7, 2, 7};
  table::Field d{"BORN", 'D', 8, 0, 14};
  table::Field l{"OK", 'L', 1, 0, 22};
  table::Field m{"NOTES", 'M', 10, 0, 23};
  struct Case {
    table::Value value;
    const char* printed;
    int width;
  } cases[] = {
      {{'C', "Ann   ", &c}, "Ann   ", 6},
      {{'N', "  -3.456", &n}, "  -3.46", 7},
      {{'D', "20240705", &d}, "07/05/24", 8},
      {{'D', "        ", &d}, "  /  /  ", 8},
      {{'L', " ", &l}, ".F.", 3},
      {{'M', "two\r\nlines", &m}, "two\r\nlines", 10},
      {{'M', "", &m}, "", 0},
  };
  for (const Case& k : cases) {
    std::string out = "x";
    AppendValueText(k.value, out);
    EXPECT_EQ(out, std::string("x") + k.printed) << k.value.field->name;
    EXPECT_EQ(ValueWidth(k.value, WidthFor::kHeading), k.width) << k.value.field->name;
  }
}

TEST(ValueTextTest, AppendsWithoutAllocatingWhenTheBufferHasRoom) {
  table::Field n{"AMOUNT", 'N', 12, 3, 1};
  table::Value v{'N', "  -12345.6789", &n};
  std::string out;
  out.reserve(64);
  const char* data = out.data();
  for (int i = 0; i < 4; ++i) AppendValueText(v, out);
  EXPECT_EQ(out.data(), data);
  EXPECT_EQ(out, "  -12345.679  -12345.679  -12345.679  -12345.679");
}

}  // namespace
}  // namespace report
