// The converter of table text for the screen.
#include "runtime/charset/screen_text.h"

#include <string>

#include "runtime/charset/printer_charset.h"

namespace charset {

TextConverter ScreenConverter(std::optional<int> code_page, uint8_t language_driver) {
  const int table_code_page = TableCodePage(code_page, language_driver);
  if (table_code_page == 437) return TextConverter::Raw();
  std::string error;
  return TextConverter::Create(table_code_page, "CP437", &error).value_or(TextConverter::Raw());
}

}  // namespace charset
