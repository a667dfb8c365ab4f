// Fuzzes the FoxPro and dBASE IV index readers: the input's first byte chooses the kind of file
// (its low seven bits modulo 3: .IDX, .CDX, .MDX) and, with bit 0x80, that the tag NAME is asked
// for (else none, which a compound file of several tags refuses); the rest is the index file of the
// fixed small table of the index targets. Its tags are listed, then the table is opened with it
// and walked in index order, every field of every record read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "runtime/table/table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteIndexTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"I.IDX", "I.CDX", "I.MDX"};
  const std::string name = kNames[(data[0] & 0x7F) % 3];
  const std::string tag = (data[0] & 0x80) ? "NAME" : "";
  fuzz::WriteFile(name, data + 1, size - 1);
  {
    table::Table t(table::IndexKind::kNtx, fuzz::DirectoryForInput());
    std::vector<table::IndexTag> tags;
    fuzz::Report("tags", t.IndexTags(name, &tags));
  }
  fuzz::FuzzIndex(table::IndexKind::kNtx, name, data + 1, size - 1, tag);
  return 0;
}
