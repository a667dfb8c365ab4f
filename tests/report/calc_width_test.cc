// The report width for a field-number list: the counted length of each field type, memo texts in
// the current record, duplicates, the end slot, an empty table, and what is written at (16, 18).
#include "report/calc_width.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace report {
namespace {

// Field numbers of the test table.
enum : int { kName = 1, kQty, kDay, kOk, kNote, kBig, kBlankMemo, kWide };

const std::vector<fixtures::FieldSpec> kFields = {
    {"NAME", 'C', 10}, {"QTY", 'N', 8, 2}, {"DAY", 'D', 8},    {"OK", 'L', 1},
    {"NOTE", 'M', 10}, {"BIG", 'M', 10},   {"BLANK", 'M', 10}, {"WIDE", 'C', 300},
};

class CalcWidthTest : public ::testing::Test {
 protected:
  // Opens the table with the given records (none: an empty table).
  void Open(const std::vector<fixtures::Row>& rows) {
    fixtures::WriteTable("T.DBF", kFields, rows, &memory_);
    ASSERT_TRUE(run_.table.Open("T", "").ok());
    run_.console->grid().SetColor("W+/N, N/W");
  }
  void OpenWithMemos() {
    Open({{false,
           {"Pear", "3.5", "20240131", "T", std::string(100, 'n'), std::string(3000, 'b'), "",
            "wide"}},
          {false, {"Plum", "1", "20240201", "F", "short", "", "", ""}}});
  }
  // Sets the field-number list (entries as the editor stores them) and computes the width.
  std::string WidthOf(const std::vector<std::optional<std::string>>& entries) {
    run_.state.MAXFN = 50;
    run_.state.FLDNBR.assign(50, std::nullopt);
    for (size_t i = 0; i < entries.size(); ++i) run_.state.FLDNBR[i] = entries[i];
    EXPECT_TRUE(CALCWIDTH(run_.state, run_.state.FLDNBR));
    return run_.console->grid().RowText(16).substr(18, 10);
  }
  static std::string Nbr(int n) {
    std::string text = std::to_string(n);
    return std::string(3 - text.size(), ' ') + text;
  }

  files::MemoryFileSystem memory_;
  flow_test::FlowRun run_{table::IndexKind::kNtx, &memory_};
};

struct WidthCase {
  std::vector<int> fields;  // field numbers; 0 stands for the blank end slot
  const char* shown;
};

TEST_F(CalcWidthTest, CountsEachChosenFieldAndOneBlankBetween) {
  OpenWithMemos();
  const WidthCase cases[] = {
      {{0}, "0         "},
      {{}, "0         "},
      {{kName, 0}, "10        "},
      {{kName, kQty, 0}, "19        "},
      {{kName, kName, 0}, "21        "},
      {{kDay, 0}, "8         "},
      {{kOk, 0}, "3         "},
      {{kNote, kName, 0}, "111       "},
      {{kBig, 0}, "2000      "},
      {{kBlankMemo, 0}, "0         "},
      {{kBlankMemo, kName, 0}, "11        "},
      {{kWide, 0}, "300       "},
      {{kName, kQty, kDay, kOk, kNote, kBig, kBlankMemo, kWide, 0}, "2436      "},
  };
  for (const WidthCase& c : cases) {
    std::vector<std::optional<std::string>> entries;
    for (int n : c.fields) entries.push_back(n == 0 ? std::string("   ") : Nbr(n));
    EXPECT_EQ(WidthOf(entries), c.shown) << ::testing::PrintToString(c.fields);
  }
}

TEST_F(CalcWidthTest, ReadsTheEntriesAsTheEditorStoresThem) {
  OpenWithMemos();
  // Left-aligned and three-digit texts name the same fields; an unset entry ends nothing.
  EXPECT_EQ(WidthOf({"1  ", "002", std::nullopt, "  1"}), "30        ");
  // Entries that name no field add nothing.
  EXPECT_EQ(WidthOf({"  0", " 99", "abc", "  1"}), "10        ");
}

TEST_F(CalcWidthTest, AllFiftyEntriesCount) {
  OpenWithMemos();
  std::vector<std::optional<std::string>> entries(50, Nbr(kName));
  EXPECT_EQ(WidthOf(entries), "549       ");  // 50 * 10 + 49
}

TEST_F(CalcWidthTest, MemoLengthsComeFromTheCurrentRecord) {
  OpenWithMemos();
  ASSERT_TRUE(run_.table.Skip().ok());  // the second record: NOTE is "short", BIG empty
  EXPECT_EQ(WidthOf({Nbr(kNote), Nbr(kBig)}), "6         ");
}

TEST_F(CalcWidthTest, OnAnEmptyTableMemosCountNothingAndOtherFieldsTheirLength) {
  Open({});
  EXPECT_EQ(WidthOf({Nbr(kNote), Nbr(kName), Nbr(kDay), Nbr(kOk), Nbr(kQty)}), "33        ");
  EXPECT_EQ(WidthOf({Nbr(kNote)}), "0         ");
}

TEST_F(CalcWidthTest, AShorterNumberCoversALongerOneInTheCurrentColour) {
  OpenWithMemos();
  run_.console->grid().Say(16, 28, "|");
  EXPECT_EQ(WidthOf({Nbr(kBig), Nbr(kNote)}), "2101      ");
  EXPECT_EQ(WidthOf({Nbr(kOk)}), "3         ");
  const console::CellGrid& screen = run_.console->grid();
  for (int col = 18; col < 28; ++col) EXPECT_EQ(screen.At(16, col).attr, 0x0F) << col;
  EXPECT_EQ(screen.RowText(16).substr(28, 1), "|");
  EXPECT_EQ(screen.RowText(16).substr(0, 18), std::string(18, ' '));
}

// A field number stands for the field's name, as the report line takes it: with two fields of
// one name the line prints the first of them, and the width counts that one.
TEST_F(CalcWidthTest, ANumberCountsTheFirstFieldOfItsName) {
  fixtures::WriteTable("T.DBF", {{"CODE", 'C', 4}, {"QTY", 'N', 6}, {"CODE", 'C', 20}},
                       {{false, {"ab", "1", "cd"}}}, &memory_);
  ASSERT_TRUE(run_.table.Open("T", "").ok());
  EXPECT_EQ(WidthOf({Nbr(3), Nbr(2)}), "11        ");
  EXPECT_EQ(WidthOf({Nbr(1), Nbr(3)}), "9         ");
}

}  // namespace
}  // namespace report
