// SHADOWBOX and ATT: a blanked box with a drop shadow over the screen, and the attribute fill that
// shades the shadow straight in the cell store.
#include "screen/shadowbox.h"

#include <algorithm>
#include <cstdint>

#include "runtime/console/cell_grid.h"

namespace {

// The fill itself: bounds are compared as unsigned 16-bit numbers (so a negative coordinate counts
// as a very large one), then cut to the screen; one pass over the cells, no screen call per cell.
void Fill(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute,
          const uint8_t* ch) {
  uint16_t t = static_cast<uint16_t>(top), b = static_cast<uint16_t>(bottom);
  uint16_t l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  if (t > b || l > r) return;
  int last_row = std::min<int>(b, console::kRows - 1);
  int last_col = std::min<int>(r, console::kCols - 1);
  uint8_t attr = static_cast<uint8_t>(attribute & 0xFF);
  auto& cells = screen.cells();
  for (int row = t; row <= last_row; ++row) {
    console::Cell* cell = cells.data() + row * console::kCols;
    for (int col = l; col <= last_col; ++col) {
      if (ch != nullptr) cell[col].ch = *ch;
      cell[col].attr = attr;
    }
  }
}

}  // namespace

void ATT(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute) {
  Fill(screen, top, left, bottom, right, attribute, nullptr);
}

void ATT(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute,
         std::string_view text) {
  // The empty text writes character code 0.
  uint8_t ch = text.empty() ? 0 : static_cast<uint8_t>(text.front());
  Fill(screen, top, left, bottom, right, attribute, &ch);
}

std::string SHADOWBOX(console::CellGrid& screen, int t, int l, int b, int r, int n, int c,
                      std::optional<std::string_view> f) {
  std::string scrstr = screen.SaveScreen(t, l, b + 1, r + 1);
  if (f) {
    ATT(screen, t + 1, l + 1, b + 1, r + 1, c, *f);
  } else {
    ATT(screen, t + 1, l + 1, b + 1, r + 1, c);
  }
  screen.Blank(t, l, b, r);
  if (n == 1) screen.Frame(t, l, b, r, console::FrameStyle::kSingle);
  if (n == 2) screen.Frame(t, l, b, r, console::FrameStyle::kDouble);
  return scrstr;
}
