// The .DBT memo file of a table. A memo starts at a block boundary and runs to its first 0x1A
// (or the end of the file). Block 0 is the header: next free block u32 @0, version u8 @16
// (0x03 dBASE III, 0x00 dBASE IV, whose block size is the u16 @20). A dBASE IV memo block
// starts FF FF 08 00 and a u32 length that counts these 8 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/file_system.h"
#include "runtime/table/status.h"

namespace table {

class DbtReader {
 public:
  // The memo file is read through a window of this size.
  static constexpr size_t kWindow = 32 * 1024;
  // The longest memo text held: far beyond any memo a table holds, so that a damaged memo file
  // without end marks cannot take the program's memory. A longer text is a corrupt memo file.
  static constexpr size_t kMaxText = 64 * 1024 * 1024;

  // Opens the memo file `name` of `fs`; `dbase4` when the table's version byte says dBASE IV
  // memo blocks. OpenError, or Corruption when its header is short or names a bad block size.
  Status Open(files::FileSystem& fs, const std::string& name, bool dbase4);
  void Close();
  // Maps the memo file, for memos read at random places (index order).
  void Map() {
    if (file_) file_->Map();
  }

  // Reads the memo starting at `block` into a buffer kept by the reader; `*text` views it until
  // the next call. Corruption (naming the memo file) when the block lies outside the file or
  // the text runs on beyond kMaxText.
  Status Read(uint32_t block, std::string_view* text);

 private:
  // Reads up to `want` bytes at `offset` into the window; false when none could be read.
  bool Fill(uint64_t offset, size_t want);

  std::unique_ptr<files::ReadFile> file_;
  uint32_t block_size_ = 512;
  std::string buffer_;
  std::vector<char> window_;
  uint64_t window_start_ = 0;
  size_t window_length_ = 0;
  uint64_t next_sequential_ = 0;  // offset where the memo after the last one read would start
};

// The block number held in a memo field's 10 bytes: blanks (or NULs) and the value 0 mean no
// memo (0 is returned); false when the field holds anything but digits inside the padding.
bool ParseMemoBlock(std::string_view field, uint32_t* block);

}  // namespace table
