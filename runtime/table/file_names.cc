// File names: forming them from typed names and sorting lists of them.
#include "runtime/table/file_names.h"

#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/base/utf8.h"

namespace table {
namespace {

// The bytes of the first `count` characters of `text` (UTF-8; a byte that is not part of a valid
// character counts as one), or all of it when it has fewer.
size_t LengthOfCharacters(std::string_view text, size_t count) {
  size_t at = 0;
  for (; count > 0 && at < text.size(); --count) {
    size_t length = 1;
    base::NextUtf8(text, at, &length);
    at += length;
  }
  return at;
}

}  // namespace

bool HasExtension(std::string_view name) {
  name = base::Trim(name);
  size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot + 1 < name.size() &&
         name.find('/', dot) == std::string_view::npos;
}

std::string FormFileName(std::string_view name, std::string_view default_extension) {
  name = base::Trim(name);
  if (name.empty()) return std::string(default_extension);
  size_t dot = name.rfind('.');
  if (HasExtension(name)) {
    return std::string(name.substr(0, dot + 1 + LengthOfCharacters(name.substr(dot + 1), 3)));
  }
  if (dot != std::string_view::npos && dot + 1 == name.size()) name.remove_suffix(1);
  return std::string(name) + std::string(default_extension);
}

void SortNames(std::vector<std::string>& names) {
  // std::string compares bytes as unsigned characters, and a prefix before the longer text.
  std::stable_sort(names.begin(), names.end());
}

}  // namespace table
