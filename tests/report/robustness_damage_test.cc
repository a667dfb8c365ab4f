// Damaged tables, memo files and indexes met by the whole program: each run ends with the
// corrupt-file line on row 0 (status 1) and nothing but a true beginning of the report on paper,
// or prints the report exactly where the damage does not touch what is printed.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace {

using fixtures::ChildPointer;
using fixtures::IndexLayout;
using fixtures::PageAt;
using fixtures::PatchBytes;
using fixtures::PatchU16;
using fixtures::PatchU32;
using fixtures::RootPage;
using flow_test::FlowRun;
using flow_test::Trimmed;
using table::IndexKind;

// T.DBF: NAME C(5), NOTE M(10); header 97 bytes, records of 16 bytes; every record has a memo.
// The indexes of both kinds hold the records in reverse order, in a tree of 3 or more levels.
constexpr int kRecords = 30;
constexpr uint64_t kHeader = 97;
constexpr uint64_t kRecord = 16;
uint64_t RecordAt(uint64_t recno) { return kHeader + (recno - 1) * kRecord; }

struct Layouts {
  IndexLayout ntx;
  IndexLayout ndx;
};

// `deleted` marks one record deleted (0: none).
Layouts WriteFiles(int deleted = 0) {
  std::vector<fixtures::Row> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = 1; r <= kRecords; ++r) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", r);
    rows.push_back({r == deleted, {name, std::string("memo of ") + name}});
  }
  for (int r = kRecords; r >= 1; --r) {
    char key[8];
    std::snprintf(key, sizeof key, "K%03d ", kRecords + 1 - r);
    keys.push_back({key, static_cast<uint32_t>(r)});
  }
  fixtures::WriteTable("T.DBF", {{"NAME", 'C', 5}, {"NOTE", 'M', 10}}, rows);
  return {fixtures::WriteNtx("T.NTX", "NAME", 5, keys, 2),
          fixtures::WriteNdx("T.NDX", "NAME", 5, keys, 2)};
}

std::string Proc(IndexKind kind) { return kind == IndexKind::kNdx ? "ZEPI" : "ZEP"; }
std::string Ext(IndexKind kind) { return kind == IndexKind::kNdx ? "NDX" : "NTX"; }

// Runs the whole program on the files of the current directory: T, with or without its index,
// all fields.
void RunOn(FlowRun& run, bool with_index) {
  run.terminal.Type(with_index ? "T\rT\r\r" : "T\r\r\r");
  run.Run();
}

// The report the undamaged files give (with `deleted` marked deleted).
std::string Baseline(IndexKind kind, bool with_index, int deleted = 0) {
  fixtures::ScratchDir dir;
  WriteFiles(deleted);
  FlowRun run(kind);
  RunOn(run, with_index);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  return run.printer->bytes;
}

struct DamageCase {
  std::string label;
  IndexKind kind;
  bool with_index;
  std::function<void(const Layouts&)> damage;
  // The file named in the corrupt-file line; empty when the report prints in full.
  std::string corrupt;
  int deleted = 0;  // the record the damage marks deleted, for the expected full report
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.label; }

class FlowDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(FlowDamageTest, EndsWithItsMessageOrPrintsExactly) {
  const DamageCase& c = GetParam();
  const std::string full = Baseline(c.kind, c.with_index, c.deleted);
  ASSERT_NE(full.find("R002"), std::string::npos);

  fixtures::ScratchDir dir;
  c.damage(WriteFiles());
  FlowRun run(c.kind);
  RunOn(run, c.with_index);
  ASSERT_TRUE(run.ended);
  const std::string& paper = run.printer->bytes;
  if (c.corrupt.empty()) {
    EXPECT_EQ(run.end.status, 0) << run.end.message;
    EXPECT_EQ(paper, full);
    return;
  }
  EXPECT_EQ(run.end.status, 1);
  const std::string prefix = "Proc " + Proc(c.kind) + " line ";
  const std::string suffix = ", corrupt file " + c.corrupt;
  const std::string& message = run.end.message;
  ASSERT_GE(message.size(), prefix.size() + suffix.size()) << message;
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix) << message;
  // The operator sees it on row 0 of the last frame shown.
  EXPECT_EQ(Trimmed(run.terminal.LastSnapshot(), 0), message);
  // What reached the paper is a true beginning of the report: nothing invented.
  EXPECT_EQ(full.substr(0, paper.size()), paper) << "printed: " << paper;
}

const auto N = IndexKind::kNtx;
const auto D = IndexKind::kNdx;

std::function<void(const Layouts&)> Patch(uint64_t at, std::string bytes) {
  return [=](const Layouts&) { PatchBytes("T.DBF", at, bytes); };
}

std::vector<DamageCase> TableCases() {
  const uint64_t dbf_size = RecordAt(kRecords + 1) + 1;  // the records and the end byte
  return {
      {"TruncatedInHeader", N, false, [](const Layouts&) { fixtures::TruncateFile("T.DBF", 20); },
       "T.DBF"},
      {"TruncatedInFieldDescriptor", N, false,
       [](const Layouts&) { fixtures::TruncateFile("T.DBF", 32 + 32 + 10); }, "T.DBF"},
      {"TruncatedInLastRecord", N, false,
       [=](const Layouts&) { fixtures::TruncateFile("T.DBF", dbf_size - 1 - 7); }, "T.DBF"},
      {"HeaderLengthBeyondFile", N, false, [](const Layouts&) { PatchU16("T.DBF", 8, 60000); },
       "T.DBF"},
      {"RecordLengthNotMatchingFields", N, false,
       [](const Layouts&) { PatchU16("T.DBF", 10, kRecord + 1); }, "T.DBF"},
      {"RecordLengthShorterThanFields", N, false,
       [](const Layouts&) { PatchU16("T.DBF", 10, kRecord - 4); }, "T.DBF"},
      {"RecordCountFarBeyondFile", N, false,
       [](const Layouts&) { PatchU32("T.DBF", 4, 100000000); }, "T.DBF"},
      {"FieldCountZero", N, false, Patch(32, "\x0D"), "T.DBF"},
      {"FieldLengthZero", N, false,
       [](const Layouts&) {
         PatchBytes("T.DBF", 32 + 16, std::string(1, '\0'));
         PatchU16("T.DBF", 10, kRecord - 5);
       },
       "T.DBF"},
      {"MemoPointerBeyondMemoFile", N, false, Patch(RecordAt(4) + 6, "    999999"), "T.DBT"},
      {"MemoPointerFarBeyondMemoFile", N, false, Patch(RecordAt(1) + 6, "4294967295"), "T.DBT"},
      // A damaged record that is deleted is never read: the report is the one without it.
      {"MemoPointerBeyondMemoFileInDeletedRecord", N, false,
       [](const Layouts&) {
         PatchBytes("T.DBF", RecordAt(5), "*");
         PatchBytes("T.DBF", RecordAt(5) + 6, "    999999");
       },
       "", 5},
      // The last memo's end mark is gone: its text runs to the end of the memo file.
      {"MemoFileWithoutTerminator", N, false,
       [](const Layouts&) {
         const std::string dbt = fixtures::ReadBytes("T.DBT");
         fixtures::TruncateFile("T.DBT", dbt.find("memo of R030") + 12);
       },
       ""},
  };
}

std::vector<DamageCase> IndexCases() {
  std::vector<DamageCase> cases;
  for (IndexKind kind : {N, D}) {
    const std::string file = "T." + Ext(kind);
    const bool ntx = kind == N;
    auto layout = [ntx](const Layouts& l) -> const IndexLayout& { return ntx ? l.ntx : l.ndx; };
    auto add = [&](const std::string& label, std::function<void(const Layouts&)> damage) {
      cases.push_back({Ext(kind) + label, kind, true, std::move(damage), file});
    };
    add("PagePointingToItself", [=](const Layouts& l) {
      const auto& root = RootPage(layout(l));
      PatchU32(file, root.child_fields[1], ChildPointer(kind, root.offset));
    });
    add("PagePointingToItsParent", [=](const Layouts& l) {
      const auto& tree = layout(l);
      const auto& child = PageAt(tree, tree.levels - 2, 1);
      PatchU32(file, child.child_fields.back(), ChildPointer(kind, RootPage(tree).offset));
    });
    add("PageBeyondFile", [=](const Layouts& l) {
      PatchU32(file, PageAt(layout(l), 1, 2).child_fields[0], ChildPointer(kind, 1u << 28));
    });
    add("ItemCountBeyondPage", [=](const Layouts& l) {
      const auto& leaf = PageAt(layout(l), 0, 3);
      if (ntx) {
        PatchU16(file, leaf.offset, 0xFFFF);
      } else {
        PatchU32(file, leaf.offset, 0xFFFF);
      }
    });
    add("RecordNumberZero",
        [=](const Layouts& l) { PatchU32(file, PageAt(layout(l), 0, 4).recno_fields[0], 0); });
    add("RecordNumberBeyondTable", [=](const Layouts& l) {
      PatchU32(file, PageAt(layout(l), 0, 5).recno_fields.back(), kRecords + 1);
    });
    add("RecordNumberFarBeyondTable", [=](const Layouts& l) {
      PatchU32(file, PageAt(layout(l), 0, 1).recno_fields[0], 0xFFFFFFFFu);
    });
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tables, FlowDamageTest, testing::ValuesIn(TableCases()),
                         [](const auto& info) { return info.param.label; });
INSTANTIATE_TEST_SUITE_P(Indexes, FlowDamageTest, testing::ValuesIn(IndexCases()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
