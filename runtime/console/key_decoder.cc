// The mapping from what the terminal reports to the program's key codes.
#include "runtime/console/key_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "runtime/console/cp437.h"
#include "runtime/console/keys.h"

namespace console {

int DecodeCursesKey(int code, const ExtendedKeyCodes& extended) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return key::F(code - KEY_F(0));
  if (code == extended.ctrl_pgup) return key::kCtrlPgUp;
  if (code == extended.ctrl_pgdn) return key::kCtrlPgDn;
  if (code == extended.ctrl_home) return key::kCtrlHome;
  if (code == extended.ctrl_end) return key::kCtrlEnd;
  switch (code) {
    case KEY_UP:
      return key::kUp;
    case KEY_DOWN:
      return key::kDown;
    case KEY_LEFT:
      return key::kLeft;
    case KEY_RIGHT:
      return key::kRight;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return key::kHome;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return key::kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return key::kPgUp;
    case KEY_NPAGE:
    case KEY_C3:
      return key::kPgDn;
    case KEY_IC:
      return key::kIns;
    case KEY_DC:
      return key::kDel;
    case KEY_BACKSPACE:
      return key::kBackspace;
    case KEY_ENTER:
      return key::kEnter;
    default:
      return 0;
  }
}

int DecodeCharacter(char32_t ch) {
  if (ch == 127 || ch == 8) return key::kBackspace;  // terminals send either for Backspace
  if (ch == '\r' || ch == '\n') return key::kEnter;
  if (ch == 0) return 0;
  if (ch < 0x20) return static_cast<int>(ch);  // Ctrl-A..Ctrl-Z, Esc and the rest
  uint8_t code;
  if (Cp437FromGlyph(ch, &code)) return code;
  return 0;
}

bool EscapeSequenceComplete(std::string_view rest) {
  if (rest.size() < 2) return false;
  if (rest[0] == 'O') return true;
  const unsigned char last = static_cast<unsigned char>(rest.back());
  return last >= 0x40 && last <= 0x7E;
}

int DecodeEscapeSequence(std::string_view rest) {
  struct Entry {
    std::string_view sequence;
    int key;
  };
  static constexpr Entry kSequences[] = {
      {"[A", key::kUp},          {"[B", key::kDown},        {"[C", key::kRight},
      {"[D", key::kLeft},        {"OA", key::kUp},          {"OB", key::kDown},
      {"OC", key::kRight},       {"OD", key::kLeft},        {"[H", key::kHome},
      {"[F", key::kEnd},         {"OH", key::kHome},        {"OF", key::kEnd},
      {"[1~", key::kHome},       {"[7~", key::kHome},       {"[4~", key::kEnd},
      {"[8~", key::kEnd},        {"[2~", key::kIns},        {"[3~", key::kDel},
      {"[5~", key::kPgUp},       {"[6~", key::kPgDn},       {"[5;5~", key::kCtrlPgUp},
      {"[6;5~", key::kCtrlPgDn}, {"[1;5H", key::kCtrlHome}, {"[1;5F", key::kCtrlEnd},
      {"[7^", key::kCtrlHome},   {"[8^", key::kCtrlEnd},    {"[5^", key::kCtrlPgUp},
      {"[6^", key::kCtrlPgDn},   {"OP", key::F(1)},         {"OQ", key::F(2)},
      {"OR", key::F(3)},         {"OS", key::F(4)},         {"[11~", key::F(1)},
      {"[12~", key::F(2)},       {"[13~", key::F(3)},       {"[14~", key::F(4)},
      {"[15~", key::F(5)},       {"[17~", key::F(6)},       {"[18~", key::F(7)},
      {"[19~", key::F(8)},       {"[20~", key::F(9)},       {"[21~", key::F(10)},
      {"[[A", key::F(1)},        {"[[B", key::F(2)},        {"[[C", key::F(3)},
      {"[[D", key::F(4)},        {"[[E", key::F(5)},        {"OM", key::kEnter},
  };
  for (const Entry& entry : kSequences) {
    if (entry.sequence == rest) return entry.key;
  }
  return 0;
}

}  // namespace console
