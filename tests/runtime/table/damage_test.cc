// Damaged tables, memo files and indexes: each gives its clear error naming the file, found at
// open or while the records are read, and never a crash, a hang or invented data.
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

struct DamageCase {
  std::string label;
  IndexKind kind;
  bool with_index;
  std::function<void(const Files&)> damage;
  Status::Code code;
  const char* file;
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.label; }

class DamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, GivesItsError) {
  const DamageCase& c = GetParam();
  fixtures::ScratchDir dir;
  Files files = WriteAll();
  c.damage(files);
  Table t(c.kind, fixtures::CurrentDirectory());
  Status s = t.Open("T", c.with_index ? "T" : "");
  for (int guard = 0; s.ok() && !t.Eof() && guard < 10 * kRecords; ++guard) {
    table::Value v;
    for (int n = 1; s.ok() && n <= t.FieldCount(); ++n) s = t.GetValue(n, &v);
    if (s.ok()) s = t.Skip();
  }
  EXPECT_EQ(s.code(), c.code) << s.what();
  EXPECT_EQ(s.file(), c.file);
  if (s.IsOpenError()) {
    EXPECT_NE(s.error_number(), 0);
  }
}

const auto N = IndexKind::kNtx;
const auto D = IndexKind::kNdx;
const auto kCorrupt = Status::Code::kCorruption;
const auto kOpen = Status::Code::kOpenError;

std::function<void(const Files&)> Dbf(uint64_t at, std::string bytes) {
  return [=](const Files&) { PatchBytes("T.DBF", at, bytes); };
}

std::vector<DamageCase> TableCases() {
  return {
      {"TruncatedHeader", N, false, [](const Files&) { fixtures::TruncateFile("T.DBF", 20); },
       kCorrupt, "T.DBF"},
      {"TruncatedInDescriptor", N, false, [](const Files&) { fixtures::TruncateFile("T.DBF", 50); },
       kCorrupt, "T.DBF"},
      {"DescriptorPastHeaderLength", N, false, [](const Files&) { PatchU16("T.DBF", 8, 80); },
       kCorrupt, "T.DBF"},
      {"HeaderLengthBeyondFile", N, false, [](const Files&) { PatchU16("T.DBF", 8, 5000); },
       kCorrupt, "T.DBF"},
      {"HeaderLengthTooSmall", N, false, [](const Files&) { PatchU16("T.DBF", 8, 40); }, kCorrupt,
       "T.DBF"},
      {"RecordLengthNotMatchingFields", N, false, [](const Files&) { PatchU16("T.DBF", 10, 17); },
       kCorrupt, "T.DBF"},
      {"RecordCountBeyondFile", N, false, [](const Files&) { PatchU32("T.DBF", 4, kRecords + 1); },
       kCorrupt, "T.DBF"},
      {"HugeRecordCount", N, false, [](const Files&) { PatchU32("T.DBF", 4, 0xFFFFFFFFu); },
       kCorrupt, "T.DBF"},
      {"ZeroFields", N, false, Dbf(32, "\x0D"), kCorrupt, "T.DBF"},
      {"NoTerminator", N, false, Dbf(96, "A"), kCorrupt, "T.DBF"},
      {"ZeroLengthField", N, false,
       [](const Files&) {
         PatchBytes("T.DBF", 32 + 16, std::string(1, '\0'));
         PatchU16("T.DBF", 10, 11);
       },
       kCorrupt, "T.DBF"},
      {"EmptyFieldName", N, false, Dbf(32, std::string(1, '\0')), kCorrupt, "T.DBF"},
      {"UnknownFieldType", N, false, Dbf(32 + 11, "X"), kCorrupt, "T.DBF"},
      {"MemoFieldNotTenLong", N, false,
       [](const Files&) {
         PatchBytes("T.DBF", 64 + 16, "\x09");
         PatchU16("T.DBF", 10, 15);
       },
       kCorrupt, "T.DBF"},
      {"NumericDecimalsNotBelowLength", N, false,
       [](const Files&) {
         PatchBytes("T.DBF", 32 + 11, "N");
         PatchBytes("T.DBF", 32 + 17, "\x05");
       },
       kCorrupt, "T.DBF"},
      {"UnknownVersion", N, false, Dbf(0, "\x02"), kCorrupt, "T.DBF"},
      {"Encrypted", N, false, Dbf(15, "\x01"), kCorrupt, "T.DBF"},
      {"MissingTable", N, false, [](const Files&) { std::remove("T.DBF"); }, kOpen, "T.DBF"},
      {"MissingMemoFile", N, false, [](const Files&) { std::remove("T.DBT"); }, kOpen, "T.DBT"},
      {"MemoFileShorterThanHeader", N, false,
       [](const Files&) { fixtures::TruncateFile("T.DBT", 100); }, kCorrupt, "T.DBT"},
      {"MemoBlockBeyondMemoFile", N, false, Dbf(FieldAt(3, 6), "      9999"), kCorrupt, "T.DBT"},
      // A memo that runs to the end of a memo file without any end mark, far past any real memo.
      {"MemoWithoutEndMarkBeyondLimit", N, false,
       [](const Files&) {
         uint64_t size = std::filesystem::file_size("T.DBT");
         fixtures::TruncateFile("T.DBT", size + 65 * 1024 * 1024);
         char field[24];
         std::snprintf(field, sizeof field, "%10llu", static_cast<unsigned long long>(size / 512));
         PatchBytes("T.DBF", FieldAt(1, 6), field);
       },
       kCorrupt, "T.DBT"},
      {"MemoBlockNotANumber", N, false, Dbf(FieldAt(2, 6), "     12ab "), kCorrupt, "T.DBF"},
  };
}

std::vector<DamageCase> IndexCases() {
  std::vector<DamageCase> cases;
  for (IndexKind kind : {N, D}) {
    const char* file = kind == N ? "T.NTX" : "T.NDX";
    bool ntx = kind == N;
    auto layout = [ntx](const Files& f) -> const IndexLayout& { return ntx ? f.ntx : f.ndx; };
    auto add = [&](std::string label, std::function<void(const Files&)> damage,
                   Status::Code code = kCorrupt) {
      cases.push_back({(ntx ? "Ntx" : "Ndx") + label, kind, true, std::move(damage), code, file});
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
    add("RecordNumberZero",
        [=](const Files& f) { PatchU32(file, PageAt(layout(f), 0, 5).recno_fields[0], 0); });
    add("RecordNumberBeyondCount", [=](const Files& f) {
      PatchU32(file, PageAt(layout(f), 0, 7).recno_fields.back(), kRecords + 1);
    });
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
