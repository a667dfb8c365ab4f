// The memory-file reader and writer on bytes in memory: layouts, types, and every way a file can
// end early.
#include "runtime/table/mem_file.h"

#include <bit>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace table::mem {
namespace {

// Fills the whole header with zeros, then sets the name at 0, the type at byte 11 and two bytes at
// 16 and 17. The name is copied without a terminator, so the zero fill is what ends it. Text
// records use the last two bytes as a length, numbers as width and decimals.
std::string Header(std::string_view name, unsigned char type, int byte16, int byte17) {
  std::string h(kHeaderSize, '\0');
  h.replace(0, name.size(), name);
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(byte16);
  h[17] = static_cast<char>(byte17);
  return h;
}

// The stored length counts the closing NUL and is split low byte first: "CUST    " has 8
// characters and gives 9 in byte 16, 0 in byte 17.
std::string TextRecord(std::string_view name, std::string_view text, unsigned char type = 0xC3) {
  size_t n = text.size() + 1;
  return Header(name, type, n & 0xFF, n >> 8) + std::string(text) + '\0';
}

// Shifting puts the lowest byte first whatever the byte order of the host, so the expected bytes
// are the same everywhere.
std::string Double(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  std::string out;
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

// Three 32-byte headers, texts of 2, 9 and 9 bytes with their NULs, and the end byte: 96 + 20 + 1
// = 117. The records come out in name order though they are given in another.
TEST(MemFormatTest, TheSettingsExampleIs117ExactBytes) {
  std::string bytes =
      FormatTextRecords({{"MS_INDEX", "        "}, {"MS_DBF", "CUST    "}, {"MS_ALL", "Y"}});
  std::string expected = TextRecord("MS_ALL", "Y") + TextRecord("MS_DBF", "CUST    ") +
                         TextRecord("MS_INDEX", "        ") + "\x1a";
  ASSERT_EQ(bytes.size(), 117u);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(static_cast<unsigned char>(bytes[11]), 0xC3);
  EXPECT_EQ(bytes.substr(32, 2), std::string("Y\0", 2));
  // The first record takes 32 + 2 bytes, so the second header starts at 34 and its text at 66; the
  // third header starts at 75 and its text at 107.
  EXPECT_EQ(bytes[34 + 16], 9);
  EXPECT_EQ(bytes.substr(66, 9), std::string("CUST    \0", 9));
  EXPECT_EQ(bytes.substr(107, 10), std::string("        \0\x1a", 10));
}

TEST(MemFormatTest, LongTextUsesTheHighLengthByte) {
  std::string text(300, 'x');
  std::string bytes = FormatTextRecords({{"LONG", text}});
  // 300 characters and the NUL make 301 = 256 + 45, so byte 16 holds 45 and byte 17 holds 1. A
  // reader that ignored byte 17 would return a cut text.
  EXPECT_EQ(static_cast<unsigned char>(bytes[16]), 301 & 0xFF);
  EXPECT_EQ(bytes[17], 1);
  auto records = ParseRecords(bytes);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, text);
}

TEST(MemParseTest, ReadsAllFourTypes) {
  std::string bytes = TextRecord("ms_dbf", "CUST    ") + Header("AMOUNT", 0xCE, 10, 2) +
                      Double(12.5) + Header("WHEN", 0xC4, 1, 0) + Double(2451545.0) +
                      Header("NODATE", 0xC4, 1, 0) + Double(0.0) + Header("BIGDATE", 0xC4, 8, 0) +
                      Double(1e99) + Header("YES", 0xCC, 1, 0) + std::string("\1", 1) +
                      Header("NO", 0xCC, 1, 0) + std::string("\0", 1) + "\x1a";
  auto r = ParseRecords(bytes);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].name, "MS_DBF");  // upper-cased
  EXPECT_EQ(r[0].type, 'C');
  EXPECT_EQ(r[0].text, "CUST    ");
  EXPECT_EQ(r[1].type, 'N');
  EXPECT_EQ(r[1].number, 12.5);
  EXPECT_EQ(r[1].width, 10);
  EXPECT_EQ(r[1].decimals, 2);
  EXPECT_EQ(r[2].julian_day, 2451545);
  // A day number of 0 is an empty date, and 1e99 is far beyond any day number; both must read as
  // no date while the record itself stays in the list.
  EXPECT_FALSE(r[3].julian_day.has_value());
  EXPECT_FALSE(r[4].julian_day.has_value());
  EXPECT_TRUE(r[5].logical);
  EXPECT_FALSE(r[6].logical);
}

// The marked types are the plain letters with the high bit set: 'C' is 0x43 and 0xC3 is 0x43 +
// 0x80.
TEST(MemParseTest, PlainTypeLettersReadLikeTheMarkedOnes) {
  EXPECT_EQ(ParseRecords(TextRecord("MS_ALL", "N", 'C') + "\x1a").at(0).text, "N");
  auto r = ParseRecords(Header("X", 'L', 1, 0) + "\1");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].logical);
}

TEST(MemParseTest, NameEndsAtNulOrBlankAndIgnoresGarbage) {
  std::string h = Header("MS_ALL", 0xC3, 2, 0);
  h[7] = 'Z';  // after the NUL
  h[13] = '\x55';
  h[20] = '\x77';
  std::string blank_end = Header("MS_DBF", 0xC3, 2, 0);
  blank_end[6] = ' ';
  blank_end[7] = 'Q';
  // The s suffix keeps the NUL inside the literal; without it each text would be one byte short of
  // its stated length of 2.
  auto r = ParseRecords(h + "Y\0"s + blank_end + "A\0"s);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].name, "MS_ALL");
  EXPECT_EQ(r[1].name, "MS_DBF");
}

// A skipped record's data must still be stepped over, or the reader would take "A" for the start
// of the next header and miss MS_ALL.
TEST(MemParseTest, RecordsWithUnusableNamesAreSkipped) {
  std::string bad = Header("\x81\x82", 0xC3, 2, 0) + "A\0"s;
  std::string empty = Header("", 0xC3, 2, 0) + "B\0"s;
  auto r = ParseRecords(bad + empty + TextRecord("MS_ALL", "Y"));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "Y");
}

// In every case the good first record survives and nothing after the fault is read. For the
// unknown type and the zero length that includes MS_X, a well-formed record that follows.
TEST(MemParseTest, StopsCleanly) {
  std::string good = TextRecord("MS_ALL", "Y");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no end byte", good},
      {"short header", good + Header("MS_DBF", 0xC3, 9, 0).substr(0, 31)},
      {"short data", good + Header("MS_DBF", 0xC3, 9, 0) + "CUST"},
      {"short number", good + Header("N", 0xCE, 5, 0) + "1234567"},
      {"unknown type", good + Header("MS_DBF", 0xD8, 2, 0) + "A\0"s + TextRecord("MS_X", "Z")},
      {"zero text length", good + Header("MS_DBF", 0xC3, 0, 0) + TextRecord("MS_X", "Z")},
      {"end byte then junk", good + "\x1a" + "junk"},
  };
  for (const Case& c : cases) {
    auto r = ParseRecords(c.bytes);
    ASSERT_EQ(r.size(), 1u) << c.what;
    EXPECT_EQ(r[0].text, "Y") << c.what;
  }
  EXPECT_TRUE(ParseRecords("").empty());
  EXPECT_TRUE(ParseRecords("\x1a").empty());
}

TEST(MemParseTest, EveryTruncationOfAFileReadsAPrefix) {
  std::string bytes = FormatTextRecords({{"MS_ALL", "Y"}, {"MS_DBF", "CUST    "}});
  for (size_t n = 0; n <= bytes.size(); ++n) {
    auto r = ParseRecords(std::string_view(bytes).substr(0, n));
    // The first record is complete at 34 bytes and the second at 34 + 32 + 9 = 75; byte 76 is the
    // end byte, which adds no record.
    size_t expected = n >= 75 ? 2 : n >= 34 ? 1 : 0;
    EXPECT_EQ(r.size(), expected) << "cut at " << n;
  }
}

}  // namespace
}  // namespace table::mem
