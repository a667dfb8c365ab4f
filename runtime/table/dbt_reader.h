// The .DBT memo file of dBASE. A memo starts at a block boundary and runs to its first 0x1A (or
// the end of the file). Block 0 is the header: next free block u32 @0, version u8 @16 (0x03
// dBASE III, 0x00 dBASE IV, whose block size is the u16 @20). A dBASE IV memo block starts
// FF FF 08 00 and a u32 length that counts these 8 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/memo_file.h"

namespace table {

class DbtReader : public MemoFile {
 public:
  // The memo file is read through a window of this size.
  static constexpr size_t kWindow = 32 * 1024;

  // `head` is the file's first 512 bytes; `dbase4` when it has dBASE IV's header (block size
  // from it). Corruption when that block size is not a multiple of 512.
  static Status Open(std::unique_ptr<files::ReadFile> file, const unsigned char* head, bool dbase4,
                     std::unique_ptr<MemoFile>* memo);

  const files::ReadFile& file() const override { return *file_; }
  MemoRead Read(uint64_t block, std::string_view* text, std::string* rule) override;

 protected:
  files::ReadFile& mapped_file() override { return *file_; }
  uint64_t block_size() const override { return block_size_; }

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
