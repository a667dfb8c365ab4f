// The printer's character set and the table's code page, from the settings to one converter.
#include "runtime/charset/printer_charset.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "runtime/charset/code_page.h"
#include "runtime/charset/setting_text.h"

namespace charset {
namespace {

bool IsRaw(std::string_view s) {
  return s.size() == 3 && std::equal(s.begin(), s.end(), "raw", [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
         });
}

// The characters of iconv's names, with "//TRANSLIT" and the like.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.:()+/,").find(c) != std::string_view::npos;
}

}  // namespace

PrinterCharset ParsePrinterCharsetSetting(std::string_view value, bool default_spooler) {
  PrinterCharset result;
  std::string_view s = TrimBlanks(value);
  if (s.empty()) {
    result.raw = !default_spooler;
    if (default_spooler) result.charset = "UTF-8";
  } else if (IsRaw(s)) {
    result.raw = true;
  } else if (!std::all_of(s.begin(), s.end(), IsNameCharacter)) {
    result.error = "ZEP_PRINTER_CHARSET: " + Quoted(s) + " is not a character set name";
  } else {
    result.charset = std::string(s);
  }
  return result;
}

int TableCodePage(std::optional<int> setting, uint8_t language_driver) {
  if (setting) return *setting;
  int recorded = CodePageOfLanguageDriver(language_driver);
  return recorded != 0 ? recorded : 437;
}

std::optional<CharacterChoice> ParseCharacterSettings(std::string_view codepage_value,
                                                      std::string_view charset_value,
                                                      bool default_spooler, std::string* error) {
  CharacterChoice choice;
  if (!TrimBlanks(codepage_value).empty()) {
    choice.code_page = ParseCodePageSetting(codepage_value);
    if (!choice.code_page) {
      *error = "ZEP_CODEPAGE: " + Quoted(TrimBlanks(codepage_value)) +
               " is not a code page this program knows (" + CodePageList() + ")";
      return std::nullopt;
    }
  }
  PrinterCharset printer = ParsePrinterCharsetSetting(charset_value, default_spooler);
  if (!printer.error.empty()) {
    *error = printer.error;
    return std::nullopt;
  }
  if (printer.raw) return choice;
  choice.raw = false;
  choice.charset = printer.charset;
  // ZEP_CODEPAGE's code page, or any that a table's header may name (iconv knows them all, so
  // the first one refused is the set's fault).
  std::vector<int> code_pages;
  if (choice.code_page) {
    code_pages.push_back(*choice.code_page);
  } else {
    code_pages.assign(std::begin(kCodePages), std::end(kCodePages));
  }
  for (int code_page : code_pages) {
    if (!TextConverter::Create(code_page, choice.charset, error)) {
      // Without a value the set is the default spooler's UTF-8, and the message names no setting.
      if (!TrimBlanks(charset_value).empty()) *error = "ZEP_PRINTER_CHARSET: " + *error;
      return std::nullopt;
    }
  }
  return choice;
}

TextConverter MakeConverter(const CharacterChoice& choice, uint8_t language_driver) {
  if (choice.raw) return TextConverter::Raw();
  std::string error;
  // ParseCharacterSettings made a converter of this set from every code page a table may have.
  return TextConverter::Create(TableCodePage(choice.code_page, language_driver), choice.charset,
                               &error)
      .value();
}

}  // namespace charset
