// Field look-ups shared by the report width, the heading and the print run: a name that names no
// field, or a file that turns out damaged while a value is read, ends the program with an error
// line.
#pragma once

#include <string_view>

#include "report/state.h"
#include "runtime/table/table.h"

namespace report {

// An entry of FLDS that prints nothing: unset, or a name of nothing but blanks.
bool IsEmptyName(const std::optional<std::string>& entry);

// The number (from 1) of the named field of the open table.
int FieldNumberOrStop(State& s, std::string_view name, std::string_view procedure, int line);

// The value of field `number` in the current record.
table::Value FieldValueOrStop(State& s, int number, std::string_view procedure, int line);

}  // namespace report
