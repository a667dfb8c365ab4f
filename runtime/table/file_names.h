// Forming file names from typed names, and sorting lists of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace table {

// Blanks around the name do not count. A name that already has a dot followed by an extension of
// up to three characters keeps that extension (anything after it is ignored); any other name gets
// `default_extension` (".DBF", ".NTX", ...) appended. Names are UTF-8: a character may be several
// bytes, and a byte that is not part of a valid character counts as one.
std::string FormFileName(std::string_view name, std::string_view default_extension);
// True when FormFileName keeps the extension `name` has.
bool HasExtension(std::string_view name);

// Sorts ascending by character code; of two texts that agree as far as the shorter goes, the
// shorter comes first.
void SortNames(std::vector<std::string>& names);

}  // namespace table
