// File names of the current directory: forming them from typed names, finding them without
// regard to case, listing them by pattern and sorting lists of them.
#include "runtime/table/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace table {
namespace {

// ASCII letters only, whatever the program's locale (a single-byte one would fold other bytes).
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// '*' matches any rest (including nothing), '?' any one character.
bool Matches(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A file that counts: not hidden, and a plain file (a link to one counts too).
bool Counts(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) return false;
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Calls `visit` with each entry name of the current directory in directory order until it
// returns false.
template <typename Visit>
void EachEntry(Visit visit) {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    if (!visit(std::string(entry->d_name))) break;
  }
  closedir(dir);
}

}  // namespace

std::string FormFileName(std::string_view name, std::string_view default_extension) {
  size_t begin = name.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::string(default_extension);
  size_t end = name.find_last_not_of(' ');
  name = name.substr(begin, end - begin + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < name.size() &&
      name.find('/', dot) == std::string_view::npos) {
    return std::string(name.substr(0, std::min(name.size(), dot + 4)));
  }
  if (dot != std::string_view::npos && dot + 1 == name.size()) name.remove_suffix(1);
  return std::string(name) + std::string(default_extension);
}

std::optional<std::string> FindFile(std::string_view name) {
  // A NUL would end the name the system sees early, so it names no file either.
  if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos ||
      name[0] == '.') {
    return std::nullopt;
  }
  std::string exact(name);
  if (Counts(exact)) return exact;
  std::optional<std::string> found;
  EachEntry([&](const std::string& entry) {
    if (EqualNoCase(entry, name) && Counts(entry)) {
      found = entry;
      return false;
    }
    return true;
  });
  return found;
}

bool FileExists(std::string_view name) { return FindFile(name).has_value(); }

std::vector<std::string> ListFiles(std::string_view pattern) {
  std::vector<std::string> names;
  EachEntry([&](const std::string& entry) {
    if (Matches(pattern, entry) && Counts(entry)) names.push_back(entry);
    return true;
  });
  return names;
}

void SortNames(std::vector<std::string>& names) {
  // std::string compares bytes as unsigned characters, and a prefix before the longer text.
  std::stable_sort(names.begin(), names.end());
}

}  // namespace table
