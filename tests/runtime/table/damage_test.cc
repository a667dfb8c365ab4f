// Damaged tables, memo files and indexes: damage to a file's structure gives its clear error
// naming the file, found at open (an index's, with the damaged page's offset) or while the
// records are read; damage confined to records and
// memos is passed over, exactly the damaged records left out or memos empty, and noted. Never a
// crash, a hang or invented data.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/damage_fixtures.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/tag_index_fixtures.h"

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

// T.DBF: the damage table (NAME C(5), NOTE M(10); header 97 bytes, records of 16 bytes) of 50
// records, each with a memo, and an index of every kind over them with 3 or more levels: T.NTX,
// T.NDX, TS.IDX (standard), TC.IDX (compact), TF.CDX (tags OTHER and NAME) and TD.MDX (NAME and
// OTHER); these last are named apart from the table, so that "T" finds no index when T.NTX or T.NDX
// is gone.
constexpr int kRecords = 50;
constexpr uint64_t kHeader = fixtures::kDamageHeader;
constexpr uint64_t kRecord = fixtures::kDamageRecord;
uint64_t FieldAt(uint64_t recno, uint64_t offset) {
  return kHeader + (recno - 1) * kRecord + offset;
}

struct Files {
  IndexLayout ntx;
  IndexLayout ndx;
  fixtures::TagLayout idx;
  fixtures::TagLayout compact;
  fixtures::TagLayout cdx;  // of tag NAME
  fixtures::TagLayout cdx_directory;
  fixtures::TagLayout mdx;      // of tag NAME
  files::MemoryFileSystem dir;  // the directory they are in
};

void WriteAll(Files& f) {
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int r = 1; r <= kRecords; ++r)
    keys.push_back({fixtures::DamageName(r), static_cast<uint32_t>(r)});
  fixtures::WriteDamageTable("T.DBF", kRecords, &f.dir);
  f.ntx = fixtures::WriteNtx("T.NTX", "NAME", 5, keys, 2, &f.dir);
  f.ndx = fixtures::WriteNdx("T.NDX", "NAME", 5, keys, 2, 0, &f.dir);
  fixtures::TagSpec tag;
  tag.name = "NAME";
  tag.expression = "NAME";
  tag.key_length = 5;
  tag.keys = keys;
  tag.max_entries = 2;
  fixtures::TagSpec other = tag;
  other.name = "OTHER";
  other.keys.resize(3);
  f.idx = fixtures::WriteStandardIdx("TS.IDX", tag, &f.dir);
  f.compact = fixtures::WriteCompactIdx("TC.IDX", tag, &f.dir);
  f.cdx = fixtures::WriteCdx("TF.CDX", {other, tag}, &f.dir, &f.cdx_directory)[1];
  f.mdx = fixtures::WriteMdx("TD.MDX", {tag, other}, &f.dir)[0];
}

uint32_t U32At(const std::string& path, uint64_t at, const files::MemoryFileSystem& dir) {
  std::string b = fixtures::ReadBytes(path, &dir).substr(at, 4);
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
  // A stop found by the open, before any record is read, whose words say `says`.
  bool at_open = false;
  std::string says;
};

Outcome Stop(Status::Code code, const char* file) {
  Outcome o;
  o.code = code;
  o.file = file;
  return o;
}
Outcome PassOver(table::DamageKind kind, const char* file, uint64_t count,
                 std::vector<uint32_t> missing, std::vector<uint32_t> empty_memos = {}) {
  return {Status::Code::kOk,      file,  kind, count, std::move(missing),
          std::move(empty_memos), false, ""};
}
// A table that prints as written, but for memos that are empty as written.
Outcome Clean(std::vector<uint32_t> empty_memos = {}) {
  Outcome o;
  o.empty_memos = std::move(empty_memos);
  return o;
}

struct DamageCase {
  DamageCase(std::string label, IndexKind kind, bool with_index,
             std::function<Outcome(Files&)> damage, std::string index = "T", std::string tag = "")
      : label(std::move(label)),
        kind(kind),
        with_index(with_index),
        damage(std::move(damage)),
        index(std::move(index)),
        tag(std::move(tag)) {}
  std::string label;
  IndexKind kind;
  bool with_index;
  std::function<Outcome(Files&)> damage;  // damages the files, says what must happen
  std::string index;                      // the index opened, with_index
  std::string tag;                        // and its tag
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.label; }

class DamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, StopsOrPassesOverExactlyWhatIsDamaged) {
  const DamageCase& c = GetParam();
  Files files;
  WriteAll(files);
  const Outcome want = c.damage(files);
  Table t(c.kind, files.dir);
  Status s = t.Open("T", c.with_index ? c.index : "", c.tag);
  if (want.at_open) {
    EXPECT_EQ(s.code(), want.code) << "not found by the open: " << s.what();
    EXPECT_NE(s.what().find(want.says), std::string::npos) << s.what();
  }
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
std::function<Outcome(Files&)> Then(std::function<void(Files&)> patch, Outcome outcome) {
  return [=](Files& f) {
    patch(f);
    return outcome;
  };
}
std::function<Outcome(Files&)> Dbf(uint64_t at, std::string bytes, Outcome outcome) {
  return Then([=](Files& f) { PatchBytes("T.DBF", at, bytes, &f.dir); }, outcome);
}

std::vector<DamageCase> TableCases() {
  std::vector<DamageCase> cases = {
      {"TruncatedHeader", N, false,
       Then([](Files& f) { fixtures::TruncateFile("T.DBF", 20, &f.dir); },
            Stop(kCorrupt, "T.DBF"))},
      {"TruncatedInDescriptor", N, false,
       Then([](Files& f) { fixtures::TruncateFile("T.DBF", 50, &f.dir); },
            Stop(kCorrupt, "T.DBF"))},
      {"DescriptorPastHeaderLength", N, false,
       Then([](Files& f) { PatchU16("T.DBF", 8, 80, &f.dir); }, Stop(kCorrupt, "T.DBF"))},
      {"HeaderLengthBeyondFile", N, false,
       Then([](Files& f) { PatchU16("T.DBF", 8, 5000, &f.dir); }, Stop(kCorrupt, "T.DBF"))},
      {"HeaderLengthTooSmall", N, false,
       Then([](Files& f) { PatchU16("T.DBF", 8, 40, &f.dir); }, Stop(kCorrupt, "T.DBF"))},
      {"RecordLengthNotMatchingFields", N, false,
       Then([](Files& f) { PatchU16("T.DBF", 10, 17, &f.dir); }, Stop(kCorrupt, "T.DBF"))},
      {"ZeroFields", N, false, Dbf(32, "\x0D", Stop(kCorrupt, "T.DBF"))},
      {"ZeroFieldsEndedByLineFeed", N, false, Dbf(32, "\x0A", Stop(kCorrupt, "T.DBF"))},
      // The descriptors end at a line feed as at a carriage return, and where the header length
      // leaves no room for another descriptor, whatever the byte there.
      {"TerminatorLineFeed", N, false, Dbf(96, "\x0A", Clean())},
      {"TerminatorOtherWhereNoDescriptorFits", N, false, Dbf(96, "A", Clean())},
      {"NoTerminatorWhereADescriptorFits", N, false,
       Then(
           [](Files& f) {
             PatchBytes("T.DBF", 96, "A", &f.dir);
             PatchU16("T.DBF", 8, kHeader + 32, &f.dir);
           },
           Stop(kCorrupt, "T.DBF"))},
      {"NoRoomForTheTerminator", N, false,
       Then([](Files& f) { PatchU16("T.DBF", 8, kHeader - 1, &f.dir); }, Stop(kCorrupt, "T.DBF"))},
      // A longer header is padding, unless the file's size says the records start where the
      // descriptors end.
      {"HeaderPadded", N, false,
       Then([](Files& f) { fixtures::PadHeader("T.DBF", 7, &f.dir); }, Clean())},
      {"HeaderLengthPastTheDescriptors", N, false,
       Then([](Files& f) { PatchU16("T.DBF", 8, kHeader + 7, &f.dir); }, Stop(kCorrupt, "T.DBF"))},
      {"VisualFoxProHeaderWithoutItsBacklink", N, false,
       Then([](Files& f) { fixtures::WriteTableWithoutBacklink("T.DBF", &f.dir); },
            Stop(kCorrupt, "T.DBF"))},
      {"ZeroLengthField", N, false,
       Then(
           [](Files& f) {
             PatchBytes("T.DBF", 32 + 16, std::string(1, '\0'), &f.dir);
             PatchU16("T.DBF", 10, 11, &f.dir);
           },
           Stop(kCorrupt, "T.DBF"))},
      {"EmptyFieldName", N, false, Dbf(32, std::string(1, '\0'), Stop(kCorrupt, "T.DBF"))},
      {"MemoFieldNotTenLong", N, false,
       Then(
           [](Files& f) {
             PatchBytes("T.DBF", 64 + 16, "\x09", &f.dir);
             PatchU16("T.DBF", 10, 15, &f.dir);
           },
           Stop(kCorrupt, "T.DBF"))},
      {"NumericDecimalsNotBelowLength", N, false,
       Then(
           [](Files& f) {
             PatchBytes("T.DBF", 32 + 11, "N", &f.dir);
             PatchBytes("T.DBF", 32 + 17, "\x05", &f.dir);
           },
           Stop(kCorrupt, "T.DBF"))},
      {"UnknownVersion", N, false, Dbf(0, "\x10", Stop(kCorrupt, "T.DBF"))},
      {"Dbase7", N, false, Dbf(0, "\x04", Stop(kUnsupported, "T.DBF"))},
      {"EncryptedDbase4", N, false,
       Then(
           [](Files& f) {
             PatchBytes("T.DBF", 0, "\x8B", &f.dir);
             PatchBytes("T.DBF", 15, "\x01", &f.dir);
           },
           Stop(kUnsupported, "T.DBF"))},
      // Byte 15 is reserved in a dBASE III table.
      {"Dbase3ByteFifteen", N, false, Dbf(15, "\x01", Clean())},
      {"MissingTable", N, false,
       Then([](Files& f) { f.dir.Remove("T.DBF"); }, Stop(kOpen, "T.DBF"))},
      {"MissingMemoFile", N, false,
       Then([](Files& f) { f.dir.Remove("T.DBT"); }, Stop(kOpen, "T.DBT"))},
      {"MemoFileShorterThanHeader", N, false,
       Then([](Files& f) { fixtures::TruncateFile("T.DBT", 100, &f.dir); },
            Stop(kCorrupt, "T.DBT"))},
      // A type letter no dialect defines is read as its stored bytes.
      {"UnknownFieldType", N, false, Dbf(32 + 11, "X", Clean())},
      // Damage confined to records: the records the file holds are read, the others passed over.
      {"RecordCountOneTooHigh", N, false,
       Then([](Files& f) { PatchU32("T.DBF", 4, kRecords + 1, &f.dir); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {}))},
      {"RecordCountAMillionTooHigh", N, false,
       Then([](Files& f) { PatchU32("T.DBF", 4, kRecords + 1000000, &f.dir); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1000000, {}))},
      {"RecordCountAsHighAsItGoes", N, false,
       Then([](Files& f) { PatchU32("T.DBF", 4, 0xFFFFFFFFu, &f.dir); },
            PassOver(DamageKind::kRecordNotHeld, "T.DBF", 0xFFFFFFFFu - kRecords, {}))},
      {"LastRecordHalfWritten", N, false,
       Then(
           [](Files& f) {
             fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 1) * kRecord + 8, &f.dir);
           },
           PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {kRecords}))},
      {"CutAtARecordBoundary", N, false,
       Then(
           [](Files& f) {
             fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 2) * kRecord, &f.dir);
           },
           PassOver(DamageKind::kRecordNotHeld, "T.DBF", 2, {kRecords - 1, kRecords}))},
      // Damage confined to memos: the memo reads as empty.
      {"MemoBlockBeyondMemoFile", N, false,
       Dbf(FieldAt(3, 6), "      9999", PassOver(DamageKind::kMemoOutside, "T.DBT", 1, {}, {3}))},
      {"MemoBlockZeroIsNoMemo", N, false, Dbf(FieldAt(4, 6), "         0", Clean({4}))},
      // A memo that runs to the end of a memo file without any end mark, far past any real memo.
      {"MemoWithoutEndMarkBeyondLimit", N, false,
       Then(
           [](Files& f) {
             uint64_t size = fixtures::ReadBytes("T.DBT", &f.dir).size();
             fixtures::TruncateFile("T.DBT", size + 65 * 1024 * 1024, &f.dir);
             char field[24];
             std::snprintf(field, sizeof field, "%10llu",
                           static_cast<unsigned long long>(size / 512));
             PatchBytes("T.DBF", FieldAt(1, 6), field, &f.dir);
           },
           PassOver(DamageKind::kMemoLength, "T.DBT", 1, {}, {1}))},
      {"StrayByteInAMemoPointer", N, false,
       Dbf(FieldAt(2, 6), "     12ab ", PassOver(DamageKind::kMemoPointer, "T.DBF", 1, {}, {2}))},
  };
  // The same records damage in index order, where the index names the records one by one.
  for (IndexKind kind : {N, D}) {
    const std::string prefix = kind == N ? "Ntx" : "Ndx";
    cases.push_back({prefix + "LastRecordHalfWritten", kind, true,
                     Then(
                         [](Files& f) {
                           fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 1) * kRecord + 8,
                                                  &f.dir);
                         },
                         PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {kRecords}))});
    cases.push_back({prefix + "RecordCountOneTooHigh", kind, true,
                     Then([](Files& f) { PatchU32("T.DBF", 4, kRecords + 1, &f.dir); }, Clean())});
  }
  for (const auto& [prefix, index, tag] : {std::tuple{"Idx", "TS.IDX", ""},
                                           {"CompactIdx", "TC.IDX", ""},
                                           {"Cdx", "TF.CDX", "NAME"},
                                           {"Mdx", "TD.MDX", "name"}}) {
    cases.push_back({std::string(prefix) + "LastRecordHalfWritten", N, true,
                     Then(
                         [](Files& f) {
                           fixtures::TruncateFile("T.DBF", kHeader + (kRecords - 1) * kRecord + 8,
                                                  &f.dir);
                         },
                         PassOver(DamageKind::kRecordNotHeld, "T.DBF", 1, {kRecords})),
                     index, tag});
  }
  return cases;
}

uint32_t BigEndianAt(const std::string& path, uint64_t at, const files::MemoryFileSystem& dir) {
  std::string b = fixtures::ReadBytes(path, &dir).substr(at, 4);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}
void PatchBigEndian(const std::string& path, uint64_t at, uint32_t v,
                    files::MemoryFileSystem& dir) {
  PatchBytes(path, at,
             {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
              static_cast<char>(v)},
             &dir);
}

// The packed entry `entry` of the compact leaf at `node`: its record number bits read and set.
uint32_t PackedRecord(const std::string& path, uint64_t node, int entry,
                      const files::MemoryFileSystem& dir) {
  const std::string n = fixtures::ReadBytes(path, &dir).substr(node, 512);
  const int bytes = n[23], bits = n[20];
  uint64_t w = 0;
  for (int b = bytes - 1; b >= 0; --b)
    w = (w << 8) | static_cast<unsigned char>(n[24 + entry * bytes + b]);
  return static_cast<uint32_t>(w & ((uint64_t{1} << bits) - 1));
}
void PatchPacked(const std::string& path, uint64_t node, int entry, uint32_t record,
                 files::MemoryFileSystem& dir, uint64_t or_bits = 0) {
  const std::string n = fixtures::ReadBytes(path, &dir).substr(node, 512);
  const int bytes = n[23], bits = n[20];
  uint64_t w = 0;
  for (int b = bytes - 1; b >= 0; --b)
    w = (w << 8) | static_cast<unsigned char>(n[24 + entry * bytes + b]);
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  w = ((w & ~mask) | (record & mask)) | or_bits;
  std::string out;
  for (int b = 0; b < bytes; ++b) out += static_cast<char>(w >> (8 * b));
  PatchBytes(path, node + 24 + entry * bytes, out, &dir);
}

// The FoxPro and dBASE IV indexes: damage to a tree, a header or a tag table stops at open,
// before any record; an entry naming no record of the table is passed over.
std::vector<DamageCase> TagIndexCases() {
  enum Form { kStandard, kCompact, kMdx };
  struct TagIndex {
    const char* prefix;
    const char* file;
    const char* tag;
    Form form;
    const fixtures::TagLayout& (*layout)(Files&);
  };
  const TagIndex indexes[] = {
      {"Idx", "TS.IDX", "", kStandard, [](Files & f) -> const auto& {return f.idx;
}
}  // namespace
, {"CompactIdx", "TC.IDX", "", kCompact, [](Files& f) -> const auto& {return f.compact;
}
}
, {"Cdx", "TF.CDX", "name", kCompact, [](Files& f) -> const auto& {return f.cdx;
}
}
, {
  "Mdx", "TD.MDX", "Name", kMdx, [](Files & f) -> const auto& { return f.mdx; }
}
}
;
std::vector<DamageCase> cases;
for (const TagIndex& x : indexes) {
  const std::string file = x.file;
  const Form form = x.form;
  const auto layout = x.layout;
  // A pointer field of the index set to name the node at `offset`.
  auto point = [file, form](uint64_t field, uint64_t offset, files::MemoryFileSystem& dir) {
    if (form == kMdx) {
      PatchU32(file, field, static_cast<uint32_t>(offset / 512), &dir);
    } else {
      PatchBigEndian(file, field, static_cast<uint32_t>(offset), dir);
    }
  };
  auto add = [&](const std::string& label, std::function<void(Files & f)> damage,
                 Status::Code code = kCorrupt, std::string tag = "") {
    cases.push_back({x.prefix + label, N, true,
                     [=](Files& f) {
                       damage(f);
                       return Stop(code, file.c_str());
                     },
                     file, tag.empty() ? x.tag : tag});
  };
  auto root_field = [form, layout](Files& f) { return layout(f).header; };
  add("RootBeyondFile",
      [=](Files& f) { PatchU32(file, root_field(f), form == kMdx ? 1u << 22 : 1u << 30, &f.dir); });
  add("RootNone",
      [=](Files& f) { PatchU32(file, root_field(f), form == kMdx ? 0 : 0xFFFFFFFFu, &f.dir); });
  add("ChildPointingToItself", [=](Files& f) {
    const auto& root = fixtures::NodeAt(layout(f), layout(f).levels - 1);
    point(root.child_fields[1], root.offset, f.dir);
  });
  add("ChildPointingToItsParent", [=](Files& f) {
    const auto& l = layout(f);
    point(fixtures::NodeAt(l, l.levels - 2, 1).child_fields.back(), l.root, f.dir);
  });
  add("SharedChild", [=](Files& f) {
    const auto& root = fixtures::NodeAt(layout(f), layout(f).levels - 1);
    PatchBytes(file, root.child_fields[1],
               fixtures::ReadBytes(file, &f.dir).substr(root.child_fields[0], 4), &f.dir);
  });
  add("ChildBeyondFile",
      [=](Files& f) { point(fixtures::NodeAt(layout(f), 1, 2).child_fields[0], 1 << 20, f.dir); });
  add("LeafCountBeyondNode", [=](Files& f) {
    const uint64_t leaf = fixtures::NodeAt(layout(f), 0, 3).offset;
    if (form == kMdx) {
      PatchU32(file, leaf, 600, &f.dir);
    } else {
      PatchU16(file, leaf + 2, 600, &f.dir);
    }
  });
  // A key higher than the next one, as a swapped or stale subtree leaves it.
  add("KeyOutOfOrder", [=](Files& f) {
    const auto& leaf = fixtures::NodeAt(layout(f), 0, 3);
    if (form == kStandard) PatchBytes(file, leaf.record_fields[0] - 5, "ZZZZZ", &f.dir);
    if (form == kMdx) PatchBytes(file, leaf.record_fields[0] + 4, "ZZZZZ", &f.dir);
    if (form == kCompact)
      PatchBytes(file, leaf.offset + 511, "Z", &f.dir);  // the first key's last byte
  });
  // An entry naming no record of the table, or the record the entry before it names.
  for (bool again : {false, true}) {
    cases.push_back(
        {x.prefix + std::string(again ? "RecordNamedTwice" : "RecordNumberBeyondCount"), N, true,
         [=](Files& f) {
           const auto& leaf = fixtures::NodeAt(layout(f), 0, 5);
           uint32_t lost = 0;
           if (form == kCompact) {
             lost = PackedRecord(file, leaf.offset, 1, f.dir);
             PatchPacked(file, leaf.offset, 1, again ? lost - 1 : kRecords + 1, f.dir);
           } else {
             const uint64_t at = leaf.record_fields[1];
             lost = form == kMdx ? U32At(file, at, f.dir) : BigEndianAt(file, at, f.dir);
             const uint32_t now = again ? lost - 1 : kRecords + 1;
             if (form == kMdx) {
               PatchU32(file, at, now, &f.dir);
             } else {
               PatchBigEndian(file, at, now, f.dir);
             }
           }
           return PassOver(again ? DamageKind::kIndexEntryAgain : DamageKind::kIndexEntryOutside,
                           x.file, 1, {lost});
         },
         file, x.tag});
  }
  if (x.tag[0] != '\0') {
    add(
        "TagNotHeld", [](Files&) {}, kOpen, "NOSUCH");
  }
  // An index made for another table: its key names a field this one does not have.
  add("KeyNamesAFieldTheTableLacks", [=](Files& f) {
    fixtures::TagSpec tag;
    tag.name = "NAME";
    tag.expression = "UPPER(PRODNAME)";
    tag.key_length = 5;
    tag.keys = {{"R001 ", 1}};
    if (std::string(x.prefix) == "Idx") fixtures::WriteStandardIdx(file, tag, &f.dir);
    if (std::string(x.prefix) == "CompactIdx") fixtures::WriteCompactIdx(file, tag, &f.dir);
    if (form == kMdx) fixtures::WriteMdx(file, {tag}, &f.dir);
    if (x.tag[0] != '\0' && form != kMdx) fixtures::WriteCdx(file, {tag}, &f.dir);
  });
  if (form != kMdx) {
    add("RootOffGrid", [=](Files& f) {
      PatchU32(file, root_field(f), static_cast<uint32_t>(layout(f).root + 10), &f.dir);
    });
    add("ChildOffGrid", [=](Files& f) {
      const auto& root = fixtures::NodeAt(layout(f), layout(f).levels - 1);
      point(root.child_fields[0], root.offset + 100, f.dir);
    });
    add("RootWithoutRootMark", [=](Files& f) { PatchU16(file, layout(f).root, 0, &f.dir); });
    add("BadAttributes",
        [=](Files& f) { PatchU16(file, fixtures::NodeAt(layout(f), 0, 2).offset, 6, &f.dir); });
    add("LeftLinkBroken", [=](Files& f) {
      const auto& leaf = fixtures::NodeAt(layout(f), 0, 4);
      PatchU32(file, leaf.offset + 4, static_cast<uint32_t>(leaf.offset), &f.dir);
    });
    add("LastNodeWithRightNeighbour", [=](Files& f) {
      const auto& l = layout(f);
      PatchU32(file, fixtures::NodeAt(l, 1, 100).offset + 8,
               static_cast<uint32_t>(fixtures::NodeAt(l, 0, 0).offset), &f.dir);
    });
  }
  if (form == kStandard) {
    add("KeyLengthTooLong", [=](Files& f) { PatchU16(file, 12, 101, &f.dir); });
    add("EmptyKeyExpression",
        [=](Files& f) { PatchBytes(file, 16, std::string(1, '\0'), &f.dir); });
  }
  if (form == kCompact) {
    add("KeyLengthZero", [=](Files& f) { PatchU16(file, root_field(f) + 12, 0, &f.dir); });
    add("KeyLengthTooLong", [=](Files& f) { PatchU16(file, root_field(f) + 12, 241, &f.dir); });
    add("ExpressionsBeyondPool",
        [=](Files& f) { PatchU16(file, root_field(f) + 510, 600, &f.dir); });
    add("EmptyKeyExpression",
        [=](Files& f) { PatchBytes(file, root_field(f) + 512, std::string(1, '\0'), &f.dir); });
    auto leaf_byte = [=](const char* label, uint64_t at, char value) {
      add(label, [=](Files& f) {
        PatchBytes(file, fixtures::NodeAt(layout(f), 0, 3).offset + at, std::string(1, value),
                   &f.dir);
      });
    };
    leaf_byte("EntryBytesZero", 23, 0);
    leaf_byte("EntryBytesNine", 23, 9);
    leaf_byte("RecordBitsTooWide", 20, 33);
    leaf_byte("CountBitsBeyondEntry", 21, 8);
    add("DuplicateOnFirstEntry", [=](Files& f) {
      const uint64_t leaf = fixtures::NodeAt(layout(f), 0, 3).offset;
      const int record_bits = fixtures::ReadBytes(file, &f.dir)[leaf + 20];
      PatchPacked(file, leaf, 0, PackedRecord(file, leaf, 0, f.dir), f.dir,
                  uint64_t{1} << record_bits);
    });
    add("FreeBytesWrong", [=](Files& f) {
      const uint64_t leaf = fixtures::NodeAt(layout(f), 0, 3).offset;
      PatchU16(file, leaf + 12, static_cast<uint16_t>(U32At(file, leaf + 12, f.dir) + 1), &f.dir);
    });
  }
  if (file == "TF.CDX") {
    add("NotCompound", [=](Files& f) { PatchBytes(file, 14, "\x20", &f.dir); });
    add("TagHeaderOffGrid", [=](Files& f) {
      const uint64_t leaf = fixtures::NodeAt(f.cdx_directory, 0).offset;
      PatchPacked(file, leaf, 1, PackedRecord(file, leaf, 1, f.dir) + 8, f.dir);
    });
    add("DirectoryRootInATag",
        [=](Files& f) { PatchU32(file, 0, static_cast<uint32_t>(f.cdx.root), &f.dir); });
  }
  if (form == kMdx) {
    add("BlockSizeZero", [=](Files& f) { PatchU16(file, 22, 0, &f.dir); });
    add("BlockSizeOffPages", [=](Files& f) { PatchU16(file, 22, 1000, &f.dir); });
    add("SlotLengthWrong", [=](Files& f) { PatchBytes(file, 26, "\x10", &f.dir); });
    add("MoreTagsThanSlots", [=](Files& f) { PatchU16(file, 28, 48, &f.dir); });
    add("TagHeaderInFileHeader", [=](Files& f) { PatchU32(file, 544, 1, &f.dir); });
    add("BadKeyType", [=](Files& f) { PatchBytes(file, f.mdx.header + 9, "X", &f.dir); });
    add("ItemLengthTooShort", [=](Files& f) { PatchU16(file, f.mdx.header + 18, 8, &f.dir); });
    add("KeysPerBlockTooMany", [=](Files& f) { PatchU16(file, f.mdx.header + 14, 90, &f.dir); });
    add("NumberKeyNotTwelveLong",
        [=](Files& f) { PatchBytes(file, f.mdx.header + 9, "N", &f.dir); });
    // A descending tag's keys fall along the tree: rising ones are out of order.
    add("AscendingTreeMarkedDescending",
        [=](Files& f) { PatchBytes(file, f.mdx.header + 8, "\x18", &f.dir); });
  }
}
return cases;
}

std::vector<DamageCase> IndexCases() {
  std::vector<DamageCase> cases;
  for (IndexKind kind : {N, D}) {
    const char* file = kind == N ? "T.NTX" : "T.NDX";
    bool ntx = kind == N;
    auto layout = [ntx](Files& f) -> const IndexLayout& { return ntx ? f.ntx : f.ndx; };
    // Damage to the index's structure: a stop at the open, before the first record, whose
    // words say `says` (the page's offset, for damage to a page).
    auto add = [&](std::string label, std::function<void(Files & f)> damage,
                   Status::Code code = kCorrupt, std::string says = "") {
      cases.push_back({(ntx ? "Ntx" : "Ndx") + label, kind, true, [=](Files& f) {
                         damage(f);
                         Outcome o = Stop(code, file);
                         o.at_open = true;
                         o.says = says;
                         return o;
                       }});
    };
    // Damage to a page, found when the tree is checked at the open: the words name the page.
    auto page = [&](std::string label, std::function<uint64_t(Files & f)> damage) {
      cases.push_back({(ntx ? "Ntx" : "Ndx") + label, kind, true, [=](Files& f) {
                         const uint64_t offset = damage(f);
                         Outcome o = Stop(kCorrupt, file);
                         o.at_open = true;
                         o.says = "offset " + std::to_string(offset);
                         return o;
                       }});
    };
    // An entry naming no record of the table: that entry is passed over.
    auto entry = [&](std::string label, int leaf, bool last, uint32_t recno, DamageKind what) {
      cases.push_back({(ntx ? "Ntx" : "Ndx") + label, kind, true, [=](Files& f) {
                         const auto& page = PageAt(layout(f), 0, leaf);
                         const uint64_t at = last ? page.recno_fields.back() : page.recno_fields[0];
                         const uint32_t lost = U32At(file, at, f.dir);
                         PatchU32(
                             file, at,
                             recno == 0 && what == DamageKind::kIndexEntryAgain ? lost - 1 : recno,
                             &f.dir);
                         return PassOver(what, file, 1, {lost});
                       }});
    };
    add(
        "Missing", [file](Files& f) { f.dir.Remove(file); }, kOpen);
    add("ShorterThanTwoPages", [file](Files& f) { fixtures::TruncateFile(file, 600, &f.dir); });
    page("PagePointingToItself", [=](Files& f) {
      const auto& root = RootPage(layout(f));
      PatchU32(file, root.child_fields[1], ChildPointer(kind, root.offset), &f.dir);
      return root.offset;
    });
    page("PagePointingToItsParent", [=](Files& f) {
      const auto& l = layout(f);
      const auto& child = PageAt(l, l.levels - 2, 1);
      PatchU32(file, child.child_fields.back(), ChildPointer(kind, RootPage(l).offset), &f.dir);
      return child.offset;
    });
    page("SharedChild", [=](Files& f) {
      const auto& root = RootPage(layout(f));
      PatchU32(file, root.child_fields[1], U32At(file, root.child_fields[0], f.dir), &f.dir);
      return root.offset;
    });
    // In the last page of the tree's second level: only a check of the whole tree finds it
    // before most records have been read.
    page("PageBeyondFile", [=](Files& f) {
      const auto& l = layout(f);
      const auto& last = *std::find_if(l.pages.rbegin(), l.pages.rend(),
                                       [](const fixtures::IndexPage& p) { return p.level == 1; });
      PatchU32(file, last.child_fields.back(), ChildPointer(kind, 1024 * 1024), &f.dir);
      return last.offset;
    });
    add(
        "RootBeyondFile",
        [=](Files& f) { PatchU32(file, ntx ? 4 : 0, ChildPointer(kind, 1 << 30), &f.dir); },
        kCorrupt, "in the header");
    add(
        "RootZero", [=](Files& f) { PatchU32(file, ntx ? 4 : 0, 0, &f.dir); }, kCorrupt,
        "in the header");
    page("ItemCountBeyondPage", [=](Files& f) {
      const auto& leaf = PageAt(layout(f), 0, 3);
      if (ntx)
        PatchU16(file, leaf.offset, 3, &f.dir);
      else
        PatchU32(file, leaf.offset, 3, &f.dir);
      return leaf.offset;
    });
    entry("RecordNumberZero", 5, false, 0, DamageKind::kIndexEntryOutside);
    entry("RecordNumberBeyondCount", 7, true, kRecords + 1, DamageKind::kIndexEntryOutside);
    entry("RecordNumberFarBeyondCount", 7, true, 0xFFFFFFFFu, DamageKind::kIndexEntryOutside);
    // An entry naming the record the entry before it names: given once.
    entry("RecordNamedTwice", 6, true, 0, DamageKind::kIndexEntryAgain);
    page("LeafAndInteriorMixed", [=](Files& f) {
      const auto& leaf = PageAt(layout(f), 0, 2);
      PatchU32(file, leaf.child_fields[0], ChildPointer(kind, RootPage(layout(f)).offset), &f.dir);
      return leaf.offset;
    });
    add("EmptyKeyExpression",
        [=](Files& f) { PatchBytes(file, ntx ? 22 : 24, std::string(1, '\0'), &f.dir); });
    // A key naming a field the table does not have: an index made for another table.
    auto key = [=](const std::string& expression) {
      return [=](Files& f) {
        PatchBytes(file, ntx ? 22 : 24, expression + std::string(1, '\0'), &f.dir);
      };
    };
    add("KeyNamesAFieldTheTableLacks", key("PRODNAME"));
    add("KeyNamesAFieldTheTableLacksBesideOnesItHas", key("UPPER(NAME)+T->PRODNO+note"));
    cases.push_back(
        {(ntx ? "Ntx" : "Ndx") + std::string("KeyOfThisTablesFields"), kind, true, [=](Files& f) {
           key("UPPER(t->Name)+IIF(.T..AND.NOTE=\"X\",'PRODNAME',[CITY])")(f);
           return Clean();
         }});
    if (ntx) {
      add("BadSignature", [=](Files& f) { PatchU16(file, 0, 5, &f.dir); });
      add("ItemSizeNotKeySizePlusEight", [=](Files& f) { PatchU16(file, 12, 20, &f.dir); });
      page("PageOffsetNotOnPageBoundary", [=](Files& f) {
        PatchU32(file, RootPage(f.ntx).child_fields[0],
                 static_cast<uint32_t>(RootPage(f.ntx).offset + 10), &f.dir);
        return RootPage(f.ntx).offset;
      });
      page("ItemSlotOutsidePage", [=](Files& f) {
        PatchU16(file, PageAt(f.ntx, 0, 4).offset + 2, 1020, &f.dir);
        return PageAt(f.ntx, 0, 4).offset;
      });
      page("ItemSlotZero", [=](Files& f) {
        PatchU16(file, PageAt(f.ntx, 0, 4).offset + 2, 0, &f.dir);
        return PageAt(f.ntx, 0, 4).offset;
      });
      add("MaxItemTooLarge", [=](Files& f) { PatchU16(file, 18, 600, &f.dir); });
    } else {
      add("BadKeyType", [=](Files& f) { PatchU16(file, 16, 7, &f.dir); });
      add("EntrySizeTooSmall", [=](Files& f) { PatchU16(file, 18, 8, &f.dir); });
      add("KeysPerPageTooLarge", [=](Files& f) { PatchU16(file, 14, 100, &f.dir); });
      add("TotalPagesTooSmall", [=](Files& f) { PatchU32(file, 4, 1, &f.dir); });
      add(
          "PageNotBelowTotal",
          [=](Files& f) {
            PatchU32(file, 4, static_cast<uint32_t>(RootPage(f.ndx).offset / 512), &f.dir);
          },
          kCorrupt, "in the header");
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tables, DamageTest, testing::ValuesIn(TableCases()),
                         [](const auto& info) { return info.param.label; });
INSTANTIATE_TEST_SUITE_P(Indexes, DamageTest, testing::ValuesIn(IndexCases()),
                         [](const auto& info) { return info.param.label; });
INSTANTIATE_TEST_SUITE_P(TagIndexes, DamageTest, testing::ValuesIn(TagIndexCases()),
                         [](const auto& info) { return info.param.label; });

// The account counts in words: one record is "1 record", in the rule and in the records taken.
TEST(DamageWordsTest, OneRecordIsARecord) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("T.DBF", {{"A", 'C', 1}}, {{false, {"a"}}}, &memory);
  PatchU32("T.DBF", 4, 2, &memory);
  Table t(IndexKind::kNtx, memory);
  ASSERT_TRUE(t.Open("T", "").ok());
  while (!t.Eof()) ASSERT_TRUE(t.Skip().ok());
  ASSERT_EQ(t.damage().size(), 1u);
  EXPECT_EQ(table::DescribeDamage(t.damage()[0]),
            "T.DBF: record count 2 but the file holds 1 record; passed over: record 2 (1 record)");
}

// A chain of interior pages, each with one child, deeper than any real tree.
TEST(DamageDepthTest, NdxChainDeeperThanTheCap) {
  files::MemoryFileSystem memory;
  fixtures::WriteTable("T.DBF", {{"A", 'C', 1}}, {{false, {"a"}}}, &memory);
  const uint32_t pages = 100;
  std::string ndx(512 * pages, '\0');
  ndx.replace(0, 4, fixtures::U32(1));
  ndx.replace(4, 4, fixtures::U32(pages));
  ndx.replace(12, 2, fixtures::U16(1));
  ndx.replace(14, 2, fixtures::U16(10));
  ndx.replace(18, 2, fixtures::U16(12));
  ndx.replace(24, 1, "A");
  for (uint32_t p = 1; p + 1 < pages; ++p) ndx.replace(512 * p + 4, 4, fixtures::U32(p + 1));
  fixtures::WriteBytes("T.NDX", ndx, &memory);
  Table t(IndexKind::kNdx, memory);
  Status s = t.Open("T", "T");
  EXPECT_TRUE(s.IsCorruption()) << s.what();
  EXPECT_EQ(s.file(), "T.NDX");
}

// The whole tree is checked before the first record is given: damage in the last leaf stops the
// open itself.
TEST(DamageWholeTreeTest, LastLeafDamageStopsTheOpen) {
  Files f;
  WriteAll(f);
  struct Index {
    const char* file;
    const char* tag;
    const fixtures::TagLayout& layout;
    bool mdx;
  };
  for (const Index& x :
       {Index{"TS.IDX", "", f.idx, false}, Index{"TC.IDX", "", f.compact, false},
        Index{"TF.CDX", "NAME", f.cdx, false}, Index{"TD.MDX", "NAME", f.mdx, true}}) {
    const std::string before = fixtures::ReadBytes(x.file, &f.dir);
    uint64_t last = 0;
    for (const fixtures::TagNode& node : x.layout.nodes) {
      if (node.level == 0) last = node.offset;
    }
    if (x.mdx) {
      PatchU32(x.file, last, 1000, &f.dir);
    } else {
      PatchU16(x.file, last + 2, 1000, &f.dir);
    }
    Table t(IndexKind::kNtx, f.dir);
    Status s = t.Open("T", x.file, x.tag);
    EXPECT_TRUE(s.IsCorruption()) << x.file;
    EXPECT_NE(s.what().find("offset " + std::to_string(last)), std::string::npos) << s.what();
    fixtures::WriteBytes(x.file, before, &f.dir);
  }
}

// A chain of standard IDX interior nodes, each with one child, deeper than any real tree; and
// the same chain closed into a loop.
TEST(DamageDepthTest, IdxChainDeeperThanTheCapOrLooping) {
  for (bool loop : {false, true}) {
    files::MemoryFileSystem memory;
    fixtures::WriteTable("T.DBF", {{"A", 'C', 1}}, {{false, {"a"}}}, &memory);
    const uint32_t nodes = loop ? 10 : 100;
    std::string idx(512 * (nodes + 1), '\0');
    auto big = [](uint32_t v) {
      return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    idx.replace(0, 4, fixtures::U32(512));
    idx.replace(12, 2, fixtures::U16(1));
    idx.replace(16, 1, "A");
    for (uint32_t n = 1; n <= nodes; ++n) {
      const size_t at = 512 * n;
      const bool last = n == nodes;
      idx.replace(at, 2, fixtures::U16(n == 1 ? 1 : (last && !loop) ? 2 : 0));
      idx.replace(at + 2, 2, fixtures::U16(last && !loop ? 0 : 1));
      idx.replace(at + 4, 8, std::string(8, '\xFF'));
      idx.replace(at + 13, 4, big(last ? 512 : 512 * (n + 1)));
    }
    fixtures::WriteBytes("T.IDX", idx, &memory);
    Table t(IndexKind::kNtx, memory);
    Status s = t.Open("T", "T.IDX");
    EXPECT_TRUE(s.IsCorruption()) << s.what();
    EXPECT_EQ(s.file(), "T.IDX");
    EXPECT_NE(s.what().find(loop ? "reached twice" : "too deep"), std::string::npos) << s.what();
  }
}

}  // namespace
