// The .FPT memo file of FoxPro and Visual FoxPro. Big-endian, unlike the rest. Header (512 bytes):
// next free block u32 BE @0, block size u16 BE @6 (0 is taken as 1). A memo starts at
// block × block size, never inside the header, with an 8-byte block header: record type u32 BE
// (0 picture, 1 text, 2 object; any other is no memo) and data length u32 BE; the data follows,
// exactly that long, with no end mark (a 0x1A in it is data).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/table/memo_file.h"

namespace table {

class FptReader : public MemoFile {
 public:
  static constexpr uint64_t kHeader = 512;
  // The type words of a block header.
  static constexpr uint32_t kPicture = 0;
  static constexpr uint32_t kText = 1;
  static constexpr uint32_t kObject = 2;

  // `head` is the file's first 512 bytes.
  static Status Open(std::unique_ptr<files::ReadFile> file, const unsigned char* head,
                     std::unique_ptr<MemoFile>* memo);

  const files::ReadFile& file() const override { return *file_; }
  MemoRead Read(uint64_t block, std::string_view* text, std::string* rule) override;

 protected:
  files::ReadFile& mapped_file() override { return *file_; }
  uint64_t block_size() const override { return block_size_; }

 private:
  bool ReadBytes(uint64_t offset, size_t length, char* out) const;

  std::unique_ptr<files::ReadFile> file_;
  uint32_t block_size_ = 64;
  std::string buffer_;
};

}  // namespace table
