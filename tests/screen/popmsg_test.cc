// POPMSG on the in-memory terminal: the boxes the program shows, cell by cell as the operator sees
// them, the closing keys, the emptied type-ahead and the screen given back unchanged.
#include "screen/popmsg.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/memory_terminal.h"

namespace {

using console::Cell;
using console::kCols;
using console::kRows;

// A console on an in-memory terminal, filled with a known pattern, plus a copy of that pattern to
// compare with after the call.
struct Rig {
  Rig() {
    // Every cell different from its neighbours, a colour setting and a cursor of the caller's.
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        // Characters run from 33 to 122, so the pattern holds no blank and no frame character, and
        // a blank drawn by the box always shows as a change. Attributes run from 0x11 to 0xFE,
        // which keeps them clear of the 0x0F and 0x07 that the box uses.
        console.grid().Say(r, c, std::string(1, static_cast<char>(33 + (r * 7 + c) % 90)),
                           static_cast<uint8_t>(0x11 + (r + c * 5) % 0xEE));
      }
    }
    // The trailing blanks belong to the setting: ExpectUnchanged compares the text in full, so a
    // trimmed copy put back would fail.
    console.grid().SetColor("W/B, GR+/R                  ");
    console.grid().SetCursor(3, 7);
    before = console.grid().cells();
  }
  // The screen, colour setting and cursor are what they were before the call.
  void ExpectUnchanged(const std::string& label) {
    // Compared inside EXPECT_TRUE so that a failure prints the label and not two whole screens.
    EXPECT_TRUE(console.grid().cells() == before) << label;
    EXPECT_EQ(console.grid().Color(), "W/B, GR+/R                  ") << label;
    // W/B is colour 7 on background 1, hence 0x17.
    EXPECT_EQ(console.grid().StandardAttr(), 0x17) << label;
    EXPECT_EQ(console.grid().Row(), 3) << label;
    EXPECT_EQ(console.grid().Col(), 7) << label;
  }

  // Must stay declared before the console, which is built with a reference to it; members are
  // initialised in the order of declaration.
  console::MemoryTerminal terminal;
  console::Console console{terminal};
  std::array<Cell, kRows * kCols> before;
};

// All four edges are inclusive: {11, 71, 13, 71} is one column wide and three rows high.
struct Rect {
  int top, left, bottom, right;
  bool Has(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

struct BoxCase {
  const char* label;
  PopMessage msg;
  std::optional<std::string> ok_keys;
  std::optional<int> mrow;
  int row, col;  // first message line and column
  // From the inside out: field is the message with a blank at either side, frame the double line,
  // box the frame plus one blank column left and right. The shadows lie one column right of the
  // box and one row below it, and saved spans the box and both shadows.
  Rect box, frame, field, shadow_right, shadow_below, saved;
};

const std::string kEmpty = "Must specify a Filename.  Press any key to continue...";
const std::string kNotFound = "File not found.  Press any key to continue...";
const std::string kCancel = "Are you sure you want to CANCEL this report? (Y/N)";
const std::vector<std::string> kThreeLines = {std::string(10, 'a'), std::string(30, 'b'),
                                              std::string(20, 'c')};

// The rectangles are written out as numbers, not computed, so they check POPMSG's arithmetic
// independently. In the first row the 54-character text starts at column 13 and ends at 66; the
// field is then 12 to 67, the frame 10 to 69, the box 9 to 70, and the right shadow column 71.
std::vector<BoxCase> Boxes() {
  return {
      {"name left empty",
       kEmpty,
       std::nullopt,
       std::nullopt,
       11,
       13,
       {10, 9, 12, 70},
       {10, 10, 12, 69},
       {11, 12, 11, 67},
       {11, 71, 13, 71},
       {13, 10, 13, 71},
       {10, 9, 13, 71}},
      {"file not found",
       kNotFound,
       std::nullopt,
       std::nullopt,
       11,
       17,
       {10, 13, 12, 65},
       {10, 14, 12, 64},
       {11, 16, 11, 62},
       {11, 66, 13, 66},
       {13, 14, 13, 66},
       {10, 13, 13, 66}},
      {"cancel question",
       kCancel,
       "YN",
       21,
       21,
       15,
       {20, 11, 22, 68},
       {20, 12, 22, 67},
       {21, 14, 21, 65},
       {21, 69, 23, 69},
       {23, 12, 23, 69},
       {20, 11, 23, 69}},
      {"three lines",
       kThreeLines,
       std::nullopt,
       std::nullopt,
       10,
       25,
       {9, 21, 13, 58},
       {9, 22, 13, 57},
       {10, 24, 12, 55},
       {10, 59, 14, 59},
       {14, 22, 14, 59},
       {9, 21, 14, 59}},
  };
}

// The character at (r, c) of the message, or a blank where no line reaches.
uint8_t MessageChar(const BoxCase& box, int r, int c) {
  // A single text is treated as a list of one line. The message must hold one of the two forms,
  // since std::get throws on an empty variant.
  std::vector<std::string> lines;
  if (const auto* text = std::get_if<std::string>(&box.msg))
    lines = {*text};
  else
    lines = std::get<std::vector<std::string>>(box.msg);
  // Turns the screen position into a line and an offset. With three lines starting at (10, 25),
  // cell (10, 35) is offset 10 of the ten-character first line and so blank, while (11, 35) is
  // still a 'b'.
  int line = r - box.row, at = c - box.col;
  if (line < 0 || line >= static_cast<int>(lines.size())) return ' ';
  if (at < 0 || at >= static_cast<int>(lines[line].size())) return ' ';
  return static_cast<uint8_t>(lines[line][at]);
}

// Double-line box characters of code page 437. The caller must have checked that the cell is on
// the frame, because an inner cell would also get the vertical bar, 186.
uint8_t FrameChar(const Rect& f, int r, int c) {
  if (r == f.top) return c == f.left ? 201 : c == f.right ? 187 : 205;
  if (r == f.bottom) return c == f.left ? 200 : c == f.right ? 188 : 205;
  return 186;
}

TEST(Popmsg, BoxesCellByCellAsShown) {
  for (const BoxCase& box : Boxes()) {
    Rig rig;
    rig.terminal.AddKeys({box.ok_keys ? 'N' : 'x'});
    std::optional<int> key = POPMSG(rig.console, box.msg, box.ok_keys, box.mrow);
    ASSERT_TRUE(key.has_value()) << box.label;
    // The last snapshot is the screen given back and the one before it is the box, so at least two
    // are needed before indexing from the end.
    ASSERT_GE(rig.terminal.snapshots().size(), 2u) << box.label;
    // The frame shown while waiting for the key.
    const console::Snapshot& shown = rig.terminal.snapshots()[rig.terminal.snapshots().size() - 2];
    int wrong = 0;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const Cell& old = rig.before[r * kCols + c];
        Cell want = old;
        bool on_frame = box.frame.Has(r, c) && (r == box.frame.top || r == box.frame.bottom ||
                                                c == box.frame.left || c == box.frame.right);
        // The order matters: field and frame both lie within the box, so testing the box first
        // would turn them into plain blanks. A shadow cell keeps its old character and changes
        // just its attribute to 0x07.
        if (box.field.Has(r, c))
          want = Cell{MessageChar(box, r, c), 0x0F};
        else if (on_frame)
          want = Cell{FrameChar(box.frame, r, c), 0x70};
        else if (box.box.Has(r, c))
          want = Cell{' ', 0x70};
        else if (box.shadow_right.Has(r, c) || box.shadow_below.Has(r, c))
          want = Cell{old.ch, 0x07};
        // Guards the table itself: a cell expected to change must lie inside the saved rectangle.
        EXPECT_TRUE(box.saved.Has(r, c) || want == old)
            << box.label << ": geometry table disagrees";
        // At most five wrong cells are reported per box, so a shifted box does not flood the
        // output.
        if (shown.At(r, c) != want && ++wrong <= 5) {
          ADD_FAILURE() << box.label << ": cell (" << r << "," << c << ") shows "
                        << int(shown.At(r, c).ch) << "/" << int(shown.At(r, c).attr) << ", want "
                        << int(want.ch) << "/" << int(want.attr);
        }
      }
    }
    // Given back: the screen cell for cell, the colour text and the cursor; so is the terminal.
    rig.ExpectUnchanged(box.label);
    // ExpectUnchanged looked at the console's grid; this looks at what last reached the terminal.
    EXPECT_TRUE(rig.terminal.LastSnapshot().cells == rig.before) << box.label;
    EXPECT_EQ(rig.terminal.LastSnapshot().row, 3) << box.label;
    EXPECT_EQ(rig.terminal.LastSnapshot().col, 7) << box.label;
  }
}

struct KeyCase {
  const char* label;
  std::optional<std::string> ok_keys;
  std::vector<int> keys;  // typed one at a time, each after a wait
  int result;
  size_t bursts_left;  // keys never read
};

// Keys outside the set are passed over and the closing key is returned as typed, though it is
// compared in upper case. With "YN", the keys x, 13, 27 and a are skipped, y gives 121, and the
// final Y stays unread. With "yN", y and Y both become Y, which is not in the set, and n closes
// with 110.
TEST(Popmsg, ClosingKeys) {
  const KeyCase cases[] = {
      {"any key", std::nullopt, {'q', 'r'}, 'q', 1},
      {"any key, Esc", std::nullopt, {27}, 27, 0},
      {"any key, a function key", std::nullopt, {-1}, -1, 0},
      {"YN: y as typed", "YN", {'x', 13, 27, 'a', 'y', 'Y'}, 121, 1},
      {"YN: Y", "YN", {'Y'}, 89, 0},
      {"YN: n", "YN", {'?', 'n'}, 110, 0},
      {"YN: N", "YN", {-7, 'N'}, 78, 0},
      {"lower case in the set never matches", "yN", {'y', 'Y', 'n'}, 110, 0},
      {"code 255 in the set closes at once", "Y\xff", {'Y'}, 255, 1},
      {"empty set: any key", "", {'k'}, 'k', 0},
      {"only the low 8 bits are compared", std::string("\0", 1), {'a', 256}, 256, 0},
  };
  for (const KeyCase& c : cases) {
    Rig rig;
    // Each key is its own burst, so BurstsLeft counts exactly the keys that were never waited for.
    for (int key : c.keys) rig.terminal.AddKeys({key});
    std::optional<int> key = POPMSG(rig.console, kCancel, c.ok_keys, 21);
    EXPECT_EQ(key, c.result) << c.label;
    EXPECT_EQ(rig.terminal.BurstsLeft(), c.bursts_left) << c.label;
    EXPECT_EQ(rig.console.keyboard().LastKey(), 255) << c.label;
    EXPECT_FALSE(rig.console.keyboard().KeyWaiting()) << c.label;
    rig.ExpectUnchanged(c.label);
  }
}

TEST(Popmsg, KeyTypedBeforeTheCallClosesAtOnce) {
  for (std::optional<std::string> ok_keys :
       {std::optional<std::string>(), std::optional<std::string>("Q")}) {
    Rig rig;
    rig.terminal.Type("aq");  // typed together: 'q' is still waiting after 'a' was read
    rig.terminal.AddKeys({'z'});
    ASSERT_EQ(rig.console.keyboard().Wait(), 'a');
    // Taken again after the wait, so the comparison starts from the screen as it is just before
    // the call.
    rig.before = rig.console.grid().cells();
    EXPECT_EQ(POPMSG(rig.console, kNotFound, ok_keys), 'q');
    EXPECT_EQ(rig.terminal.BurstsLeft(), 1u);  // no wait was needed
    rig.ExpectUnchanged("typed before");
  }
}

// A key put in by the program counts like a typed one: the queued y closes the box with 121 and
// the typed n is left in its burst.
TEST(Popmsg, KeyQueuedBeforeTheCallIsExaminedFirst) {
  Rig rig;
  rig.console.keyboard().Queue("y");
  rig.terminal.AddKeys({'n'});
  EXPECT_EQ(POPMSG(rig.console, kCancel, "YN", 21), 121);
  EXPECT_EQ(rig.terminal.BurstsLeft(), 1u);
}

// The x is skipped and Y closes with 89; a, b and Return came in the same burst and are thrown
// away. The z is in a later burst, so emptying the type-ahead does not reach it.
TEST(Popmsg, KeysTypedAfterTheClosingKeyAreDiscarded) {
  Rig rig;
  rig.terminal.Type("xYab\r");
  rig.terminal.AddKeys({'z'});
  EXPECT_EQ(POPMSG(rig.console, kCancel, "YN", 21), 89);
  EXPECT_EQ(rig.terminal.PendingKeys(), 0u);
  EXPECT_FALSE(rig.console.keyboard().KeyWaiting());
  EXPECT_EQ(rig.console.keyboard().Take(), 0);
  EXPECT_EQ(rig.console.keyboard().LastKey(), 255);
  EXPECT_EQ(rig.console.keyboard().Wait(), 'z');  // the next key typed later still arrives
}

// An empty variant returns before anything is drawn or read. LastKey still being 0, not the 255
// left by a completed call, shows that the keyboard state was not touched either.
TEST(Popmsg, NeitherTextNorListDoesNothing) {
  Rig rig;
  rig.terminal.AddKeys({'a'});
  EXPECT_EQ(POPMSG(rig.console, PopMessage{}, "YN", 5, 5), std::nullopt);
  EXPECT_TRUE(rig.terminal.snapshots().empty());
  EXPECT_EQ(rig.terminal.BurstsLeft(), 1u);
  EXPECT_EQ(rig.console.keyboard().LastKey(), 0);
  rig.ExpectUnchanged("monostate");
}

// The given column is where the text starts, not the frame: "hi" at 30 has its blanks at 29 and 33
// minus one, 32, and the frame three columns out from the text. Cell (7, 35) is the corner where
// the two shadows meet.
TEST(Popmsg, GivenColumnAndRow) {
  Rig rig;
  rig.terminal.AddKeys({'a'});
  EXPECT_EQ(POPMSG(rig.console, std::string("hi"), std::nullopt, 5, 30), 'a');
  const console::Snapshot& shown = rig.terminal.snapshots()[0];
  EXPECT_EQ(shown.RowText(5).substr(29, 4), " hi ");
  EXPECT_EQ(shown.At(4, 27).ch, 201);  // frame from (4, 27) to (6, 34)
  EXPECT_EQ(shown.At(6, 34).ch, 188);
  EXPECT_EQ(shown.At(7, 35).attr, 0x07);
  rig.ExpectUnchanged("given position");
}

struct ClipCase {
  const char* label;
  PopMessage msg;
  std::optional<int> mrow, mcol;
};

// Clipping must not disturb the wait for a key or the restoring of the screen. "Hello" at (0, 0)
// would put the frame's corner at row -1, column -3. An empty list still waits for its key, unlike
// the empty variant.
TEST(Popmsg, BoxesLeavingTheScreenAreClipped) {
  const ClipCase cases[] = {
      {"top left corner", std::string("Hello"), 0, 0},
      {"bottom right corner", std::string("abcdefghij"), 24, 76},
      {"far outside", std::string("x"), -50, 500},
      {"thirty lines", std::vector<std::string>(30, std::string(5, '#')), std::nullopt,
       std::nullopt},
      {"wider than the screen", std::string(100, '='), std::nullopt, std::nullopt},
      {"empty list", std::vector<std::string>{}, std::nullopt, std::nullopt},
  };
  for (const ClipCase& c : cases) {
    Rig rig;
    rig.terminal.AddKeys({'k'});
    EXPECT_EQ(POPMSG(rig.console, c.msg, std::nullopt, c.mrow, c.mcol), 'k') << c.label;
    rig.ExpectUnchanged(c.label);
  }
}

}  // namespace
