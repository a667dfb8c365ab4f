// The memo file of a table: its own spelling first, then a single match in any case.
#include "runtime/table/memo_pairing.h"

#include <cerrno>
#include <vector>

#include "runtime/base/text.h"

namespace table {
namespace {

bool IsAsciiLetter(char c) { return base::AsciiLower(c) != base::AsciiUpper(c); }

// `extension` lettered like `model`: each letter takes the case of the model's letter in the same
// place (the last one beyond its end); upper case where the model has no letter to follow.
std::string InCaseOf(std::string_view extension, std::string_view model) {
  std::string cased(extension);
  for (size_t i = 0; i < cased.size(); ++i) {
    if (model.empty()) break;
    const char like = model[std::min(i, model.size() - 1)];
    if (!IsAsciiLetter(like)) continue;
    cased[i] =
        like == base::AsciiLower(like) ? base::AsciiLower(cased[i]) : base::AsciiUpper(cased[i]);
  }
  return cased;
}

// The pattern of FileSystem::List that matches `name` in any case: its own wildcard characters
// stand for themselves only by way of '?', and the caller compares the names it lists.
std::string PatternOf(std::string_view name) {
  std::string pattern(name);
  for (char& c : pattern) {
    if (c == '*') c = '?';
  }
  return pattern;
}

}  // namespace

std::string OwnMemoName(std::string_view table_name, MemoKind kind) {
  const size_t dot = table_name.rfind('.');
  const std::string_view base = table_name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : table_name.substr(dot + 1);
  return std::string(base) + "." + InCaseOf(kind == MemoKind::kFpt ? "FPT" : "DBT", extension);
}

Status FindMemoFile(files::FileSystem& fs, std::string_view table_name, MemoKind kind,
                    std::string* found) {
  const std::string own = OwnMemoName(table_name, kind);
  std::vector<std::string> candidates;
  for (std::string& name : fs.List(PatternOf(own))) {
    if (name == own) {
      *found = own;
      return Status::Ok();
    }
    if (base::EqualNoCase(name, own)) candidates.push_back(std::move(name));
  }
  if (candidates.size() == 1) {
    *found = candidates.front();
    return Status::Ok();
  }
  if (candidates.empty()) return Status::OpenError(own, ENOENT);
  // Two memo files that could be the table's, neither spelled as it is: not a guess.
  std::string both;
  for (const std::string& name : candidates) {
    if (!both.empty()) both += " or ";
    both += name;
  }
  return Status::OpenError(both, ENOENT);
}

}  // namespace table
