// The check of a whole NTX or NDX tree at open, on trees large enough that several threads share
// it: a sound tree opens and walks in key order; damage anywhere in it stops the open, and the
// report names the damage that comes first in the tree's order, whichever thread met what first.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "runtime/table/table.h"
#include "tests/fixtures/fixtures.h"
#include "tests/runtime/table/table_test_util.h"

namespace {

using fixtures::IndexLayout;
using fixtures::PageAt;
using table::IndexKind;
using table::Status;
using table::Table;

// Records in the tables below; with two items a page, their trees hold well over a thousand
// pages (the check shares trees of 1,024 pages and more among its threads).
constexpr int kRecords = 3000;

std::string IndexName(IndexKind kind) { return kind == IndexKind::kNtx ? "T.NTX" : "T.NDX"; }

// The last page of `level`, in file order (the writers lay a level out in key order).
const fixtures::IndexPage& LastAt(const IndexLayout& layout, int level) {
  const fixtures::IndexPage* last = nullptr;
  for (const fixtures::IndexPage& page : layout.pages) {
    if (page.level == level) last = &page;
  }
  return *last;
}

struct Damage {
  const char* label;
  // Patches the index; returns the words the report must hold ("" for a sound tree).
  std::function<std::string(IndexKind, const IndexLayout&, files::MemoryFileSystem&)> apply;
};

std::string Offset(uint64_t offset) { return "offset " + std::to_string(offset); }

// Points child field `field` of `page` at the page at `target` (an offset), or at a page far
// past the end of the file when `target` is 0.
void PointChild(IndexKind kind, const fixtures::IndexPage& page, size_t field, uint64_t target,
                files::MemoryFileSystem& dir) {
  const uint32_t value = target == 0 ? (kind == IndexKind::kNtx ? 1u << 30 : 1u << 24)
                                     : fixtures::ChildPointer(kind, target);
  fixtures::PatchU32(IndexName(kind), page.child_fields[field], value, &dir);
}

const Damage kDamages[] = {
    {"Sound", [](IndexKind, const IndexLayout&, files::MemoryFileSystem&) { return ""; }},
    // The last page above the leaves names the first leaf too: met a second time from there.
    {"LateChildNamesFirstLeaf",
     [](IndexKind kind, const IndexLayout& l, files::MemoryFileSystem& dir) {
       const auto& late = LastAt(l, 1);
       const uint64_t first_leaf = PageAt(l, 0, 0).offset;
       PointChild(kind, late, 0, first_leaf, dir);
       return "index page at " + Offset(first_leaf) + " reached twice, from the page at " +
              Offset(late.offset);
     }},
    {"LateChildOutsideTheFile",
     [](IndexKind kind, const IndexLayout& l, files::MemoryFileSystem& dir) {
       const auto& late = LastAt(l, 1);
       PointChild(kind, late, 0, 0, dir);
       return "in the page at " + Offset(late.offset) + " lies outside the index";
     }},
    // A page above the leaves names the root: a loop.
    {"DeepChildNamesTheRoot",
     [](IndexKind kind, const IndexLayout& l, files::MemoryFileSystem& dir) {
       const auto& deep = PageAt(l, 1, 7);
       PointChild(kind, deep, 1, l.root, dir);
       return "index page at " + Offset(l.root) + " reached twice, from the page at " +
              Offset(deep.offset);
     }},
    // Damage early and late in the tree: the early one is named.
    {"EarlyAndLateDamage",
     [](IndexKind kind, const IndexLayout& l, files::MemoryFileSystem& dir) {
       const auto& early = PageAt(l, 1, 1);
       PointChild(kind, LastAt(l, 1), 0, PageAt(l, 0, 0).offset, dir);
       PointChild(kind, early, 1, 0, dir);
       return "in the page at " + Offset(early.offset) + " lies outside the index";
     }},
};

struct CheckCase {
  IndexKind kind;
  const Damage* damage;
};

class TreeCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(TreeCheckTest, NamesTheFirstDamageInTreeOrder) {
  const CheckCase& c = GetParam();
  files::MemoryFileSystem dir;
  std::vector<fixtures::Row> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  std::vector<uint32_t> order;
  for (int r = 1; r <= kRecords; ++r) {
    rows.push_back({false, {std::to_string(r)}});
    char key[16];
    std::snprintf(key, sizeof key, "K%06d", (r * 7919) % kRecords);
    keys.push_back({key, static_cast<uint32_t>(r)});
  }
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) order.push_back(k.second);
  fixtures::WriteTable("T.DBF", {{"ID", 'N', 6}}, rows, &dir);
  const IndexLayout layout = c.kind == IndexKind::kNtx
                                 ? fixtures::WriteNtx("T.NTX", "STR(ID)", 7, keys, 2, &dir)
                                 : fixtures::WriteNdx("T.NDX", "STR(ID)", 7, keys, 2, 0, &dir);
  ASSERT_GE(layout.pages.size(), 1100u) << "a tree the check shares out among its threads";
  ASSERT_GE(layout.levels, 4);

  const std::string says = c.damage->apply(c.kind, layout, dir);
  Table t(c.kind, dir);
  Status s = t.Open("T", "T");
  if (says.empty()) {
    ASSERT_TRUE(s.ok()) << s.what();
    EXPECT_EQ(table_test::WalkNumbers(t, &s), order);
    EXPECT_TRUE(s.ok()) << s.what();
    return;
  }
  ASSERT_TRUE(s.IsCorruption()) << s.what();
  EXPECT_EQ(s.file(), IndexName(c.kind));
  EXPECT_NE(s.what().find(says), std::string::npos) << s.what() << "\nwanted: " << says;
}

std::vector<CheckCase> Cases() {
  std::vector<CheckCase> cases;
  for (IndexKind kind : {IndexKind::kNtx, IndexKind::kNdx}) {
    for (const Damage& d : kDamages) cases.push_back({kind, &d});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeCheckTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.kind == IndexKind::kNtx ? "Ntx" : "Ndx") +
                                  info.param.damage->label;
                         });

}  // namespace
