// The table in index order: NTX and NDX trees of several levels, deleted records met through
// the index, empty indexes, and the key expression.
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"
#include "tests/runtime/table/table_test_util.h"

namespace {

using table::IndexKind;
using table::Status;
using table::Table;

// `min_levels` is a lower bound checked against the layout the fixture reports, so a case meant
// for a deep tree fails if its index comes out flat.
struct IndexCase {
  IndexKind kind;
  int records;
  int per_page;  // 0: the usual page capacity
  int min_levels;
};

class IndexOrderTest : public testing::TestWithParam<IndexCase> {};

// Keys in an order unrelated to record numbers: record r gets key (r * 37) mod n.
std::vector<std::pair<std::string, uint32_t>> ScrambledKeys(int n, std::vector<uint32_t>* order) {
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = 1; r <= n; ++r) {
    char key[16];
    // The modulus is n + 1, which shares no factor with 37 for the sizes used here, so the keys
    // are 1 to n, each once. With n = 300, record 1 gets K000037 and record 9 gets 333 mod 301,
    // K000032. Zero padding makes text order the same as number order.
    std::snprintf(key, sizeof key, "K%06d", (r * 37) % (n + 1));
    keys.push_back({key, static_cast<uint32_t>(r)});
  }
  // Once sorted, the record numbers are the walk expected of the index. They are appended to
  // `order`, so the caller must pass it empty.
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) order->push_back(k.second);
  return keys;
}

// The keys are not what STR(ID) would give for the records. By that expression the walk would be
// 1, 2, 3 and so on, so the tests pass only if the order comes from the tree's entries.
fixtures::IndexLayout WriteIndex(IndexKind kind, const std::string& name,
                                 const std::vector<std::pair<std::string, uint32_t>>& keys,
                                 int per_page, files::MemoryFileSystem& memory) {
  return kind == IndexKind::kNtx
             ? fixtures::WriteNtx(name, "STR(ID)", 7, keys, per_page, &memory)
             : fixtures::WriteNdx(name, "STR(ID)", 7, keys, per_page, 0, &memory);
}

TEST_P(IndexOrderTest, WalksInKeyOrderPassingOverDeleted) {
  const IndexCase& c = GetParam();
  files::MemoryFileSystem memory;
  std::vector<fixtures::Row> rows;
  // Records 3, 13, 23 and so on are marked deleted but keep their index entries, so one index
  // serves both walks below.
  for (int r = 1; r <= c.records; ++r) rows.push_back({r % 10 == 3, {std::to_string(r)}});
  fixtures::WriteTable("DATA.DBF", {{"ID", 'N', 6}}, rows, &memory);
  std::vector<uint32_t> order;
  auto keys = ScrambledKeys(c.records, &order);
  std::string index = c.kind == IndexKind::kNtx ? "DATA.NTX" : "DATA.NDX";
  fixtures::IndexLayout layout = WriteIndex(c.kind, index, keys, c.per_page, memory);
  EXPECT_GE(layout.levels, c.min_levels);

  Table t(c.kind, memory);
  // The index name is typed in lower case with a trailing blank, and must still find the file.
  Status s = t.Open("DATA", "data ");
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(t.IndexKey(), "STR(ID)");
  std::vector<uint32_t> visible;
  for (uint32_t r : order) {
    if (r % 10 != 3) visible.push_back(r);
  }
  std::vector<uint32_t> got = table_test::WalkNumbers(t, &s);
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(got, visible);

  // Hiding is how a new Table starts, as the first walk shows. Opening again starts a second walk
  // from the first entry, now with the deleted records in their places.
  t.SetDeletedHidden(false);
  ASSERT_TRUE(t.Open("DATA", "DATA").ok());
  EXPECT_EQ(table_test::WalkNumbers(t, &s), order);
}

// Small pages give deep trees from few records: 2000 entries at two to a page must reach five
// levels. Both kinds get the same four shapes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IndexOrderTest,
    testing::Values(IndexCase{IndexKind::kNtx, 1, 0, 1}, IndexCase{IndexKind::kNtx, 300, 0, 2},
                    IndexCase{IndexKind::kNtx, 500, 4, 3}, IndexCase{IndexKind::kNtx, 2000, 2, 5},
                    IndexCase{IndexKind::kNdx, 1, 0, 1}, IndexCase{IndexKind::kNdx, 300, 0, 2},
                    IndexCase{IndexKind::kNdx, 500, 4, 3}, IndexCase{IndexKind::kNdx, 2000, 2, 5}));

// The index alone decides what is walked: with no entries the table is at its end on opening,
// though it still counts its one record.
TEST(IndexTest, EmptyIndexes) {
  for (IndexKind kind : {IndexKind::kNtx, IndexKind::kNdx}) {
    files::MemoryFileSystem memory;
    fixtures::WriteTable("E.DBF", {{"ID", 'N', 6}}, {{false, {"1"}}}, &memory);
    WriteIndex(kind, kind == IndexKind::kNtx ? "E.NTX" : "E.NDX", {}, 0, memory);
    Table t(kind, memory);
    Status s = t.Open("E", "E");
    ASSERT_TRUE(s.ok()) << s.what();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecordCount(), 1u);
  }
}

// No Skip is called, so Open itself must pass over both deleted entries and stop at the end.
TEST(IndexTest, AllIndexedRecordsDeleted) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("D.DBF", {{"A", 'C', 1}}, {{true, {"a"}}, {true, {"b"}}}, &memory);
  fixtures::WriteNdx("D.NDX", "A", 1, {{"a", 1}, {"b", 2}}, 0, 0, &memory);
  Table t(IndexKind::kNdx, memory);
  ASSERT_TRUE(t.Open("D", "D").ok());
  EXPECT_TRUE(t.Eof());
}

// Letter case is kept and the three trailing blanks are gone. The index is named here with its
// extension typed.
TEST(IndexTest, NtxExpressionKeptAsStored) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("X.DBF", {{"NAME", 'C', 2}, {"WHEN", 'D', 8}}, {{false, {"a"}}}, &memory);
  fixtures::WriteNtx("X.NTX", "upper(name)+dtos(when)   ", 10, {{"a", 1}}, 0, &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("X", "X.NTX").ok());
  EXPECT_EQ(t.IndexKey(), "upper(name)+dtos(when)");
  EXPECT_FALSE(t.Eof());
}

// The extension looked for follows the Table's kind, so the error names Y.NTX although Y.NDX is
// there.
TEST(IndexTest, IndexOfTheOtherKindIsNotLookedFor) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("Y.DBF", {{"A", 'C', 1}}, {{false, {"a"}}}, &memory);
  fixtures::WriteNdx("Y.NDX", "A", 1, {{"a", 1}}, 0, 0, &memory);
  Table t(IndexKind::kNtx, memory);
  Status s = t.Open("Y", "Y");
  EXPECT_TRUE(s.IsOpenError());
  EXPECT_EQ(s.file(), "Y.NTX");
}

// What is read in ahead of an open: in index order the table, the index and the memo file, as
// the directory spells them; nothing in record order or when a file is missing. The open ends
// every reading ahead (the files it opened keep theirs).
TEST(IndexTest, ReadsInAheadTheFilesAnOpenInIndexOrderReadsWhole) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("Memo.DBF", {{"A", 'C', 1}, {"M", 'M', 10}}, {{false, {"a", "text"}}},
                       &memory);
  fixtures::WriteNtx("Memo.NTX", "A", 1, {{"a", 1}}, 0, &memory);
  fixtures::WriteTable("PLAIN.DBF", {{"A", 'C', 1}}, {{false, {"a"}}}, &memory);
  fixtures::WriteNtx("PLAIN.NTX", "A", 1, {{"a", 1}}, 0, &memory);
  using Names = std::vector<std::string>;
  struct Case {
    const char* table;
    const char* index;
    Names read_in;
  };
  // Names typed as memo must come back as Memo.DBF and so on. PLAIN has no memo field, hence no
  // .DBT. A blank index name means record order.
  const Case cases[] = {
      {"memo", "memo", {"Memo.DBF", "Memo.NTX", "Memo.DBT"}},
      {"PLAIN", "PLAIN.NTX", {"PLAIN.DBF", "PLAIN.NTX"}},
      {"memo", "  ", {}},
      {"memo", "NONE", {}},
      {"NONE", "memo", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " / " + c.index);
    Table t(IndexKind::kNtx, memory);
    memory.read_in.clear();
    t.ReadInAhead(c.table, c.index);
    // One list is handed over even when there is nothing to read, and then it is empty.
    ASSERT_EQ(memory.read_in.size(), 1u);
    EXPECT_EQ(memory.read_in[0], c.read_in);
    // The result is not checked, since the cases with a missing file cannot open; the last list
    // must be empty after those too.
    t.Open(c.table, c.index);
    EXPECT_EQ(memory.read_in.back(), Names{});
  }
}

}  // namespace
