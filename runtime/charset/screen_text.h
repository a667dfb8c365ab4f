// Table text on the screen, whose cells hold code page 437: the field names of a table in another
// code page are shown as their own characters, not as their bytes read in code page 437.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/charset/text_converter.h"

namespace charset {

// The converter from the table's code page (the ZEP_CODEPAGE setting `code_page` when given, else
// the one `language_driver` names, else 437) into code page 437: a character that code page 437
// lacks becomes '?'. For a table in code page 437, and should the C library be unable to convert,
// the bytes pass unchanged.
TextConverter ScreenConverter(std::optional<int> code_page, uint8_t language_driver);

}  // namespace charset
