// The settings that decide what the printer receives for table text: ZEP_PRINTER_CHARSET (raw
// bytes, or the character set to convert into) and ZEP_CODEPAGE (the table's code page), and the
// one converter that they and the table's language-driver byte give. The values are passed in;
// nothing here reads the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/charset/text_converter.h"

namespace charset {

// What a ZEP_PRINTER_CHARSET value asks for.
struct PrinterCharset {
  bool raw = false;     // send the bytes as stored
  std::string charset;  // otherwise the set to convert into, checked by TextConverter::Create
  std::string error;    // not empty: the value cannot be used (one line naming setting and value)
};

// `value` with blanks around it ignored: "raw" in any case means raw; empty (unset) means "UTF-8"
// when the printer is the default spooler and raw for a printer the user named; anything else is
// taken as a character set name, unless it holds characters no such name has (blanks inside,
// control bytes, quotes).
PrinterCharset ParsePrinterCharsetSetting(std::string_view value, bool default_spooler);

// The table's code page: the ZEP_CODEPAGE setting when given, else the one `language_driver`
// (header byte 29) names, else 437.
int TableCodePage(std::optional<int> setting, uint8_t language_driver);

// The converter for the print run, from the ZEP_CODEPAGE and ZEP_PRINTER_CHARSET values ("" when
// unset), the table's language-driver byte and whether the printer is the default spooler.
// nullopt with a one-line message for the user in `*error` when a setting cannot be used. Every
// setting is checked whatever the others say: a bad ZEP_CODEPAGE is refused also when printing
// raw. Called with `language_driver` 0 before the table is open, it checks the settings.
std::optional<TextConverter> MakePrinterConverter(std::string_view codepage_value,
                                                  uint8_t language_driver,
                                                  std::string_view charset_value,
                                                  bool default_spooler, std::string* error);

}  // namespace charset
