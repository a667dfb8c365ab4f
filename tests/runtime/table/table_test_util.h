// Shared helpers of the table engine tests.
#pragma once

#include <string>
#include <vector>

#include "runtime/table/table.h"

namespace table_test {

// Texts of field `field` from the current record to the end, moving with Skip.
std::vector<std::string> Walk(table::Table& t, int field, table::Status* status);
// Record numbers from the current record to the end.
std::vector<uint32_t> WalkNumbers(table::Table& t, table::Status* status);

}  // namespace table_test
