// Key decoding (bytes and time in, keys out), the code page 437 glyph table and the colour mapping
// of the terminal backend.
#include "runtime/console/key_decoder.h"

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// Feeds byte strings and elapsed milliseconds to KeyDecoder and compares the key codes that come
// out, then checks the code page 437 tables and the mapping of PC colour attributes to curses
// colours and pairs. Bytes go in through Add, Timeout says how long nothing more came, and Next is
// drained by Keys; time is only a number, so no test sleeps. The sequence table is run both in one
// piece and cut at every byte, so a row added to it is covered both ways. The macro has to come
// before curses.h, where it turns on the wide-character declarations.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "runtime/console/cp437.h"
#include "runtime/console/curses_colours.h"
#include "runtime/console/keys.h"

namespace console {
namespace {

// Drains the decoder in order until Next reports nothing ready. Bytes of an unfinished sequence
// stay in the decoder, so a test can call this, add the rest and call it again.
std::vector<int> Keys(KeyDecoder& decoder) {
  std::vector<int> keys;
  int key;
  while (decoder.Next(&key)) keys.push_back(key);
  return keys;
}

// Every key decoded from `bytes` in one piece, after the escape delay.
std::vector<int> Decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  decoder.Add(bytes);
  // Without this step a trailing Esc would still be held as the possible start of a sequence, and
  // Keys would miss it.
  decoder.Timeout(kEscapeDelayMs);
  return Keys(decoder);
}

TEST(KeyDecoderTest, TypedCharacters) {
  // Both 127 and 8 give 8, and line feed gives the same 13 as carriage return. Letters outside
  // ASCII become their code page 437 code, so é (U+00E9) gives 0x82, and a character the code page
  // lacks, such as €, gives 0.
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

// One sequence and the key it has to give. The terminal name only labels failures: the decoder is
// not told which terminal is in use, so rows with the same bytes must agree on the key.
struct SequenceCase {
  const char* terminal;
  const char* bytes;
  // Function keys without a named constant in the table are written as their negative codes, for
  // example -8 for F9.
  int key;
};

// What each terminal sends for the keys the program knows.
const SequenceCase kSequences[] = {
    {"xterm", "\x1b[A", key::kUp},
    {"xterm", "\x1b[B", key::kDown},
    {"xterm", "\x1b[C", key::kRight},
    {"xterm", "\x1b[D", key::kLeft},
    {"xterm keypad mode", "\x1bOA", key::kUp},
    {"xterm keypad mode", "\x1bOB", key::kDown},
    {"xterm keypad mode", "\x1bOC", key::kRight},
    {"xterm keypad mode", "\x1bOD", key::kLeft},
    {"xterm", "\x1b[H", key::kHome},
    {"xterm", "\x1b[F", key::kEnd},
    {"xterm keypad mode", "\x1bOH", key::kHome},
    {"xterm keypad mode", "\x1bOF", key::kEnd},
    {"xterm", "\x1b[2~", key::kIns},
    {"xterm", "\x1b[3~", key::kDel},
    {"xterm", "\x1b[5~", key::kPgUp},
    {"xterm", "\x1b[6~", key::kPgDn},
    {"xterm", "\x1bOP", key::kF1},
    {"xterm", "\x1bOQ", -1},
    {"xterm", "\x1bOR", key::kF3},
    {"xterm", "\x1bOS", -3},
    {"xterm", "\x1b[15~", -4},
    {"xterm", "\x1b[17~", -5},
    {"xterm", "\x1b[18~", -6},
    {"xterm", "\x1b[19~", key::kF8},
    {"xterm", "\x1b[20~", -8},
    {"xterm", "\x1b[21~", -9},
    {"xterm", "\x1b[5;5~", key::kCtrlPgUp},
    {"xterm", "\x1b[6;5~", key::kCtrlPgDn},
    {"xterm", "\x1b[1;5H", key::kCtrlHome},
    {"xterm", "\x1b[1;5F", key::kCtrlEnd},
    {"linux", "\x1b[A", key::kUp},
    {"linux", "\x1b[B", key::kDown},
    {"linux", "\x1b[C", key::kRight},
    {"linux", "\x1b[D", key::kLeft},
    {"linux", "\x1b[1~", key::kHome},
    {"linux", "\x1b[4~", key::kEnd},
    {"linux", "\x1b[2~", key::kIns},
    {"linux", "\x1b[3~", key::kDel},
    {"linux", "\x1b[5~", key::kPgUp},
    {"linux", "\x1b[6~", key::kPgDn},
    {"linux", "\x1b[[A", key::kF1},
    {"linux", "\x1b[[B", -1},
    {"linux", "\x1b[[C", key::kF3},
    {"linux", "\x1b[[D", -3},
    {"linux", "\x1b[[E", -4},
    {"linux", "\x1b[17~", -5},
    {"linux", "\x1b[18~", -6},
    {"linux", "\x1b[19~", key::kF8},
    {"linux", "\x1b[20~", -8},
    {"linux", "\x1b[21~", -9},
    {"screen", "\x1bOA", key::kUp},
    {"screen", "\x1bOB", key::kDown},
    {"screen", "\x1bOC", key::kRight},
    {"screen", "\x1bOD", key::kLeft},
    {"screen", "\x1b[1~", key::kHome},
    {"screen", "\x1b[4~", key::kEnd},
    {"screen", "\x1b[2~", key::kIns},
    {"screen", "\x1b[3~", key::kDel},
    {"screen", "\x1b[5~", key::kPgUp},
    {"screen", "\x1b[6~", key::kPgDn},
    {"screen", "\x1bOP", key::kF1},
    {"screen", "\x1bOQ", -1},
    {"screen", "\x1bOR", key::kF3},
    {"screen", "\x1bOS", -3},
    {"screen", "\x1b[15~", -4},
    {"screen", "\x1b[17~", -5},
    {"screen", "\x1b[18~", -6},
    {"screen", "\x1b[19~", key::kF8},
    {"screen", "\x1b[20~", -8},
    {"screen", "\x1b[21~", -9},
    {"screen", "\x1b[5;5~", key::kCtrlPgUp},
    {"screen", "\x1b[6;5~", key::kCtrlPgDn},
    {"screen", "\x1b[1;5H", key::kCtrlHome},
    {"screen", "\x1b[1;5F", key::kCtrlEnd},
    {"rxvt", "\x1b[A", key::kUp},
    {"rxvt", "\x1b[B", key::kDown},
    {"rxvt", "\x1b[C", key::kRight},
    {"rxvt", "\x1b[D", key::kLeft},
    {"rxvt", "\x1b[7~", key::kHome},
    {"rxvt", "\x1b[8~", key::kEnd},
    {"rxvt", "\x1b[2~", key::kIns},
    {"rxvt", "\x1b[3~", key::kDel},
    {"rxvt", "\x1b[5~", key::kPgUp},
    {"rxvt", "\x1b[6~", key::kPgDn},
    {"rxvt", "\x1b[11~", key::kF1},
    {"rxvt", "\x1b[12~", -1},
    {"rxvt", "\x1b[13~", key::kF3},
    {"rxvt", "\x1b[14~", -3},
    {"rxvt", "\x1b[15~", -4},
    {"rxvt", "\x1b[17~", -5},
    {"rxvt", "\x1b[18~", -6},
    {"rxvt", "\x1b[19~", key::kF8},
    {"rxvt", "\x1b[20~", -8},
    {"rxvt", "\x1b[21~", -9},
    {"rxvt", "\x1b[5^", key::kCtrlPgUp},
    {"rxvt", "\x1b[6^", key::kCtrlPgDn},
    {"rxvt", "\x1b[7^", key::kCtrlHome},
    {"rxvt", "\x1b[8^", key::kCtrlEnd},
    {"vt100 application mode", "\x1bOA", key::kUp},
    {"vt100 application mode", "\x1bOB", key::kDown},
    {"vt100 application mode", "\x1bOC", key::kRight},
    {"vt100 application mode", "\x1bOD", key::kLeft},
    {"vt100 application mode", "\x1bOP", key::kF1},
    {"vt100 application mode", "\x1bOQ", -1},
    {"vt100 application mode", "\x1bOR", key::kF3},
    {"vt100 application mode", "\x1bOS", -3},
    {"vt100 application mode", "\x1bOM", key::kEnter},
};

TEST(KeyDecoderTest, EverySequenceOfEachTerminalInOnePiece) {
  for (const SequenceCase& c : kSequences) {
    const std::string bytes = c.bytes;
    // Leaving out the first byte keeps a raw Esc from reaching the terminal that shows the failure
    // text.
    EXPECT_EQ(Decode(bytes), std::vector<int>{c.key}) << c.terminal << " " << bytes.substr(1);
    // Nothing of the sequence is left to be taken as typed: the key after it comes on its own.
    EXPECT_EQ(Decode(bytes + "x" + bytes), (std::vector<int>{c.key, 'x', c.key}))
        << c.terminal << " " << bytes.substr(1);
  }
}

TEST(KeyDecoderTest, EverySequenceOfEachTerminalCutAtEveryByte) {
  for (const SequenceCase& c : kSequences) {
    const std::string_view bytes = c.bytes;
    // Both parts are non-empty: the six bytes of Ctrl-Home, for instance, are cut after 1, 2, 3, 4
    // and 5 bytes.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(c.terminal) + " " + std::string(bytes.substr(1)) + " cut after " +
                   std::to_string(cut));
      KeyDecoder decoder;
      decoder.Add(bytes.substr(0, cut));
      // A proper prefix is not yet decidable, so the decoder has to hold it. The cut after one
      // byte is the hardest, as a lone Esc is also a key by itself.
      EXPECT_TRUE(decoder.Waiting());
      decoder.Timeout(kEscapeDelayMs - 1);  // the rest comes late, but within the delay
      EXPECT_EQ(Keys(decoder), std::vector<int>{});
      decoder.Add(bytes.substr(cut));
      EXPECT_EQ(Keys(decoder), std::vector<int>{c.key});
      // Shows that the second part was used up whole, with no byte kept back as the start of
      // something else.
      EXPECT_FALSE(decoder.Waiting());
    }
  }
}

TEST(KeyDecoderTest, EscAloneIsEscOnceTheDelayHasPassed) {
  KeyDecoder not_enough;
  not_enough.Add("\x1b");
  // Waits add up: with a delay of 25, 24 ms leave 1 ms to go, and the further 1 ms below settles
  // the Esc.
  not_enough.Timeout(24);
  EXPECT_EQ(Keys(not_enough), std::vector<int>{});
  EXPECT_EQ(not_enough.MsLeft(), 1);
  not_enough.Timeout(1);
  EXPECT_EQ(Keys(not_enough), std::vector<int>{key::kEsc});

  KeyDecoder enough;
  enough.Add("\x1b");
  EXPECT_EQ(enough.MsLeft(), kEscapeDelayMs);
  enough.Timeout(25);
  EXPECT_EQ(Keys(enough), std::vector<int>{key::kEsc});
  EXPECT_FALSE(enough.Waiting());
  // With nothing held there is no deadline, which is reported as -1 and so differs from 0 ms left.
  EXPECT_EQ(enough.MsLeft(), -1);
}

// The delay runs from the latest byte and not from the Esc. If Add did not restart it, 20 + 20
// would pass 25 and the sequence would be given up before its last two bytes came.
TEST(KeyDecoderTest, EachByteStartsTheDelayAgain) {
  KeyDecoder decoder;
  decoder.Add("\x1b");
  decoder.Timeout(20);
  decoder.Add("[1;");
  decoder.Timeout(20);  // 40 ms since the Esc, 20 since the last byte
  decoder.Add("5H");
  EXPECT_EQ(Keys(decoder), std::vector<int>{key::kCtrlHome});
}

// Where a case has an x after a sequence, the x has to come out by itself: this shows the decoder
// found the end of the unknown sequence and took neither too little nor too much. A sequence that
// was begun and never finished gives no key at all, while Esc before a byte that cannot continue
// it is a key of its own.
TEST(KeyDecoderTest, BytesThatAreNoKey) {
  const struct {
    const char* what;
    // A view with a length and not a C string, because the Ctrl-@ case holds a zero byte that
    // would otherwise end the text.
    std::string_view bytes;
    std::vector<int> keys;
  } cases[] = {
      {"F12, not a key of the program", "\x1b[24~x", {'x'}},
      {"Shift-Tab", "\x1b[Zx", {'x'}},
      {"an unknown editing key", "\x1b[99~x", {'x'}},
      {"Shift-F1 of xterm", "\x1b[1;2Px", {'x'}},
      {"a Linux console key after [[ the program does not know", "\x1b[[Zx", {'x'}},
      {"an SS3 key with a modifier", "\x1bO5Px", {'x'}},
      {"a sequence cut by another", "\x1b[1;5\x1b[A", {key::kUp}},
      {"Esc and a letter (Alt)", "\x1bx", {key::kEsc, 'x'}},
      {"Esc twice", "\x1b\x1b", {key::kEsc, key::kEsc}},
      {"a begun sequence with nothing more", "\x1b[1;5", {}},
      {"a begun SS3 with nothing more", "\x1bO", {}},
      {"Ctrl-@", std::string_view("\0x", 2), {'x'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;

  // A run of sequence bytes longer than any key is dropped, not held for more.
  KeyDecoder decoder;
  // No Timeout is called here, so it is the length of the run alone that makes the decoder give
  // up.
  decoder.Add("\x1b[" + std::string(40, '1'));
  EXPECT_FALSE(decoder.Waiting());
  decoder.Add("x");
  EXPECT_EQ(Keys(decoder), std::vector<int>{'x'});
}

TEST(KeyDecoderTest, TypedCharactersInUtf8AndWithout) {
  // The two bytes combine to U+00E9, which is then looked up in the code page as 0x82.
  EXPECT_EQ(Decode("\xc3\xa9"), std::vector<int>{0x82});      // é
  EXPECT_EQ(Decode("\xe2\x95\x94"), std::vector<int>{0xC9});  // ╔
  // The literal is split because a hex escape swallows every hex digit after it, and a is one. The
  // other split literals here have the same reason.
  EXPECT_EQ(Decode("\xe2\x82\xac"
                   "a"),
            std::vector<int>{'a'});  // € has no code
  EXPECT_EQ(Decode("\xff"
                   "a"),
            std::vector<int>{'a'});  // never in UTF-8
  // The first byte announces a two-byte character, but a cannot continue one. Only the broken
  // start is dropped; a is still read as a key.
  EXPECT_EQ(Decode("\xc3"
                   "a"),
            std::vector<int>{'a'});  // cut short
  // Decoded without a check for the shortest form, these bytes would come out as 0x29, a closing
  // bracket.
  EXPECT_EQ(Decode("\xc0\xa9"
                   "a"),
            std::vector<int>{'a'});  // an overlong form
  // The three bytes would spell U+D800, which is no character, so they have to go together and
  // leave only the a.
  EXPECT_EQ(Decode("\xed\xa0\x80"
                   "a"),
            std::vector<int>{'a'});               // a surrogate
  // Once the delay is over the half character is dropped, unlike a lone Esc, which then becomes a
  // key.
  EXPECT_EQ(Decode("\xc3"), std::vector<int>{});  // nothing more came
  // Cut between its bytes, a character waits for the rest as a sequence does.
  KeyDecoder decoder;
  decoder.Add("\xe2\x95");
  EXPECT_TRUE(decoder.Waiting());
  decoder.Add("\x94");
  // The three bytes together are U+2554, code 0xC9. No Timeout was needed, since the last byte
  // completes the character.
  EXPECT_EQ(Keys(decoder), std::vector<int>{0xC9});
  // Without UTF-8 each byte is one ISO 8859-1 character.
  EXPECT_EQ(Decode("\xe9"
                   "a",
                   /*utf8=*/false),
            (std::vector<int>{0x82, 'a'}));
}

// Sequences added at run time win over the built-in ones, but only if they start with Esc and have
// more after it.
TEST(KeyDecoderTest, TheTerminalsOwnSequencesComeFirst) {
  KeyDecoder decoder;
  // Sets the baseline: before it is added the sequence is unknown, so the -8 below can only come
  // from AddSequence.
  EXPECT_EQ(decoder.Match("\x1bOw").kind, KeyMatch::kNotAKey);  // no terminal shares it
  decoder.AddSequence("\x1bOw", -8);                            // vt100's F9
  // The built-in meaning of these bytes is End, as the linux and screen rows of the table show, so
  // this entry tests precedence and not just addition.
  decoder.AddSequence("\x1b[4~", key::kCtrlEnd);                // a terminal of its own mind
  // Were this accepted, Backspace would be lost on terminals that send 127 for it; the result
  // below still has kBackspace.
  decoder.AddSequence("\x7f", key::kDel);                       // not a sequence: not taken
  decoder.AddSequence("\x1b", key::kF1);                        // Esc alone: not taken
  decoder.Add("\x1bOw\x1b[4~\x7f\x1b");
  decoder.Timeout(kEscapeDelayMs);
  EXPECT_EQ(Keys(decoder), (std::vector<int>{-8, key::kCtrlEnd, key::kBackspace, key::kEsc}));
}

// Match judges only the start of the text and reports how many bytes belong to the answer. The
// caller can then remove just those, for a key and for a dropped sequence alike.
TEST(KeyDecoderTest, ThreeAnswers) {
  KeyDecoder decoder;
  const KeyMatch key = decoder.Match("\x1b[[Cx");
  EXPECT_EQ(key.kind, KeyMatch::kKey);
  EXPECT_EQ(key.key, key::kF3);
  // Esc, two brackets and C make 4; the x after them is not counted.
  EXPECT_EQ(key.length, 4u);
  const KeyMatch dropped = decoder.Match("\x1b[24~x");
  EXPECT_EQ(dropped.kind, KeyMatch::kNotAKey);
  // The whole of the unknown sequence, Esc to the tilde, is to be dropped, again without the x.
  EXPECT_EQ(dropped.length, 5u);
  // Each of these could still grow into a key or a character. The message starts one byte in, so
  // that no raw Esc is printed.
  for (const char* begun : {"\x1b", "\x1b[", "\x1b[[", "\x1b[1;5", "\x1bO", "\xe2\x95"}) {
    EXPECT_EQ(decoder.Match(begun).kind, KeyMatch::kMore) << begun + 1;
  }
}

TEST(Cp437Test, EveryCodeIsAPrintableGlyphOfOneColumn) {
  // wcwidth follows the LC_CTYPE locale and would answer -1 for many of these glyphs in the plain
  // C locale. An assertion is used because the width checks mean nothing if the locale cannot be
  // set.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(code));
    EXPECT_GE(glyph, 0x20u) << code;  // never a control character
    // Excludes DEL and the control characters from 0x80 to 0x9F, which the lower bound above lets
    // through.
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << code;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << code;
    // Code 0 and the space are left out of the duplicate check, so the two may share a blank
    // glyph. The other 254 codes must each have a glyph of their own.
    if (code != 0 && code != 0x20) {
      EXPECT_TRUE(seen.insert(glyph).second) << code;
    }
  }
  // The locale is shared by the whole process, so it goes back to C, the one a program starts
  // with, before other tests run.
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437Test, BoxDrawingGlyphsAndFallbacks) {
  const struct {
    uint8_t code;
    char32_t glyph;
    // Letter of the VT100 line-drawing set, or 0 if it has no matching shape. Single and double
    // lines share letters: 0xDA and 0xC9 are both l, the upper left corner.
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
  // The plainest fallback: ASCII stays itself, other glyphs become a question mark, and code 0
  // becomes a blank so that it leaves no mark on the screen.
  EXPECT_EQ(Cp437Ascii('A'), 'A');
  EXPECT_EQ(Cp437Ascii(0x01), '?');
  EXPECT_EQ(Cp437Ascii(0x82), '?');
  EXPECT_EQ(Cp437Ascii(0), ' ');
}

// PC colours count blue as 1 and red as 4, while curses has them the other way round, so the
// number cannot be passed on unchanged. Bright red, PC 12, becomes COLOR_RED + 8 with sixteen
// colours and plain COLOR_RED with eight.
TEST(CursesColoursTest, PcColoursInCursesOrder) {
  const int pc_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(CursesColour(pc, ColourDepth::kSixteen), pc_to_curses[pc]);
    EXPECT_EQ(CursesColour(pc + 8, ColourDepth::kSixteen), pc_to_curses[pc] + 8);
    EXPECT_EQ(CursesColour(pc + 8, ColourDepth::kEight), pc_to_curses[pc]);
  }
}

// Tries every foreground and background, 64 pairs with eight colours and 256 with sixteen. Each
// number has to lie below PairsNeeded, be used once, and turn back into the same two colours
// through PairColours.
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
  // Curses reserves pair 0 for the terminal's default look, so white on black has to land there
  // and no other combination may.
  EXPECT_EQ(PairNumber(7, 0, ColourDepth::kEight), 0);
}

// An attribute holds the foreground in its low four bits and the background in its high four: 0x1F
// is foreground 15 on background 1. With eight colours 15 becomes 7 plus bold, as the pair can no
// longer carry the brightness.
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
  // The intensity bit of 0x78 must not hide the light background: reverse is still set.
  EXPECT_TRUE(LookOf(0x78, ColourDepth::kNone).reverse);
  EXPECT_FALSE(LookOf(0x07, ColourDepth::kNone).reverse);
  EXPECT_TRUE(LookOf(0x0F, ColourDepth::kNone).bold);
}

}  // namespace
}  // namespace console
