// Reading the field names out of an index key expression, as far as a name can be told from the
// words around it.
#include "runtime/table/key_fields.h"

#include <algorithm>

#include "runtime/base/text.h"

namespace table {
namespace {

constexpr size_t kFieldNameLength = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes above 127 count as letters: a field name in a code page's letters is still one word.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || u >= 0x80;
}

// The length of the dotted word (.T. .F. .AND. .OR. .NOT.) at `at`, or 0 when there is none.
size_t DottedWordAt(std::string_view text, size_t at) {
  for (std::string_view word : {".T.", ".F.", ".AND.", ".OR.", ".NOT."}) {
    if (base::EqualNoCase(text.substr(at, word.size()), word)) return word.size();
  }
  return 0;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

}  // namespace

bool KeyFieldNames(std::string_view expression, std::vector<std::string>* names) {
  names->clear();
  bool memory_variable = false;  // the word before was M->
  size_t at = 0;
  while (at < expression.size()) {
    const char c = expression[at];
    if (c == '"' || c == '\'' || c == '[') {
      const size_t close = expression.find(c == '[' ? ']' : c, at + 1);
      if (close == std::string_view::npos) {
        names->clear();
        return false;
      }
      at = close + 1;
      continue;
    }
    if (c == '&') {  // a macro: what it names is known only when the program that wrote it ran
      names->clear();
      return false;
    }
    if (c == '.') {
      const size_t dotted = DottedWordAt(expression, at);
      at += dotted == 0 ? 1 : dotted;
      continue;
    }
    if (IsDigit(c)) {  // a number, with whatever letters stick to it
      while (at < expression.size() && IsNameChar(expression[at])) ++at;
      continue;
    }
    if (!IsNameChar(c)) {
      ++at;
      continue;
    }
    const size_t begin = at;
    while (at < expression.size() && IsNameChar(expression[at])) ++at;
    const std::string_view word = expression.substr(begin, at - begin);
    const size_t next = SkipBlanks(expression, at);
    const bool after_memory_variable = memory_variable;
    memory_variable = false;
    if (next < expression.size() && expression[next] == '(') continue;  // a function
    if (expression.substr(next, 2) == "->") {                           // an alias
      memory_variable = base::EqualNoCase(word, "M") || base::EqualNoCase(word, "MEMVAR");
      at = next + 2;
      continue;
    }
    if (!after_memory_variable) names->emplace_back(word);
  }
  return true;
}

Status CheckKeyFields(std::string_view expression, const std::vector<std::string>& field_names,
                      const std::string& table_file, const std::string& index_file) {
  std::vector<std::string> names;
  if (!KeyFieldNames(expression, &names)) return Status::Ok();
  for (const std::string& name : names) {
    const std::string_view significant =
        std::string_view(name).substr(0, std::min(name.size(), kFieldNameLength));
    const bool found = std::any_of(
        field_names.begin(), field_names.end(),
        [&](const std::string& field) { return base::EqualNoCase(field, significant); });
    if (!found) {
      return Status::Corruption(
          index_file, "the index key names " + name + ", which " + table_file + " does not have");
    }
  }
  return Status::Ok();
}

}  // namespace table
