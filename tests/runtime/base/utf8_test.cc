// UTF-8 read a character at a time: valid characters of every length, and each kind of byte that
// starts none counting as one byte of its own.
#include "runtime/base/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// The characters of `bytes` as NextUtf8 reads them, 0xFFFFFFFF for each bad byte.
std::vector<char32_t> Read(std::string_view bytes) {
  std::vector<char32_t> out;
  for (size_t at = 0; at < bytes.size();) {
    size_t length = 0;
    out.push_back(NextUtf8(bytes, at, &length).value_or(0xFFFFFFFF));
    at += length;
  }
  return out;
}

TEST(Utf8Test, ReadsCharactersAndCountsEachBadByteAlone) {
  constexpr char32_t kBad = 0xFFFFFFFF;
  const struct {
    std::string bytes;
    std::vector<char32_t> read;
  } cases[] = {
      {"A.b", {'A', '.', 'b'}},
      {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
      {"\xD0\x98\xE2\x94\x80\xF0\x9F\x93\x84", {0x418, 0x2500, 0x1F4C4}},
      {"caf\xE9.d", {'c', 'a', 'f', kBad, '.', 'd'}},  // Latin-1, not UTF-8
      {"\x82x", {kBad, 'x'}},                          // a lone continuation byte
      {"\xC3", {kBad}},                                // cut short at the end
      {"\xE2\x94x", {kBad, kBad, 'x'}},                // cut short before a letter
      {"\xC0\xAF", {kBad, kBad}},                      // an overlong '/'
      {"\xE0\x80\xAF", {kBad, kBad, kBad}},            // another
      {"\xED\xA0\x80", {kBad, kBad, kBad}},            // a surrogate
      {"\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},  // beyond U+10FFFF
      {"\xFF\xFE", {kBad, kBad}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), c.read) << c.bytes;
}

TEST(Utf8Test, WritesWhatItReads) {
  for (char32_t code : {char32_t{0x41}, char32_t{0x7F}, char32_t{0x80}, char32_t{0xE9},
                        char32_t{0x7FF}, char32_t{0x800}, char32_t{0x2500}, char32_t{0xFFFD},
                        char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string bytes;
    AppendUtf8(code, bytes);
    EXPECT_EQ(Read(bytes), std::vector<char32_t>{code}) << static_cast<uint32_t>(code);
  }
}

}  // namespace
}  // namespace base
