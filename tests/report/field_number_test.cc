// The numeric reading of a field-number entry.
#include "report/field_number.h"

#include <string>

#include <gtest/gtest.h>

namespace report {
namespace {

TEST(EntryValueTest, ReadsADecimalNumberFromTheStart) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"  5", 5}, {"12 ", 12}, {"012", 12},  {" -3", -3},    {"+4", 4}, {"- 3", 0}, {"abc", 0},
      {"5ab", 5}, {".5", 0.5}, {"2.5", 2.5}, {"1.2.3", 1.2}, {"", 0},   {"   ", 0}, {"7-", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(EntryValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(EntryFieldNumber(std::string(400, '9')), 0);  // far beyond any field number
}

}  // namespace
}  // namespace report
