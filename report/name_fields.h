// The file names of the entry form: the two name fields, which hold names longer than they show,
// and the lists of the directory's files beside them. The fields hold code page 437 cells, one a
// character; the files are named in UTF-8 (console/cell_text.h goes between the two).
#pragma once

#include <string>
#include <string_view>

namespace report {

// A name field holds up to kNameLength characters in kNameColumns columns of the screen.
inline constexpr int kNameLength = 64;
inline constexpr int kNameColumns = 8;

// `name` (a remembered or an earlier answer) as the text of a name field: cut or padded with
// blanks to kNameLength.
std::string NameFieldText(std::string_view name);

// The answer of a name field as the program keeps and remembers it: without its trailing blanks,
// padded to eight when shorter (as a name of up to eight characters always was).
std::string NameAnswer(std::string_view field_text);

// The file name the answer `typed` asks for: its characters in UTF-8, with `extension` added as
// FormFileName adds it.
std::string TypedFileName(std::string_view typed, std::string_view extension);

// The file `name` as its list shows it in `width` columns: its characters as cells, cut at the
// column with a final '»' when it is wider.
std::string ListedName(std::string_view name, int width);

}  // namespace report
