// Code-page numbers: the setting's syntax, the language-driver table and the iconv names.
#include "runtime/charset/code_page.h"

#include <algorithm>
#include <charconv>

#include "runtime/charset/setting_text.h"

namespace charset {
namespace {

bool Known(int code_page) {
  return std::find(std::begin(kCodePages), std::end(kCodePages), code_page) != std::end(kCodePages);
}

// The byte values that independent readers agree on for each code page. Every other value (the
// Asian double-byte sets, Macintosh, Kamenicky, Mazovia, which iconv lacks) records none.
struct DriverRow {
  int code_page;
  std::string_view bytes;
};
constexpr DriverRow kDriverTable[] = {
    {437, "\x01\x09\x0B\x0D\x0F\x11\x15\x18\x19\x1B"},
    {850, "\x02\x0A\x0E\x10\x12\x14\x16\x1A\x1D\x25\x37"},
    {852, "\x1F\x22\x23\x40\x64\x87"},
    {865, "\x08\x17\x66"},
    {866, "\x26\x65"},
    {860, "\x24"},
    {861, "\x67"},
    {863, "\x1C\x6C"},
    {737, "\x6A\x86"},
    {857, "\x6B\x88"},
    {1252, "\x03\x57\x58\x59"},
    {1250, "\xC8"},
    {1251, "\xC9"},
    {1253, "\xCB"},
    {1254, "\xCA"},
    {1255, "\x7D"},
    {1256, "\x7E"},
    {1257, "\xCC"},
    {874, "\x50\x7C"},
};

}  // namespace

std::optional<int> ParseCodePageSetting(std::string_view value) {
  std::string_view s = TrimBlanks(value);
  if (s.size() > 2 && (s[0] == 'c' || s[0] == 'C') && (s[1] == 'p' || s[1] == 'P')) {
    s.remove_prefix(2);
  }
  // Digits only: from_chars would also take a sign, and stop at trailing rubbish.
  if (s.empty() || s.size() > 4 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int number = 0;
  std::from_chars(s.data(), s.data() + s.size(), number);
  if (!Known(number)) return std::nullopt;
  return number;
}

int CodePageOfLanguageDriver(uint8_t byte) {
  for (const DriverRow& row : kDriverTable) {
    if (row.bytes.find(static_cast<char>(byte)) != std::string_view::npos) return row.code_page;
  }
  return 0;
}

std::string IconvName(int code_page) {
  // glibc knows every one of them as CPnnn; its CP874 is the Windows Thai set (with the euro
  // sign and the quotes at 0x80..0x97), unlike its TIS-620, which leaves 0x80..0xA0 undefined.
  return Known(code_page) ? "CP" + std::to_string(code_page) : "";
}

std::string CodePageList() {
  std::string list;
  for (int cp : kCodePages) {
    if (!list.empty()) list += ", ";
    list += std::to_string(cp);
  }
  return list;
}

}  // namespace charset
