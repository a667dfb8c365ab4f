// The writers of later-dialect fixtures: what they write is read back by Debian's python3-dbfread
// where it reads the layout, and checked byte by byte where it does not (dBASE 7, block size 0,
// the V, Q and W types, a type letter no dialect defines).
#include "tests/fixtures/dialect_fixtures.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/fixtures/fixtures.h"

namespace {

using fixtures::DialectField;
using fixtures::DialectRow;
using fixtures::ReadBytes;
using std::string_literals::operator""s;

// Exit status by which the read-back script says that dbfread cannot be imported. The script
// spells the same number out as a literal, because a raw string cannot refer to the constant, so
// both must change together.
constexpr int kSkip = 77;

// Prints each live record as NAME=repr(value) pairs, then the number of deleted records.
constexpr char kReadBack[] = R"(import sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
table = dbfread.DBF(sys.argv[1], encoding='latin-1', char_decode_errors='strict')
for record in table:
    print('|'.join('%s=%r' % item for item in record.items()))
print('deleted', len(table.deleted))
)";

// The lines python3-dbfread prints for `table` in the current directory; false when the peer
// is not installed.
bool ReadBack(const std::string& table, std::vector<std::string>* lines) {
  fixtures::WriteBytes("read_back.py", kReadBack);
  // Standard error joins the captured output so that a Python traceback appears in the failure
  // message. The table name goes into the shell line unquoted, so it has to be a plain name such
  // as FOX.DBF.
  const std::string command = "/usr/bin/python3 read_back.py " + table + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string out;
  char buffer[4096];
  // Appending by count keeps zero bytes, and reading to the end before pclose means the script's
  // output is not cut short.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // The skip status must be handled before the expectation below, which would report it as a
  // failure. Other nonzero statuses, such as the shell's 127 for a missing interpreter, do fail
  // the test.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkip) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  lines->clear();
  // A final newline yields no empty last line: "a\nb\n" gives two entries. Without one, end is
  // npos, substr clamps the huge count to the rest of the text, and the loop then ends.
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    lines->push_back(out.substr(at, end - at));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return true;
}

// The cast keeps bytes from 0x80 up positive where char is signed, so 0xF5 compares as 245. A
// position past the end throws instead of reading stray memory.
uint8_t Byte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes.at(at)); }

// Low byte first: A1 00 gives 161.
uint32_t Le16(const std::string& bytes, size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

uint32_t Le32(const std::string& bytes, size_t at) {
  return Le16(bytes, at) | Le16(bytes, at + 2) << 16;
}

// The top byte is widened before its shift because a promoted int would overflow for values from
// 0x80 up; the smaller shifts fit in an int.
uint32_t Be32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(Byte(bytes, at)) << 24 | Byte(bytes, at + 1) << 16 |
         Byte(bytes, at + 2) << 8 | Byte(bytes, at + 3);
}

TEST(DialectFixturesTest, FoxPro2TableWithFptMemos) {
  fixtures::ScratchDir dir;
  // The three rows cover a full record, one with no values at all, whose fields must come out
  // blank, and a deleted one whose memo is still written.
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable(
      "FOX.DBF", fixtures::FoxPro2Table(
                     {{"NAME", 'C', 8}, {"AMOUNT", 'N', 7, 2}, {"NOTE", 'M', 10}, {"PIC", 'G', 10}},
                     {{false,
                       {"first", "-1.50",
                        "memo\x1A"
                        "one",
                        "\x01\x02"}},
                      {false, {}},
                      {true, {"gone", "1.00", "dead memo"}}}));
  const std::string dbf = ReadBytes("FOX.DBF");
  EXPECT_EQ(Byte(dbf, 0), 0xF5);
  // 32 bytes of file header, 32 for each of four fields and the 0x0D terminator make 161.
  EXPECT_EQ(layout.header_len, 33u + 32 * 4);
  EXPECT_EQ(Le16(dbf, 8), layout.header_len);
  EXPECT_EQ(Byte(dbf, 29), 0x01);
  // The offset skips the deletion flag, NAME and AMOUNT. The memo pointer is decimal text,
  // right-aligned in ten columns.
  EXPECT_EQ(dbf.substr(layout.header_len + 1 + 8 + 7, 10), "         8");  // first block: 512/64
  ASSERT_EQ(layout.memo_path, "FOX.FPT");
  // NOTE and PIC of the first row plus the deleted row's NOTE; the row without values adds no
  // memo.
  ASSERT_EQ(layout.memos.size(), 3u);
  const std::string fpt = ReadBytes("FOX.FPT");
  EXPECT_EQ(fpt.substr(4, 4), std::string("\0\0\0\x40", 4));  // block size 64, big-endian
  // The next free block number times the block size is the file size, so the last block must be
  // padded in full. Three one-block memos from block 8 give 11 * 64 = 704.
  EXPECT_EQ(Be32(fpt, 0) * 64, fpt.size());
  EXPECT_EQ(layout.memos[0].block_offset, 512u);
  // Big-endian type 1 (text) and length 8, then the data. The 0x1A inside the memo is kept, since
  // the length and not a marker ends it.
  EXPECT_EQ(fpt.substr(512, 16), std::string("\0\0\0\x01\0\0\0\x08memo\x1Aone", 16));
  EXPECT_EQ(Be32(fpt, layout.memos[1].block_offset), 2u);  // G: an object

  std::vector<std::string> lines;
  if (!ReadBack("FOX.DBF", &lines)) GTEST_SKIP() << "python3-dbfread is not installed";
  // The deleted record appears only in the count, and the blank one reads as an empty string and
  // None values.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "NAME='first'|AMOUNT=-1.5|NOTE='memo\\x1aone'|PIC=b'\\x01\\x02'",
                       "NAME=''|AMOUNT=None|NOTE=None|PIC=None", "deleted 1"}));
}

TEST(DialectFixturesTest, VisualFoxProTableWithBinaryTypes) {
  fixtures::ScratchDir dir;
  const std::string long_memo = std::string(150, 'x') + "\r\nend";
  // Y holds an integer scaled by 10000, so -12345 reads back as -1.2345, and 86399999 milliseconds
  // is 23:59:59.999. The second row takes the integer limits, negative zero, a zero date and empty
  // memos.
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable(
      "VFP.DBF", fixtures::VisualFoxProTable(
                     {{"NAME", 'C', 6},
                      {"COUNT", 'I', 4},
                      {"PRICE", 'Y', 8},
                      {"RATIO", 'B', 8, 2},
                      {"STAMP", 'T', 8, 0, 0x02},
                      {"NOTE", 'M', 4},
                      {"PIC", 'P', 4, 0, 0x04},
                      fixtures::NullFlagsField(1)},
                     {{false,
                       {"abc", fixtures::Int32Bytes(-5), fixtures::Int64Bytes(-12345),
                        fixtures::DoubleBytes(2.675),
                        fixtures::DateTimeBytes(fixtures::JulianDay(2000, 2, 29), 86399999),
                        long_memo, "\x89PNG", std::string(1, '\0')}},
                      {false,
                       {"", fixtures::Int32Bytes(std::numeric_limits<int32_t>::min()),
                        fixtures::Int64Bytes(std::numeric_limits<int64_t>::max()),
                        fixtures::DoubleBytes(-0.0), fixtures::DateTimeBytes(0, 0), "", "", ""}}}));
  const std::string dbf = ReadBytes("VFP.DBF");
  EXPECT_EQ(Byte(dbf, 0), 0x30);
  // After the terminator come 263 further bytes, checked below to be zero, so records start at 33
  // + 256 + 263 = 552.
  EXPECT_EQ(layout.header_len, 33u + 32 * 8 + 263);
  EXPECT_EQ(Le16(dbf, 8), layout.header_len);
  EXPECT_EQ(Le16(dbf, 10), 1u + 6 + 4 + 8 + 8 + 8 + 4 + 4 + 1);
  EXPECT_EQ(Byte(dbf, 28), 0x02);
  EXPECT_EQ(Byte(dbf, 29), 0x03);
  EXPECT_EQ(Byte(dbf, 32 + 32 * 8), 0x0D);
  EXPECT_EQ(dbf.substr(32 + 32 * 8 + 1, 263), std::string(263, '\0'));
  EXPECT_EQ(Byte(dbf, 32 + 32 * 3 + 17), 2);                   // RATIO's decimals
  // Offsets count from the deletion flag, so the first field is at 1 and STAMP at 27.
  EXPECT_EQ(Le32(dbf, 32 + 32 * 4 + 12), 1u + 6 + 4 + 8 + 8);  // STAMP's offset in the record
  // Eleven bytes of NUL-padded name, then the type '0'. The literal is split because "\00" would
  // be read as a single octal escape.
  EXPECT_EQ(dbf.substr(32 + 32 * 7, 12), std::string("_NullFlags\0"
                                                     "0",
                                                     12));
  EXPECT_EQ(Byte(dbf, 32 + 32 * 7 + 18), 0x05);
  // The second row's empty memos take no block and are not listed.
  ASSERT_EQ(layout.memos.size(), 2u);
  EXPECT_EQ(Le32(dbf, layout.memos[0].pointer_offset), 8u);   // 4 bytes, little-endian
  EXPECT_EQ(Le32(dbf, layout.memos[1].pointer_offset), 11u);  // 8 + 155 bytes take 3 blocks
  const std::string fpt = ReadBytes("VFP.FPT");
  EXPECT_EQ(Be32(fpt, layout.memos[1].block_offset), 0u);  // P: a picture

  std::vector<std::string> lines;
  if (!ReadBack("VFP.DBF", &lines)) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "NAME='abc'|COUNT=-5|PRICE=Decimal('-1.2345')|RATIO=2.675|"
                       "STAMP=datetime.datetime(2000, 2, 29, 23, 59, 59, 999000)|NOTE='" +
                           std::string(150, 'x') + "\\r\\nend'|PIC=b'\\x89PNG'|_NullFlags=b'\\x00'",
                       "NAME=''|COUNT=-2147483648|PRICE=Decimal('922337203685477.5807')|"
                       "RATIO=-0.0|STAMP=None|NOTE=None|PIC=None|_NullFlags=b'\\x00'",
                       "deleted 0"}));
}

TEST(DialectFixturesTest, FptBlockSizes) {
  fixtures::ScratchDir dir;
  // With 64-byte blocks the first memo's 108 bytes fill blocks 8 and 9, so the second starts at 10
  // and the next free block is 11. With size 1 the numbers are byte offsets: 512 + 108 = 620, and
  // 620 + 9 = 629.
  struct Case {
    int block_size;
    uint32_t first_block;  // of the first memo, past the 512-byte header
    uint32_t second_block;
    uint32_t next_free;
  };
  // Memos of 100 and 1 bytes, each after an 8-byte block header.
  const Case cases[] = {{64, 8, 10, 11}, {512, 1, 2, 3}, {1, 512, 620, 629}, {0, 512, 620, 629}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> blocks =
        fixtures::WriteFpt("M.FPT", {{1, std::string(100, 'a')}, {0, "b"}}, c.block_size);
    const std::string fpt = ReadBytes("M.FPT");
    // Size 0 is stored as 0 but its block numbers count single bytes, so it shares the expected
    // values of size 1.
    const uint32_t unit = c.block_size > 0 ? static_cast<uint32_t>(c.block_size) : 1;
    EXPECT_EQ(blocks, (std::vector<uint32_t>{c.first_block, c.second_block})) << c.block_size;
    EXPECT_EQ(Be32(fpt, 0), c.next_free) << c.block_size;
    EXPECT_EQ(Byte(fpt, 6) << 8 | Byte(fpt, 7), c.block_size);
    EXPECT_EQ(fpt.size(), c.next_free * unit);
    // The literal is split because 'b' is a hex digit and would be absorbed into the \x01 escape.
    EXPECT_EQ(fpt.substr(c.second_block * unit, 9), std::string("\0\0\0\0\0\0\0\x01"
                                                                "b",
                                                                9));
  }

  // The peer reads memos at every block size but 0, which it takes as "at offset 0".
  for (int block_size : {1, 64, 512}) {
    // The 708 bytes of the first memo, header included, span several blocks at each of these
    // sizes, so the second memo is found only if its pointer counts them all.
    fixtures::WriteDialectTable(
        "B.DBF",
        fixtures::FoxPro2Table({{"NOTE", 'M', 10}},
                               {{false, {std::string(700, 'n')}}, {false, {"short"}}}, block_size));
    std::vector<std::string> lines;
    if (!ReadBack("B.DBF", &lines)) GTEST_SKIP() << "python3-dbfread is not installed";
    EXPECT_EQ(lines, (std::vector<std::string>{"NOTE='" + std::string(700, 'n') + "'",
                                               "NOTE='short'", "deleted 0"}))
        << block_size;
  }
}

TEST(DialectFixturesTest, VarcharVarbinaryAndBlobFields) {
  fixtures::ScratchDir dir;
  fixtures::DialectTable table = fixtures::VisualFoxProTable(
      {{"NAME", 'V', 6}, {"RAW", 'Q', 4, 0, 0x04}, {"BLOB", 'W', 4, 0, 0x04}},
      {{false, {"ab", "\x01", "blob"}}});
  // The version byte is replaced before the table is written, since the helper's own value would
  // otherwise go into the file.
  table.version = 0x32;
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable("VAR.DBF", table);
  const std::string dbf = ReadBytes("VAR.DBF");
  EXPECT_EQ(Byte(dbf, 0), 0x32);
  // One flag byte, six for NAME, four for RAW and a four-byte little-endian pointer make up the
  // 15.
  EXPECT_EQ(dbf.substr(layout.header_len, 15),
            std::string(" ab\0\0\0\0\x01\0\0\0\x08\0\0\0", 15));  // NUL-padded; W at block 8
  const std::string fpt = ReadBytes("VAR.FPT");
  EXPECT_EQ(fpt.substr(512, 12), std::string("\0\0\0\0\0\0\0\x04"
                                             "blob",
                                             12));
}

TEST(DialectFixturesTest, Dbase4TablesWithTheirMemoFile) {
  fixtures::ScratchDir dir;
  fixtures::DialectTable table = fixtures::Dbase4Table(
      {{"NAME", 'C', 5}, {"NOTE", 'M', 10}, {"DATA", 'B', 10}},
      {{false, {"one", "text of one", "\x01\x02"}}, {false, {"two", "", ""}}});
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable("DB4.DBF", table);
  const std::string dbf = ReadBytes("DB4.DBF");
  EXPECT_EQ(Byte(dbf, 0), 0x8B);
  EXPECT_EQ(Byte(dbf, 15), 0);
  // Both memo fields draw on one sequence of blocks in the same file. Block 0 is the file header,
  // so the first memo gets 1, the second 2, and the next free block checked below is 3.
  EXPECT_EQ(dbf.substr(layout.header_len + 1 + 5, 20), "         1         2");
  const std::string dbt = ReadBytes("DB4.DBT");
  EXPECT_EQ(Le32(dbt, 0), 3u);
  EXPECT_EQ(dbt.substr(8, 4), "DB4"s + '\0');
  EXPECT_EQ(Byte(dbt, 16), 0);
  EXPECT_EQ(Le16(dbt, 20), 512u);
  // Unlike in an FPT file, the length is little-endian and includes the 8-byte block header: 8 +
  // 11 = 19, or 0x13.
  EXPECT_EQ(dbt.substr(512, 19), std::string("\xFF\xFF\x08\0\x13\0\0\0text of one", 19));

  // The same table goes out under a second name, so DB4.DBF stays unflagged for the read-back
  // below.
  table.encrypted = 1;
  fixtures::WriteDialectTable("CRYPT.DBF", table);
  EXPECT_EQ(Byte(ReadBytes("CRYPT.DBF"), 15), 1);

  // The peer reads `length` bytes after the block header, 8 more than the memo, and stops at
  // 0x1F; here the 8 are the block's zero padding.
  std::vector<std::string> lines;
  if (!ReadBack("DB4.DBF", &lines)) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(lines,
            (std::vector<std::string>{"NAME='one'|NOTE='text of one"
                                      "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00'|DATA=b'\\x01\\x02"
                                      "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00'",
                                      "NAME='two'|NOTE=None|DATA=None", "deleted 0"}));
}

TEST(DialectFixturesTest, Dbase7HeaderAndAnUndefinedTypeLetter) {
  fixtures::ScratchDir dir;
  fixtures::WriteDbase7Table("SEVEN.DBF", {{"LONGER_NAME_OF_A_FIELD", 'C', 4}, {"N", 'N', 3}},
                             {{false, {"ab", "7"}}});
  const std::string seven = ReadBytes("SEVEN.DBF");
  EXPECT_EQ(Byte(seven, 0), 0x04);
  // A 68-byte header, 48 bytes for each field and the terminator: 69 + 96 = 165.
  EXPECT_EQ(Le16(seven, 8), 69u + 48 * 2);
  EXPECT_EQ(Le16(seven, 10), 8u);
  EXPECT_EQ(seven.substr(68, 23), std::string("LONGER_NAME_OF_A_FIELD\0", 23));
  // The type follows the 32-byte name, then length and decimals. The s suffix keeps the trailing
  // zero byte, which a plain literal would lose.
  EXPECT_EQ(seven.substr(68 + 32, 3), "C\x04\x00"s);
  EXPECT_EQ(seven.substr(68 + 48 + 32, 2), "N\x03");
  EXPECT_EQ(Byte(seven, 68 + 48 * 2), 0x0D);
  // Text is padded on the right and numbers on the left, and 0x1A closes the file.
  EXPECT_EQ(seven.substr(69 + 48 * 2), " ab    7\x1A");

  fixtures::DialectTable odd;
  odd.fields = {{"CODE", 'Z', 4}, {"NAME", 'C', 3}};
  odd.rows = {{false, {"z1", "abc"}}};
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable("ODD.DBF", odd);
  const std::string bytes = ReadBytes("ODD.DBF");
  EXPECT_EQ(Byte(bytes, 0), 0x03);
  EXPECT_EQ(Byte(bytes, 32 + 11), 'Z');
  // The undefined type is laid out like text: "z1" is left-aligned and filled with spaces to its
  // width of 4.
  EXPECT_EQ(bytes.substr(layout.header_len), " z1  abc\x1A");
}

}  // namespace
