// The table in the order of FoxPro (.IDX standard and compact, .CDX) and dBASE IV (.MDX) indexes:
// walks of character, numeric and date keys over trees of several levels, descending, FOR and
// unique tags; the tags a file lists; choosing a tag; finding an index file by name.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/key_order.h"
#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/tag_index_fixtures.h"
#include "tests/runtime/table/table_test_util.h"

namespace {

using fixtures::TagSpec;
using table::IndexKind;
using table::Status;
using table::Table;

enum class Layout { kStandardIdx, kCompactIdx, kCdx, kMdx };

const char* FileOf(Layout layout) {
  switch (layout) {
    case Layout::kStandardIdx:
      return "DATA.IDX";
    case Layout::kCompactIdx:
      return "DATA.idx";
    case Layout::kCdx:
      return "DATA.CDX";
    case Layout::kMdx:
      return "DATA.MDX";
  }
  return "";
}

// DATA.DBF: NAME C 8, AMOUNT N 8.2, WHEN D; every value about three times, numbers below and
// above zero, every eleventh record deleted.
constexpr int kRecords = 240;
struct Record {
  std::string name, amount, date;
};
Record RecordAt(int r) {
  char name[16], amount[16], date[16];
  std::snprintf(name, sizeof name, "K%03d", (r * 37) % 80);
  std::snprintf(amount, sizeof amount, "%.2f", ((r * 13) % 81 - 40) * 1.25);
  std::snprintf(date, sizeof date, "%04d%02d%02d", 1890 + (r * 7) % 150, 1 + r % 12, 1 + r % 27);
  return {name, amount, date};
}
void WriteData(files::MemoryFileSystem& memory) {
  std::vector<fixtures::Row> rows;
  for (int r = 1; r <= kRecords; ++r) {
    Record rec = RecordAt(r);
    rows.push_back({r % 11 == 0, {rec.name, rec.amount, rec.date}});
  }
  fixtures::WriteTable("DATA.DBF", {{"NAME", 'C', 8}, {"AMOUNT", 'N', 8, 2}, {"WHEN", 'D', 8}},
                       rows, &memory);
}

struct WalkCase {
  std::string label;
  Layout layout;
  char type;  // the field the tag is over: 'C' NAME, 'N' AMOUNT, 'D' WHEN
  bool descending = false;
  bool some = false;  // a FOR tag: records whose number is a multiple of 3
  int max_entries = 0;
  int min_levels = 1;
};
std::ostream& operator<<(std::ostream& os, const WalkCase& c) { return os << c.label; }

std::string ValueOf(const Record& rec, char type) {
  return type == 'C' ? rec.name : type == 'N' ? rec.amount : rec.date;
}

// The order the walk must give, from the values themselves: numbers by value, text and dates by
// their characters; equal keys by record number. A FoxPro descending tag is read backwards
// (equal keys then by falling record number), a dBASE IV one keeps rising record numbers.
std::vector<uint32_t> ExpectedOrder(const WalkCase& c, bool shown_deleted) {
  std::vector<std::pair<std::string, uint32_t>> keyed;
  for (int r = 1; r <= kRecords; ++r) {
    if (c.some && r % 3 != 0) continue;
    if (!shown_deleted && r % 11 == 0) continue;
    keyed.push_back({ValueOf(RecordAt(r), c.type), static_cast<uint32_t>(r)});
  }
  auto below = [&c](const std::string& a, const std::string& b) {
    return c.type == 'N' ? std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr)
                         : a < b;
  };
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
    if (below(x.first, y.first)) return !c.descending;
    if (below(y.first, x.first)) return c.descending;
    return x.second < y.second;
  });
  std::vector<uint32_t> order;
  for (const auto& k : keyed) order.push_back(k.second);
  if (c.descending && c.layout != Layout::kMdx) {
    // Equal keys come out backwards too.
    for (size_t i = 0, j; i < keyed.size(); i = j) {
      for (j = i; j < keyed.size() && !below(keyed[i].first, keyed[j].first) &&
                  !below(keyed[j].first, keyed[i].first);
           ++j) {
      }
      std::reverse(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(j));
    }
  }
  return order;
}

TagSpec SpecOf(const WalkCase& c) {
  TagSpec tag;
  tag.name = "BYKEY";
  tag.expression = c.type == 'C' ? "NAME" : c.type == 'N' ? "AMOUNT" : "WHEN";
  tag.type = c.type;
  tag.key_length = 8;
  tag.descending = c.descending;
  tag.max_entries = c.max_entries;
  if (c.some) tag.for_expression = "MOD(RECNO(),3)=0";
  for (int r = 1; r <= kRecords; ++r) {
    if (c.some && r % 3 != 0) continue;
    tag.keys.push_back({ValueOf(RecordAt(r), c.type), static_cast<uint32_t>(r)});
  }
  return tag;
}

// A tag over the other field, so that the compound files hold more than the one asked for.
TagSpec OtherTag() {
  TagSpec tag;
  tag.name = "OTHER";
  tag.expression = "UPPER(NAME)";
  tag.keys = {{"X", 1}};
  return tag;
}

int WriteIndex(const WalkCase& c, files::MemoryFileSystem& memory) {
  const TagSpec tag = SpecOf(c);
  switch (c.layout) {
    case Layout::kStandardIdx:
      return fixtures::WriteStandardIdx(FileOf(c.layout), tag, &memory).levels;
    case Layout::kCompactIdx:
      return fixtures::WriteCompactIdx(FileOf(c.layout), tag, &memory).levels;
    case Layout::kCdx:
      return fixtures::WriteCdx(FileOf(c.layout), {OtherTag(), tag}, &memory)[1].levels;
    case Layout::kMdx:
      return fixtures::WriteMdx(FileOf(c.layout), {OtherTag(), tag}, &memory)[1].levels;
  }
  return 0;
}

class TagWalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(TagWalkTest, WalksInTheTagsOrder) {
  const WalkCase& c = GetParam();
  files::MemoryFileSystem memory;
  WriteData(memory);
  EXPECT_GE(WriteIndex(c, memory), c.min_levels);
  for (bool shown : {false, true}) {
    Table t(IndexKind::kNtx, memory);
    t.SetDeletedHidden(!shown);
    // The tag is named in another case; a one-index file takes no name.
    Status s = t.Open("DATA", FileOf(c.layout), "bykey");
    ASSERT_TRUE(s.ok()) << s.what();
    EXPECT_EQ(t.IndexKey(), SpecOf(c).expression);
    EXPECT_EQ(t.IndexFor(), SpecOf(c).for_expression);
    std::vector<uint32_t> got = table_test::WalkNumbers(t, &s);
    ASSERT_TRUE(s.ok()) << s.what();
    EXPECT_EQ(got, ExpectedOrder(c, shown));
    EXPECT_TRUE(t.damage().empty());
  }
}

std::vector<WalkCase> WalkCases() {
  std::vector<WalkCase> cases;
  const std::pair<Layout, const char*> layouts[] = {{Layout::kStandardIdx, "StandardIdx"},
                                                    {Layout::kCompactIdx, "CompactIdx"},
                                                    {Layout::kCdx, "Cdx"},
                                                    {Layout::kMdx, "Mdx"}};
  for (const auto& [layout, name] : layouts) {
    const std::string n = name;
    cases.push_back({n + "TextOneNode", layout, 'C', false, false, 0, 1});
    cases.push_back({n + "TextDeep", layout, 'C', false, false, 3, 4});
    cases.push_back({n + "NumbersDeep", layout, 'N', false, false, 4, 3});
    cases.push_back({n + "DatesDeep", layout, 'D', false, false, 5, 3});
    cases.push_back({n + "ForTag", layout, 'C', false, true, 3, 3});
    if (layout != Layout::kStandardIdx) {
      cases.push_back({n + "DescendingText", layout, 'C', true, false, 3, 4});
      cases.push_back({n + "DescendingNumbers", layout, 'N', true, false, 4, 3});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TagWalkTest, testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return info.param.label; });

TEST(TagIndexTest, EmptyTreesGiveNoRecords) {
  files::MemoryFileSystem memory;
  WriteData(memory);
  TagSpec empty;
  empty.name = "NONE";
  empty.expression = "NAME";
  fixtures::WriteStandardIdx("S.IDX", empty, &memory);
  fixtures::WriteCompactIdx("C.IDX", empty, &memory);
  fixtures::WriteCdx("E.CDX", {empty}, &memory);
  fixtures::WriteMdx("E.MDX", {empty}, &memory);
  for (const char* index : {"S.IDX", "C.IDX", "E.CDX", "E.MDX"}) {
    Table t(IndexKind::kNdx, memory);
    Status s = t.Open("DATA", index);
    ASSERT_TRUE(s.ok()) << index << ": " << s.what();
    EXPECT_TRUE(t.Eof()) << index;
  }
}

// A compact leaf cuts the fill off the end of its keys: blanks after text, zero bytes after
// numbers; the index does not say which, and either must read as in order.
TEST(TagIndexTest, CutFillIsBlankOrZero) {
  files::MemoryFileSystem memory;
  WriteData(memory);
  TagSpec numbers;
  numbers.expression = "AMOUNT";
  numbers.type = 'N';
  // 1 keeps six zero bytes that the writer cuts; the next double above it keeps none.
  numbers.keys = {{"1", 1}, {"1.0000000000000002", 2}, {"0", 3}};
  TagSpec text;
  text.expression = "NAME";
  text.key_length = 4;
  text.keys = {{"AB", 1}, {"AB\x01", 2}, {"A", 3}};
  fixtures::WriteCompactIdx("N.IDX", numbers, &memory);
  fixtures::WriteCompactIdx("C.IDX", text, &memory);
  for (const auto& [index, order] : {std::pair{"N.IDX", std::vector<uint32_t>{3, 1, 2}},
                                     std::pair{"C.IDX", std::vector<uint32_t>{3, 2, 1}}}) {
    Table t(IndexKind::kNtx, memory);
    Status s = t.Open("DATA", index);
    ASSERT_TRUE(s.ok()) << index << ": " << s.what();
    EXPECT_EQ(table_test::WalkNumbers(t, &s), order) << index;
  }
}

TEST(TagIndexTest, ListsTheTagsOfEachKind) {
  files::MemoryFileSystem memory;
  WriteData(memory);
  TagSpec a = OtherTag();
  TagSpec b;
  b.name = "amounts";
  b.expression = "AMOUNT";
  b.type = 'N';
  b.for_expression = "AMOUNT > 0";
  b.descending = true;
  b.unique = true;
  b.keys = {{"1.5", 2}};
  fixtures::WriteCdx("DATA.CDX", {a, b}, &memory);
  fixtures::WriteMdx("DATA.MDX", {a, b}, &memory);
  fixtures::WriteCompactIdx("ONE.IDX", b, &memory);
  fixtures::WriteNtx("DATA.NTX", "NAME", 8, {{"K001", 1}}, 0, &memory);
  struct Want {
    const char* index;
    std::vector<std::string> names;  // in the file's order
  };
  const Want wants[] = {{"DATA.CDX", {"AMOUNTS", "OTHER"}},  // the directory is kept by name
                        {"DATA.MDX", {"OTHER", "AMOUNTS"}},  // the tag table, in slot order
                        {"ONE.IDX", {""}},
                        {"DATA", {""}}};  // the program's own kind first
  Table t(IndexKind::kNtx, memory);
  for (const Want& want : wants) {
    std::vector<table::IndexTag> tags;
    Status s = t.IndexTags(want.index, &tags);
    ASSERT_TRUE(s.ok()) << want.index << ": " << s.what();
    ASSERT_EQ(tags.size(), want.names.size()) << want.index;
    for (size_t i = 0; i < tags.size(); ++i) {
      EXPECT_EQ(tags[i].name, want.names[i]) << want.index;
      const bool amounts = tags[i].name == "AMOUNTS" || std::string(want.index) == "ONE.IDX";
      const bool ntx = std::string(want.index) == "DATA";
      EXPECT_EQ(tags[i].key_expression, ntx ? "NAME" : amounts ? "AMOUNT" : "UPPER(NAME)");
      EXPECT_EQ(tags[i].for_expression, amounts ? "AMOUNT > 0" : "");
      EXPECT_EQ(tags[i].descending, amounts) << want.index;
      EXPECT_EQ(tags[i].unique, amounts) << want.index;
    }
  }
  EXPECT_FALSE(t.IsOpen());
}

TEST(TagIndexTest, ChoosingATag) {
  files::MemoryFileSystem memory;
  WriteData(memory);
  TagSpec a = OtherTag();
  TagSpec b = OtherTag();
  b.name = "SECOND";
  b.expression = "NAME";
  b.keys = {{"K", 2}, {"L", 3}};
  fixtures::WriteCdx("TWO.CDX", {a, b}, &memory);
  fixtures::WriteMdx("TWO.MDX", {a, b}, &memory);
  fixtures::WriteCdx("ONE.CDX", {b}, &memory);
  fixtures::WriteMdx("ONE.MDX", {b}, &memory);
  struct Choice {
    const char* index;
    const char* tag;
    const char* key;  // of the tag opened, or "" for TagNotFound naming `missing`
    const char* missing = "";
  };
  const Choice choices[] = {
      {"TWO.CDX", " second ", "NAME"},   {"TWO.MDX", "Other", "UPPER(NAME)"},
      {"TWO.CDX", "", "", ""},           {"TWO.MDX", "", "", ""},
      {"TWO.CDX", "THIRD", "", "THIRD"}, {"TWO.MDX", "SECON", "", "SECON"},
      {"ONE.CDX", "", "NAME"},           {"ONE.MDX", "", "NAME"},
      {"ONE.CDX", "OTHER", "", "OTHER"},
  };
  for (const Choice& c : choices) {
    Table t(IndexKind::kNdx, memory);
    Status s = t.Open("DATA", c.index, c.tag);
    const std::string label = std::string(c.index) + " tag '" + c.tag + "'";
    if (*c.key != '\0') {
      ASSERT_TRUE(s.ok()) << label << ": " << s.what();
      EXPECT_EQ(t.IndexKey(), c.key) << label;
      continue;
    }
    EXPECT_TRUE(s.IsOpenError()) << label;
    EXPECT_TRUE(s.IsTagNotFound()) << label;
    EXPECT_EQ(s.tag(), c.missing) << label;
    EXPECT_EQ(s.file(), c.index) << label;
    EXPECT_NE(s.error_number(), 0) << label;
    EXPECT_FALSE(t.IsOpen()) << label;
  }
}

// Each index file holds a one-tag index whose key expression names its file.
TEST(TagIndexTest, FindsTheIndexFileByName) {
  struct Lookup {
    std::vector<std::string> files;
    IndexKind program;
    const char* typed;
    const char* opened;  // the file whose index is opened; "" for an open error naming `missing`
    const char* missing = "";
  };
  const Lookup lookups[] = {
      {{"D.NTX", "D.IDX", "D.CDX", "D.MDX"}, IndexKind::kNtx, "D", "D.NTX"},
      {{"D.NDX", "D.IDX", "D.CDX", "D.MDX"}, IndexKind::kNdx, "D", "D.NDX"},
      {{"D.NTX", "D.IDX", "D.CDX"}, IndexKind::kNdx, "D", "D.IDX"},
      {{"d.cdx", "D.MDX"}, IndexKind::kNtx, " d ", "d.cdx"},
      {{"D.NDX", "d.Mdx"}, IndexKind::kNtx, "D", "d.Mdx"},
      {{"D.NTX", "D.MDX"}, IndexKind::kNtx, "d.mdx", "D.MDX"},
      {{"D.NTX", "D.NDX"}, IndexKind::kNtx, "D.ndx", "D.NDX"},
      {{"D.IDX"}, IndexKind::kNtx, "D.CDX", "", "D.CDX"},
      {{"D.NDX"}, IndexKind::kNtx, "D", "", "D.NTX"},
  };
  for (const Lookup& l : lookups) {
    files::MemoryFileSystem memory;
    WriteData(memory);
    for (const std::string& file : l.files) {
      // Each file's key is its own name, quoted so that it names no field.
      const std::string key = "'" + file + "'";
      TagSpec tag;
      tag.name = "T";
      tag.expression = key;
      tag.keys = {{"A", 1}};
      std::string upper = file;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const std::string extension = upper.substr(upper.size() - 3);
      if (extension == "NTX") fixtures::WriteNtx(file, key, 8, {{"A", 1}}, 0, &memory);
      if (extension == "NDX") fixtures::WriteNdx(file, key, 8, {{"A", 1}}, 0, 0, &memory);
      if (extension == "IDX") fixtures::WriteCompactIdx(file, tag, &memory);
      if (extension == "CDX") fixtures::WriteCdx(file, {tag}, &memory);
      if (extension == "MDX") fixtures::WriteMdx(file, {tag}, &memory);
    }
    Table t(l.program, memory);
    Status s = t.Open("DATA", l.typed);
    const std::string label = std::string("'") + l.typed + "' among " + l.files.front() + "...";
    if (*l.opened != '\0') {
      ASSERT_TRUE(s.ok()) << label << ": " << s.what();
      EXPECT_EQ(t.IndexKey(), "'" + std::string(l.opened) + "'") << label;
    } else {
      EXPECT_TRUE(s.IsOpenError()) << label;
      EXPECT_FALSE(s.IsTagNotFound()) << label;
      EXPECT_EQ(s.file(), l.missing) << label;
    }
  }
}

TEST(TagIndexTest, ListsTheFoxProAndDbaseFourIndexFiles) {
  files::MemoryFileSystem fs;
  for (const char* name : {"B.MDX", "a.cdx", "X.NTX", "C.IDX", "T.DBF", "Y.NDX", "a.idx", "Z.IDXX"})
    fs.Put(name, "");
  EXPECT_EQ(table::OtherIndexFiles(fs),
            (std::vector<std::string>{"C.IDX", "a.idx", "a.cdx", "B.MDX"}));
}

// dBASE IV keys compare by value: numbers in packed decimal digits, dates as day numbers.
TEST(KeyOrderTest, DbaseFourKeysCompareByValue) {
  struct Pair {
    char type;
    const char* low;
    const char* high;
  };
  const Pair pairs[] = {{'N', "-100", "-99.5"},
                        {'N', "-1", "0"},
                        {'N', "0", "0.05"},
                        {'N', "0.05", "0.5"},
                        {'N', "9.99", "10"},
                        {'N', "20.5", "100"},
                        {'N', "-0.5", "-0.05"},
                        {'N', "123456789", "1234567890"},
                        {'D', "18991231", "19000101"},
                        {'D', "20240228", "20240301"}};
  for (const Pair& p : pairs) {
    TagSpec tag;
    tag.type = p.type;
    const std::string a = fixtures::MdxKey(tag, p.low), b = fixtures::MdxKey(tag, p.high);
    const auto order = p.type == 'N' ? table::KeyOrder::kBcdNumber : table::KeyOrder::kDouble;
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    EXPECT_LT(table::CompareKeys(order, x, y, a.size()), 0) << p.low << " < " << p.high;
    EXPECT_GT(table::CompareKeys(order, y, x, a.size()), 0) << p.high << " > " << p.low;
    EXPECT_EQ(table::CompareKeys(order, x, x, a.size()), 0) << p.low;
  }
  // The same value stored with its trailing zeros or without them.
  unsigned char hundred_short[12] = {0x37, 0x05, 0x10};
  unsigned char hundred_long[12] = {0x37, 0x0D, 0x10, 0x00};
  EXPECT_EQ(table::CompareKeys(table::KeyOrder::kBcdNumber, hundred_short, hundred_long, 12), 0);
}

}  // namespace
