// The settings that decide what the printer receives for table text: ZEP_PRINTER_CHARSET (raw
// bytes, or the character set to convert into) and ZEP_CODEPAGE (the table's code page), read
// once into a CharacterChoice, and the one converter that it and the table's language-driver byte
// give. The values are passed in; nothing here reads the environment.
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

// What the settings chose for table text on paper.
struct CharacterChoice {
  std::optional<int> code_page;  // ZEP_CODEPAGE; unset: the one the table records, else 437
  bool raw = true;               // the bytes as stored...
  std::string charset;           // ...or converted into this set
};

// The ZEP_CODEPAGE and ZEP_PRINTER_CHARSET values ("" when unset), and whether the printer is the
// default spooler, as one choice. nullopt with a one-line message for the user in `*error` when a
// setting cannot be used. Every setting is checked whatever the others say: a bad ZEP_CODEPAGE is
// refused also when printing raw; a set is checked against every code page a table may name, so
// that a converter can be made for any table.
std::optional<CharacterChoice> ParseCharacterSettings(std::string_view codepage_value,
                                                      std::string_view charset_value,
                                                      bool default_spooler, std::string* error);

// The converter for a table whose language-driver byte is `language_driver`.
TextConverter MakeConverter(const CharacterChoice& choice, uint8_t language_driver);

}  // namespace charset
