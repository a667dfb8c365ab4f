// A box with a drop shadow over the current screen, and the attribute fill it shades with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {
class CellGrid;
}

// Saves rows t..b+1, columns l..r+1, shades the shadow (the rectangle one row down and one column
// right) with attribute `c` (and the first character of `f` when given), blanks the box in the
// current colour, frames it (n = 1 single, n = 2 double, otherwise none), and returns the saved
// image.
std::string SHADOWBOX(console::CellGrid& screen, int t, int l, int b, int r, int n, int c,
                      std::optional<std::string_view> f = std::nullopt);

// Writes the attribute (and, in the second form, the first character of `text`) into every cell of
// the rectangle, straight into the cell store, clipped to the screen.
void ATT(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute);
void ATT(console::CellGrid& screen, int top, int left, int bottom, int right, int attribute,
         std::string_view text);
