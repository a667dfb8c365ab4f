// Shared helpers of the table engine tests: walking a whole table into texts.
#include "tests/runtime/table/table_test_util.h"

namespace table_test {

std::vector<std::string> Walk(table::Table& t, int field, table::Status* status) {
  std::vector<std::string> out;
  *status = table::Status::Ok();
  // The guard stops a table that never reaches its end after a million steps. The status is still
  // ok then, so callers must compare the result too.
  for (uint32_t guard = 0; !t.Eof() && guard < 1000000; ++guard) {
    table::Value v;
    *status = t.GetValue(field, &v);
    // On an error the caller gets the texts read so far, with the failure in status.
    if (!status->ok()) return out;
    out.emplace_back(v.text);
    *status = t.Skip();
    if (!status->ok()) return out;
  }
  return out;
}

std::vector<uint32_t> WalkNumbers(table::Table& t, table::Status* status) {
  std::vector<uint32_t> out;
  *status = table::Status::Ok();
  for (uint32_t guard = 0; !t.Eof() && guard < 1000000; ++guard) {
    // Taken before Skip, so the starting record is included.
    out.push_back(t.RecordNumber());
    *status = t.Skip();
    if (!status->ok()) return out;
  }
  return out;
}

}  // namespace table_test
