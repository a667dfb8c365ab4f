// Code page 437: the Unicode glyph of each of the 256 codes, and the fallback for a terminal
// that cannot show them (line-drawing set letters, otherwise '?').
#pragma once

#include <cstdint>

namespace console {

// The glyph of a code page 437 code; codes 0-31 and 127 have their pictures, so none of them is
// a control character. Code 0 is a blank and 255 a no-break space.
char32_t Cp437Glyph(uint8_t code);
// The code whose glyph is `glyph`, for typed characters; false when none has it.
bool Cp437FromGlyph(char32_t glyph, uint8_t* code);
// Without UTF-8: the line-drawing set letter ('q' horizontal, 'x' vertical, 'l' 'k' 'm' 'j'
// corners, 't' 'u' 'v' 'w' tees, 'n' cross, '0' block, 'a' shade) for line and block codes,
// 0 for the others.
char Cp437LineLetter(uint8_t code);
// Without UTF-8, for codes that have no line letter: ASCII as itself, anything else '?'.
char Cp437Ascii(uint8_t code);

}  // namespace console
