// Fuzzes the NTX index reader: the input is the index file of a fixed small table (put in once at
// start-up), which is opened with it and walked in index order, every field of every record read.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "runtime/table/table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteIndexTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzIndex(table::IndexKind::kNtx, "I.NTX", data, size);
  return 0;
}
