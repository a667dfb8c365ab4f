// Index order read a batch at a time gives what a walk of one record at a time gives: every entry
// in index order, its record's bytes and its memo, and the damage passed over in the order it is
// met, whatever the shape of the tree and wherever the batches begin and end. The tables here
// have wide records, so that a batch holds a few hundred entries and the cases cross its bounds.
// They are written to disk: the batches are copied through the real mapping, under its guard.
#include "runtime/table/index_batch.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/base/text.h"
#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"

namespace {

using table::DamageKind;
using table::IndexKind;
using table::Status;
using table::Table;

// T.DBF: NAME C(8), sixteen fields C(250), NOTE M(10): records of 4019 bytes.
constexpr int kWideFields = 16;
constexpr uint64_t kHeader = 32 + 32 * (kWideFields + 2) + 1;
constexpr uint64_t kRecordLength = 1 + 8 + 250 * kWideFields + 10;
constexpr uint64_t kNoteOffset = 1 + 8 + 250 * kWideFields;
// Entries in one batch of these tables.
constexpr uint32_t kBatch = table::IndexBatch::kRecordBytes / kRecordLength;

std::string Name(uint32_t r) {
  char name[16];
  std::snprintf(name, sizeof name, "R%05u", r);
  return name;
}
std::string MemoOf(uint32_t r) { return "memo of " + Name(r); }

// One shape of index over one table.
struct Shape {
  uint32_t records = 0;  // written
  // The record numbers the index holds, in its order (the same key for a run of them when
  // `equal_from` < `equal_to`: entries [equal_from, equal_to)).
  std::vector<uint32_t> entries;
  size_t equal_from = 0;
  size_t equal_to = 0;
  int per_page = 0;                       // 0: the usual page capacity
  std::set<uint32_t> deleted;             // records marked deleted
  uint32_t count_beyond_file = 0;         // the header counts this many records the file lacks
  std::set<uint32_t> memo_outside;        // records whose memo pointer lies beyond the memo file
  std::map<uint32_t, size_t> long_memos;  // records whose memo is this long
  bool deleted_shown = false;
};

struct BatchCase {
  std::string label;
  IndexKind kind;
  std::function<Shape()> shape;
};

std::ostream& operator<<(std::ostream& os, const BatchCase& c) { return os << c.label; }

std::string MemoText(const Shape& shape, uint32_t r) {
  auto it = shape.long_memos.find(r);
  if (it == shape.long_memos.end()) return MemoOf(r);
  std::string text(it->second, 'x');
  text.replace(0, Name(r).size(), Name(r));
  return text;
}

void WriteFiles(const BatchCase& c, const Shape& shape) {
  std::vector<fixtures::FieldSpec> fields = {{"NAME", 'C', 8}};
  for (int i = 0; i < kWideFields; ++i) fields.push_back({"W" + std::to_string(i), 'C', 250});
  fields.push_back({"NOTE", 'M', 10});
  std::vector<fixtures::Row> rows;
  for (uint32_t r = 1; r <= shape.records; ++r) {
    fixtures::Row row{shape.deleted.count(r) > 0, {Name(r)}};
    for (int i = 0; i < kWideFields; ++i) row.values.push_back(Name(r) + "/" + std::to_string(i));
    row.values.push_back(MemoText(shape, r));
    rows.push_back(row);
  }
  fixtures::WriteTable("T.DBF", fields, rows);
  if (shape.count_beyond_file > 0) {
    fixtures::PatchU32("T.DBF", 4, shape.records + shape.count_beyond_file);
  }
  for (uint32_t r : shape.memo_outside) {
    fixtures::PatchBytes("T.DBF", kHeader + (r - 1) * kRecordLength + kNoteOffset, "   9999999");
  }
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (size_t i = 0; i < shape.entries.size(); ++i) {
    char key[32];
    const bool equal = i >= shape.equal_from && i < shape.equal_to;
    std::snprintf(key, sizeof key, "K%06zu", equal ? shape.equal_from : i);
    keys.push_back({key, shape.entries[i]});
  }
  if (c.kind == IndexKind::kNtx) {
    fixtures::WriteNtx("T.NTX", "NAME", 7, keys, shape.per_page);
  } else {
    fixtures::WriteNdx("T.NDX", "NAME", 7, keys, shape.per_page);
  }
}

// What a walk of one record at a time gives, from the rules: an entry naming no record of the
// table, one the file does not hold, or one named before is passed over and noted; a deleted
// record is passed over unless deleted records are shown.
struct Visit {
  uint32_t recno;
  std::string memo;
};
struct Expected {
  std::vector<Visit> visits;
  std::vector<std::pair<DamageKind, std::vector<uint32_t>>> damage;  // in the order first met
};

Expected WalkByRules(const Shape& shape) {
  Expected want;
  auto note = [&](DamageKind kind, uint32_t r) {
    auto it = std::find_if(want.damage.begin(), want.damage.end(),
                           [&](const auto& d) { return d.first == kind; });
    if (it == want.damage.end()) {
      want.damage.push_back({kind, {}});
      it = want.damage.end() - 1;
    }
    it->second.push_back(r);
  };
  std::set<uint32_t> given;
  const uint32_t count = shape.records + shape.count_beyond_file;
  for (uint32_t r : shape.entries) {
    if (r < 1 || r > count) {
      note(DamageKind::kIndexEntryOutside, r);
    } else if (r > shape.records) {
      note(DamageKind::kRecordNotHeld, r);
    } else if (!given.insert(r).second) {
      note(DamageKind::kIndexEntryAgain, r);
    } else if (shape.deleted_shown || shape.deleted.count(r) == 0) {
      const bool outside = shape.memo_outside.count(r) > 0;
      if (outside) note(DamageKind::kMemoOutside, r);
      want.visits.push_back({r, outside ? "" : MemoText(shape, r)});
    }
  }
  return want;
}

class IndexBatchTest : public testing::TestWithParam<BatchCase> {};

TEST_P(IndexBatchTest, GivesWhatAWalkOfOneRecordAtATimeGives) {
  const BatchCase& c = GetParam();
  const Shape shape = c.shape();
  fixtures::ScratchDir dir;
  WriteFiles(c, shape);
  Table t(c.kind, fixtures::CurrentDirectory());
  t.SetDeletedHidden(!shape.deleted_shown);
  Status s = t.Open("T", "T");
  ASSERT_TRUE(s.ok()) << s.what();
  ASSERT_EQ(t.fields()[17].name, "NOTE");

  const Expected want = WalkByRules(shape);
  size_t at = 0;
  for (; s.ok() && !t.Eof() && at <= want.visits.size(); ++at) {
    ASSERT_LT(at, want.visits.size()) << "more records than the index names";
    const Visit& v = want.visits[at];
    ASSERT_EQ(t.RecordNumber(), v.recno) << "entry " << at;
    table::Value value;
    ASSERT_TRUE(t.GetValue(1, &value).ok());
    EXPECT_EQ(base::TrimRight(value.text), Name(v.recno));
    ASSERT_TRUE(t.GetValue(kWideFields + 1, &value).ok());
    EXPECT_EQ(base::TrimRight(value.text), Name(v.recno) + "/" + std::to_string(kWideFields - 1));
    ASSERT_TRUE(t.GetValue(kWideFields + 2, &value).ok());
    EXPECT_EQ(value.text, v.memo) << "memo of record " << v.recno;
    s = t.Skip();
  }
  ASSERT_TRUE(s.ok()) << s.what();
  EXPECT_EQ(at, want.visits.size());

  ASSERT_EQ(t.damage().size(), want.damage.size());
  for (size_t i = 0; i < want.damage.size(); ++i) {
    const table::Damage& d = t.damage()[i];
    const auto& [kind, records] = want.damage[i];
    EXPECT_EQ(d.kind, kind) << i;
    EXPECT_EQ(d.count, records.size()) << i;
    const size_t shown = std::min(records.size(), table::Damage::kShown);
    EXPECT_EQ(d.records, std::vector<uint32_t>(records.begin(), records.begin() + shown)) << i;
  }
}

// Record r's entry at (r * step) mod n, the step prime to n: an order unrelated to the records'
// places.
std::vector<uint32_t> Scrambled(uint32_t n) {
  uint64_t step = 37;
  while (std::gcd<uint64_t>(step, n) != 1) step += 2;
  std::vector<uint32_t> entries(n);
  for (uint32_t r = 1; r <= n; ++r) entries[(r * step) % n] = r;
  return entries;
}

std::vector<BatchCase> Cases() {
  std::vector<std::pair<std::string, std::function<Shape()>>> shapes = {
      {"OneLevel",
       [] {
         Shape s;
         s.records = 5;
         s.entries = {5, 3, 1, 4, 2};
         return s;
       }},
      // Deep, and long enough to go round the ring of batches twice.
      {"DeepTree",
       [] {
         Shape s;
         s.records = 2 * table::IndexBatch::kBatches * kBatch + 17;
         s.entries = Scrambled(s.records);
         s.per_page = 2;
         return s;
       }},
      // Equal keys hold their records in the index's order (here from the highest number down),
      // across the end of the first batch.
      {"EqualKeysAcrossABatchEnd",
       [] {
         Shape s;
         s.records = 2 * kBatch;
         for (uint32_t r = 1; r <= s.records; ++r) s.entries.push_back(r);
         s.equal_from = kBatch - 5;
         s.equal_to = kBatch + 5;
         std::reverse(s.entries.begin() + s.equal_from, s.entries.begin() + s.equal_to);
         return s;
       }},
      // A record named twice in one batch, and once in each of two batches.
      {"RecordsNamedTwice",
       [] {
         Shape s;
         s.records = 2 * kBatch;
         s.entries = Scrambled(s.records);
         s.entries[10] = s.entries[3];
         s.entries[kBatch + 2] = s.entries[2];
         return s;
       }},
      {"DeletedAndMissingRecords",
       [] {
         Shape s;
         s.records = kBatch + 40;
         s.count_beyond_file = 10;
         s.entries = Scrambled(s.records);
         for (uint32_t r = 7; r <= s.records; r += 7) s.deleted.insert(r);
         s.entries.insert(s.entries.begin() + 5, 0);
         s.entries.insert(s.entries.begin() + kBatch - 1, s.records + s.count_beyond_file + 3);
         s.entries.insert(s.entries.begin() + kBatch, s.records + 2);
         s.entries.insert(s.entries.begin() + kBatch + 9, s.records + 5);
         return s;
       }},
      {"DeletedRecordsShown",
       [] {
         Shape s;
         s.records = kBatch + 40;
         s.entries = Scrambled(s.records);
         for (uint32_t r = 3; r <= s.records; r += 5) s.deleted.insert(r);
         s.deleted_shown = true;
         return s;
       }},
      // Memos beyond the memo file print empty, noted in index order; a memo longer than a
      // batch's room for memos still prints whole.
      {"DamagedAndLongMemos",
       [] {
         Shape s;
         s.records = kBatch + 40;
         s.entries = Scrambled(s.records);
         s.memo_outside = {s.entries[4], s.entries[1], s.entries[kBatch + 1]};
         s.long_memos = {{s.entries[7], table::IndexBatch::kMemoBytes + 1000},
                         {s.entries[8], table::IndexBatch::kMemoBytes / 2 + 1000},
                         {s.entries[9], table::IndexBatch::kMemoBytes / 2 + 1000}};
         return s;
       }},
  };
  std::vector<BatchCase> cases;
  for (IndexKind kind : {IndexKind::kNtx, IndexKind::kNdx}) {
    for (const auto& [label, shape] : shapes) {
      cases.push_back({(kind == IndexKind::kNtx ? "Ntx" : "Ndx") + label, kind, shape});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, IndexBatchTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
