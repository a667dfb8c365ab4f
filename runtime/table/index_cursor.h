// One walk of an index in ascending key order, record numbers only (keys are never compared).
// A cursor holds the pages of its current path, at most kMaxDepth of them, and one bit per page
// of the file to refuse a page met twice, so a damaged tree can neither loop nor grow memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/table/file.h"
#include "runtime/table/status.h"

namespace table {

class IndexCursor {
 public:
  static constexpr int kMaxDepth = 64;

  virtual ~IndexCursor() = default;
  virtual const std::string& key_expression() const = 0;
  // Starts the walk over again at the lowest key.
  virtual Status First() = 0;
  // The next record number in key order, or *at_end once there is none. Every record number
  // returned lies in 1..record count. Corruption names the index file.
  virtual Status Next(uint32_t* recno, bool* at_end) = 0;
};

// Reads and checks the header of an opened index file; `record_count` is the table's.
Status OpenNtxCursor(std::unique_ptr<File> file, uint32_t record_count,
                     std::unique_ptr<IndexCursor>* cursor);
Status OpenNdxCursor(std::unique_ptr<File> file, uint32_t record_count,
                     std::unique_ptr<IndexCursor>* cursor);

// One bit per page of an index file, for pages already entered.
class PageSet {
 public:
  void Reset(uint64_t pages) { bits_.assign(static_cast<size_t>((pages + 63) / 64), 0); }
  // Marks `page`; false when it was marked already (or lies outside the set).
  bool Insert(uint64_t page) {
    size_t word = static_cast<size_t>(page / 64);
    if (word >= bits_.size()) return false;
    uint64_t bit = uint64_t{1} << (page % 64);
    if (bits_[word] & bit) return false;
    bits_[word] |= bit;
    return true;
  }

 private:
  std::vector<uint64_t> bits_;
};

// The key expression from a NUL-terminated field of at most `size` bytes, trailing blanks
// removed; empty when there is no NUL inside it.
std::string KeyExpression(const unsigned char* bytes, size_t size);

}  // namespace table
