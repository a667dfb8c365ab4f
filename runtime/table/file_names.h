// File services of the current directory: name forming, existence, listing by pattern, sorting.
// Names are matched without regard to case (the exact spelling first), and only plain files that
// are not hidden count. A name that contains '/' names no file of the current directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// Blanks around the name do not count. A name that already has a dot followed by an extension of
// up to three characters keeps that extension (anything after it is ignored); any other name gets
// `default_extension` (".DBF", ".NTX", ...) appended.
std::string FormFileName(std::string_view name, std::string_view default_extension);

// The directory's spelling of the plain, non-hidden file `name` of the current directory, or
// nothing when there is none.
std::optional<std::string> FindFile(std::string_view name);
bool FileExists(std::string_view name);

// Names of the plain, non-hidden files of the current directory matching `pattern` ("*.DBF",
// "*.NTX", "*.NDX"; '*' any rest, '?' any one character; without regard to case), in directory
// order, spelled as the directory holds them.
std::vector<std::string> ListFiles(std::string_view pattern);

// Sorts ascending by character code; of two texts that agree as far as the shorter goes, the
// shorter comes first.
void SortNames(std::vector<std::string>& names);

}  // namespace table
