// LJUST, RJUST and ALONGEST on the alignment cases the program depends on.
#include "screen/align.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One text with the results wanted from both functions. In the rows without a length, both results
// are as long as the text itself, so the blanks trimmed from one side come back on the other.
struct AlignCase {
  std::string text;
  std::optional<int> length;  // missing: the one-argument form
  std::string ljust;
  std::string rjust;
};

// Blanks are trimmed at both ends before the text is cut or padded: "  long name  " at length 4
// first becomes "long name", then LJUST keeps its first four characters, "long", and RJUST its
// last four, "name". A length of zero or below gives an empty string.
TEST(Align, EdgeCases) {
  const AlignCase cases[] = {
      {"  ab  ", std::nullopt, "ab    ", "    ab"},
      {"abc", 5, "abc  ", "  abc"},
      {"abcdef", 3, "abc", "def"},
      {"         7", 2, "7 ", " 7"},  // text form of 7, ten wide
      {"        12", 2, "12", "12"},
      {"5  ", std::nullopt, "5  ", "  5"},  // a three-character field-number entry
      {"   ", std::nullopt, "   ", "   "},
      {"", 3, "   ", "   "},
      {"", std::nullopt, "", ""},
      {"abc", 0, "", ""},
      {"abc", -4, "", ""},
      {"\tx ", std::nullopt, "\tx ", " \tx"},  // tabs are not trimmed
      {std::string("\0a", 2), 3, std::string("\0a ", 3), std::string(" \0a", 3)},
      {" a b ", std::nullopt, "a b  ", "  a b"},  // inner spaces stay
      {"  long name  ", 4, "long", "name"},
      {"x", 1, "x", "x"},
  };
  for (const AlignCase& c : cases) {
    std::string label = "'" + c.text + "' " + (c.length ? std::to_string(*c.length) : "-");
    if (c.length) {
      EXPECT_EQ(LJUST(c.text, *c.length), c.ljust) << label;
      EXPECT_EQ(RJUST(c.text, *c.length), c.rjust) << label;
    } else {
      EXPECT_EQ(LJUST(c.text), c.ljust) << label;
      EXPECT_EQ(RJUST(c.text), c.rjust) << label;
    }
  }
}

// RJUST returns its result as a new string; the caller's variable must still hold the unaligned
// text afterwards.
TEST(Align, LeavesTheArgumentAlone) {
  std::string entry = "5  ";
  std::string aligned = RJUST(entry);
  EXPECT_EQ(entry, "5  ");
  EXPECT_EQ(aligned, "  5");
}

struct LongestCase {
  std::vector<std::string> array;
  int longest;
};

// An array without elements and one holding nothing but empty strings both give 0.
TEST(Align, Longest) {
  const LongestCase cases[] = {
      {{}, 0},
      {{"ab", "abcd", "abc"}, 4},
      {{"", "", ""}, 0},
      {{std::string(10, 'a'), std::string(30, 'b'), std::string(20, 'c')}, 30},
      {{"  padded  "}, 10},  // spaces count
  };
  for (const LongestCase& c : cases) EXPECT_EQ(ALONGEST(c.array), c.longest);
}

}  // namespace
