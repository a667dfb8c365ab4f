// File names between UTF-8 and the screen's code page 437 cells, through the glyph table.
#include "runtime/console/cell_text.h"

#include <cstdint>
#include <optional>

#include "runtime/base/utf8.h"
#include "runtime/console/cp437.h"

namespace console {

std::string CellsOfName(std::string_view name) {
  std::string cells;
  cells.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    size_t length = 1;
    const std::optional<char32_t> character = base::NextUtf8(name, at, &length);
    uint8_t code = '?';
    // The same mapping as typed keys get, so that whatever a name shows can be typed.
    if (!character || !Cp437FromGlyph(*character, &code)) code = '?';
    cells += static_cast<char>(code);
    at += length;
  }
  return cells;
}

std::string NameOfCells(std::string_view cells) {
  std::string name;
  name.reserve(cells.size());
  for (char cell : cells) {
    const auto code = static_cast<uint8_t>(cell);
    if (code < 0x20 || code == 0x7F) {
      name += cell;
    } else {
      base::AppendUtf8(Cp437Glyph(code), name);
    }
  }
  return name;
}

}  // namespace console
