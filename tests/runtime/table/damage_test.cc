// Damaged tables, memo files and indexes: damage to a file's structure gives its clear error
// naming the file, found at open or while the records are read; damage confined to records and
// memos is passed over, exactly the damaged records left out or memos empty, and noted. Never a
// crash, a hang or invented data.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"

namespace {

using fixtures::ChildPointer;
using fixtures::IndexLayout;
using fixtures::PageAt;
using fixtures::PatchBytes;
using fixtures::PatchU16;
using fixtures::PatchU32;
using fixtures::RootPage;
using table::IndexKind;
using table::Status;
using table::Table;

// T.DBF: NAME C(5), NOTE M(10); header 97 bytes, records of 16 bytes. 50 records, each with a
// memo, and an index of both kinds over them with 3 or more levels.
constexpr int kRecords = 50;
constexpr uint64_t kHeader = 97;
constexpr uint64_t kRecord = 16;
uint64_t FieldAt(uint64_t recno, uint64_t offset) {
  return kHeader + (recno - 1) * kRecord + offset;
}

struct Files {
  IndexLayout ntx;
  IndexLayout ndx;
};

Files WriteAll() {
  std::vector<fixtures::Row> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = 1; r <= kRecords; ++r) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", r);
    rows.push_back({false, {name, std::string("memo of ") + name}});
    keys.push_back({name, static_cast<uint32_t>(r)});
  }
  fixtures::WriteTable("T.DBF", {{"NAME", 'C', 5}, {"NOTE", 'M', 10}}, rows);
  Files f;
  f.ntx = fixtures::WriteNtx("T.NTX", "NAME", 5, keys, 2);
  f.ndx = fixtures::WriteNdx("T.NDX", "NAME", 5, keys, 2);
  return f;
}

uint32_t U32At(const std::string& path, uint64_t at) {
  std::string b = fixtures::ReadBytes(path).substr(at, 4);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

// What a damaged file leads to: a stop with an error (damage to the file's structure), or a walk
// that passes over what cannot be read and says so in the damage log (damage confined to records
// and memos).
struct Outcome {
  Status::Code code = Status::Code::kOk;  // a stop: the error, naming `file`
  std::string file;
  // A walk that passes over: the damage noted (of `kind` in `file`, for `count` records), the
  // records left out and the records whose memo reads as empty.
  table::DamageKind kind = table::DamageKind::kRecordNotHeld;
  uint64_t count = 0;
  std::vector<uint32_t> missing;
  std::vector<uint32_t> empty_memos;
};

Outcome Stop(Status::Code code, const char* file) {
  Outcome o;
  o.code = code;
  o.file = file;
  return o;
}
Outcome PassOver(table::DamageKind kind, const char* file, uint64_t count,
                 std::vector<uint32_t> missing, std::vector<uint32_t> empty_memos = {}) {
  return {Status::Code::kOk, file, kind, count, std::move(missing), std::move(empty_memos)};
}
// A table that prints as written, but for memos that are empty as written.
Outcome Clean(std::vector<uint32_t> empty_memos = {}) {
  Outcome o;
  o.empty_memos = std::move(empty_memos);
  return o;
}

struct DamageCase {
  std::string label;
  IndexKind kind;
  bool with_index;
  std::function<Outcome(const Files&)> damage;  // damages the files, says what must happen
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.label; }

class DamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, StopsOrPassesOverExactlyWhatIsDamaged) {
  const DamageCase& c = GetParam();
  fixtures::ScratchDir dir;
  Files files = WriteAll();
  const Outcome want = c.damage(files);
  Table t(c.kind, fixtures::CurrentDirectory());
  Status s = t.Open("T", c.with_index ? "T" : "");
  std::vector<uint32_t> read;
  std::vector<uint32_t> empty;
  for (int guard = 0; s.ok() && !t.Eof() && guard < 10 * kRecords; ++guard) {
    table::Value v;
    for (int n = 1; s.ok() && n <= t.FieldCount(); ++n) {
      s = t.GetValue(n, &v);
      if (s.ok() && v.type == 'M' && v.text.empty()) empty.push_back(t.RecordNumber());
    }
    read.push_back(t.RecordNumber());
    if (s.ok()) s = t.Skip();
  }
  if (want.code != Status::Code::kOk) {
    EXPECT_EQ(s.code(), want.code) << s.what();
    EXPECT_EQ(s.file(), want.file) << s.what();
    if (s.IsOpenError()) {
      EXPECT_NE(s.error_number(), 0);
    }
    EXPECT_FALSE(s.what().empty() && !s.IsOpenError()) << "no words for what is wrong";
    return;
  }
  ASSERT_TRUE(s.ok()) << s.file() << ": " << s.what();
  // Every record but the damaged ones, in order (the indexes keep record-number order), once.
  std::vector<uint32_t> expected;
  for (uint32_t r = 1; r <= kRecords; ++r) {
    if (std::find(want.missing.begin(), want.missing.end(), r) == want.missing.end()) {
      expected.push_back(r);
    }
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(empty, want.empty_memos);
  if (want.file.empty()) {
    EXPECT_TRUE(t.damage().empty());
    return;
  }
  ASSERT_EQ(t.damage().size(), 1u);
  const table::Damage& d = t.damage().front();
  EXPECT_EQ(d.kind, want.kind);
  EXPECT_EQ(d.file, want.file);
  EXPECT_EQ(d.count, want.count);
  EXPECT_FALSE(d.rule.empty());
}

const auto N = IndexKind::kNtx;
const auto D = IndexKind::kNdx;
const auto kCorrupt = Status::Code::kCorruption;
const auto kOpen = Status::Code::kOpenError;
const auto kUnsupported = Status::Code::kUnsupported;
using table::DamageKind;

// Damage done by `patch`, with the outcome `outcome`.
std::function<Outcome(const Files&)> Then(std::function<void()> patch, Outcome outcome) {
  return [=](const Files&) {
    patch();
    return outcome;
  };
}
std::function<Outcome(const Files&)> Dbf(uint64_t at, std::string bytes, Outcome outcome) {
  return Then([=] { PatchBytes("T.DBF", at, bytes); }, outcome);
}

std::vector<DamageCase> TableCases() {
  std::vector<DamageCase> cases = {
      {"TruncatedHeader", N, false,
       Then([] { fixtures::TruncateFile("T.DBF", 20); }, Stop(kCorrupt, "T.DBF"))},
      {"TruncatedInDescriptor", N, false,
       Then([] { fixtures::TruncateFile("T.DBF", 50); }, Stop(kCorrupt, "T.DBF"))},
      {"DescriptorPastHeaderLength", N, false,
       Then([] { PatchU16("T.DBF", 8, 80); }, Stop(kCorrupt, "T.DBF"))},
      {"HeaderLengthBeyondFile", N, false,
       Then([] { PatchU16("T.DBF", 8, 5000); }, Stop(kCorrupt, "T.DBF"))},
      {"HeaderLengthTooSmall", N, false,
       Then([] { PatchU16("T.DBF", 8, 40); }, Stop(kCorrupt, "T.DBF"))},
      {"RecordLengthNotMatchingFields", N, false,
       Then([] { PatchU16("T.DBF", 10, 17); }, Stop(kCorrupt, "T.DBF"))},
      {"ZeroFields", N, false, Dbf(32, "\x0D", Stop(kCorrupt, "T.DBF"))},
      {"NoTerminator", N, false, Dbf(96, "A", Stop(kCorrupt, "T.DBF"))},
      {"ZeroLengthField", N, false,
       Then(
           [] {
             PatchBytes("T.DBF", 32 + 16, std::string(1, '\0'));
             PatchU16("T.DBF", 10, 11);
           },
           Stop(kCorrupt, "T.DBF"))},
      {"EmptyFieldName", N, false, Dbf(32, std::string(1, '\0'), Stop(kCorrupt, "T.DBF"))},
      {"MemoFieldNotTenLong", N, false,
       Then(
           [] {
             PatchBytes("T.DBF", 64 + 16, "\x09");
             PatchU16("T.DBF", 10, 15);
           },
           Stop(kCorrupt, "T.DBF"))},
      {"NumericDecimalsNotBelowLength", N, false,
       Then(
           [] {
             PatchBytes("T.DBF", 32 + 11, "N");
             PatchBytes("T.DBF", 32 + 17, "\x05");
           },
           Stop(kCorrupt, "T.DBF"))},
      {"UnknownVersion", N, false, Dbf(0, "\x10", Stop(kCorrupt, "T.DBF"))},
      {"Dbase7", N, false, Dbf(0, "\x04", Stop(kUnsupported, "T.DBF"))},
      {"EncryptedDbase4", N, false,
       Then(
           [] {
             PatchBytes("T.DBF", 0, "\x8B");
             PatchBytes("T.DBF", 15, "\x01");
           },
           Stop(kUnsupported, "T.DBF"))},
      // Byte 15 is reserved in a dBASE III table.
      {"Dbase3ByteFifteen", N, false, Dbf(15, "\x01", Clean())},
      {"MissingTable", N, false, Then([] { std::remove("T.DBF"); }, Stop(kOpen, "T.DBF"))},
      {"MissingMemoFile", N, false, Then([] { std::remove("T.DBT"); }, Stop(kOpen, "T.DBT"))},
      {"MemoFileShorterThanHeader", N, false,
       Then([] { fixtures::TruncateFile("T.DBT", 100); }, Stop(kCorrupt, "T.DBT"))},
      // A type letter no dialect defines is read as its stored bytes.
      {"UnknownFieldType", N, false, Dbf(32 + 11, "X", Clean())},
      // Damage confined to records: the records the file holds are read, the others passed over.
      {"RecordCountOneTooHigh", N, false,
       Then([] { PatchU32("T.DBF", 4, kRecords + 1); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {}))},
      {"RecordCountAMillionTooHigh", N, false,
       Then([] { PatchU32("T.DBF", 4, kRecords + 1000000); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1000000, {}))},
      {"RecordCountAsHighAsItGoes", N, false,
       Then([] { PatchU32("T.DBF", 4, 0xFFFFFFFFu); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 0xFFFFFFFFu - kRecords, {}))},
      {"LastRecordHalfWritten", N, false,
       Then([] { fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 1) * kRecord + 8); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {kRecords}))},
      {"CutAtARecordBoundary", N, false,
       Then([] { fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 2) * kRecord); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 2, {kRecords - 1, kRecords}))},
      // Damage confined to memos: the memo reads as empty.
      {"MemoBlockBeyondMemoFile", N, false,
       Dbf(FieldAt(3, 6), "      9999", PassOver(DamageKind::kMemoOutside, "T.DBT", 1, {}, {3}))},
      {"MemoBlockZeroIsNoMemo", N, false, Dbf(FieldAt(4, 6), "         0", Clean({4}))},
      // A memo that runs to the end of a memo file without any end mark, far past any real memo.
      {"MemoWithoutEndMarkBeyondLimit", N, false,
       Then(
           [] {
             uint64_t size = std::filesystem::file_size("T.DBT");
             fixtures::TruncateFile("T.DBT", size + 65 * 1024 * 1024);
             char field[24];
             std::snprintf(field, sizeof field, "%10llu",
                           static_cast<unsigned long long>(size / 512));
             PatchBytes("T.DBF", FieldAt(1, 6), field);
           },
           PassOver(DamageKind::kMemoLength, "T.DBT", 1, {}, {1}))},
      {"StrayByteInAMemoPointer", N, false,
       Dbf(FieldAt(2, 6), "     12ab ", PassOver(DamageKind::kMemoPointer, "T.DBF", 1, {}, {2}))},
  };
  // The same records damage in index order, where the index names the records one by one.
  for (IndexKind kind : {N, D}) {
    const std::string prefix = kind == N ? "Ntx" : "Ndx";
    cases.push_back(
        {prefix + "LastRecordHalfWritten", kind, true,
         Then([] { fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 1) * kRecord + 8); },
              PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {kRecords}))});
    cases.push_back({prefix + "RecordCountOneTooHigh", kind, true,
                     Then([] { PatchU32("T.DBF", 4, kRecords + 1); }, Clean())});
  }
  return cases;
}

std::vector<DamageCase> IndexCases() {
  std::vector<DamageCase> cases;
  for (IndexKind kind : {N, D}) {
    const char* file = kind == N ? "T.NTX" : "T.NDX";
    bool ntx = kind == N;
    auto layout = [ntx](const Files& f) -> const IndexLayout& { return ntx ? f.ntx : f.ndx; };
    // Damage to the index's structure: a stop at once.
    auto add = [&](std::string label, std::function<void(const Files&)> damage,
                   Status::Code code = kCorrupt) {
      cases.push_back({(ntx ? "Ntx" : "Ndx") + label, kind, true, [=](const Files& f) {
                         damage(f);
                         return Stop(code, file);
                       }});
    };
    // An entry naming no record of the table: that entry is passed over.
    auto entry = [&](std::string label, int leaf, bool last, uint32_t recno, DamageKind what) {
      cases.push_back({(ntx ? "Ntx" : "Ndx") + label, kind, true, [=](const Files& f) {
                         const auto& page = PageAt(layout(f), 0, leaf);
                         const uint64_t at = last ? page.recno_fields.back() : page.recno_fields[0];
                         const uint32_t lost = U32At(file, at);
                         PatchU32(
                             file, at,
                             recno == 0 && what == DamageKind::kIndexEntryAgain ? lost - 1 : recno);
                         return PassOver(what, file, 1, {lost});
                       }});
    };
    add(
        "Missing", [file](const Files&) { std::remove(file); }, kOpen);
    add("ShorterThanTwoPages", [file](const Files&) { fixtures::TruncateFile(file, 600); });
    add("PagePointingToItself", [=](const Files& f) {
      const auto& root = RootPage(layout(f));
      PatchU32(file, root.child_fields[1], ChildPointer(kind, root.offset));
    });
    add("PagePointingToItsParent", [=](const Files& f) {
      const auto& l = layout(f);
      const auto& child = PageAt(l, l.levels - 2, 1);
      PatchU32(file, child.child_fields.back(), ChildPointer(kind, RootPage(l).offset));
    });
    add("SharedChild", [=](const Files& f) {
      const auto& root = RootPage(layout(f));
      PatchU32(file, root.child_fields[1], U32At(file, root.child_fields[0]));
    });
    add("PageBeyondFile", [=](const Files& f) {
      PatchU32(file, PageAt(layout(f), 1, 2).child_fields[0], ChildPointer(kind, 1024 * 1024));
    });
    add("RootBeyondFile",
        [=](const Files&) { PatchU32(file, ntx ? 4 : 0, ChildPointer(kind, 1 << 30)); });
    add("RootZero", [=](const Files&) { PatchU32(file, ntx ? 4 : 0, 0); });
    add("ItemCountBeyondPage", [=](const Files& f) {
      const auto& leaf = PageAt(layout(f), 0, 3);
      if (ntx)
        PatchU16(file, leaf.offset, 3);
      else
        PatchU32(file, leaf.offset, 3);
    });
    entry("RecordNumberZero", 5, false, 0, DamageKind::kIndexEntryOutside);
    entry("RecordNumberBeyondCount", 7, true, kRecords + 1, DamageKind::kIndexEntryOutside);
    entry("RecordNumberFarBeyondCount", 7, true, 0xFFFFFFFFu, DamageKind::kIndexEntryOutside);
    // An entry naming the record the entry before it names: given once.
    entry("RecordNamedTwice", 6, true, 0, DamageKind::kIndexEntryAgain);
    add("LeafAndInteriorMixed", [=](const Files& f) {
      PatchU32(file, PageAt(layout(f), 0, 2).child_fields[0],
               ChildPointer(kind, RootPage(layout(f)).offset));
    });
    add("EmptyKeyExpression",
        [=](const Files&) { PatchBytes(file, ntx ? 22 : 24, std::string(1, '\0')); });
    if (ntx) {
      add("BadSignature", [=](const Files&) { PatchU16(file, 0, 5); });
      add("ItemSizeNotKeySizePlusEight", [=](const Files&) { PatchU16(file, 12, 20); });
      add("PageOffsetNotOnPageBoundary", [=](const Files& f) {
        PatchU32(file, RootPage(f.ntx).child_fields[0],
                 static_cast<uint32_t>(RootPage(f.ntx).offset + 10));
      });
      add("ItemSlotOutsidePage",
          [=](const Files& f) { PatchU16(file, PageAt(f.ntx, 0, 4).offset + 2, 1020); });
      add("ItemSlotZero",
          [=](const Files& f) { PatchU16(file, PageAt(f.ntx, 0, 4).offset + 2, 0); });
      add("MaxItemTooLarge", [=](const Files&) { PatchU16(file, 18, 600); });
    } else {
      add("BadKeyType", [=](const Files&) { PatchU16(file, 16, 7); });
      add("EntrySizeTooSmall", [=](const Files&) { PatchU16(file, 18, 8); });
      add("KeysPerPageTooLarge", [=](const Files&) { PatchU16(file, 14, 100); });
      add("TotalPagesTooSmall", [=](const Files&) { PatchU32(file, 4, 1); });
      add("PageNotBelowTotal", [=](const Files& f) {
        PatchU32(file, 4, static_cast<uint32_t>(RootPage(f.ndx).offset / 512));
      });
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tables, DamageTest, testing::ValuesIn(TableCases()),
                         [](const auto& info) { return info.param.label; });
INSTANTIATE_TEST_SUITE_P(Indexes, DamageTest, testing::ValuesIn(IndexCases()),
                         [](const auto& info) { return info.param.label; });

// A chain of interior pages, each with one child, deeper than any real tree.
TEST(DamageDepthTest, NdxChainDeeperThanTheCap) {
  fixtures::ScratchDir dir;
  fixtures::WriteTable("T.DBF", {{"A", 'C', 1}}, {{false, {"a"}}});
  const uint32_t pages = 100;
  std::string ndx(512 * pages, '\0');
  ndx.replace(0, 4, fixtures::U32(1));
  ndx.replace(4, 4, fixtures::U32(pages));
  ndx.replace(12, 2, fixtures::U16(1));
  ndx.replace(14, 2, fixtures::U16(10));
  ndx.replace(18, 2, fixtures::U16(12));
  ndx.replace(24, 1, "A");
  for (uint32_t p = 1; p + 1 < pages; ++p) ndx.replace(512 * p + 4, 4, fixtures::U32(p + 1));
  fixtures::WriteBytes("T.NDX", ndx);
  Table t(IndexKind::kNdx, fixtures::CurrentDirectory());
  Status s = t.Open("T", "T");
  EXPECT_TRUE(s.IsCorruption()) << s.what();
  EXPECT_EQ(s.file(), "T.NDX");
}

}  // namespace
