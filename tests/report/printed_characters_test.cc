// Characters on paper: the print run converting a code page 437 table into UTF-8, with the
// heading's labels, the padding of values and the columns counted in characters, memos' soft
// line breaks as CR LF, and control bytes and numbers as they are.
#include <string>

#include <gtest/gtest.h>

#include "runtime/charset/text_converter.h"
#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/print_harness.h"

namespace {

using print_test::PrintHarness;

// The characters of a UTF-8 text.
size_t Characters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

class PrintedCharactersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // NAME C(7), a field named "ÖRT" (0x99 in code page 437) C(4), QTY N(4), NOTE M.
    fixtures::WriteTable("DOS.DBF",
                         {{"NAME", 'C', 7}, {"\x99RT", 'C', 4}, {"QTY", 'N', 4}, {"NOTE", 'M', 10}},
                         {{false, {"M\x81ller", "K\x94ln", "12", "one\x8D\ntwo \x01 \x84"}},
                          {false, {"\xE1\x9B\xAB", "", "-3", ""}}},
                         &memory);
    std::string error;
    utf8 = *charset::TextConverter::Create(437, "UTF-8", &error);
  }
  files::MemoryFileSystem memory;
  charset::TextConverter utf8 = charset::TextConverter::Raw();
};

TEST_F(PrintedCharactersTest, ColumnsLineUpInCharactersAndMemosKeepTheirLines) {
  PrintHarness h(memory);
  h.Open("DOS", {"NAME", "\x99RT", "QTY", "NOTE"});
  h.state.converter = utf8;
  h.Print();
  ASSERT_EQ(h.end.status, 0) << h.end.message;
  EXPECT_EQ(h.printer->bytes,
            "\r\nNAME    \xC3\x96RT  QTY \r\nNOTE\r\n------- ---- ----"
            "\r\nM\xC3\xBCller  K\xC3\xB6ln   12\r\none\r\ntwo \x01 \xC3\xA4"
            "\r\n\xC3\x9F\xC2\xA2\xC2\xBD            -3\r\n"
            "\r\n");
  // Label, underline and record lines have one width in characters.
  const std::string& paper = h.printer->bytes;
  std::vector<std::string> lines;
  for (size_t at = 0; at < paper.size();) {
    size_t next = paper.find("\r\n", at + 2);
    lines.push_back(
        paper.substr(at + 2, (next == std::string::npos ? paper.size() : next) - at - 2));
    at = next == std::string::npos ? paper.size() : next;
  }
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(Characters(lines[0]), 17u);  // the labels
  EXPECT_EQ(Characters(lines[2]), 17u);  // the underline
  EXPECT_EQ(Characters(lines[3]), 17u);  // the first record line, before its memo
}

TEST_F(PrintedCharactersTest, RawKeepsEveryByte) {
  PrintHarness h(memory);
  h.Open("DOS", {"NAME", "NOTE"});
  h.Print();
  ASSERT_EQ(h.end.status, 0) << h.end.message;
  EXPECT_NE(h.printer->bytes.find("\r\nM\x81ller \r\none\x8D\ntwo \x01 \x84\r\n"),
            std::string::npos);
}

}  // namespace
