// The list picker's contract on the in-memory terminal: shown entries, window, colours, top-row
// rule, the keys it handles, handler modes and answers, the cursor.
#include "runtime/console/list_picker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/memory_terminal.h"

namespace console {
namespace {

using namespace console::key;

// Runs the list picker in a small window of an in-memory terminal and checks what is on screen at
// each wait and which calls its handler gets. Run records every call, with the cursor and the
// colour under it, and then answers according to the last key, so a script has to end in Esc or
// Enter for the picker to return. Snapshots show the screen while the picker waits for a key; the
// recorded calls show its state after that key was handled. Most cases are rows of tables, read
// against a window 15 rows high.
struct Call {
  // In the tables 0 is idle, 1 a move past the top, 2 a move past the end and 3 a key the picker
  // leaves to the handler.
  int mode;
  // Entries count from 1, while the window row below counts from 0: entry 2 of an unscrolled list
  // is on row 1.
  int current;
  int window_row;
  int last_key;
  bool operator==(const Call&) const = default;
};

// Lets Google Test print a readable call when two lists differ. It has to be in the same namespace
// as Call to be found.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "{" << c.mode << "," << c.current << "," << c.window_row << ",k" << c.last_key
            << "}";
}

// Fills the first n of 50 slots with numbers right-aligned to three characters, so 7 becomes two
// blanks and a 7. The unset slots after them end the list for the picker. n must not exceed 50, as
// the loop writes by index.
std::vector<std::optional<std::string>> Numbers(int n) {
  std::vector<std::optional<std::string>> items(50);
  for (int i = 0; i < n; ++i) {
    std::string text = std::to_string(i + 1);
    items[i] = std::string(3 - text.size(), ' ') + text;
  }
  return items;
}

// The list editor's window: rows 6-20, columns 43-45.
constexpr int kTop = 6, kLeft = 43, kBottom = 20, kRight = 45;

class PickerTest : public ::testing::Test {
 protected:
  // The first colour pair is the standard one, attribute 0x0F, and the second the enhanced one,
  // 0x70; the colour test below relies on both.
  PickerTest() { console_.grid().SetColor("W+/N, N/W"); }

  // Runs the picker; the handler records each call and answers Quit on Esc, Select on Enter,
  // NextMatch on letters, Continue otherwise.
  int Run(const std::vector<std::optional<std::string>>& items, int start) {
    auto handler = [this](int mode, int current, int row) {
      CellGrid& screen = console_.grid();
      calls_.push_back({mode, current, row, console_.keyboard().LastKey()});
      cursor_.push_back({screen.Row(), screen.Col()});
      // Reads the cell under the cursor, which works because the picker leaves the cursor on the
      // first column of the current entry when it calls.
      current_attr_.push_back(screen.At(screen.Row(), screen.Col()).attr);
      // Only a key exception is answered by key. An idle call or a bump at either end always
      // continues, even if the last key was a letter or Enter.
      if (mode != ACE_EXCPTN) return ACE_CONT;
      const int k = console_.keyboard().LastKey();
      if (k == kEsc) return ACE_QUIT;
      if (k == kEnter) return ACE_SELECT;
      if (k >= 'A' && k <= 'z') return ACE_NXMATC;
      return ACE_CONT;
    };
    return PickList(console_.grid(), console_.keyboard(), kTop, kLeft, kBottom, kRight, items, true,
                    handler, start);
  }

  // The entry shown on a window row at the wait `frame`.
  std::string Shown(const Snapshot& frame, int row) {
    // Three characters are the full width of the window, columns 43 to 45.
    return frame.RowText(kTop + row).substr(kLeft, 3);
  }

  MemoryTerminal terminal_;
  Console console_{terminal_};
  // This and the two vectors below grow together, one element for each handler call. They are not
  // cleared by Run, so a second Run in the same test adds to them.
  std::vector<Call> calls_;
  std::vector<std::pair<int, int>> cursor_;
  std::vector<uint8_t> current_attr_;
};

TEST_F(PickerTest, ShowsTheLeadingSetEntriesInAShrunkWindow) {
  auto items = Numbers(4);
  items[1] = std::nullopt;  // ends the list: entries 3 and 4 are not shown
  console_.grid().Blank(kTop, kLeft, kBottom, kRight);
  // A marker on the second row of the window: it survives only if the picker paints no more rows
  // than it has entries.
  console_.grid().Say(kTop + 1, kLeft, "xxx");
  terminal_.AddKeys({kEsc});
  EXPECT_EQ(Run(items, 1), 0);
  const Snapshot& frame = terminal_.snapshots()[0];
  EXPECT_EQ(Shown(frame, 0), "  1");
  EXPECT_EQ(Shown(frame, 1), "xxx");  // the window is one row high; the rest is untouched
}

// The empty string ends the list just as an unset entry does, so the fourth item is never reached,
// while three blanks are an ordinary entry. The first Down goes to entry 2 and the second has
// nowhere to go.
TEST_F(PickerTest, AnEmptyEntryEndsTheListButThreeBlanksCount) {
  std::vector<std::optional<std::string>> items = {"  1", "   ", "", "  4"};
  terminal_.AddKeys({kDown, kDown, kEsc});
  Run(items, 1);
  // The second Down bumps into the end: the list has two entries.
  EXPECT_EQ(calls_[1].mode, ACE_PASTEO);
  EXPECT_EQ(calls_[1].current, 2);
}

TEST_F(PickerTest, EntriesArePaddedOrCutToTheWindowWidth) {
  std::vector<std::optional<std::string>> items = {"A", "LONGER"};
  terminal_.AddKeys({kEsc});
  Run(items, 1);
  EXPECT_EQ(Shown(terminal_.snapshots()[0], 0), "A  ");
  EXPECT_EQ(Shown(terminal_.snapshots()[0], 1), "LON");
  // The column right of the window must stay blank, which shows that the rest of the longer entry
  // was cut and did not spill over.
  EXPECT_EQ(console_.grid().At(kTop + 1, kRight + 1).ch, ' ');
}

TEST_F(PickerTest, TheCurrentEntryIsEnhancedWhileWaitingAndStandardForTheHandler) {
  terminal_.AddKeys({kDown, kEsc});
  Run(Numbers(5), 1);
  const Snapshot& wait = terminal_.snapshots()[0];
  EXPECT_EQ(wait.At(kTop, kLeft).attr, 0x70);
  // Only the current entry is enhanced; its neighbour keeps the standard colour.
  EXPECT_EQ(wait.At(kTop + 1, kLeft).attr, 0x0F);
  ASSERT_EQ(calls_.size(), 2u);
  // At this call Down has already moved to entry 2, on screen row 7. The entry is in the standard
  // colour while the handler runs, though it was enhanced during the wait.
  EXPECT_EQ(current_attr_[0], 0x0F);
  EXPECT_EQ(cursor_[0], std::make_pair(kTop + 1, kLeft));
}

// A list length and a start entry, with the scroll position and the current entry they have to
// lead to.
struct TopRowCase {
  int n;
  int start;
  int top_entry;  // entry on the window's top row
  int current;
};

class TopRowTest : public PickerTest, public ::testing::WithParamInterface<TopRowCase> {};

// The top entry is the start entry unless that would leave rows empty at the bottom. With 20
// entries the last full window starts at 20 - 15 + 1 = 6, so start 10 gives top entry 6 and window
// row 4. Starts outside the list are pulled in, 0 to entry 1 and 99 to entry 20, and a list
// shorter than the window starts at entry 1.
TEST_P(TopRowTest, TopRowIsMinOfStartAndLastWindow) {
  const TopRowCase& c = GetParam();
  terminal_.AddKeys({kEsc});
  Run(Numbers(c.n), c.start);
  const Snapshot& frame = terminal_.snapshots()[0];
  std::string top = std::to_string(c.top_entry);
  EXPECT_EQ(Shown(frame, 0), std::string(3 - top.size(), ' ') + top);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].current, c.current);
  EXPECT_EQ(calls_[0].window_row, c.current - c.top_entry);
}

INSTANTIATE_TEST_SUITE_P(Starts, TopRowTest,
                         ::testing::Values(TopRowCase{20, 3, 3, 3}, TopRowCase{20, 6, 6, 6},
                                           TopRowCase{20, 10, 6, 10}, TopRowCase{20, 0, 1, 1},
                                           TopRowCase{20, 99, 6, 20}, TopRowCase{5, 4, 1, 4},
                                           TopRowCase{15, 15, 1, 15}, TopRowCase{16, 2, 2, 2}));

// Each inner list of keys is one burst. Keys in the same burst wait together, and that decides
// whether the picker counts as idle between them.
struct KeysCase {
  const char* name;
  int n;
  int start;
  std::vector<std::vector<int>> bursts;  // the last burst should end in Esc
  std::vector<Call> calls;
};

class PickerKeysTest : public PickerTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(PickerKeysTest, CallsTheHandler) {
  const KeysCase& c = GetParam();
  for (const auto& burst : c.bursts) terminal_.AddBurst(burst);
  Run(Numbers(c.n), c.start);
  // The lists are compared whole, so an extra, missing or misplaced call fails the case as much as
  // a wrong entry.
  EXPECT_EQ(calls_, c.calls);
}

// A page is 14 entries, one less than the window. PgDn from 1 of 20 goes to 15, and as the last
// window starts at 6 that is row 9; a second one goes to entry 20. PgUp from 30 of 40, top entry
// 26, goes to 16 and keeps row 4. Ctrl-End and Ctrl-Home stay in the window: from top entry 3 they
// reach 17 and 3. Three Ups in one burst give two calls, the first at once and one more when no
// key is left.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickerKeysTest,
    ::testing::Values(
        KeysCase{"DownIdle", 20, 1, {{kDown}, {kEsc}}, {{0, 2, 1, kDown}, {3, 2, 1, kEsc}}},
        KeysCase{"NoIdleWhileKeysWait", 20, 1, {{kDown, kDown, kEsc}}, {{3, 3, 2, kEsc}}},
        KeysCase{"UpPastTop", 20, 1, {{kUp}, {kEsc}}, {{1, 1, 0, kUp}, {3, 1, 0, kEsc}}},
        KeysCase{"FirstPastTopAtOnceRepeatOnlyWhenIdle",
                 20,
                 1,
                 {{kUp, kUp, kUp}, {kEsc}},
                 {{1, 1, 0, kUp}, {1, 1, 0, kUp}, {3, 1, 0, kEsc}}},
        KeysCase{"DownPastEnd", 3, 3, {{kDown}, {kEsc}}, {{2, 3, 2, kDown}, {3, 3, 2, kEsc}}},
        KeysCase{
            "PgDnByWindowLessOne", 20, 1, {{kPgDn}, {kEsc}}, {{0, 15, 9, kPgDn}, {3, 15, 9, kEsc}}},
        KeysCase{"PgDnAtWindowEndToLast",
                 20,
                 1,
                 {{kPgDn}, {kPgDn}, {kPgDn}, {kEsc}},
                 {{0, 15, 9, kPgDn}, {0, 20, 14, kPgDn}, {2, 20, 14, kPgDn}, {3, 20, 14, kEsc}}},
        KeysCase{
            "PgDnShortListToLast", 5, 1, {{kPgDn}, {kEsc}}, {{0, 5, 4, kPgDn}, {3, 5, 4, kEsc}}},
        KeysCase{"PgUpAtTopToFirst",
                 20,
                 5,
                 {{kPgUp}, {kPgUp}, {kEsc}},
                 {{0, 1, 0, kPgUp}, {1, 1, 0, kPgUp}, {3, 1, 0, kEsc}}},
        KeysCase{"PgUpByWindowLessOne",
                 40,
                 30,
                 {{kPgUp}, {kEsc}},
                 {{0, 16, 4, kPgUp}, {3, 16, 4, kEsc}}},
        KeysCase{"CtrlPgDnAndCtrlPgUp",
                 20,
                 3,
                 {{kCtrlPgDn}, {kCtrlPgUp}, {kEsc}},
                 {{0, 20, 14, kCtrlPgDn}, {0, 1, 0, kCtrlPgUp}, {3, 1, 0, kEsc}}},
        KeysCase{"CtrlEndAndCtrlHome",
                 20,
                 3,
                 {{kCtrlEnd}, {kCtrlHome}, {kEsc}},
                 {{0, 17, 14, kCtrlEnd}, {0, 3, 0, kCtrlHome}, {3, 3, 0, kEsc}}},
        KeysCase{"OtherKeysAreExceptions",
                 5,
                 1,
                 {{kHome}, {kEnd}, {kDel}, {kIns}, {'7'}, {kEsc}},
                 {{3, 1, 0, kHome},
                  {3, 1, 0, kEnd},
                  {3, 1, 0, kDel},
                  {3, 1, 0, kIns},
                  {3, 1, 0, '7'},
                  {3, 1, 0, kEsc}}},
        KeysCase{
            "UnboundF8IsAnException", 5, 2, {{kF8}, {kEsc}}, {{3, 2, 1, kF8}, {3, 2, 1, kEsc}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTest, SelectReturnsTheCurrentEntryAndQuitReturnsZero) {
  terminal_.AddKeys({kDown, kEnter});
  EXPECT_EQ(Run(Numbers(5), 1), 2);
  terminal_.AddKeys({kDown, kEsc});
  // Entries count from 1, so 0 cannot be mistaken for a choice, although entry 2 was current when
  // Esc came.
  EXPECT_EQ(Run(Numbers(5), 1), 0);
}

// The search starts after the current entry, wraps round at the end and ignores case. The keys go
// from APPLE to AVOCADO, back to APPLE, then to CORN, which Enter returns as 4. A call records the
// entry before its answer is acted on, so each move shows in the call after it.
TEST_F(PickerTest, NextMatchMovesToTheNextEntryStartingWithTheKey) {
  std::vector<std::optional<std::string>> items = {"APPLE", "BEAN", "AVOCADO", "CORN"};
  terminal_.AddKeys({'a', 'a', 'c', kEnter});
  EXPECT_EQ(Run(items, 1), 4);
  EXPECT_EQ(calls_[1].current, 3);  // the first 'a' moved from APPLE to AVOCADO
  EXPECT_EQ(calls_[2].current, 1);  // round to APPLE
}

// Even with a start entry other than the first, showing the list makes no idle call: the only call
// is the one for Esc.
TEST_F(PickerTest, NoHandlerCallBeforeTheFirstKey) {
  terminal_.AddKeys({kEsc});
  Run(Numbers(5), 3);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].mode, ACE_EXCPTN);
}

TEST_F(PickerTest, TheCursorIsHiddenWhileRunningAndRestored) {
  // Made visible first, so that the last check can tell a restored cursor from one left hidden.
  console_.grid().SetCursorVisible(true);
  terminal_.AddKeys({kEsc});
  Run(Numbers(5), 1);
  EXPECT_FALSE(terminal_.snapshots()[0].cursor_visible);
  EXPECT_TRUE(console_.grid().CursorVisible());
}

// The handler overwrites the first entry after Down, and the screen at the second wait still shows
// the old text. A handler that edits the list therefore has to leave the picker and start it again
// to have the change shown.
TEST_F(PickerTest, ChangesToTheListWhileRunningAreNotSeen) {
  auto items = Numbers(3);
  auto handler = [&](int, int, int) {
    items[0] = "XXX";
    return console_.keyboard().LastKey() == kEsc ? ACE_QUIT : ACE_CONT;
  };
  terminal_.AddKeys({kDown, kEsc});
  PickList(console_.grid(), console_.keyboard(), kTop, kLeft, kBottom, kRight, items, true, handler,
           1);
  EXPECT_EQ(Shown(terminal_.snapshots()[1], 0), "  1");
}

// An unset first entry makes the list empty, whatever follows it. No key is scripted, so a picker
// that waited here would end in a ProgramEnd and not return 0.
TEST_F(PickerTest, AnEmptyListEndsAtOnce) {
  EXPECT_EQ(Run({std::nullopt, "  1"}, 1), 0);
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace console
