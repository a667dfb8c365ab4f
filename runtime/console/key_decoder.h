// Key decoding for the terminal backend: curses key codes, typed characters and escape
// sequences that curses left undecoded, to the program's key codes (keys.h). No I/O here.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// Key codes that curses assigns at run time from the terminal description (the Ctrl forms of
// PgUp, PgDn, Home and End); -1 when the terminal reports none.
struct ExtendedKeyCodes {
  int ctrl_pgup = -1;
  int ctrl_pgdn = -1;
  int ctrl_home = -1;
  int ctrl_end = -1;
};

// A curses function-key code (KEY_UP, KEY_F(3)...); 0 for keys the program does not know.
int DecodeCursesKey(int code, const ExtendedKeyCodes& extended);
// A typed character (a Unicode code point); 0 for characters the program cannot take.
int DecodeCharacter(char32_t ch);
// The bytes after an Esc that curses did not decode ("[1;5H", "OP", "[6;5~"...); 0 when the
// sequence is not one the program knows.
int DecodeEscapeSequence(std::string_view rest);
// True when `rest` (the bytes after Esc so far) is a complete sequence: CSI ended by a final
// byte, or SS3 and one more byte. `rest` must start with '[' or 'O'.
bool EscapeSequenceComplete(std::string_view rest);

}  // namespace console
