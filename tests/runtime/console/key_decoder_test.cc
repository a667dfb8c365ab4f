// Key decoding, the code page 437 glyph table and the colour mapping of the terminal backend.
#include "runtime/console/key_decoder.h"

#include <clocale>
#include <cwchar>
#include <set>

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "runtime/console/cp437.h"
#include "runtime/console/curses_colours.h"
#include "runtime/console/keys.h"

namespace console {
namespace {

struct CursesCase {
  int code;
  int key;
};

TEST(KeyDecoderTest, CursesKeyCodes) {
  const ExtendedKeyCodes extended{600, 601, 602, 603};
  const CursesCase cases[] = {
      {KEY_UP, key::kUp},
      {KEY_DOWN, key::kDown},
      {KEY_LEFT, key::kLeft},
      {KEY_RIGHT, key::kRight},
      {KEY_HOME, key::kHome},
      {KEY_END, key::kEnd},
      {KEY_IC, key::kIns},
      {KEY_DC, key::kDel},
      {KEY_PPAGE, key::kPgUp},
      {KEY_NPAGE, key::kPgDn},
      {KEY_BACKSPACE, key::kBackspace},
      {KEY_ENTER, key::kEnter},
      {KEY_F(1), key::kF1},
      {KEY_F(2), -1},
      {KEY_F(3), key::kF3},
      {KEY_F(8), key::kF8},
      {KEY_F(10), -9},
      {KEY_F(11), 0},
      {KEY_A1, key::kHome},
      {KEY_C3, key::kPgDn},
      {600, key::kCtrlPgUp},
      {601, key::kCtrlPgDn},
      {602, key::kCtrlHome},
      {603, key::kCtrlEnd},
      {KEY_MOUSE, 0},
  };
  for (const CursesCase& c : cases) {
    EXPECT_EQ(DecodeCursesKey(c.code, extended), c.key) << "curses code " << c.code;
  }
  EXPECT_EQ(DecodeCursesKey(600, ExtendedKeyCodes{}), 0);  // not reported by this terminal
}

TEST(KeyDecoderTest, TypedCharacters) {
  const struct {
    char32_t ch;
    int key;
  } cases[] = {
      {'a', 'a'}, {'Y', 'Y'}, {' ', ' '},   {'~', '~'},   {127, 8},     {8, 8},
      {13, 13},   {10, 13},   {9, 9},       {27, 27},     {1, 1},       {3, 3},
      {26, 26},   {0, 0},     {U'é', 0x82}, {U'Ç', 0x80}, {U'ß', 0xE1}, {U'€', 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCharacter(c.ch), c.key) << "character " << static_cast<int>(c.ch);
  }
}

TEST(KeyDecoderTest, EscapeSequencesCursesLeft) {
  const struct {
    const char* rest;
    int key;
  } cases[] = {
      {"[A", key::kUp},
      {"OB", key::kDown},
      {"[1~", key::kHome},
      {"[4~", key::kEnd},
      {"[H", key::kHome},
      {"OF", key::kEnd},
      {"[2~", key::kIns},
      {"[3~", key::kDel},
      {"[5~", key::kPgUp},
      {"[6~", key::kPgDn},
      {"[5;5~", key::kCtrlPgUp},
      {"[6;5~", key::kCtrlPgDn},
      {"[1;5H", key::kCtrlHome},
      {"[1;5F", key::kCtrlEnd},
      {"OP", key::kF1},
      {"OR", key::kF3},
      {"[11~", key::kF1},
      {"[19~", key::kF8},
      {"[21~", -9},
      {"[99~", 0},
      {"[Z", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEscapeSequence(c.rest), c.key) << c.rest;
}

TEST(KeyDecoderTest, EscapeSequenceEnds) {
  EXPECT_FALSE(EscapeSequenceComplete("["));
  EXPECT_FALSE(EscapeSequenceComplete("[1;5"));
  EXPECT_TRUE(EscapeSequenceComplete("[1;5H"));
  EXPECT_TRUE(EscapeSequenceComplete("[6~"));
  EXPECT_FALSE(EscapeSequenceComplete("O"));
  EXPECT_TRUE(EscapeSequenceComplete("OP"));
}

TEST(Cp437Test, EveryCodeIsAPrintableGlyphOfOneColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(code));
    EXPECT_GE(glyph, 0x20u) << code;  // never a control character
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << code;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << code;
    if (code != 0 && code != 0x20) {
      EXPECT_TRUE(seen.insert(glyph).second) << code;
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437Test, BoxDrawingGlyphsAndFallbacks) {
  const struct {
    uint8_t code;
    char32_t glyph;
    char letter;
  } cases[] = {
      {0xC9, U'╔', 'l'}, {0xBB, U'╗', 'k'}, {0xC8, U'╚', 'm'}, {0xBC, U'╝', 'j'}, {0xCD, U'═', 'q'},
      {0xBA, U'║', 'x'}, {0xDA, U'┌', 'l'}, {0xBF, U'┐', 'k'}, {0xC0, U'└', 'm'}, {0xD9, U'┘', 'j'},
      {0xC4, U'─', 'q'}, {0xB3, U'│', 'x'}, {0xC7, U'╟', 't'}, {0xB6, U'╢', 'u'}, {0xC5, U'┼', 'n'},
      {0xCA, U'╩', 'v'}, {0xCB, U'╦', 'w'}, {0xDB, U'█', '0'}, {0xB1, U'▒', 'a'}, {0x01, U'☺', 0},
      {0x7F, U'⌂', 0},   {0x82, U'é', 0},   {'A', U'A', 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437Glyph(c.code), c.glyph) << static_cast<int>(c.code);
    EXPECT_EQ(Cp437LineLetter(c.code), c.letter) << static_cast<int>(c.code);
  }
  EXPECT_EQ(Cp437Ascii('A'), 'A');
  EXPECT_EQ(Cp437Ascii(0x01), '?');
  EXPECT_EQ(Cp437Ascii(0x82), '?');
  EXPECT_EQ(Cp437Ascii(0), ' ');
}

TEST(CursesColoursTest, PcColoursInCursesOrder) {
  const int pc_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(CursesColour(pc, ColourDepth::kSixteen), pc_to_curses[pc]);
    EXPECT_EQ(CursesColour(pc + 8, ColourDepth::kSixteen), pc_to_curses[pc] + 8);
    EXPECT_EQ(CursesColour(pc + 8, ColourDepth::kEight), pc_to_curses[pc]);
  }
}

TEST(CursesColoursTest, PairsAreDistinctAndPairZeroIsTheDefaultLook) {
  for (ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    const int n = depth == ColourDepth::kSixteen ? 16 : 8;
    std::set<int> pairs;
    for (int fg = 0; fg < n; ++fg) {
      for (int bg = 0; bg < n; ++bg) {
        int pair = PairNumber(fg, bg, depth);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, PairsNeeded(depth));
        EXPECT_TRUE(pairs.insert(pair).second);
        int back_fg, back_bg;
        PairColours(pair, depth, &back_fg, &back_bg);
        EXPECT_EQ(back_fg, fg);
        EXPECT_EQ(back_bg, bg);
      }
    }
  }
  EXPECT_EQ(PairNumber(7, 0, ColourDepth::kEight), 0);
}

TEST(CursesColoursTest, LooksOfAttributes) {
  // Bright white on blue with 16 colours: its own pair; with 8: bold on the plain pair.
  EXPECT_EQ(LookOf(0x1F, ColourDepth::kSixteen).pair, PairNumber(15, 1, ColourDepth::kSixteen));
  EXPECT_FALSE(LookOf(0x1F, ColourDepth::kSixteen).bold);
  EXPECT_EQ(LookOf(0x1F, ColourDepth::kEight).pair, PairNumber(7, 1, ColourDepth::kEight));
  EXPECT_TRUE(LookOf(0x1F, ColourDepth::kEight).bold);
  // The blink bit is a bright background with 16 colours.
  EXPECT_EQ(LookOf(0x9E, ColourDepth::kSixteen).pair, PairNumber(14, 9, ColourDepth::kSixteen));
  // Without colours the 70h family is reverse video, the normal family is not.
  EXPECT_TRUE(LookOf(0x70, ColourDepth::kNone).reverse);
  EXPECT_TRUE(LookOf(0x78, ColourDepth::kNone).reverse);
  EXPECT_FALSE(LookOf(0x07, ColourDepth::kNone).reverse);
  EXPECT_TRUE(LookOf(0x0F, ColourDepth::kNone).bold);
}

}  // namespace
}  // namespace console
