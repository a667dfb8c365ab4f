// Field look-ups of the heading and the print run, ending the program on what cannot be printed.
#include "report/print_fields.h"

#include <string>

#include "report/endings.h"
#include "runtime/base/text.h"
#include "runtime/console/errors.h"

namespace report {

bool IsEmptyName(const std::optional<std::string>& entry) {
  return !entry || base::IsBlank(*entry);
}

int FieldNumberOrStop(State& s, std::string_view name, std::string_view procedure, int line) {
  int number = s.table.FieldNumber(name);
  if (number == 0) {
    console::ErrorStop(s.console, procedure, line, "unknown field " + std::string(name));
  }
  return number;
}

table::Value FieldValueOrStop(State& s, int number, std::string_view procedure, int line) {
  table::Value value;
  table::Status status = s.table.GetValue(number, &value);
  if (!status.ok()) FileStop(s, procedure, line, status);
  return value;
}

}  // namespace report
