// A table cut short by another process while it is open: the records that are gone are passed
// over and noted as damage of the table, in record order and in index order (where the records
// are read through a mapping of the file), never a crash; the records still there read as
// written, and each record is either read or counted as passed over.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"

namespace {

using table::IndexKind;
using table::Status;
using table::Table;

// NAME C(15): header 65 bytes, records of 16 bytes; 20,000 records, more than one read-ahead
// chunk in record order. The index visits them from the last record to the first.
constexpr int kRecords = 20000;

std::string Name(int r) {
  char name[16];
  std::snprintf(name, sizeof name, "K%05d", kRecords - r);
  return name;
}

void WriteFiles() {
  std::vector<fixtures::Row> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = 1; r <= kRecords; ++r) rows.push_back({false, {Name(r)}});
  for (int r = kRecords; r >= 1; --r) keys.push_back({Name(r), static_cast<uint32_t>(r)});
  fixtures::WriteTable("T.DBF", {{"NAME", 'C', 15}}, rows);
  fixtures::WriteNtx("T.NTX", "NAME", 15, keys);
  fixtures::WriteNdx("T.NDX", "NAME", 15, keys);
}

struct CutCase {
  const char* label;
  IndexKind kind;
  const char* index;
};

class CutShortTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutShortTest, GoneRecordsArePassedOverAndTheOthersReadAsWritten) {
  const CutCase& c = GetParam();
  fixtures::ScratchDir dir;
  WriteFiles();
  Table t(c.kind, fixtures::CurrentDirectory());
  ASSERT_TRUE(t.Open("T", c.index).ok());
  // Records from 252 on (byte 65 + 251 * 16 = 4081 onward) lose their bytes; the later pages are
  // gone from the file altogether.
  fixtures::TruncateFile("T.DBF", 4090);
  Status s = Status::Ok();
  int read = 0;
  for (int guard = 0; s.ok() && !t.Eof() && guard <= kRecords; ++guard) {
    table::Value v;
    s = t.GetValue(1, &v);
    if (!s.ok()) break;
    EXPECT_EQ(std::string(v.text), Name(static_cast<int>(t.RecordNumber())) + std::string(9, ' '));
    ++read;
    s = t.Skip();
  }
  ASSERT_TRUE(s.ok()) << s.what();
  ASSERT_EQ(t.damage().size(), 1u);
  const table::Damage& d = t.damage()[0];
  EXPECT_EQ(d.kind, table::DamageKind::kRecordNotHeld);
  EXPECT_EQ(d.file, "T.DBF");
  EXPECT_EQ(read + d.count, static_cast<uint64_t>(kRecords));
  // The records before the cut (and those read ahead at the open, in record order).
  EXPECT_GE(read, 251);
  EXPECT_LT(read, kRecords);
}

INSTANTIATE_TEST_SUITE_P(Orders, CutShortTest,
                         testing::Values(CutCase{"Natural", IndexKind::kNtx, ""},
                                         CutCase{"Ntx", IndexKind::kNtx, "T"},
                                         CutCase{"Ndx", IndexKind::kNdx, "T"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
