// Damaged tables, memo files and indexes met by the whole program. Damage to a file's structure
// ends the run at once with the corrupt-file line on row 0 (status 1) and nothing but a true
// beginning of the report on paper (nothing at all for an index, checked whole before printing).
// Damage confined to records and memos is passed over: the paper holds the undamaged report with
// exactly the damaged records left out or the damaged memos empty, and then the run ends with the
// corrupt-file line naming the first damaged file. Damage that touches nothing printed leaves the
// report exactly as it is, with status 0. Every corrupt-file ending says on standard error what is
// wrong and where.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/damage_fixtures.h"
#include "tests/fixtures/dialect_fixtures.h"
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

// T.DBF: the damage table (NAME C(5), NOTE M(10); header 97 bytes, records of 16 bytes); every
// record has a memo. The indexes of both kinds hold the records in reverse order, in a tree of 3
// or more levels.
constexpr int kRecords = 30;
constexpr uint64_t kHeader = fixtures::kDamageHeader;
constexpr uint64_t kRecord = fixtures::kDamageRecord;
uint64_t RecordAt(uint64_t recno) { return kHeader + (recno - 1) * kRecord; }

// The files written: where the index pages went, and the directory they are in.
struct Files {
  IndexLayout ntx;
  IndexLayout ndx;
  files::MemoryFileSystem dir;
};

// What the damage takes from the report: records left out, memos printed empty.
struct Taken {
  std::vector<int> records;
  std::vector<int> memos;
};

// The files with `taken` applied as though it were stored so: the records left out marked
// deleted, the memos taken left empty.
void WriteFiles(Files& f, const Taken& taken = {}) {
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = kRecords; r >= 1; --r) {
    char key[8];
    std::snprintf(key, sizeof key, "K%03d ", kRecords + 1 - r);
    keys.push_back({key, static_cast<uint32_t>(r)});
  }
  fixtures::WriteDamageTable("T.DBF", kRecords, &f.dir, taken.records, taken.memos);
  f.ntx = fixtures::WriteNtx("T.NTX", "NAME", 5, keys, 2, &f.dir);
  f.ndx = fixtures::WriteNdx("T.NDX", "NAME", 5, keys, 2, 0, &f.dir);
}

std::string Proc(IndexKind kind) { return kind == IndexKind::kNdx ? "ZEPI" : "ZEP"; }
std::string Ext(IndexKind kind) { return kind == IndexKind::kNdx ? "NDX" : "NTX"; }

// Runs the whole program on its directory's files: T, with or without its index, all fields.
void RunOn(FlowRun& run, bool with_index) {
  run.terminal.Type(with_index ? "T\rT\r\r" : "T\r\r\r");
  run.Run();
}

// The report the undamaged files give, less what `taken` says.
std::string Baseline(IndexKind kind, bool with_index, const Taken& taken) {
  Files files;
  WriteFiles(files, taken);
  FlowRun run(kind, &files.dir);
  RunOn(run, with_index);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  return run.printer->bytes;
}

enum class Outcome {
  kStop,              // structure: the run ends at once
  kStopBeforeOutput,  // an index's structure: the run ends before the first line of the report
  kPassOver,          // records or memos: the report without them, then the corrupt-file ending
  kClean,             // nothing printed is touched: the whole report, status 0
};

// Damages the files just written; says in `taken` what it takes from the report.
using Damager = std::function<void(Files&, Taken& taken)>;

struct DamageCase {
  std::string label;
  IndexKind kind;
  bool with_index;
  Damager damage;
  Outcome outcome;
  std::string file;  // the file the corrupt-file line names
  // What standard error says of it: the rule broken (and, for damage passed over, the records).
  std::vector<std::string> diagnosis = {};
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.label; }

class FlowDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(FlowDamageTest, StopsOrPrintsExactlyWhatCanBeRead) {
  const DamageCase& c = GetParam();
  Taken taken;
  Files files;
  WriteFiles(files);
  c.damage(files, taken);
  FlowRun run(c.kind, &files.dir);
  RunOn(run, c.with_index);
  ASSERT_TRUE(run.ended);
  const std::string& paper = run.printer->bytes;
  const console::ProgramEnd& end = run.end;
  const std::string full = Baseline(c.kind, c.with_index, taken);
  ASSERT_NE(full.find("R002"), std::string::npos);

  if (c.outcome == Outcome::kClean) {
    EXPECT_EQ(end.status, 0) << end.message;
    EXPECT_EQ(paper, full);
    return;
  }
  EXPECT_EQ(end.status, 1);
  const std::string prefix = "Proc " + Proc(c.kind) + " line ";
  const std::string suffix = ", corrupt file " + c.file;
  ASSERT_GE(end.message.size(), prefix.size() + suffix.size()) << end.message;
  EXPECT_EQ(end.message.substr(0, prefix.size()), prefix) << end.message;
  EXPECT_EQ(end.message.substr(end.message.size() - suffix.size()), suffix) << end.message;
  // The operator sees it on row 0 of the last frame shown.
  EXPECT_EQ(Trimmed(run.terminal.LastSnapshot(), 0), end.message);
  EXPECT_EQ(end.details.substr(0, c.file.size() + 2), c.file + ": ") << end.details;
  for (const std::string& words : c.diagnosis) {
    EXPECT_NE(end.details.find(words), std::string::npos) << end.details;
  }
  if (c.outcome == Outcome::kPassOver) {
    EXPECT_EQ(paper, full);
  } else if (c.outcome == Outcome::kStopBeforeOutput) {
    EXPECT_EQ(paper, "");
  } else {
    // A true beginning of the report: nothing invented.
    EXPECT_EQ(full.substr(0, paper.size()), paper) << "printed: " << paper;
  }
}

const auto N = IndexKind::kNtx;
const auto D = IndexKind::kNdx;
const auto kStop = Outcome::kStop;
const auto kPassOver = Outcome::kPassOver;
const auto kStopBeforeOutput = Outcome::kStopBeforeOutput;
const auto kClean = Outcome::kClean;

Damager Patch(uint64_t at, std::string bytes) {
  return [=](Files& f, Taken&) { PatchBytes("T.DBF", at, bytes, &f.dir); };
}
Damager Cut(const std::string& file, uint64_t size, std::vector<int> records = {}) {
  return [=](Files& f, Taken& taken) {
    fixtures::TruncateFile(file, size, &f.dir);
    taken.records = records;
  };
}
Damager Count(uint32_t count) {
  return [=](Files& f, Taken&) { PatchU32("T.DBF", 4, count, &f.dir); };
}
Damager MemoPointer(int recno, std::string pointer) {
  return [=](Files& f, Taken& taken) {
    PatchBytes("T.DBF", RecordAt(recno) + 6, pointer, &f.dir);
    taken.memos = {recno};
  };
}

std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int r = from; r <= to; ++r) out.push_back(r);
  return out;
}

std::vector<DamageCase> TableCases() {
  const uint64_t dbf_size = RecordAt(kRecords + 1) + 1;  // the records and the end byte
  return {
      {"TruncatedInHeader", N, false, Cut("T.DBF", 20), kStop, "T.DBF", {"header"}},
      {"TruncatedInFieldDescriptor", N, false, Cut("T.DBF", 32 + 32 + 10), kStop, "T.DBF"},
      {"HeaderLengthBeyondFile", N, false,
       [](Files& f, Taken&) { PatchU16("T.DBF", 8, 60000, &f.dir); }, kStop, "T.DBF"},
      {"RecordLengthNotMatchingFields", N, false,
       [](Files& f, Taken&) { PatchU16("T.DBF", 10, kRecord + 1, &f.dir); }, kStop, "T.DBF"},
      {"RecordLengthShorterThanFields", N, false,
       [](Files& f, Taken&) { PatchU16("T.DBF", 10, kRecord - 4, &f.dir); }, kStop, "T.DBF"},
      {"FieldCountZero", N, false, Patch(32, "\x0D"), kStop, "T.DBF"},
      {"FieldLengthZero", N, false,
       [](Files& f, Taken&) {
         PatchBytes("T.DBF", 32 + 16, std::string(1, '\0'), &f.dir);
         PatchU16("T.DBF", 10, kRecord - 5, &f.dir);
       },
       kStop, "T.DBF"},
      // The field descriptors end at a line feed as at a carriage return.
      {"TerminatorLineFeed", N, false, Patch(96, "\x0A"), kClean, ""},
      {"HeaderLengthPastTheDescriptors",
       N,
       false,
       [](Files& f, Taken&) { PatchU16("T.DBF", 8, kHeader + 7, &f.dir); },
       kStop,
       "T.DBF",
       {"header length 104", "take 97 bytes"}},
      {"HeaderLengthWithoutRoomForTheTerminator",
       N,
       false,
       [](Files& f, Taken&) { PatchU16("T.DBF", 8, kHeader - 1, &f.dir); },
       kStop,
       "T.DBF",
       {"header length 96 is less than the 97 bytes"}},
      {"HeaderPadded", N, false, [](Files& f, Taken&) { fixtures::PadHeader("T.DBF", 7, &f.dir); },
       kClean, ""},
      {"VisualFoxProHeaderWithoutItsBacklink",
       N,
       false,
       [](Files& f, Taken&) { fixtures::WriteTableWithoutBacklink("T.DBF", &f.dir); },
       kStop,
       "T.DBF",
       {"header length 97 is less than the 360 bytes", "263-byte backlink"}},
      {"MemoFileHeaderCutShort",
       N,
       false,
       Cut("T.DBT", 100),
       kStop,
       "T.DBT",
       {"fewer than its 512-byte header"}},
      // An append cut short: the count one too high, or the last record half written.
      {"RecordCountOneTooHigh",
       N,
       false,
       Count(kRecords + 1),
       kPassOver,
       "T.DBF",
       {"record count 31 but the file holds 30 records", "passed over: record 31 (1 record)"}},
      {"RecordCountAMillionTooHigh",
       N,
       false,
       Count(kRecords + 1000000),
       kPassOver,
       "T.DBF",
       {"record count 1000030 but the file holds 30 records",
        "records 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, ... (1000000 records)"}},
      {"LastRecordHalfWritten",
       N,
       false,
       Cut("T.DBF", dbf_size - 1 - 7, {kRecords}),
       kPassOver,
       "T.DBF",
       {"but the file holds 29 records", "passed over: record 30 (1 record)"}},
      {"CutAtARecordBoundary",
       N,
       false,
       Cut("T.DBF", RecordAt(26), Range(26, 30)),
       kPassOver,
       "T.DBF",
       {"holds 25 records", "records 26, 27, 28, 29, 30 (5 records)"}},
      {"CutAtARecordBoundaryInIndexOrder",
       N,
       true,
       Cut("T.DBF", RecordAt(26), Range(26, 30)),
       kPassOver,
       "T.DBF",
       {"holds 25 records", "(5 records)"}},
      {"StrayByteInMemoPointer",
       N,
       false,
       MemoPointer(7, "     x   7"),
       kPassOver,
       "T.DBF",
       {"memo field NOTE of record 7 holds no block number", "memo printed empty in record 7"}},
      {"MemoPointerBeyondMemoFile",
       N,
       false,
       MemoPointer(4, "    999999"),
       kPassOver,
       "T.DBT",
       {"memo block 999999 beyond the end of T.DBT", "memo printed empty in record 4"}},
      {"MemoPointerFarBeyondMemoFile",
       N,
       true,
       MemoPointer(1, "4294967295"),
       kPassOver,
       "T.DBT",
       {"memo block 4294967295 beyond the end of T.DBT"}},
      // A damaged record that is deleted is never read: the report is the one without it.
      {"MemoPointerBeyondMemoFileInDeletedRecord", N, false,
       [](Files& f, Taken& taken) {
         PatchBytes("T.DBF", RecordAt(5), "*", &f.dir);
         PatchBytes("T.DBF", RecordAt(5) + 6, "    999999", &f.dir);
         taken.records = {5};
       },
       kClean, ""},
      // The last memo's end mark is gone: its text runs to the end of the memo file.
      {"MemoFileWithoutTerminator", N, false,
       [](Files& f, Taken&) {
         const std::string dbt = fixtures::ReadBytes("T.DBT", &f.dir);
         fixtures::TruncateFile("T.DBT", dbt.find("memo of R030") + 12, &f.dir);
       },
       kClean, ""},
  };
}

// The record number an index entry holds, replaced by `recno`; the record it named is taken.
void ReplaceEntry(const std::string& file, uint64_t at, uint32_t recno, Taken& taken,
                  files::MemoryFileSystem& dir) {
  const std::string bytes = fixtures::ReadBytes(file, &dir).substr(at, 4);
  const auto byte = [&](int i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  taken.records.push_back(static_cast<int>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
  PatchU32(file, at, recno, &dir);
}

std::vector<DamageCase> IndexCases() {
  std::vector<DamageCase> cases;
  for (IndexKind kind : {N, D}) {
    const std::string file = "T." + Ext(kind);
    const bool ntx = kind == N;
    auto layout = [ntx](const Files& f) -> const IndexLayout& { return ntx ? f.ntx : f.ndx; };
    // The damaged page is named by its offset on standard error.
    auto stop = [&](const std::string& label, Damager damage) {
      cases.push_back({Ext(kind) + label,
                       kind,
                       true,
                       std::move(damage),
                       kStopBeforeOutput,
                       file,
                       {"at offset "}});
    };
    auto pass = [&](const std::string& label, std::vector<std::string> diagnosis, Damager damage) {
      cases.push_back(
          {Ext(kind) + label, kind, true, std::move(damage), kPassOver, file, diagnosis});
    };
    stop("PagePointingToItself", [=](Files& f, Taken&) {
      const auto& root = RootPage(layout(f));
      PatchU32(file, root.child_fields[1], ChildPointer(kind, root.offset), &f.dir);
    });
    stop("PagePointingToItsParent", [=](Files& f, Taken&) {
      const auto& tree = layout(f);
      const auto& child = PageAt(tree, tree.levels - 2, 1);
      PatchU32(file, child.child_fields.back(), ChildPointer(kind, RootPage(tree).offset), &f.dir);
    });
    stop("PageBeyondFile", [=](Files& f, Taken&) {
      PatchU32(file, PageAt(layout(f), 1, 2).child_fields[0], ChildPointer(kind, 1u << 28), &f.dir);
    });
    stop("ItemCountBeyondPage", [=](Files& f, Taken&) {
      const auto& leaf = PageAt(layout(f), 0, 3);
      if (ntx) {
        PatchU16(file, leaf.offset, 0xFFFF, &f.dir);
      } else {
        PatchU32(file, leaf.offset, 0xFFFF, &f.dir);
      }
    });
    pass("RecordNumberZero", {"an entry names record 0, but the table has 30 records"},
         [=](Files& f, Taken& taken) {
           ReplaceEntry(file, PageAt(layout(f), 0, 4).recno_fields[0], 0, taken, f.dir);
         });
    pass("RecordNumberCountPlusOne", {"an entry names record 31, but the table has 30 records"},
         [=](Files& f, Taken& taken) {
           ReplaceEntry(file, PageAt(layout(f), 0, 5).recno_fields.back(), kRecords + 1, taken,
                        f.dir);
         });
    pass("RecordNumberFarBeyondTable", {"an entry names record 4294967295"},
         [=](Files& f, Taken& taken) {
           ReplaceEntry(file, PageAt(layout(f), 0, 1).recno_fields[0], 0xFFFFFFFFu, taken, f.dir);
         });
    // An index made for another table: a key naming a field this one does not have.
    cases.push_back({Ext(kind) + "KeyNamesAFieldTheTableLacks",
                     kind,
                     true,
                     [=](Files& f, Taken&) {
                       PatchBytes(file, ntx ? 22 : 24, std::string("PRODNAME\0", 9), &f.dir);
                     },
                     kStop,
                     file,
                     {"the index key names PRODNAME, which T.DBF does not have"}});
    // The walk gives the records from the last to the first: an entry naming the record just
    // above its own names one given already.
    pass("RecordNamedTwice", {"is named by more than one entry"}, [=](Files& f, Taken& taken) {
      const uint64_t at = PageAt(layout(f), 0, 2).recno_fields[0];
      ReplaceEntry(file, at, 0, taken, f.dir);
      PatchU32(file, at, static_cast<uint32_t>(taken.records.back() + 1), &f.dir);
    });
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tables, FlowDamageTest, testing::ValuesIn(TableCases()),
                         [](const auto& info) { return info.param.label; });
INSTANTIATE_TEST_SUITE_P(Indexes, FlowDamageTest, testing::ValuesIn(IndexCases()),
                         [](const auto& info) { return info.param.label; });

// A numeric field holding dBASE's mark for a value too wide to store prints the mark (blanks
// before it or not), and one holding NULs prints as 0, in both programs, in index order: nothing is
// read into a value that was never stored.
class NumericMarksTest : public testing::TestWithParam<IndexKind> {};

TEST_P(NumericMarksTest, AsterisksPrintAsAsterisksAndNulsAsBlanks) {
  const IndexKind kind = GetParam();
  files::MemoryFileSystem memory;
  fixtures::WriteTable("T.DBF", {{"NAME", 'C', 5}, {"AMT", 'N', 7, 2}},
                       {{false, {"A", "*******"}},
                        {false, {"B", ""}},
                        {false, {"C", "1.5"}},
                        {false, {"D", "  *****"}}},
                       &memory);
  // Header 97 bytes, records of 13: the second record's AMT.
  PatchBytes("T.DBF", 97 + 13 + 1 + 5, std::string(7, '\0'), &memory);
  const std::vector<std::pair<std::string, uint32_t>> keys = {
      {"A    ", 1}, {"B    ", 2}, {"C    ", 3}, {"D    ", 4}};
  if (kind == N) {
    fixtures::WriteNtx("T.NTX", "NAME", 5, keys, 0, &memory);
  } else {
    fixtures::WriteNdx("T.NDX", "NAME", 5, keys, 0, 0, &memory);
  }
  FlowRun run(kind, &memory);
  RunOn(run, /*with_index=*/true);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 0) << run.end.message;
  const std::string& paper = run.printer->bytes;
  EXPECT_NE(paper.find("A     *******\r\n"), std::string::npos) << paper;
  EXPECT_NE(paper.find("B        0.00\r\n"), std::string::npos) << paper;
  EXPECT_NE(paper.find("C        1.50\r\n"), std::string::npos) << paper;
  EXPECT_NE(paper.find("D     *******\r\n"), std::string::npos) << paper;
}

// Memo damage of every rule in one .FPT: each rule on a line of its own with its records, the
// memos printed empty, the rest of the report as stored.
TEST(MemoDamageAccountTest, EachRuleOnALineWithItsRecords) {
  files::MemoryFileSystem memory;
  std::vector<fixtures::DialectRow> rows;
  for (int r = 1; r <= 5; ++r) {
    rows.push_back({false, {"R00" + std::to_string(r), r == 1 ? std::string(700, 'n') : "memo"}});
  }
  const fixtures::DialectLayout layout = fixtures::WriteDialectTable(
      "T.DBF", fixtures::FoxPro2Table({{"NAME", 'C', 5}, {"NOTE", 'M', 10}}, rows), &memory);
  const auto point = [&](int recno, uint64_t block) {
    char pointer[16];
    std::snprintf(pointer, sizeof pointer, "%10llu", static_cast<unsigned long long>(block));
    PatchBytes("T.DBF", layout.memos[recno - 1].pointer_offset, pointer, &memory);
  };
  point(2, 2);                          // in the header
  point(3, 999999);                     // beyond the end
  point(4, 999998);                     // beyond the end
  point(5, layout.memos[0].block + 3);  // inside the first memo's text
  FlowRun run(N, &memory);
  RunOn(run, /*with_index=*/false);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.end.status, 1);
  EXPECT_NE(run.end.message.find("corrupt file T.FPT"), std::string::npos) << run.end.message;
  const std::string& details = run.end.details;
  for (const char* line :
       {"T.FPT: memo block 2 lies in the header of T.FPT; memo printed empty in record 2 "
        "(1 record)",
        "T.FPT: memo block 999999 beyond the end of T.FPT",
        "; memo printed empty in records 3, 4 (2 records)",
        "holds no memo (type word 1852730990, not 0 or 1); memo printed empty in record 5 "
        "(1 record)"}) {
    EXPECT_NE(details.find(line), std::string::npos) << line << "\nin:\n" << details;
  }
  EXPECT_EQ(std::count(details.begin(), details.end(), '\n'), 2) << details;
  const std::string& paper = run.printer->bytes;
  EXPECT_NE(paper.find(std::string(700, 'n')), std::string::npos);
  EXPECT_EQ(paper.find("memo"), std::string::npos) << paper;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, NumericMarksTest, testing::Values(N, D),
                         [](const auto& info) { return Ext(info.param); });

}  // namespace
