// How a PC attribute byte is shown on a curses terminal: colour pair numbers for 16 or 8
// colours, bold for bright colours on 8, reverse video without colours. No I/O here.
#pragma once

#include <cstdint>

namespace console {

// What the terminal offers.
enum class ColourDepth { kNone, kEight, kSixteen };

// The curses colour number of a PC colour (0-15, PC order black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones) on a terminal of `depth`.
int CursesColour(int pc_colour, ColourDepth depth);

struct CursesLook {
  int pair = 0;  // colour pair number (0 without colours)
  bool bold = false;
  bool reverse = false;
};

// The look of an attribute (background in the high four bits, the blink bit meaning a bright
// background, foreground in the low four).
CursesLook LookOf(uint8_t attr, ColourDepth depth);

// Colour pairs: with N colours (8 or 16), the pair of foreground f and background b is
// b * N + (N - 1 - f), so that pair 0, which curses reserves, is light grey (N = 8) or white
// (N = 16) on black and can be set through assume_default_colors. Pairs needed: N * N.
int PairNumber(int fg, int bg, ColourDepth depth);
int PairsNeeded(ColourDepth depth);
// The foreground and background PC colours of a pair number.
void PairColours(int pair, ColourDepth depth, int* fg, int* bg);

}  // namespace console
