// The PC attribute to curses colour mapping.
#include "runtime/console/curses_colours.h"

namespace console {
namespace {

int Colours(ColourDepth depth) { return depth == ColourDepth::kSixteen ? 16 : 8; }

}  // namespace

int CursesColour(int pc_colour, ColourDepth depth) {
  // curses numbers its colours black, red, green, yellow, blue, magenta, cyan, white.
  static constexpr int kFromPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = kFromPc[pc_colour & 7];
  return depth == ColourDepth::kSixteen && (pc_colour & 8) ? base + 8 : base;
}

int PairNumber(int fg, int bg, ColourDepth depth) {
  const int n = Colours(depth);
  return bg * n + (n - 1 - fg);
}

int PairsNeeded(ColourDepth depth) {
  const int n = Colours(depth);
  return n * n;
}

void PairColours(int pair, ColourDepth depth, int* fg, int* bg) {
  const int n = Colours(depth);
  *bg = pair / n;
  *fg = n - 1 - pair % n;
}

CursesLook LookOf(uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  CursesLook look;
  switch (depth) {
    case ColourDepth::kSixteen:
      look.pair = PairNumber(fg, bg, depth);
      break;
    case ColourDepth::kEight:
      look.pair = PairNumber(fg & 7, bg & 7, depth);
      look.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kNone:
      // The light-background family (70h: black on light grey) in reverse video.
      look.reverse = (bg & 7) != 0;
      look.bold = (fg & 8) != 0;
      break;
  }
  return look;
}

}  // namespace console
