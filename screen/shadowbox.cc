// SHADOWBOX and ATT: a blanked box with a drop shadow over the screen, and the attribute fill that
// shades the shadow in the cell store.
#include "screen/shadowbox.h"

#include <cstdint>
#include <optional>

#include "runtime/console/cell_grid.h"

namespace {

// Bounds are compared as unsigned 16-bit numbers (so a negative coordinate counts as a very large
// one); the grid cuts what remains to the screen.
void Fill(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute,
          std::optional<uint8_t> ch) {
  uint16_t t = static_cast<uint16_t>(top), b = static_cast<uint16_t>(bottom);
  uint16_t l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  if (t > b || l > r) return;
  screen.Fill(t, l, b, r, static_cast<uint8_t>(attribute & 0xFF), ch);
}

}  // namespace

void ATT(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute) {
  Fill(screen, top, left, bottom, right, attribute, std::nullopt);
}

void ATT(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute,
         std::string_view text) {
  // The empty text writes character code 0.
  uint8_t ch = text.empty() ? 0 : static_cast<uint8_t>(text.front());
  Fill(screen, top, left, bottom, right, attribute, ch);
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
