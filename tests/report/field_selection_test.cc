// The field-number screen with scripted keys: the list editor's keys and edits, the validation of
// an entry, the field directory, the box, scrolling, the 50-entry limit and the fields handed on.
#include "report/field_selection.h"

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report/field_selection.h"
#include "report/print_run.h"
#include "runtime/console/keys.h"
#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

namespace report {
namespace {

namespace key = console::key;

// In these attribute bytes the high half is the background and the low half the foreground, so
// 0x70 is 0x07 with its colours exchanged.
constexpr uint8_t kDefault = 0x07;
constexpr uint8_t kBlackOnWhite = 0x70;   // "N/W"
constexpr uint8_t kBrightOnBlack = 0x0F;  // "W+/N"
constexpr uint8_t kShadow = 0x78;         // "N+/W"

// An array rather than a pointer, so that sizeof gives the text's length plus its closing NUL.
const char kFooter[] = "Esc=Cancel  F3=Exit  F8=Finished List  Ins=Insert into List  Del=Delete";

// A test opens a table, scripts its keys and only then runs the step, because the keys are read
// while the step runs. Results are read from the state and from the frames captured at the waits
// for a key.
class FieldSelectionTest : public ::testing::Test {
 protected:
  // A table T.DBF of `count` character fields F1..Fn of length `length`, with one record.
  void OpenFields(int count, int length = 10) {
    // Field n is named Fn, so a chosen number can be read straight from the name handed on. The
    // single record gives no values, since these tests look at the fields and not at the data.
    std::vector<fixtures::FieldSpec> fields;
    for (int n = 1; n <= count; ++n) fields.push_back({"F" + std::to_string(n), 'C', length});
    fixtures::WriteTable("T.DBF", fields, {{false, {}}}, &memory_);
    OpenTable();
  }
  void OpenTable() {
    // ASSERT needs a function returning void, and a failure leaves only this helper, not the test
    // that called it.
    ASSERT_TRUE(run_.table.Open("T", "").ok());
    run_.console->keyboard().Bind(key::kF3, "\x1b");
    run_.console->keyboard().Bind(key::kF8, "\x03");
    // With the cursor hidden beforehand, a visible cursor in a frame means that an entry field is
    // open, which many tests rely on.
    run_.console->grid().SetCursorVisible(false);
    // "N" leads to the field-number screen; with "Y" the step takes the fields without asking.
    s().MALL = "N";
  }

  State& s() { return run_.state; }
  // Each key typed on its own, after the program waited.
  void Keys(std::initializer_list<int> keys) { run_.terminal.AddKeys(keys); }
  void Type(const std::string& text) {
    // Each character is scripted separately because opening an entry throws away keys already
    // waiting. The cast keeps codes above 127 from turning negative.
    for (char c : text) run_.terminal.AddKeys({static_cast<unsigned char>(c)});
  }
  // Types a field number and Enter.
  void Choose(int n) {
    // Meant for numbers of one or two digits: a third character leaves the field by itself, and
    // the Enter would then go to the list instead.
    Type(std::to_string(n));
    Keys({key::kEnter});
  }

  // Runs the field step; true when it returned, with the fields chosen.
  bool Select() {
    return !run_.RunStep([](State& st) { SelectFields(st); });
  }
  // Runs the field step expecting it to stop waiting for a key past the end of the script.
  void SelectUntilScriptEnds() {
    // Running out of keys counts as ending the program, so Select() is false here. The status
    // tells this apart from an Esc or an empty list, which end with 0.
    ASSERT_FALSE(Select());
    ASSERT_EQ(run_.end.status, console::kScriptRanOut);
  }

  // The field-number list from entry 1 to the end slot.
  std::vector<std::string> Entries() {
    // LAST_SS counts from 1 and the vector from 0. The blank end slot is included, so one chosen
    // field gives two entries; "<unset>" marks a slot that holds no value at all.
    std::vector<std::string> out;
    for (int i = 1; i <= s().LAST_SS; ++i) out.push_back(s().FLDNBR[i - 1].value_or("<unset>"));
    return out;
  }
  std::vector<std::string> Chosen() {
    std::vector<std::string> out;
    for (int i = 1; i <= s().FLDCNT; ++i) out.push_back(s().FLDS[i - 1].value_or("<unset>"));
    return out;
  }

  const console::Snapshot& Last() { return run_.terminal.LastSnapshot(); }
  // The frame shown at the wait before the last one.
  const console::Snapshot& BeforeLast() {
    const auto& frames = run_.terminal.snapshots();
    // Needs two frames or more, as the subtraction would wrap below zero otherwise; a test that
    // scripts at least one key before the script runs out has them.
    return frames[frames.size() - 2];
  }
  static std::string Cells(const console::Snapshot& frame, int row, int col, int width) {
    return frame.RowText(row).substr(col, width);
  }
  // The list window's row `r` (from 0): its text and whether it is the highlighted one.
  static std::string WindowRow(const console::Snapshot& frame, int r) {
    // Row 0 of the window is screen row 6 and row 14 is screen row 20, the last one above the
    // frame's bottom line.
    return Cells(frame, 6 + r, 43, 3);
  }
  static bool Highlighted(const console::Snapshot& frame, int r) {
    return frame.At(6 + r, 43).attr == kBlackOnWhite;
  }
  // The label "Report width....: " takes 18 columns, so the number starts at column 18,
  // left-aligned in 10 cells.
  std::string Width(const console::Snapshot& frame) { return Cells(frame, 16, 18, 10); }

  // Must stay above `run_`, which is given its address: members are built in this order and
  // destroyed in reverse.
  files::MemoryFileSystem memory_;
  flow_test::FlowRun run_{table::IndexKind::kNtx, &memory_};
};

TEST_F(FieldSelectionTest, FreshListAndF8EndsWithoutPrinting) {
  OpenFields(3);
  Keys({key::kF8});
  // A fresh list holds only the blank end slot, so F8 has nothing to hand on: the program ends
  // with status 0 and the printer is never opened.
  ASSERT_FALSE(Select());
  EXPECT_EQ(run_.end.status, 0);
  EXPECT_EQ(s().LAST_SS, 1);
  EXPECT_FALSE(s().FLDS[0].has_value());
  EXPECT_TRUE(run_.printer->bytes.empty());
  EXPECT_EQ(run_.printer->opens, 0);
}

TEST_F(FieldSelectionTest, FiveAndEnterOnTheEndSlotAddsANewEndSlot) {
  OpenFields(7);
  Type("5");
  Keys({key::kEnter});
  SelectUntilScriptEnds();
  // The typed 5 is right-aligned to three characters when it is accepted, and a blank slot is
  // added behind it.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  5", "   "}));
  const console::Snapshot& f = Last();
  EXPECT_EQ(WindowRow(f, 0), "  5");
  EXPECT_FALSE(Highlighted(f, 0));
  EXPECT_EQ(f.At(6, 43).attr, kBrightOnBlack);
  EXPECT_EQ(WindowRow(f, 1), "   ");
  EXPECT_TRUE(Highlighted(f, 1));
  // One field of length 10 gives width 10: the separating blank counts only between fields.
  EXPECT_EQ(Width(f), "10        ");
  EXPECT_FALSE(f.cursor_visible);
}

TEST_F(FieldSelectionTest, ChosenFieldsAreHandedOnAndTheScreenIsTidied) {
  OpenFields(7);
  Choose(5);
  Choose(2);
  Keys({key::kF8});
  ASSERT_TRUE(Select());
  EXPECT_EQ(s().FLDCNT, 2);
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"F5", "F2"}));
  // The list of fields always has 50 slots here; those past FLDCNT stay unset.
  EXPECT_FALSE(s().FLDS[2].has_value());
  EXPECT_EQ(s().FLDS.size(), 50u);
  const console::CellGrid& screen = run_.console->grid();
  // The box is gone, the footer removed; the directory and the width stay.
  for (int row = 2; row <= 22; ++row) {
    for (int col = 39; col <= 51; ++col) {
      ASSERT_EQ(screen.At(row, col), (console::Cell{' ', kDefault})) << row << "," << col;
    }
  }
  for (int col = 0; col < 80; ++col) ASSERT_EQ(screen.At(24, col), (console::Cell{' ', kDefault}));
  EXPECT_EQ(screen.RowText(2).substr(60, 5), " 1 F1");
  // Two fields of 10 and the blank between them make 21.
  EXPECT_EQ(screen.RowText(16).substr(0, 28), "Report width....: 21        ");
  EXPECT_EQ(screen.Color(), "");
}

TEST_F(FieldSelectionTest, TheThirdCharacterLeavesTheField) {
  OpenFields(12);
  // Three characters fill the entry, so it is accepted without Enter. The number is 12, within the
  // table's 12 fields, and the leading zero stays in the stored text.
  Type("012");
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"012", "   "}));
  EXPECT_TRUE(Highlighted(Last(), 1));
}

TEST_F(FieldSelectionTest, TypeAheadIsDiscardedByTheQueuedKeys) {
  OpenFields(12);
  // Both digits arrive at once. The 1 opens the entry and the keys queued at that moment replace
  // the waiting 2, so the later Enter accepts "  1" and not " 12".
  run_.terminal.AddBurst({'1', '2'});
  Keys({key::kEnter});
  SelectUntilScriptEnds();
  // The field was open holding only the 1; the 2 never reached it.
  bool open_with_one = false;
  for (const console::Snapshot& f : run_.terminal.snapshots()) {
    EXPECT_NE(WindowRow(f, 0), "12 ");
    if (f.cursor_visible && WindowRow(f, 0) == "1  ") open_with_one = true;
  }
  EXPECT_TRUE(open_with_one);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  1", "   "}));
}

struct RefusedCase {
  const char* typed;
  const char* shown;  // the field's text while it stays open
};
// GoogleTest calls this to describe a parameter, so a failing case shows the text that was typed.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class RefusedNumberTest : public FieldSelectionTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedNumberTest, KeepsTheFieldOpenAndEscRestoresTheOldText) {
  // With 12 fields, 13 is the first number too high. The 5 chosen first gives Esc an old text to
  // restore, and Up goes back to it from the end slot.
  OpenFields(12);
  Choose(5);
  Keys({key::kUp});
  Type(GetParam().typed);
  Keys({key::kEnter});
  Keys({key::kEsc});
  SelectUntilScriptEnds();
  // Still open at the wait that took Esc, showing the right-aligned text.
  EXPECT_TRUE(BeforeLast().cursor_visible);
  EXPECT_EQ(WindowRow(BeforeLast(), 0), GetParam().shown);
  // Esc abandoned the edit and the list runs on.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  5", "   "}));
  EXPECT_FALSE(Last().cursor_visible);
  EXPECT_EQ(WindowRow(Last(), 0), "  5");
}

// The refused entries lie below 1, lie above 12, have a fraction or read as no number; "999" and
// "2.5" fill the field, so they are also tested without waiting for Enter.
INSTANTIATE_TEST_SUITE_P(Numbers, RefusedNumberTest,
                         ::testing::Values(RefusedCase{"0", "  0"}, RefusedCase{"-3", " -3"},
                                           RefusedCase{"13", " 13"}, RefusedCase{"999", "999"},
                                           RefusedCase{"ab", " ab"}, RefusedCase{".5", " .5"},
                                           RefusedCase{"2.5", "2.5"}, RefusedCase{"00", " 00"}));

TEST_F(FieldSelectionTest, ANumberUpToTheFieldCountReplacesTheEntry) {
  OpenFields(12);
  Choose(5);
  Keys({key::kUp});
  // 12 equals the number of fields and is the highest value accepted. It replaces the 5 instead of
  // being added to it.
  Choose(12);
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{" 12", "   "}));
  // Down was queued after the edit: the highlight moved on to the end slot.
  EXPECT_TRUE(Highlighted(Last(), 1));
}

class ThreeChosenTest : public FieldSelectionTest {
 protected:
  // Leaves the list as 1, 2, 3 and the end slot in position 4, highlighted. The table needs at
  // least three fields, and its size decides whether Ins works on the end slot.
  void ChooseOneTwoThree(int table_fields) {
    OpenFields(table_fields);
    Choose(1);
    Choose(2);
    Choose(3);
  }
};

TEST_F(ThreeChosenTest, InsInTheMiddleOpensABlankEntryThatEscRemoves) {
  ChooseOneTwoThree(12);
  // Two steps up from position 4 reach entry 2, and Ins pushes 2 and 3 down to open a blank in
  // their place.
  Keys({key::kUp, key::kUp, key::kIns});
  Keys({key::kEsc});
  SelectUntilScriptEnds();
  // At the wait after Ins the new blank entry stood open between 1 and 2.
  const console::Snapshot& open = BeforeLast();
  EXPECT_TRUE(open.cursor_visible);
  EXPECT_EQ(WindowRow(open, 0), "  1");
  EXPECT_EQ(WindowRow(open, 1), "   ");
  EXPECT_EQ(WindowRow(open, 2), "  2");
  // Screen row 7 is the window's second row, where the new entry stands.
  EXPECT_EQ(open.row, 7);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  1", "  2", "  3", "   "}));
  EXPECT_EQ(s().LAST_SS, 4);
}

TEST_F(ThreeChosenTest, InsInTheMiddleKeepsAValidNumber) {
  ChooseOneTwoThree(12);
  Keys({key::kUp, key::kUp, key::kIns});
  Choose(7);
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  1", "  7", "  2", "  3", "   "}));
  // Accepting 7 in position 2 moves the highlight on to position 3, which now holds the old 2.
  EXPECT_TRUE(Highlighted(Last(), 2));
}

TEST_F(ThreeChosenTest, InsOnTheEndSlotWithinTheFieldCountInsertsBeforeIt) {
  ChooseOneTwoThree(12);
  // The end slot is position 4 of a possible 12, so Ins opens an entry there and the blank slot
  // moves behind it.
  Keys({key::kIns});
  Choose(9);
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  1", "  2", "  3", "  9", "   "}));
}

TEST_F(ThreeChosenTest, InsBeyondTheFieldCountIsIgnored) {
  // With only three fields the end slot in position 4 is already past the field count, so Ins
  // opens nothing and the highlight stays.
  ChooseOneTwoThree(3);
  Keys({key::kIns});
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  1", "  2", "  3", "   "}));
  EXPECT_FALSE(Last().cursor_visible);
  EXPECT_TRUE(Highlighted(Last(), 3));
}

TEST_F(ThreeChosenTest, DelRemovesAnEntryAndDoesNothingOnTheEndSlot) {
  ChooseOneTwoThree(12);
  Keys({key::kDel});  // on the end slot
  Keys({key::kUp, key::kUp, key::kDel});
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  1", "  3", "   "}));
  // The list is one shorter, so the slot that was the end slot before must be unset, not merely
  // blank.
  EXPECT_FALSE(s().FLDNBR[3].has_value());
  // Fields 1 and 3 remain: 10 + 1 + 10.
  EXPECT_EQ(Width(Last()), "21        ");
  // The new display starts on the changed position.
  EXPECT_TRUE(Highlighted(Last(), 1));
}

TEST_F(FieldSelectionTest, DeletingTheOnlyFieldBringsTheWidthBackToZero) {
  OpenFields(12, 60);
  Choose(1);
  Choose(2);  // width 121
  // Deleting entry 2 leaves the highlight on position 2, by then the end slot, so a second Up is
  // needed to reach entry 1.
  Keys({key::kUp, key::kDel, key::kUp, key::kDel});
  SelectUntilScriptEnds();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"   "}));
  EXPECT_EQ(Width(Last()), "0         ");
}

TEST_F(FieldSelectionTest, TheSameNumberTwiceGivesTheFieldTwice) {
  OpenFields(7);
  // Numbers are not checked against the ones already listed, so a field may be printed twice.
  Choose(2);
  Choose(2);
  Keys({key::kF8});
  ASSERT_TRUE(Select());
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"F2", "F2"}));
}

TEST_F(FieldSelectionTest, EscAndF3EndTheProgram) {
  fixtures::WriteTable("T.DBF", {{"A", 'C', 4}}, {{false, {}}}, &memory_);
  for (int end_key : {key::kEsc, key::kF3}) {
    // Each key needs a run of its own, because ending the program also closes the table. One field
    // is chosen first, so the end cannot be put down to an empty list.
    flow_test::FlowRun run(table::IndexKind::kNtx, &memory_);
    ASSERT_TRUE(run.table.Open("T", "").ok());
    run.console->keyboard().Bind(key::kF3, "\x1b");
    run.state.MALL = "N";
    run.terminal.AddKeys({'1'});
    run.terminal.AddKeys({key::kEnter});
    run.terminal.AddKeys({end_key});
    ASSERT_TRUE(run.RunStep([](State& st) { SelectFields(st); }));
    EXPECT_EQ(run.end.status, 0) << end_key;
    EXPECT_TRUE(run.printer->bytes.empty());
    EXPECT_FALSE(run.table.IsOpen());
  }
}

TEST_F(FieldSelectionTest, ALongListScrollsWithTheChangedEntryOnTheTopRow) {
  OpenFields(20, 1);
  for (int n = 1; n <= 18; ++n) Choose(n);
  SelectUntilScriptEnds();
  // 19 entries: the last 15 are shown, the new end slot highlighted on the bottom row.
  EXPECT_EQ(WindowRow(Last(), 0), "  5");
  // With entry 5 on the top row, entry 18 is on window row 13 and the end slot, position 19, on
  // row 14.
  EXPECT_EQ(WindowRow(Last(), 13), " 18");
  EXPECT_EQ(WindowRow(Last(), 14), "   ");
  EXPECT_TRUE(Highlighted(Last(), 14));
}

TEST_F(FieldSelectionTest, AfterADeleteTheChangedPositionIsOnTheTopRow) {
  OpenFields(20, 1);
  for (int n = 1; n <= 18; ++n) Choose(n);
  for (int i = 0; i < 16; ++i) Keys({key::kUp});  // from the end slot (19) to entry 3
  Keys({key::kDel});
  SelectUntilScriptEnds();
  // After the delete, position 3 holds 4 and each later number has moved up by one. The window
  // covers positions 3 to 17, so its last row shows 18 and the end slot is just below it.
  const console::Snapshot& f = Last();
  EXPECT_EQ(WindowRow(f, 0), "  4");
  EXPECT_TRUE(Highlighted(f, 0));
  EXPECT_EQ(WindowRow(f, 14), " 18");
  EXPECT_EQ(s().LAST_SS, 18);
}

// The blank cells matter as much as the lines: they show that a column of the directory was not
// drawn or that it stopped in time.
struct DirectoryCase {
  int fields;
  std::vector<std::tuple<int, int, std::string>> lines;  // row, column, text
  std::vector<std::pair<int, int>> blank;                // row, column of 6 blank cells
};

class DirectoryTest : public FieldSelectionTest,
                      public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryTest, ListsTheFieldsByNumber) {
  OpenFields(GetParam().fields, 1);
  // No key is scripted, so this is the screen at its first wait, when the width has its label but
  // no number yet.
  SelectUntilScriptEnds();
  const console::Snapshot& f = Last();
  for (const auto& [row, col, text] : GetParam().lines) {
    EXPECT_EQ(Cells(f, row, col, static_cast<int>(text.size())), text) << row << "," << col;
    EXPECT_EQ(f.At(row, col).attr, kDefault);
  }
  for (const auto& [row, col] : GetParam().blank) {
    EXPECT_EQ(Cells(f, row, col, 6), "      ") << row << "," << col;
  }
  EXPECT_EQ(Cells(f, 16, 0, 28), "Report width....:           ");
  // sizeof counts the closing NUL: the text is 71 long, sizeof is 72, and 80 - 72 + 1 gives the 9
  // blanks that fill the row.
  EXPECT_EQ(f.RowText(24), std::string(kFooter) + std::string(80 - sizeof kFooter + 1, ' '));
  EXPECT_EQ(f.At(24, 0).attr, kBlackOnWhite);
  EXPECT_EQ(f.At(24, 79).attr, kBlackOnWhite);
}

// Seven fields fit one column at column 60. With 25 there are two columns, at 53 and 67, each with
// 20 rows from row 2, so field 21 starts the second. With 45 the directory ends at field 40.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DirectoryTest,
    ::testing::Values(
        DirectoryCase{7, {{2, 60, " 1 F1"}, {8, 60, " 7 F7"}}, {{9, 60}, {2, 53}, {2, 67}}},
        DirectoryCase{25,
                      {{2, 53, " 1 F1"}, {21, 53, "20 F20"}, {2, 67, "21 F21"}, {6, 67, "25 F25"}},
                      {{7, 67}, {2, 60}}},
        DirectoryCase{45, {{2, 53, " 1 F1"}, {2, 67, "21 F21"}, {21, 67, "40 F40"}}, {{22, 67}}}));

TEST_F(FieldSelectionTest, AFieldAfterTheFortiethIsAcceptedByNumber) {
  OpenFields(45, 1);
  Choose(45);
  Keys({key::kF8});
  ASSERT_TRUE(Select());
  EXPECT_EQ(Chosen(), (std::vector<std::string>{"F45"}));
  // Field 45 was accepted by its number although the directory has no line for any field past 40;
  // 41 would be the first such line.
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(run_.console->grid().RowText(row).find("41 F41"), std::string::npos);
  }
}

TEST_F(FieldSelectionTest, TheFiftiethPositionFilledMakesAFullListOfFifty) {
  OpenFields(60, 1);
  // The fiftieth number fills the last position, so no new end slot can follow: LAST_SS stays 50
  // and all 50 entries count as fields.
  for (int n = 1; n <= 50; ++n) Choose(n);
  Keys({key::kIns});  // a full list takes no insert
  Keys({key::kF8});
  ASSERT_TRUE(Select());
  EXPECT_EQ(s().LAST_SS, 50);
  EXPECT_EQ(s().FLDNBR.size(), 50u);
  ASSERT_EQ(s().FLDCNT, 50);
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(s().FLDS[n - 1], "F" + std::to_string(n));
}

TEST_F(FieldSelectionTest, InsIsIgnoredWhenTheEndSlotIsTheFiftiethPosition) {
  OpenFields(60, 1);
  for (int n = 1; n <= 49; ++n) Choose(n);
  // 49 numbers put the end slot in position 50. An insert at entry 49 would push it to 51, so Ins
  // must leave both the last number and the blank slot as they are.
  Keys({key::kUp, key::kIns});
  SelectUntilScriptEnds();
  EXPECT_EQ(s().LAST_SS, 50);
  EXPECT_EQ(s().FLDNBR[48], " 49");
  EXPECT_EQ(s().FLDNBR[49], "   ");
  EXPECT_FALSE(Last().cursor_visible);
}

TEST_F(FieldSelectionTest, DelInAFullListLeavesABlankEndSlotInTheFiftiethPosition) {
  OpenFields(60, 1);
  for (int n = 1; n <= 50; ++n) Choose(n);
  for (int i = 0; i < 10; ++i) Keys({key::kUp});  // to entry 40
  Keys({key::kDel});
  Keys({key::kF8});
  ASSERT_TRUE(Select());
  // LAST_SS is 50 before and after the delete, but it now counts a blank end slot, so only 49
  // fields are handed on.
  EXPECT_EQ(s().LAST_SS, 50);
  EXPECT_EQ(s().FLDNBR[48], " 50");
  EXPECT_EQ(s().FLDNBR[49], "   ");
  ASSERT_EQ(s().FLDCNT, 49);
  // Entry 40 was removed: index 38 still holds F39, index 39 has moved on to F41, and F50 ends up
  // at index 48.
  EXPECT_EQ(s().FLDS[38], "F39");
  EXPECT_EQ(s().FLDS[39], "F41");
  EXPECT_EQ(s().FLDS[48], "F50");
}

TEST_F(FieldSelectionTest, AllFieldsTakesAtMostTheFirstFifty) {
  for (int count : {60, 7}) {
    flow_test::FlowRun run(table::IndexKind::kNtx, &memory_);
    std::vector<fixtures::FieldSpec> fields;
    for (int n = 1; n <= count; ++n) fields.push_back({"F" + std::to_string(n), 'C', 1});
    fixtures::WriteTable("T.DBF", fields, {{false, {}}}, &memory_);
    ASSERT_TRUE(run.table.Open("T", "").ok());
    run.state.MALL = "Y";
    // No keys are scripted, so a step that stopped to ask for one would end the run and fail here.
    ASSERT_FALSE(run.RunStep([](State& st) { SelectFields(st); }));
    int expected = count < 50 ? count : 50;
    EXPECT_EQ(run.state.FLDCNT, expected);
    EXPECT_EQ(run.state.FLDS[expected - 1], "F" + std::to_string(expected));
    // With 60 fields `expected` is 50, one past the last slot, so the check for an unset slot is
    // made only for the short table.
    if (expected < 50) {
      EXPECT_FALSE(run.state.FLDS[expected].has_value());
    }
    // An empty row 16 shows that not even the label of the width was drawn.
    EXPECT_EQ(run.console->grid().RowText(16), std::string(80, ' '));
  }
}

TEST_F(FieldSelectionTest, TheWidthAppearsAfterTheFirstKey) {
  OpenFields(3);
  // Down has nowhere to go from the only entry, but handling any key brings up the width, which is
  // 0 with no field chosen.
  Keys({key::kDown});
  SelectUntilScriptEnds();
  EXPECT_EQ(Width(run_.terminal.snapshots().front()), std::string(10, ' '));
  EXPECT_EQ(Width(Last()), "0         ");
  EXPECT_EQ(Last().At(16, 18).attr, kBrightOnBlack);
}

// The box (2, 39)-(22, 51) of the list editor, cell for cell.
TEST_F(FieldSelectionTest, TheBoxIsDrawnCellForCell) {
  OpenFields(3);
  SelectUntilScriptEnds();
  const console::Snapshot& f = Last();
  // Gives the cell wanted at each position. The order of the tests matters: shadow and outer cells
  // return first, then the panel's edge, the frame and the divider, so that the last lines see
  // only the inner area.
  auto expected = [](int row, int col) -> console::Cell {
    uint8_t blank = ' ';
    if (row == 22) {
      // The shadow lies one row below and two columns to the right of the panel, so row 22 starts
      // at column 41 and columns 50 and 51 start at row 3.
      return col >= 41 ? console::Cell{0xDB, kShadow} : console::Cell{blank, kDefault};
    }
    if (col >= 50) {
      return row >= 3 ? console::Cell{0xDB, kShadow} : console::Cell{blank, kDefault};
    }
    // The panel rows 2-21, columns 39-49.
    if (col == 39 || col == 49) return {blank, kBlackOnWhite};
    if (row == 2 || row == 21) {
      if (col == 40) return {uint8_t(row == 2 ? 0xC9 : 0xC8), kBlackOnWhite};
      if (col == 48) return {uint8_t(row == 2 ? 0xBB : 0xBC), kBlackOnWhite};
      return {0xCD, kBlackOnWhite};
    }
    // The divider joins both sides of the frame; its outermost cells keep the panel's colour and
    // the five between them take the inner area's.
    if (row == 5) {
      if (col == 40) return {0xC7, kBlackOnWhite};
      if (col == 48) return {0xB6, kBlackOnWhite};
      if (col == 41 || col == 47) return {0xC4, kBlackOnWhite};
      return {0xC4, kBrightOnBlack};
    }
    if (col == 40 || col == 48) return {0xBA, kBlackOnWhite};
    if (col == 41 || col == 47) return {blank, kBlackOnWhite};
    // The inner area, rows 3-20, columns 42-46.
    if (row == 3 && col >= 43 && col <= 45) return {uint8_t("FLD"[col - 43]), kBrightOnBlack};
    // The literal is indexed by column: 43 gives 'N', 44 gives 'B' and 45 gives 'R'.
    if (row == 4 && col >= 43 && col <= 45) return {uint8_t("NBR"[col - 43]), kBrightOnBlack};
    // The one entry of a fresh list, the end slot, highlighted on the window's first row.
    if (row == 6 && col >= 43 && col <= 45) return {blank, kBlackOnWhite};
    return {blank, kBrightOnBlack};
  };
  for (int row = 2; row <= 22; ++row) {
    for (int col = 39; col <= 51; ++col) {
      const console::Cell& cell = f.At(row, col);
      console::Cell want = expected(row, col);
      // Character and colour are compared apart, so a failure tells which of them is wrong and
      // where.
      EXPECT_EQ(cell.ch, want.ch) << "(" << row << ", " << col << ")";
      EXPECT_EQ(cell.attr, want.attr) << "(" << row << ", " << col << ")";
    }
  }
  // Around the box nothing was drawn.
  EXPECT_EQ(f.At(1, 45), (console::Cell{' ', kDefault}));
  EXPECT_EQ(f.At(23, 45), (console::Cell{' ', kDefault}));
  EXPECT_EQ(f.At(10, 38), (console::Cell{' ', kDefault}));
  EXPECT_EQ(f.At(10, 52), (console::Cell{' ', kDefault}));
}

}  // namespace
}  // namespace report

namespace report {
namespace {

// The chosen list, in its order, is what the heading and every record line hold, and the shown
// width is the length of those lines.
TEST_F(FieldSelectionTest, TheReportPrintsTheChosenFieldsInListOrder) {
  // The second record is flagged as deleted and must not appear in the print; DAY is never chosen
  // and must not appear either.
  fixtures::WriteTable("T.DBF",
                       {{"NAME", 'C', 10}, {"QTY", 'N', 5}, {"DAY", 'D', 8}, {"OK", 'L', 1}},
                       {{false, {"Pear", "3", "20240131", "T"}},
                        {true, {"Gone", "1", "20240101", "T"}},
                        {false, {"Cherry", "12", "20231105", "F"}}},
                       &memory_);
  OpenTable();
  // The numbers are given out of table order, so the columns must come out as OK, NAME, QTY.
  Choose(4);
  Choose(1);
  Choose(2);
  Keys({key::kF8});
  ASSERT_TRUE(Select());
  // The logical field is stored in 1 byte but prints as .T. in 3 columns, so the width is 3 + 1 +
  // 10 + 1 + 5 = 20, the length of each line expected below.
  EXPECT_EQ(run_.console->grid().RowText(16).substr(18, 10), "20        ");
  // PrintRun ends the program when it is done, so true is the good result here, together with
  // status 0.
  ASSERT_TRUE(run_.RunStep([](State& st) { PrintRun(st); }));
  EXPECT_EQ(run_.end.status, 0);
  EXPECT_EQ(run_.printer->bytes,
            "\r\nOK  NAME       QTY  "
            "\r\n--- ---------- -----"
            "\r\n.T. Pear           3"
            "\r\n.F. Cherry        12"
            "\r\n");
}

}  // namespace
}  // namespace report
