// Field look-ups of the heading and the print run, ending the program on what cannot be printed.
#include "report/print_fields.h"

#include <string>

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

void FileStop(State& s, std::string_view procedure, int line, const table::Status& status) {
  s.stream.AbandonRecord();
  s.stream.Flush();
  const std::string details = status.file() + ": " + status.what();
  if (status.IsUnsupported()) {
    console::UnsupportedFileStop(s.console, procedure, line, status.file(), details);
  }
  console::CorruptFileStop(s.console, procedure, line, status.file(), details);
}

void StopForDamage(State& s, std::string_view procedure, int line) {
  const std::vector<table::Damage>& damage = s.table.damage();
  if (damage.empty()) return;
  std::string details;
  for (const table::Damage& d : damage) {
    if (!details.empty()) details += '\n';
    details += table::DescribeDamage(d);
  }
  console::CorruptFileStop(s.console, procedure, line, damage.front().file, details);
}

}  // namespace report
