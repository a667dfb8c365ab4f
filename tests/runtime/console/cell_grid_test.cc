// The cell store: colour texts, positioned text and its clipping, blanks, frames, saved images.
#include "runtime/console/cell_grid.h"

#include <string>

#include <gtest/gtest.h>

namespace console {
namespace {

// Exercises a grid of 25 rows by 80 columns, where a cell pairs a character byte with a colour
// attribute byte. Tables first pin how colour text becomes attributes, because the later tests
// read those attributes back from the cells. A test builds its own CellGrid, sets the colour first
// where the colour matters, draws, and then inspects cells, row text or cursor. Coordinates partly
// or wholly off the screen come up repeatedly: drawing is cut to the visible part and the cursor
// is kept on the grid.
struct PairCase {
  const char* text;
  uint8_t attr;
};

TEST(ColourPair, ParsesToTheAttribute) {
  const PairCase cases[] = {
      {"W+/N", 0x0F},  {"N/W", 0x70},  {"N+/W", 0x78}, {"W/N", 0x07},  {"GR+/B", 0x1E},
      {"BG/R", 0x43},  {"GB/R", 0x43}, {"RB/G", 0x25}, {"B/BG", 0x31}, {"G/N", 0x02},
      {"R/W", 0x74},   {"W*/B", 0x97}, {"W/B*", 0x97}, {"w+/n", 0x0F}, {" W+ / N ", 0x0F},
      {"R", 0x04},     {"/W", 0x70},   {"X/W", 0x70},  {"U/N", 0x01},  {"N/N", 0x00},
      {"W+*/R", 0xCF},
  };
  for (const PairCase& c : cases) EXPECT_EQ(ParseColourPair(c.text), c.attr) << c.text;
}

struct SettingCase {
  const char* text;
  uint8_t standard;
  uint8_t enhanced;
};

// The two pairs fall back independently: an absent or empty one takes its own default, 0x07 for
// standard and 0x70 for enhanced, whatever the other says.
TEST(ColourSetting, StandardThenEnhanced) {
  const SettingCase cases[] = {
      {"", 0x07, 0x70},
      {"W+/N", 0x0F, 0x70},  // no enhanced pair: the default one stays
      {"W+/N, N/W                   ", 0x0F, 0x70},
      {"GR+/B,W+/R", 0x1E, 0x4F},
      {"  N/W ,  W+/N  ", 0x70, 0x0F},
      {",N/W", 0x07, 0x70},  // an empty standard pair keeps the default
      {"N/W,", 0x70, 0x70},
      {"W/B,GR+/R,N,N,W/B", 0x17, 0x4E},  // pairs after the enhanced one are ignored here
  };
  for (const SettingCase& c : cases) {
    ColourSetting s = ParseColourSetting(c.text);
    EXPECT_EQ(s.standard, c.standard) << c.text;
    EXPECT_EQ(s.enhanced, c.enhanced) << c.text;
    // The text is kept exactly as given, trailing blanks included, because SetColor later hands it
    // back to callers who compare or restore it.
    EXPECT_EQ(s.text, c.text);
  }
}

TEST(SetColor, ReturnsThePreviousTextAndRestoresTheDefault) {
  CellGrid screen;
  EXPECT_EQ(screen.StandardAttr(), 0x07);
  EXPECT_EQ(screen.EnhancedAttr(), 0x70);
  // A new grid has an empty colour text, which stands for the default attributes.
  EXPECT_EQ(screen.SetColor("W+/N, N/W                   "), "");
  EXPECT_EQ(screen.StandardAttr(), 0x0F);
  EXPECT_EQ(screen.SetColor("N/W"), "W+/N, N/W                   ");
  EXPECT_EQ(screen.StandardAttr(), 0x70);
  // N/W names no enhanced pair, so the enhanced attribute is the default 0x70 and not something
  // carried over from the previous setting.
  EXPECT_EQ(screen.EnhancedAttr(), 0x70);
  std::string last = screen.SetColor("");
  EXPECT_EQ(last, "N/W");
  EXPECT_EQ(screen.StandardAttr(), 0x07);
  EXPECT_EQ(screen.EnhancedAttr(), 0x70);
  // A text read back and set again gives the same attributes.
  screen.SetColor("GR+/B,W+/R");
  std::string saved = screen.SetColor("N/W");
  // This is the save and restore idiom: the return value of one SetColor call is the argument of a
  // later one, so both pairs must survive in the text.
  screen.SetColor(saved);
  EXPECT_EQ(screen.Color(), "GR+/B,W+/R");
  EXPECT_EQ(screen.StandardAttr(), 0x1E);
  EXPECT_EQ(screen.EnhancedAttr(), 0x4F);
}

TEST(Say, WritesInTheStandardColourAndMovesTheCursor) {
  CellGrid screen;
  screen.SetColor("W+/N");
  screen.Say(3, 10, "abc");
  EXPECT_EQ(screen.At(3, 10), (Cell{'a', 0x0F}));
  EXPECT_EQ(screen.At(3, 12), (Cell{'c', 0x0F}));
  // Say stops after its last character, and SetColor does not repaint: this untouched cell still
  // has the default 0x07 although the standard colour is now 0x0F.
  EXPECT_EQ(screen.At(3, 13), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.Row(), 3);
  EXPECT_EQ(screen.Col(), 13);
  // An attribute passed to Say overrides the standard colour for this text.
  screen.Say(4, 0, "x", 0x4E);
  EXPECT_EQ(screen.At(4, 0), (Cell{'x', 0x4E}));
  screen.Say(7, 20, "");  // the empty text only places the cursor
  EXPECT_EQ(screen.Row(), 7);
  EXPECT_EQ(screen.Col(), 20);
  // Every byte is a character, none is a control.
  screen.Say(5, 0, std::string("\0\n\xff", 3));
  // The string above is built with an explicit length of 3, since the bare literal would end at
  // its leading zero byte.
  EXPECT_EQ(screen.At(5, 0).ch, 0);
  EXPECT_EQ(screen.At(5, 1).ch, '\n');
  EXPECT_EQ(screen.At(5, 2).ch, 0xFF);
}

struct ClipCase {
  int row, col;
  std::string text;
  int first_col;  // first column written, -1 when nothing is written
  int written;    // number of cells written on that row
};

// Characters left of column 0 are dropped, not shifted: abcd at column -2 loses a and b, and c
// lands in column 0. At the right edge abcd at 78 keeps two cells, and 100 characters at column 0
// fill 80 cells with no spill into another row.
TEST(Say, ClipsToTheScreenWithoutWrapping) {
  const ClipCase cases[] = {
      {0, 78, "abcd", 78, 2}, {24, 79, "xy", 79, 1},
      {10, -2, "abcd", 0, 2}, {25, 0, "abc", -1, 0},
      {-1, 0, "abc", -1, 0},  {3, 80, "abc", -1, 0},
      {3, -10, "abc", -1, 0}, {24, 0, std::string(100, 'q'), 0, 80},
  };
  for (const ClipCase& c : cases) {
    CellGrid screen;
    // The attribute 0x1F differs from the default 0x07, so a written cell is told apart from an
    // untouched one whatever its character.
    screen.Say(c.row, c.col, c.text, 0x1F);
    int changed = 0, first = -1;
    for (int r = 0; r < kRows; ++r) {
      for (int col = 0; col < kCols; ++col) {
        if (screen.At(r, col) != Cell{}) {
          EXPECT_EQ(r, c.row) << c.text;
          if (first < 0) first = col;
          ++changed;
        }
      }
    }
    EXPECT_EQ(first, c.first_col) << c.row << "," << c.col;
    EXPECT_EQ(changed, c.written) << c.row << "," << c.col;
    // The cursor must stay on the grid even when the text began or ended outside it, as with row
    // 25 or the 100 characters.
    EXPECT_GE(screen.Row(), 0);
    EXPECT_LT(screen.Row(), kRows);
    EXPECT_GE(screen.Col(), 0);
    EXPECT_LT(screen.Col(), kCols);
  }
}

TEST(Clear, BlanksInTheStandardColourAndHomesTheCursor) {
  CellGrid screen;
  screen.Say(5, 5, "text");
  screen.SetColor("W/B");
  screen.Clear();
  // The attribute changes in the whole grid, not just where text stood, because Clear writes cells
  // in the colour set just before.
  for (const Cell& cell : screen.cells()) EXPECT_EQ(cell, (Cell{' ', 0x17}));
  EXPECT_EQ(screen.Row(), 0);
  EXPECT_EQ(screen.Col(), 0);
}

TEST(ClearToEndOfRow, BlanksOnlyTheRestOfThatRow) {
  CellGrid screen;
  for (int r = 0; r < kRows; ++r) screen.Say(r, 0, std::string(80, '#'));
  screen.SetColor("N/W");
  screen.ClearToEndOfRow(6, 70);
  EXPECT_EQ(screen.RowText(6), std::string(70, '#') + std::string(10, ' '));
  EXPECT_EQ(screen.At(6, 70).attr, 0x70);
  // The cell just left of the start keeps both its character and its old attribute, so the
  // blanking covers columns 70 to 79, ten cells.
  EXPECT_EQ(screen.At(6, 69), (Cell{'#', 0x07}));
  EXPECT_EQ(screen.RowText(5), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(7), std::string(80, '#'));
  screen.ClearToEndOfRow(30, 0);  // off the screen: nothing
  screen.ClearToEndOfRow(7, -5);  // from the row's start
  EXPECT_EQ(screen.RowText(7), std::string(80, ' '));
}

// Both corners belong to the rectangle: rows 2 to 4 and columns 3 to 6 make 12 cells. The second
// call is cut to rows 20 to 24 and columns 75 to 79, and the third leaves the single cell 0,0.
TEST(Blank, FillsTheRectangleClipped) {
  CellGrid screen;
  for (int r = 0; r < kRows; ++r) screen.Say(r, 0, std::string(80, '#'));
  screen.SetColor("N/W");
  screen.Blank(2, 3, 4, 6);
  screen.Blank(20, 75, 40, 200);
  screen.Blank(-5, -5, 0, 0);
  screen.Blank(10, 10, 9, 20);  // empty
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      bool inside =
          (r >= 2 && r <= 4 && c >= 3 && c <= 6) || (r >= 20 && c >= 75) || (r == 0 && c == 0);
      EXPECT_EQ(screen.At(r, c), (inside ? Cell{' ', 0x70} : Cell{'#', 0x07})) << r << "," << c;
    }
  }
}

// The frame is five columns wide and four rows high, drawn over a field of dots. Seven columns
// from 19 are read so that one dot on either side shows that nothing leaks out, while the dots
// between the sides show that the inside is not blanked.
TEST(Frame, DrawsTheOuterCellsOnly) {
  struct Style {
    FrameStyle style;
    const char* top;
    const char* middle;
    const char* bottom;
  };
  const Style styles[] = {
      {FrameStyle::kSingle, "\xda\xc4\xc4\xc4\xbf", "\xb3...\xb3", "\xc0\xc4\xc4\xc4\xd9"},
      {FrameStyle::kDouble, "\xc9\xcd\xcd\xcd\xbb", "\xba...\xba", "\xc8\xcd\xcd\xcd\xbc"},
  };
  for (const Style& s : styles) {
    CellGrid screen;
    for (int r = 0; r < kRows; ++r) screen.Say(r, 0, std::string(80, '.'));
    screen.SetColor("N/W");
    screen.Frame(10, 20, 13, 24, s.style);
    EXPECT_EQ(screen.RowText(9).substr(19, 7), ".......");
    EXPECT_EQ(screen.RowText(10).substr(19, 7), std::string(".") + s.top + ".");
    EXPECT_EQ(screen.RowText(11).substr(19, 7), std::string(".") + s.middle + ".");
    EXPECT_EQ(screen.RowText(12).substr(19, 7), std::string(".") + s.middle + ".");
    EXPECT_EQ(screen.RowText(13).substr(19, 7), std::string(".") + s.bottom + ".");
    EXPECT_EQ(screen.RowText(14).substr(19, 7), ".......");
    EXPECT_EQ(screen.At(10, 20).attr, 0x70);
    EXPECT_EQ(screen.At(12, 24).attr, 0x70);
    EXPECT_EQ(screen.At(11, 21), (Cell{'.', 0x07}));  // inside untouched
  }
}

TEST(Frame, ReachingOutsideTheScreenIsClipped) {
  CellGrid screen;
  // A side that lies off the screen is left out, not pulled in to the edge, so nothing is drawn
  // here.
  screen.Frame(-3, -3, 30, 100, FrameStyle::kDouble);  // every side off the screen
  for (const Cell& cell : screen.cells()) EXPECT_EQ(cell, Cell{});
  screen.Frame(20, 70, 27, 85, FrameStyle::kSingle);
  EXPECT_EQ(screen.At(20, 70).ch, 0xDA);
  // The right side is at column 85, so the last visible cell of the top row is a plain horizontal
  // line and not a corner. Likewise row 24 shows the left side, not the bottom corner, which is at
  // row 27.
  EXPECT_EQ(screen.At(20, 79).ch, 0xC4);
  EXPECT_EQ(screen.At(24, 70).ch, 0xB3);
  EXPECT_EQ(screen.At(24, 71).ch, ' ');
}

TEST(SaveScreen, TwoBytesACellRowByRow) {
  CellGrid screen;
  screen.Say(1, 2, "ab", 0x1E);
  screen.Say(2, 2, "cd", 0x70);
  std::string image = screen.SaveScreen(1, 2, 2, 3);
  // A cell is stored as its character, then its attribute. The literals are split because a hex
  // escape takes in all hex digits that follow, so a b right after \x1e would become part of the
  // number.
  EXPECT_EQ(image, std::string("a\x1e"
                               "b\x1e"
                               "c\x70"
                               "d\x70"));
  EXPECT_EQ(screen.SaveScreen(0, 0, 24, 79).size(), 80u * 25u * 2u);
  EXPECT_EQ(screen.SaveScreen(5, 5, 4, 10), "");
  EXPECT_EQ(screen.SaveScreen(5, 5, 5, 4), "");
}

TEST(RestScreen, GivesBackTheSavedCellsCellForCell) {
  CellGrid screen;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      // The character wraps at 256 while the attribute reaches at most 24 * 7 + 79 = 247, so
      // neighbouring cells differ and a shifted or transposed restore would show.
      screen.Say(r, c, std::string(1, static_cast<char>(r * kCols + c)),
                 static_cast<uint8_t>(r * 7 + c));
    }
  }
  CellGrid before = screen;
  std::string image = screen.SaveScreen(9, 21, 14, 59);
  screen.SetColor("W+/R");
  screen.Blank(0, 0, 24, 79);
  screen.RestScreen(9, 21, 14, 59, image);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      bool inside = r >= 9 && r <= 14 && c >= 21 && c <= 59;
      // Inside the rectangle the old character and attribute both return, although the current
      // colour is W+/R; outside, the blanks in 0x4F must remain.
      EXPECT_EQ(screen.At(r, c), (inside ? before.At(r, c) : Cell{' ', 0x4F})) << r << "," << c;
    }
  }
}

TEST(RestScreen, NeverWritesOutsideTheStore) {
  CellGrid screen;
  std::string full(80 * 25 * 2 * 4, 'Z');
  screen.RestScreen(-10, -10, 100, 200, full);  // cut to the screen: every cell, nothing more
  for (const Cell& cell : screen.cells()) EXPECT_EQ(cell, (Cell{'Z', 'Z'}));
  // A rectangle partly off the screen round-trips on its visible part.
  CellGrid other;
  other.Say(24, 76, "wxyz", 0x2A);
  std::string image = other.SaveScreen(23, 76, 26, 83);
  // Only the visible rows 23 and 24 and columns 76 to 79 are saved, 16 bytes. RestScreen must
  // therefore cut the rectangle in the same way before it consumes bytes, or the rows would go out
  // of step.
  EXPECT_EQ(image.size(), 2u * 4u * 2u);
  other.Blank(0, 0, 24, 79);
  other.RestScreen(23, 76, 26, 83, image);
  EXPECT_EQ(other.RowText(24).substr(76), "wxyz");
  // A short or odd-sized image restores what it holds and stops.
  CellGrid third;
  third.RestScreen(0, 0, 0, 79,
                   std::string("a\x01"
                               "b",
                               3));
  EXPECT_EQ(third.At(0, 0), (Cell{'a', 0x01}));
  // The third byte is a character without its attribute, so that cell is left alone.
  EXPECT_EQ(third.At(0, 1), Cell{});
  third.RestScreen(5, 5, 4, 4, full);  // empty rectangle
  third.RestScreen(30, 0, 40, 79, full);
  EXPECT_EQ(third.RowText(5), std::string(80, ' '));
}

TEST(Cursor, KeptOnTheScreen) {
  CellGrid screen;
  screen.SetCursor(12, 40);
  EXPECT_EQ(screen.Row(), 12);
  EXPECT_EQ(screen.Col(), 40);
  // Each coordinate is clamped on its own: row -1 becomes 0 and column 99 becomes 79.
  screen.SetCursor(-1, 99);
  EXPECT_EQ(screen.Row(), 0);
  EXPECT_EQ(screen.Col(), 79);
  screen.SetCursorVisible(false);
  EXPECT_FALSE(screen.CursorVisible());
}

}  // namespace
}  // namespace console
