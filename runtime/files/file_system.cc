// Finding and listing names, the same for every kind of file system.
#include "runtime/files/file_system.h"

#include "runtime/base/text.h"

namespace files {
namespace {

// A name that could be a file of this directory that counts: not empty, not hidden, without
// '/' (a path elsewhere) and without NUL (which would end the name the system sees early).
bool PossibleName(std::string_view name) {
  return !name.empty() && name[0] != '.' &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || base::AsciiLower(pattern[p]) == base::AsciiLower(name[n]))) {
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

std::optional<std::string> FileSystem::Find(std::string_view name) {
  if (!PossibleName(name)) return std::nullopt;
  std::string exact(name);
  if (IsPlainFile(exact)) return exact;
  std::optional<std::string> found;
  EachName([&](const std::string& entry) {
    if (PossibleName(entry) && base::EqualNoCase(entry, name) && IsPlainFile(entry)) {
      found = entry;
      return false;
    }
    return true;
  });
  if (!found && shown_) found = FindShown(name);
  return found;
}

std::optional<std::string> FileSystem::FindShown(std::string_view name) {
  const std::string wanted = shown_(name);
  std::optional<std::string> exact, any_case;
  EachName([&](const std::string& entry) {
    if (!PossibleName(entry)) return true;
    const std::string shown = shown_(entry);
    if (shown == wanted && IsPlainFile(entry)) {
      exact = entry;
      return false;
    }
    if (!any_case && base::EqualNoCase(shown, wanted) && IsPlainFile(entry)) any_case = entry;
    return true;
  });
  return exact ? exact : any_case;
}

std::vector<std::string> FileSystem::List(std::string_view pattern) {
  std::vector<std::string> names;
  EachName([&](const std::string& entry) {
    if (PossibleName(entry) && MatchesPattern(pattern, entry) && IsPlainFile(entry)) {
      names.push_back(entry);
    }
    return true;
  });
  return names;
}

}  // namespace files
