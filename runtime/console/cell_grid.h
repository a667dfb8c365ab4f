// The one screen: an 80 x 25 store of cells (a code page 437 character and a PC attribute each),
// with the current colour setting and the cursor. Every drawing routine works on this store; a
// terminal only shows it. Writes outside the screen are clipped, never stored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// The default colour setting: light grey on black, and black on light grey for the enhanced pair.
inline constexpr uint8_t kDefaultStandardAttr = 0x07;
inline constexpr uint8_t kDefaultEnhancedAttr = 0x70;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kDefaultStandardAttr;  // background in the high four bits, foreground in the low
  bool operator==(const Cell&) const = default;
};

enum class FrameStyle { kSingle, kDouble };

// A colour setting such as "W+/N, N/W": the standard pair, then the enhanced pair after a comma.
struct ColourSetting {
  std::string text;  // as set (the empty text stands for the default)
  uint8_t standard = kDefaultStandardAttr;
  uint8_t enhanced = kDefaultEnhancedAttr;
};
// Parses a colour setting text; the empty text gives the default. Unknown letters count as black.
ColourSetting ParseColourSetting(std::string_view text);
// One colour pair such as "W+/N" as an attribute byte.
uint8_t ParseColourPair(std::string_view pair);

class CellGrid {
 public:
  CellGrid();

  // --- colours
  // Sets the colour setting; "" restores the default. Returns the previous setting's text.
  std::string SetColor(std::string_view setting);
  const std::string& Color() const { return colour_.text; }
  uint8_t StandardAttr() const { return colour_.standard; }
  uint8_t EnhancedAttr() const { return colour_.enhanced; }

  // --- drawing, in the standard colour unless an attribute is given
  void Clear();  // the whole screen blank; cursor to (0, 0)
  // Writes `text` at (row, col), without wrapping; the cursor ends just after it (kept on the
  // screen: at most column 79).
  void Say(int row, int col, std::string_view text);
  void Say(int row, int col, std::string_view text, uint8_t attr);
  void ClearToEndOfRow(int row, int col);
  void Blank(int top, int left, int bottom, int right);
  // Draws the frame on the rectangle's outer cells only.
  void Frame(int top, int left, int bottom, int right, FrameStyle style);
  // Sets the attribute of the rectangle's cells (and their character, when `ch` is given),
  // leaving the rest as it is: how a shadow shades what lies under it.
  void Fill(int top, int left, int bottom, int right, uint8_t attr,
            std::optional<uint8_t> ch = std::nullopt);
  // Writes `text` at the cursor as a teletype would, in the standard colour: CR goes to column 0,
  // LF to the next row, a full row wraps, and below the last row the screen scrolls up a row.
  void Teletype(std::string_view text);

  // Saved image of a rectangle: two bytes a cell (character, attribute), row by row. A rectangle
  // reaching outside the screen is cut to the screen by both calls alike; RestScreen writes no
  // more cells than the image holds.
  std::string SaveScreen(int top, int left, int bottom, int right) const;
  void RestScreen(int top, int left, int bottom, int right, std::string_view image);

  // --- cursor
  int Row() const { return row_; }
  int Col() const { return col_; }
  void SetCursor(int row, int col);  // kept on the screen
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  bool CursorVisible() const { return cursor_visible_; }

  // --- what the store holds, for the terminals that show it
  const std::array<Cell, kRows * kCols>& cells() const { return cells_; }
  const Cell& At(int row, int col) const { return cells_[row * kCols + col]; }

  // For tests and terminals: the characters of one row as bytes.
  std::string RowText(int row) const;

 private:
  std::array<Cell, kRows * kCols> cells_;
  ColourSetting colour_;
  int row_ = 0;
  int col_ = 0;
  bool cursor_visible_ = true;
};

}  // namespace console
