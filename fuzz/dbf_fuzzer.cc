// Fuzzes the table and memo readers of every dialect. Input: a little-endian u32 whose low 31 bits
// give the length of the DBF part (cut to what follows) and whose top bit shows deleted records;
// then the DBF bytes; the rest is the memo file, put under both names (T.DBT and T.FPT) so that
// the version byte picks the one it names. The table is opened and walked in natural order,
// every field read.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "runtime/table/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t head = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                  static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  const bool show_deleted = (head & 0x80000000u) != 0;
  size_t dbf_len = head & 0x7FFFFFFFu;
  data += 4;
  size -= 4;
  if (dbf_len > size) dbf_len = size;
  fuzz::WriteFile("T.DBF", data, dbf_len);
  fuzz::WriteFile("T.DBT", data + dbf_len, size - dbf_len);
  fuzz::WriteFile("T.FPT", data + dbf_len, size - dbf_len);

  table::Table t(table::IndexKind::kNtx, fuzz::DirectoryForInput());
  t.SetDeletedHidden(!show_deleted);
  table::Status s = t.Open("T", "");
  fuzz::Report("open", s);
  if (!s.ok()) return 0;
  fuzz::WalkTable(t, t.RecordCount(), /*natural_order=*/true);
  return 0;
}
