// The machine's file names (UTF-8) on the screen, whose cells hold code page 437: a name shown as
// cells, and the cells an operator typed read back as a name.
#pragma once

#include <string>
#include <string_view>

namespace console {

// Each character of `name` as the code page 437 code of its glyph where a key can type that code
// (printable ASCII and the upper half), and '?' for every other character and for each byte that
// is not part of valid UTF-8. One cell for each character: "café" is "caf\x82".
std::string CellsOfName(std::string_view name);

// The characters that typed `cells` show, in UTF-8: "caf\x82" is "café". Codes below 32 and 127,
// which no key types (they come only from a file), stay the bytes they are.
std::string NameOfCells(std::string_view cells);

}  // namespace console
