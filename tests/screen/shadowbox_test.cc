// SHADOWBOX and ATT on a screen full of distinct cells, compared cell by cell.
#include "screen/shadowbox.h"

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "runtime/console/cell_grid.h"

namespace {

using console::Cell;
using console::CellGrid;
using console::kCols;
using console::kRows;

// Every cell different from its neighbours in character and attribute.
CellGrid Patterned() {
  CellGrid screen;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      // Characters stay within A to Z and attributes within 0x10 to 0xEF, so no cell starts out as
      // a blank, a frame code or attribute 0x07. Cell (10,71), for example, holds 'D' with
      // attribute 0x75, and a shadow cell that was skipped would show up.
      screen.Say(r, c, std::string(1, static_cast<char>('A' + (r + c) % 26)),
                 static_cast<uint8_t>(0x10 + (r * 3 + c) % 0xE0));
    }
  }
  return screen;
}

// Checks every cell against `expect`, given the cell as it was before.
void ExpectCells(const CellGrid& screen, const CellGrid& before,
                 const std::function<Cell(int, int, const Cell&)>& expect,
                 const std::string& label) {
  int wrong = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      // The callback also gets the old cell, so an expectation can say "character kept, attribute
      // changed" or "untouched" without recomputing the pattern.
      Cell want = expect(r, c, before.At(r, c));
      // The count goes up only on a mismatch, because && stops early. The first five bad cells are
      // reported and the loop still runs on, so a wholly wrong screen doesn't flood the log.
      if (screen.At(r, c) != want && ++wrong <= 5) {
        ADD_FAILURE() << label << ": cell (" << r << "," << c << ") is " << int(screen.At(r, c).ch)
                      << "/" << int(screen.At(r, c).attr) << ", want " << int(want.ch) << "/"
                      << int(want.attr);
      }
    }
  }
}

// Both ends are inclusive, so a rectangle with t > b or l > rt contains no cell.
bool In(int r, int c, int t, int l, int b, int rt) { return r >= t && r <= b && c >= l && c <= rt; }

TEST(Shadowbox, FirstMessageBoxGeometry) {
  CellGrid screen = Patterned();
  screen.SetColor("N/W");
  screen.SetCursor(3, 4);
  // Copied after the colour and cursor are set but before the box is drawn, so it is the reference
  // for the saved image, the untouched cells and the restore.
  const CellGrid before = screen;
  std::string saved = SHADOWBOX(screen, 10, 9, 12, 70, 0, 7);
  // The saved image reaches one row below and one column right of the box, to take in the shadow:
  // rows 10 to 13 and columns 9 to 71, 4 by 63 cells at two bytes each, 504 bytes.
  EXPECT_EQ(saved, before.SaveScreen(10, 9, 13, 71));
  EXPECT_EQ(saved.size(), 4u * 63u * 2u);
  ExpectCells(
      screen, before,
      [](int r, int c, const Cell& old) {
        // The box takes the current colour, N/W, which is 0x70; the final argument, 7, colours
        // only the shadow.
        if (In(r, c, 10, 9, 12, 70)) return Cell{' ', 0x70};
        // The shadow is an L shifted one cell down and right. It changes the attribute and keeps
        // the character underneath.
        if ((c == 71 && r >= 11 && r <= 13) || (r == 13 && c >= 10 && c <= 71))
          return Cell{old.ch, 0x07};
        return old;  // (10,71) and (13,9) among them
      },
      "box 10,9,12,70");
  EXPECT_EQ(screen.At(10, 71), before.At(10, 71));
  EXPECT_EQ(screen.At(13, 9), before.At(13, 9));
  EXPECT_EQ(screen.Row(), 3);
  EXPECT_EQ(screen.Col(), 4);
  screen.RestScreen(10, 9, 13, 71, saved);
  EXPECT_EQ(screen.cells(), before.cells());
}

TEST(Shadowbox, Frames) {
  struct FrameCase {
    int n;
    // Corners run clockwise from the top left, then come the horizontal and vertical edges, as
    // character codes.
    uint8_t tl, tr, br, bl, h, v;
  };
  const FrameCase cases[] = {
      {1, 218, 191, 217, 192, 196, 179},
      {2, 201, 187, 188, 200, 205, 186},
  };
  for (const FrameCase& f : cases) {
    CellGrid screen = Patterned();
    screen.SetColor("W+/B");
    const CellGrid before = screen;
    std::string saved = SHADOWBOX(screen, 10, 9, 12, 70, f.n, 7);
    ExpectCells(
        screen, before,
        [&](int r, int c, const Cell& old) {
          if (In(r, c, 10, 9, 12, 70)) {
            uint8_t ch = ' ';
            // Rows are tested before columns so that the corners, which lie on both, get their own
            // codes instead of the vertical edge.
            if (r == 10)
              ch = c == 9 ? f.tl : c == 70 ? f.tr : f.h;
            else if (r == 12)
              ch = c == 9 ? f.bl : c == 70 ? f.br : f.h;
            else if (c == 9 || c == 70)
              ch = f.v;
            return Cell{ch, 0x1F};
          }
          if ((c == 71 && r >= 11 && r <= 13) || (r == 13 && c >= 10 && c <= 71))
            return Cell{old.ch, 0x07};
          return old;
        },
        "frame " + std::to_string(f.n));
    screen.RestScreen(10, 9, 13, 71, saved);
    EXPECT_EQ(screen.cells(), before.cells());
  }
}

TEST(Shadowbox, OtherFrameNumbersDrawNone) {
  for (int n : {0, 3, -1, 7}) {
    // Two equal screens are needed, as each call draws on its own and the result for n is compared
    // with that for 0.
    CellGrid a = Patterned(), b = Patterned();
    SHADOWBOX(a, 2, 2, 6, 20, n, 0x4E);
    SHADOWBOX(b, 2, 2, 6, 20, 0, 0x4E);
    EXPECT_EQ(a.cells(), b.cells()) << n;
  }
}

TEST(Shadowbox, FillCharacterForEveryCode) {
  for (int code = 0; code < 256; ++code) {
    CellGrid screen = Patterned();
    const CellGrid before = screen;
    // Built by length, so code 0 is a real first character and not the end of the string. The text
    // added after it must have no effect.
    std::string fill(1, static_cast<char>(code));
    fill += "ignored";
    std::string saved = SHADOWBOX(screen, 5, 5, 7, 15, 0, 0x3C, fill);
    ExpectCells(
        screen, before,
        [&](int r, int c, const Cell& old) {
          // The box must be tested first, because it overlaps the shifted rectangle below in rows
          // 6 to 7, columns 6 to 15. What remains of that rectangle is the shadow, which here
          // takes the fill character as well as the attribute.
          if (In(r, c, 5, 5, 7, 15)) return Cell{' ', 0x07};
          if (In(r, c, 6, 6, 8, 16)) return Cell{static_cast<uint8_t>(code), 0x3C};
          return old;
        },
        "fill " + std::to_string(code));
    screen.RestScreen(5, 5, 8, 16, saved);
    EXPECT_EQ(screen.cells(), before.cells()) << code;
  }
}

TEST(Shadowbox, EmptyFillWritesCodeZero) {
  CellGrid screen = Patterned();
  // An empty fill is not the same as leaving the argument out: the shadow characters are
  // overwritten with code 0 instead of being kept. The cells checked are the corner and both far
  // ends of the L.
  SHADOWBOX(screen, 5, 5, 7, 15, 0, 0x3C, std::string_view());
  EXPECT_EQ(screen.At(8, 16), (Cell{0, 0x3C}));
  EXPECT_EQ(screen.At(6, 16), (Cell{0, 0x3C}));
  EXPECT_EQ(screen.At(8, 6), (Cell{0, 0x3C}));
}

TEST(Shadowbox, ReachingOutsideTheScreenIsClipped) {
  CellGrid screen = Patterned();
  const CellGrid before = screen;
  // The shadow would fall in row 25 and column 80, both off the screen, so only the box itself may
  // change. The restore below passes the same overhanging bounds.
  std::string saved = SHADOWBOX(screen, 22, 70, 24, 79, 2, 7);
  ExpectCells(
      screen, before,
      [](int r, int c, const Cell& old) {
        if (In(r, c, 22, 70, 24, 79)) {
          uint8_t ch = ' ';
          if (r == 22)
            ch = c == 70 ? 201 : c == 79 ? 187 : 205;
          else if (r == 24)
            ch = c == 70 ? 200 : c == 79 ? 188 : 205;
          else if (c == 70 || c == 79)
            ch = 186;
          return Cell{ch, 0x07};
        }
        return old;
      },
      "corner box");
  screen.RestScreen(22, 70, 25, 80, saved);
  EXPECT_EQ(screen.cells(), before.cells());
}

struct AttCase {
  const char* label;
  int top, left, bottom, right, attribute;
  // No value selects the ATT call without text, which keeps the characters.
  std::optional<std::string> text;
  int t, l, b, r;  // the cells expected to change; t > b when none
};

TEST(Att, Cases) {
  // As unsigned 16-bit numbers, -1 is 65535. A top of -1 is therefore below a bottom of 3 and
  // nothing changes, while a bottom of -1 lies past the last row and is clipped to 24.
  const AttCase cases[] = {
      {"one cell", 4, 7, 4, 7, 0x1E, std::nullopt, 4, 7, 4, 7},
      {"one cell with text", 4, 7, 4, 7, 0x1E, "Q", 4, 7, 4, 7},
      {"top above bottom", 5, 0, 4, 79, 0x1E, std::nullopt, 1, 0, 0, 0},
      {"left right of right", 0, 9, 24, 8, 0x1E, "x", 1, 0, 0, 0},
      {"rectangle", 2, 3, 5, 30, 0x4F, std::nullopt, 2, 3, 5, 30},
      {"high bits of the attribute dropped", 2, 3, 2, 3, 0x1234, std::nullopt, 2, 3, 2, 3},
      {"past the bottom right", 20, 70, 40, 200, 0x2A, "#", 20, 70, 24, 79},
      {"whole screen", 0, 0, 24, 79, 0x70, std::nullopt, 0, 0, 24, 79},
      // Bounds compare as unsigned 16-bit numbers: a negative top or left is a very large one.
      {"negative top", -1, 0, 3, 3, 0x2A, std::nullopt, 1, 0, 0, 0},
      {"negative left", 0, -1, 3, 3, 0x2A, "z", 1, 0, 0, 0},
      {"negative bottom", 20, 78, -1, 79, 0x2A, std::nullopt, 20, 78, 24, 79},
  };
  for (const AttCase& c : cases) {
    CellGrid screen = Patterned();
    screen.SetColor("GR+/R");
    screen.SetCursor(9, 9);
    const CellGrid before = screen;
    if (c.text) {
      ATT(screen, c.top, c.left, c.bottom, c.right, c.attribute, *c.text);
    } else {
      ATT(screen, c.top, c.left, c.bottom, c.right, c.attribute);
    }
    // Only the low byte counts: 0x1234 gives 0x34.
    uint8_t attr = static_cast<uint8_t>(c.attribute & 0xFF);
    ExpectCells(
        screen, before,
        [&](int r, int col, const Cell& old) {
          // Cases that expect no change use t = 1 and b = 0, which no row satisfies, so every cell
          // must equal its old value.
          if (!In(r, col, c.t, c.l, c.b, c.r)) return old;
          return Cell{c.text ? static_cast<uint8_t>((*c.text)[0]) : old.ch, attr};
        },
        c.label);
    // ATT must leave the cursor where it was set before the call.
    EXPECT_EQ(screen.Row(), 9) << c.label;
    EXPECT_EQ(screen.Col(), 9) << c.label;
  }
}

TEST(Att, AttributeFormKeepsTheCharacter) {
  CellGrid screen;
  screen.Say(0, 0, "A", 0x70);
  ATT(screen, 0, 0, 0, 0, 7);
  EXPECT_EQ(screen.At(0, 0), (Cell{'A', 0x07}));
}

TEST(Att, SavedRegionRestoredCarriesNoTrace) {
  CellGrid screen = Patterned();
  const CellGrid before = screen;
  std::string image = screen.SaveScreen(3, 3, 9, 40);
  ATT(screen, 3, 3, 9, 40, 0x07, "\xdb");
  // The rectangle must be the one given to SaveScreen, since the image is laid out for that size.
  // Both character and attribute have to come back, as ATT replaced both.
  screen.RestScreen(3, 3, 9, 40, image);
  EXPECT_EQ(screen.cells(), before.cells());
}

}  // namespace
