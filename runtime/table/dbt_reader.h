// The .DBT memo file of a table. A memo starts at a block boundary and runs to its first 0x1A
// (or the end of the file). Block 0 is the header: next free block u32 @0, version u8 @16
// (0x03 dBASE III, 0x00 dBASE IV, whose block size is the u16 @20). A dBASE IV memo block
// starts FF FF 08 00 and a u32 length that counts these 8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/table/file.h"
#include "runtime/table/status.h"

namespace table {

class DbtReader {
 public:
  static constexpr size_t kChunk = 4096;

  // Opens the memo file; `dbase4` when the table's version byte says dBASE IV memo blocks.
  Status Open(const std::string& name, bool dbase4);
  void Close();

  // Reads the memo starting at `block` into a buffer kept by the reader; `*text` views it until
  // the next call. Corruption (naming the memo file) when the block lies outside the file.
  Status Read(uint32_t block, std::string_view* text);

 private:
  File file_;
  uint32_t block_size_ = 512;
  std::string buffer_;
};

// The block number held in a memo field's 10 bytes: blanks (or NULs) and the value 0 mean no
// memo (0 is returned); false when the field holds anything but digits inside the padding.
bool ParseMemoBlock(std::string_view field, uint32_t* block);

}  // namespace table
