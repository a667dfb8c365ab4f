// What the program writes on standard error: control bytes and bytes that are not UTF-8 shown as
// \xNN, readable names left as they are.
#include "runtime/base/shown_text.h"

#include <string>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(ShownTextTest, ControlsAndBadBytesAreShownAsHex) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"CUSTOMER.DBF", "CUSTOMER.DBF"},
      {"caf\xC3\xA9.dbf", "caf\xC3\xA9.dbf"},                    // é in UTF-8
      {"\xD0\x98\xD0\x9C\xD0\xAF", "\xD0\x98\xD0\x9C\xD0\xAF"},  // ИМЯ
      {"\xF0\x9F\x93\x84", "\xF0\x9F\x93\x84"},                  // a four-byte character
      // A field name that would retitle the window and move the cursor.
      {"\x1B]0;PW\x07\x1B[H", "\\x1B]0;PW\\x07\\x1B[H"},
      {"\x1B[41m", "\\x1B[41m"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
      {"\x7F", "\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},           // the C1 control CSI, in its UTF-8 form
      {"caf\x82", "caf\\x82"},     // code page 437's é is not UTF-8
      {"\xC3", "\\xC3"},           // cut short at the end
      {"\xC3(", "\\xC3("},         // a lead byte without its continuation
      {"\xC0\xAF", "\\xC0\\xAF"},  // overlong
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.bytes), c.shown) << c.shown;
}

TEST(ShownTextTest, NoOutputByteIsAControlWhateverTheInput) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (int b = 0xC2; b < 0xF5; ++b) every += std::string{static_cast<char>(b), '\x80', '\x9B'};
  for (unsigned char c : ShownText(every)) {
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace base
