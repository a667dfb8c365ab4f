// Setting values in messages: trimmed for reading, quoted on one bounded line for showing.
#include "runtime/charset/setting_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using charset::Quoted;
using charset::TrimBlanks;

// Inner blanks stay, and so does a line feed, which leaves "850\n" for the parsers to refuse.
TEST(CharsetSettingTextTest, TrimsBlanksAndTabsOnly) {
  EXPECT_EQ(TrimBlanks(" \t850\t "), "850");
  EXPECT_EQ(TrimBlanks("cp 850"), "cp 850");
  EXPECT_EQ(TrimBlanks("850\n"), "850\n");
  EXPECT_EQ(TrimBlanks("   "), "");
}

// Quotes and backslashes become hex so that the closing quote stays unambiguous. The limit is 40
// input bytes: the 41st is dropped and dots follow the quote.
TEST(CharsetSettingTextTest, QuotesOnOneBoundedLine) {
  EXPECT_EQ(Quoted("cp850"), "\"cp850\"");
  EXPECT_EQ(Quoted(""), "\"\"");
  EXPECT_EQ(Quoted("a\"b\\c"), "\"a\\x22b\\x5Cc\"");
  EXPECT_EQ(Quoted("\x1B[2J\n\xC3\xA9"), "\"\\x1B[2J\\x0A\\xC3\\xA9\"");
  EXPECT_EQ(Quoted(std::string(41, 'x')), "\"" + std::string(40, 'x') + "\"...");
  EXPECT_EQ(Quoted(std::string(40, 'x')), "\"" + std::string(40, 'x') + "\"");
}

}  // namespace
