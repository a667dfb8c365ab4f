// The name fields and the file lists of the entry form.
#include "report/name_fields.h"

#include "runtime/base/text.h"
#include "runtime/console/cell_text.h"
#include "runtime/table/file_names.h"

namespace report {
namespace {

constexpr char kCutMark = '\xAF';  // », code page 437
constexpr size_t kShortName = 8;

}  // namespace

std::string NameFieldText(std::string_view name) {
  std::string text(name.substr(0, kNameLength));
  text.resize(kNameLength, ' ');
  return text;
}

std::string NameAnswer(std::string_view field_text) {
  std::string answer(base::TrimRight(field_text));
  // An entirely blank field comes back as eight blanks, not as an empty string; a 12-character
  // name keeps its length.
  if (answer.size() < kShortName) answer.resize(kShortName, ' ');
  return answer;
}

std::string TypedFileName(std::string_view typed, std::string_view extension) {
  return table::FormFileName(console::NameOfCells(typed), extension);
}

std::string ListedName(std::string_view name, int width) {
  std::string cells = console::CellsOfName(name);
  // Measured after the conversion, because a UTF-8 name can have more bytes than it takes columns.
  // A width of zero or less leaves the name whole.
  if (width > 0 && static_cast<int>(cells.size()) > width) {
    // One column is kept for the mark: 12 cells in a width of 8 become 7 cells and the mark.
    cells.resize(width - 1);
    cells += kCutMark;
  }
  return cells;
}

}  // namespace report
