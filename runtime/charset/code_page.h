// The code pages a table's text may be in: the ZEP_CODEPAGE setting, the code page that a table's
// language-driver byte (header byte 29) names, and the C library's iconv name of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charset {

// The code pages this program converts from, in the order in which messages list them.
inline constexpr int kCodePages[] = {437, 737,  850,  852,  857,  860,  861,  863,  865, 866,
                                     874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257};

// A ZEP_CODEPAGE value: one of kCodePages, with or without a "cp" prefix in any case ("850",
// "cp850", "CP1252"), blanks around allowed. nullopt for anything else, the empty text included.
std::optional<int> ParseCodePageSetting(std::string_view value);

// The code page that a language-driver byte names; 0 when it records none (0 itself, the Asian
// double-byte, Macintosh, Kamenicky and Mazovia values, and every unknown value).
int CodePageOfLanguageDriver(uint8_t byte);

// The iconv name of a code page of kCodePages ("CP437", "CP1252"); "" for any other number.
std::string IconvName(int code_page);

// "437, 737, 850, ... 1257", for messages.
std::string CodePageList();

}  // namespace charset
